#include "demo/window1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <algorithm>
#include <functional>

#include "demo/colorwell.h"
#include "demo/mainmenubar.h"
#include "demo/panelslider.h"
#include "host/errors.h"
#include "host/int32.h"
#include "host/types.h"

namespace {

// The window's content area: controls sit on it at absolute positions, and
// its size changes reach the window's lock handling.
class ContentArea : public QWidget {
public:
    ContentArea(QWidget* parent, std::function<void(QSize)> resized)
        : QWidget(parent), resized_(std::move(resized)) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        host::Guard("Window1.Resizing", [&] { resized_(event->size()); });
    }

private:
    std::function<void(QSize)> resized_;
};

}  // namespace

Window1::Window1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Window1"));
    setMenuBar(MainMenuBar::Shared());

    // Window settings: a standard document window with every title-bar
    // button, resizable.
    setWindowTitle(QStringLiteral("Driftpane demo"));
    setWindowFlag(Qt::WindowFullscreenButtonHint, true);
    content_ = new ContentArea(this, [this](QSize size) { contentResized(size); });
    content_->setObjectName(QStringLiteral("Window1.Content"));
    content_->setMinimumSize(kMinimumSize, kMinimumSize);
    content_->setMaximumSize(kMaximumSize, kMaximumSize);
    setCentralWidget(content_);
    const int menuHeight = menuBarHeight();
    setMinimumSize(kMinimumSize, kMinimumSize + menuHeight);
    setMaximumSize(kMaximumSize, kMaximumSize + menuHeight);
    content_->resize(kContentWidth, kContentHeight);
    resize(kContentWidth, kContentHeight + menuHeight);

    // Controls, in creation order: a control created later lies above an
    // earlier one where they overlap.
    createDriftpane1();
    createCanvas1();
    createScrollingGroup();
    createLayersGroup();
    createGeneralGroup();
    createSlider7();
    createScrollBar1();

    // Handlers are attached once every control has its design-time settings.
    attachCanvasHandlers();
    attachPanelHandlers();
    attachAccessibility();
}

Window1::~Window1() {
    CloseControls();
    // The shared menu bar outlives the window.
    if (QWidget* bar = menuWidget(); bar && bar == MainMenuBar::Shared()) bar->setParent(nullptr);
}

// ---- Controls ------------------------------------------------------------------

void Window1::createDriftpane1() {
    Driftpane1 = std::make_unique<Driftpane>();
    QWidget* w = Driftpane1->widget();
    w->setParent(content_);
    w->setObjectName(QStringLiteral("Driftpane1"));
    Driftpane1->setBounds(0, 185, 1078, 637);
    lock(w, true, true, true, true);

    // Design-time settings, in the order the designer applies them.
    Driftpane1->Friction = 50.0;
    Driftpane1->setScrollbarColor(host::Color::FromHex(0xFFFFFF));
    Driftpane1->setScrollbarBorderColor(host::Color::FromHex(0x000000));
    Driftpane1->setScrollBarSize(10);
    Driftpane1->setScrollBarsHaveBorder(true);
    Driftpane1->setScrollbarBorderSize(1);
    Driftpane1->CumulativeScrolling = true;
    Driftpane1->ScrollPast = true;
    Driftpane1->NativeScaling = false;
    Driftpane1->setSimulateAlpha(false);
    Driftpane1->UseAlpha = false;
    Driftpane1->DoubleBuffer = false;
    Driftpane1->EraseBackground = false;
    // Takes the focus on click and by Tab (AcceptFocus, TabStop); Tab keys
    // move the focus on rather than reaching the control (AcceptTabs false,
    // Qt's default); no focus ring (UseFocusRing false).
    w->setFocusPolicy(Qt::StrongFocus);
    w->setAttribute(Qt::WA_MacShowFocusRect, false);
    w->setEnabled(true);
    w->setToolTip(QString());
    w->setVisible(true);

}

void Window1::createCanvas1() {
    // The settings panel: a plain canvas that only holds the panel's
    // controls. It takes no focus and erases its background.
    Canvas1 = new QWidget(content_);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(0, 0, 1494, 173);
    Canvas1->setFocusPolicy(Qt::NoFocus);
    Canvas1->setAutoFillBackground(true);
    lock(Canvas1, true, true, false, false);
}

void Window1::createScrollBar1() {
    ScrollBar1 = new QScrollBar(Qt::Horizontal, content_);
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    ScrollBar1->setGeometry(0, 171, 1078, 15);
    ScrollBar1->setRange(0, 100);
    ScrollBar1->setValue(0);
    ScrollBar1->setSingleStep(10);
    ScrollBar1->setPageStep(200);
    ScrollBar1->setTracking(true);
    ScrollBar1->setFocusPolicy(Qt::StrongFocus);
    lock(ScrollBar1, true, true, true, false);

    QObject::connect(ScrollBar1, &QScrollBar::valueChanged, ScrollBar1,
                     [this](int) { host::Guard("ScrollBar1.ValueChanged", [&] { ScrollBar1_ValueChanged(); }); });
}

// ---- Content area and locks -------------------------------------------------------

int Window1::Width() const { return content_->width(); }
int Window1::Height() const { return content_->height(); }

int Window1::menuBarHeight() const {
    auto* bar = qobject_cast<QMenuBar*>(menuWidget());
    if (!bar || bar->isNativeMenuBar()) return 0;
    return bar->sizeHint().height();
}

void Window1::setContentSize(int width, int height) {
    const int extra = isVisible() ? QMainWindow::height() - content_->height() : menuBarHeight();
    resize(width, height + extra);
}

void Window1::lock(QWidget* widget, bool left, bool top, bool right, bool bottom) {
    const QRect g = widget->geometry();
    locks_.push_back(Lock{widget, left, top, right, bottom, kContentWidth - (g.x() + g.width()),
                          kContentHeight - (g.y() + g.height())});
}

void Window1::contentResized(QSize size) {
    if (size == laidOut_) return;
    laidOut_ = size;
    for (const Lock& l : locks_) {
        QRect g = l.widget->geometry();
        if (l.right) {
            const int right = size.width() - l.rightGap;
            if (l.left)
                g.setWidth(std::max(0, right - g.x()));
            else
                g.moveLeft(right - g.width());
        }
        if (l.bottom) {
            const int bottom = size.height() - l.bottomGap;
            if (l.top)
                g.setHeight(std::max(0, bottom - g.y()));
            else
                g.moveTop(bottom - g.height());
        }
        if (g != l.widget->geometry()) l.widget->setGeometry(g);
    }
    Resizing();
}

// ---- Lifecycle ----------------------------------------------------------------------

void Window1::OpenControls() {
    if (opened_) return;
    opened_ = true;
    // In creation order: the canvas first (its own opening, then
    // Driftpane1_Open), the panel's controls, the scroll bar; the window last.
    Driftpane1->OpenControl();
    host::Guard("ScrollBar1.Open", [&] { ScrollBar1_Open(); });
    host::Guard("Window1.Open", [&] { Open(); });
}

void Window1::CloseControls() {
    if (!opened_ || closed_) return;
    closed_ = true;
    // The objects stop their timers before the canvas they repaint goes.
    discardObjects();
    if (Driftpane1) Driftpane1->CloseControl();
}

void Window1::showEvent(QShowEvent* event) {
    OpenControls();
    QMainWindow::showEvent(event);
}

void Window1::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) CloseControls();
}

// ---- Handlers -------------------------------------------------------------------

void Window1::Open() {
    // The start-up state of the settings panel, each assignment raising the
    // control's own handler: friction 23, the demonstration objects, the
    // status box, the platform's scaling.
    Slider1->setValue(23);
    CheckBox5->setChecked(true);
    CheckBox6->setChecked(true);
    CheckBox9->setChecked(true);
}

void Window1::Resizing() { setScrollBar1Maximum(Canvas1->width() - Width()); }
