// The settings panel of Window1: its controls with their design-time
// settings, and the handlers that apply them to Driftpane1.
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <cmath>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <utility>

#include "demo/colorwell.h"
#include "demo/panelslider.h"
#include "demo/window1.h"
#include "host/errors.h"
#include "host/graphics.h"
#include "host/int32.h"
#include "host/picture.h"

namespace {

// Positions are given in window content pixels, as the panel was laid out;
// `origin` is the parent's top-left corner in the same pixels.
QRect place(QPoint origin, int x, int y, int width, int height) {
    // Converts a design position into the parent's own coordinates by subtracting the parent's
    // top-left corner. For example, with origin (511, 0), a label designed at (583, 145) lands at
    // (72, 145) inside GroupBox2, while width and height pass through unchanged.
    return QRect(x - origin.x(), y - origin.y(), width, height);
}

// The label is handed to `parent` at construction, so the Qt parent owns and deletes it. `align`
// sets only the horizontal side; vertical centring is always added, so each label's text sits
// mid-height in its 18 or 20 pixel row.
QLabel* makeLabel(QWidget* parent, QPoint origin, const char* name, QRect r, const char* text, Qt::Alignment align) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place(origin, r.x(), r.y(), r.width(), r.height()));
    label->setAlignment(align | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setWordWrap(false);
    return label;
}

// Shows a number in a label, widening the label from its design width when
// the text needs more room, so that no digit or sign is cut off.
void showNumber(QLabel* label, const QString& text) {
    label->setText(text);
    // The needed width is the text advance plus the margin on both sides plus two spare pixels.
    // The label only ever grows: a shorter number later keeps the wider size, and text that
    // already fits leaves the design width untouched.
    const int needed = label->fontMetrics().horizontalAdvance(text) + 2 * label->margin() + 2;
    if (needed > label->width()) label->resize(needed, label->height());
}

// The caption becomes the visible text. `helpTag`, when given, becomes the tooltip; without it the
// box has no tooltip.
QCheckBox* makeCheckBox(QWidget* parent, QPoint origin, const char* name, QRect r, const char* caption, bool checked,
                        const char* helpTag = nullptr) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(place(origin, r.x(), r.y(), r.width(), r.height()));
    box->setChecked(checked);
    if (helpTag) box->setToolTip(QString::fromUtf8(helpTag));
    return box;
}

// The range is set before the value, so the design default is checked against the intended bounds
// rather than QSlider's default 0 to 99, which would clamp an initial 100 down to 99. With
// tracking on, valueChanged fires continuously while the handle is dragged, not only on release.
PanelSlider* makeSlider(QWidget* parent, QPoint origin, const char* name, QRect r, int minimum, int maximum,
                        int value, const char* helpTag = nullptr) {
    auto* slider = new PanelSlider(parent);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setGeometry(place(origin, r.x(), r.y(), r.width(), r.height()));
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    slider->setSingleStep(1);
    slider->setPageStep(20);
    slider->setTracking(true);
    slider->setTickPosition(QSlider::NoTicks);
    if (helpTag) slider->setToolTip(QString::fromUtf8(helpTag));
    return slider;
}

// The rectangle is used as given, in Canvas1 coordinates. Each group's children then pass the
// group's top-left as `origin` to `place`.
QGroupBox* makeGroupBox(QWidget* parent, const char* name, QRect r, const char* caption) {
    auto* group = new QGroupBox(QString::fromUtf8(caption), parent);
    group->setObjectName(QString::fromLatin1(name));
    group->setGeometry(r);
    return group;
}

// Chains the keyboard focus through widgets in the order given.
void tabOrder(std::initializer_list<QWidget*> widgets) {
    // Links each widget to the one after it. With zero or one widget, no tab order is changed.
    QWidget* previous = nullptr;
    for (QWidget* w : widgets) {
        if (previous) QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

// The alpha value is inverted in both directions: host::Color treats Alpha 0 as opaque, where
// QColor treats 255 as opaque. A QColor alpha of 255 therefore becomes Alpha 0, and fromQColor
// undoes toQColor exactly.
QColor toQColor(host::Color c) { return QColor(c.Red, c.Green, c.Blue, 255 - c.Alpha); }

host::Color fromQColor(const QColor& c) {
    return host::Color(std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue()),
                       std::uint8_t(255 - c.alpha()));
}

// The scroller colour swatch: a pill of the fill colour outlined in the
// border colour.
void drawSwatch(host::Graphics& g, int width, int height, host::Color fill, host::Color border) {
    // The whole area is first filled with the border colour, using a corner radius equal to the
    // height so the ends are fully rounded. The fill is then drawn one pixel in on every side.
    // When either side is 2 pixels or less there is no inner area, and the swatch stays solid
    // border colour.
    g.setForeColor(border);
    g.FillRoundRect(0, 0, width, height, height, height);
    if (width > 2 && height > 2) {
        g.setForeColor(fill);
        g.FillRoundRect(1, 1, width - 2, height - 2, height - 2, height - 2);
    }
}

// Shared tooltip texts. kScrollerHelp is used by both scroller sliders, Slider4 and Slider2.
const char* const kFrictionHelp = "value 0-100\n0 being no friction and 100 being full friction";
const char* const kScrollerHelp = "To adjust for different usage/platforms";

}  // namespace

// ---- Creation -------------------------------------------------------------------------

void Window1::createScrollingGroup() {
    // `o` equals the group box's top-left in Canvas1, so every child below can be given in the
    // same whole-window design pixels as the box itself.
    GroupBox2 = makeGroupBox(Canvas1, "GroupBox2", QRect(511, 0, 556, 166), "Scrolling");
    const QPoint o(511, 0);
    const auto right = Qt::AlignRight;
    const auto left = Qt::AlignLeft;
    Label16 = makeLabel(GroupBox2, o, "Label16", QRect(583, 145, 133, 20), "ScrollingArea Height", right);
    Label15 = makeLabel(GroupBox2, o, "Label15", QRect(995, 145, 35, 20), "100", left);
    Label14 = makeLabel(GroupBox2, o, "Label14", QRect(584, 119, 132, 20), "ScrollingArea Width", right);
    // Slider6 stores the width divided by ten. Label13 shows value × 10, so the default of 100
    // means a width of 1000.
    Slider6 = makeSlider(GroupBox2, o, "Slider6", QRect(728, 121, 255, 23), 10, 1000, 100);
    Label13 = makeLabel(GroupBox2, o, "Label13", QRect(995, 119, 35, 20), "100", left);
    CheckBox8 = makeCheckBox(GroupBox2, o, "CheckBox8", QRect(771, 58, 148, 20), "CumulativeScrolling", true,
                             "A subtle difference in scrolling via mousewheel or trackpad. Cumulative adds each "
                             "delta to the current velocity, else the velocity is only increased when the last "
                             "delta exceeds current velocity.");
    CheckBox1 = makeCheckBox(GroupBox2, o, "CheckBox1", QRect(771, 28, 84, 20), "ScrollPast", true,
                             "If scrollPast is true, the user can scroll beyond to exreme bounds and a scrollpast "
                             "event is fired.");
    Label1 = makeLabel(GroupBox2, o, "Label1", QRect(511, 25, 110, 20), "Friction:", right);

    // ImageWell1 is owned by the unique_ptr, while its widget is reparented into GroupBox2 for
    // display. It takes no keyboard focus and is left out of the tab order below.
    ImageWell1 = std::make_unique<ColorWell>();
    QWidget* well = ImageWell1->widget();
    well->setParent(GroupBox2);
    well->setObjectName(QStringLiteral("ImageWell1"));
    well->setGeometry(place(o, 931, 63, 26, 12));
    well->setFocusPolicy(Qt::NoFocus);
    well->setMouseTracking(false);

    Label3 = makeLabel(GroupBox2, o, "Label3", QRect(969, 58, 95, 20), "ScrollbarColor", left);
    Label8 = makeLabel(GroupBox2, o, "Label8", QRect(511, 89, 110, 20), "ScrollerBorder:", right);
    // Scroller border sizes run from 1 to 5; Label9 shows the raw value.
    Slider4 = makeSlider(GroupBox2, o, "Slider4", QRect(633, 90, 75, 23), 1, 5, 1, kScrollerHelp);
    Label9 = makeLabel(GroupBox2, o, "Label9", QRect(720, 89, 20, 18), "1", left);
    CheckBox2 = makeCheckBox(GroupBox2, o, "CheckBox2", QRect(931, 28, 117, 20), "ScrollerBorders", true,
                             "To draw borders around the scrollers. Scroller fill and border colors can be "
                             "cutomized.");
    Label2 = makeLabel(GroupBox2, o, "Label2", QRect(511, 57, 110, 20), "ScrollerSize:", right);
    Slider2 = makeSlider(GroupBox2, o, "Slider2", QRect(633, 59, 75, 23), 5, 20, 10, kScrollerHelp);
    Label4 = makeLabel(GroupBox2, o, "Label4", QRect(720, 59, 16, 18), "10", left);
    // Friction runs from 1 to 100, although the tooltip text says 0 to 100; Slider1_ValueChanged
    // passes the value straight on.
    Slider1 = makeSlider(GroupBox2, o, "Slider1", QRect(633, 25, 75, 23), 1, 100, 20, kFrictionHelp);
    Label5 = makeLabel(GroupBox2, o, "Label5", QRect(720, 29, 20, 18), "20", left);

    tabOrder({Slider6, CheckBox8, CheckBox1, Slider4, CheckBox2, Slider2, Slider1});
}

void Window1::createLayersGroup() {
    GroupBox3 = makeGroupBox(Canvas1, "GroupBox3", QRect(1079, 0, 407, 166), "Layers");
    const QPoint o(1079, 0);
    CheckBox7 = makeCheckBox(GroupBox3, o, "CheckBox7", QRect(1099, 100, 114, 20), "OverlayImage", false,
                             "The OverlayImage is a static nonscrolling image that is drawn above all else.");
    CheckBox4 = makeCheckBox(GroupBox3, o, "CheckBox4", QRect(1099, 68, 114, 20), "ScrollingImage", false,
                             "An image that is rendered below the dynamic scrolling layer. If not nil, this image "
                             "will determine the scrolling bounds.");
    CheckBox3 = makeCheckBox(GroupBox3, o, "CheckBox3", QRect(1099, 36, 82, 20), "BackDrop", false,
                             "An image that resides below the drawing layers. This image is not scrolled.");
    CheckBox6 = makeCheckBox(GroupBox3, o, "CheckBox6", QRect(1266, 68, 129, 20), "Dynamic Overlay", false,
                             "This layer is drawn above the drag layer and below the overlayImage. It is rendered "
                             "via PaintOverlayLayer events.");
    CheckBox5 = makeCheckBox(GroupBox3, o, "CheckBox5", QRect(1266, 36, 190, 20), "Dynamic Scrolling Content", false,
                             "This layer is drawn via PaintScrollingLayer events. It is rendered above the "
                             "ScrollingImage and below the DragLayer.");
    CheckBox12 = makeCheckBox(GroupBox3, o, "CheckBox12", QRect(1266, 100, 129, 20), "Spinning Box", true,
                              "Turn on and off the rotation of the animated box in the dynamic scrolling content");
    tabOrder({CheckBox7, CheckBox4, CheckBox3, CheckBox6, CheckBox5, CheckBox12});
}

void Window1::createGeneralGroup() {
    GroupBox1 = makeGroupBox(Canvas1, "GroupBox1", QRect(20, 0, 481, 166), "General");
    const QPoint o(20, 0);
    const auto right = Qt::AlignRight;
    const auto left = Qt::AlignLeft;
    Label11 = makeLabel(GroupBox1, o, "Label11", QRect(462, 122, 35, 20), "100", left);
    Label7 = makeLabel(GroupBox1, o, "Label7", QRect(278, 74, 35, 20), "100", left);
    // Like Slider6, the object count slider's label shows value × 10, so the default of 10 is
    // displayed as 100.
    Slider3 = makeSlider(GroupBox1, o, "Slider3", QRect(166, 75, 100, 23), 1, 300, 10);
    Label6 = makeLabel(GroupBox1, o, "Label6", QRect(60, 74, 93, 20), "Object Count", right);
    CheckBox11 = makeCheckBox(GroupBox1, o, "CheckBox11", QRect(345, 90, 115, 20), "Interpolation", true,
                              "Whether scaling will be dithered or not.");
    // Zoom is held in percent, from 10 to 1000, and the default of 100 stands for a zoom of 1.
    Slider5 = makeSlider(GroupBox1, o, "Slider5", QRect(111, 123, 339, 23), 10, 1000, 100);
    Label10 = makeLabel(GroupBox1, o, "Label10", QRect(60, 122, 39, 20), "Zoom", right);
    CheckBox10 = makeCheckBox(GroupBox1, o, "CheckBox10", QRect(345, 58, 115, 20), "SimulateAlpha", false,
                              "With alpha channels off, carry the transparency of the scrolling layer through "
                              "masks.");
    CheckBox9 = makeCheckBox(GroupBox1, o, "CheckBox9", QRect(345, 27, 106, 20), "NativeScaling", false,
                             "Reduce the layers below zoom 1 with the platform's scaled drawing rather than the "
                             "control's own.");
    // The item order must match Driftpane::Mode, because PopupMenu2_Change casts the index
    // straight into that enum. Index 2, Hybrid, is the initial choice.
    PopupMenu2 = new QComboBox(GroupBox1);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->setGeometry(place(o, 107, 26, 80, 20));
    PopupMenu2->addItems({QStringLiteral("Raster"), QStringLiteral("Vector"), QStringLiteral("Hybrid")});
    PopupMenu2->setCurrentIndex(2);
    Label12 = makeLabel(GroupBox1, o, "Label12", QRect(52, 27, 48, 20), "Mode:", right);
    tabOrder({Slider3, CheckBox11, Slider5, CheckBox10, CheckBox9, PopupMenu2});
}

void Window1::createSlider7() {
    // Slider7 is parented to Canvas1, not GroupBox2, so a zero origin keeps its design rectangle
    // in canvas coordinates. It still sits beside Label16 in the Scrolling group's area.
    Slider7 = makeSlider(Canvas1, QPoint(0, 0), "Slider7", QRect(728, 145, 255, 23), 10, 1000, 100);
}

// Three local helpers wire the controls. onValue and onAction connect Qt signals, and each call
// runs through host::Guard with an event name such as "Slider1.ValueChanged". onTracking fills
// PanelSlider's MouseDown, MouseDrag and MouseUp callbacks from member-function pointers. Using
// the control itself as the connection context means each connection is dropped when that control
// is destroyed.
void Window1::attachPanelHandlers() {
    auto onValue = [this](PanelSlider* s, const char* where, void (Window1::*handler)()) {
        QObject::connect(s, &QSlider::valueChanged, s, [this, where, handler](int) {
            host::Guard(where, [&] { (this->*handler)(); });
        });
    };
    auto onTracking = [this](PanelSlider* s, bool (Window1::*down)(int, int), void (Window1::*drag)(int, int),
                             void (Window1::*up)(int, int)) {
        s->MouseDown = [this, down](int x, int y) { return (this->*down)(x, y); };
        s->MouseDrag = [this, drag](int x, int y) { (this->*drag)(x, y); };
        s->MouseUp = [this, up](int x, int y) { (this->*up)(x, y); };
    };
    auto onAction = [this](QCheckBox* box, const char* where, void (Window1::*handler)()) {
        // toggled also fires when code calls setChecked. This is why the layer handlers block
        // signals before unchecking their own box.
        QObject::connect(box, &QCheckBox::toggled, box, [this, where, handler](bool) {
            host::Guard(where, [&] { (this->*handler)(); });
        });
    };

    onValue(Slider6, "Slider6.ValueChanged", &Window1::Slider6_ValueChanged);
    onTracking(Slider6, &Window1::Slider6_MouseDown, &Window1::Slider6_MouseDrag, &Window1::Slider6_MouseUp);
    onAction(CheckBox8, "CheckBox8.Action", &Window1::CheckBox8_Action);
    onAction(CheckBox1, "CheckBox1.Action", &Window1::CheckBox1_Action);
    // The colour well is not a Qt signal source; its plain callback slots are set directly
    // instead.
    ImageWell1->events.MouseDown = [this](int x, int y) { return ImageWell1_MouseDown(x, y); };
    ImageWell1->events.Paint = [this](host::Graphics& g) { ImageWell1_Paint(g); };
    onValue(Slider4, "Slider4.ValueChanged", &Window1::Slider4_ValueChanged);
    onAction(CheckBox2, "CheckBox2.Action", &Window1::CheckBox2_Action);
    onValue(Slider2, "Slider2.ValueChanged", &Window1::Slider2_ValueChanged);
    onValue(Slider1, "Slider1.ValueChanged", &Window1::Slider1_ValueChanged);

    onAction(CheckBox7, "CheckBox7.Action", &Window1::CheckBox7_Action);
    onAction(CheckBox4, "CheckBox4.Action", &Window1::CheckBox4_Action);
    onAction(CheckBox3, "CheckBox3.Action", &Window1::CheckBox3_Action);
    onAction(CheckBox6, "CheckBox6.Action", &Window1::CheckBox6_Action);
    onAction(CheckBox5, "CheckBox5.Action", &Window1::CheckBox5_Action);
    onAction(CheckBox12, "CheckBox12.Action", &Window1::CheckBox12_Action);

    onValue(Slider3, "Slider3.ValueChanged", &Window1::Slider3_ValueChanged);
    onTracking(Slider3, &Window1::Slider3_MouseDown, &Window1::Slider3_MouseDrag, &Window1::Slider3_MouseUp);
    onAction(CheckBox11, "CheckBox11.Action", &Window1::CheckBox11_Action);
    onValue(Slider5, "Slider5.ValueChanged", &Window1::Slider5_ValueChanged);
    onTracking(Slider5, &Window1::Slider5_MouseDown, &Window1::Slider5_MouseDrag, &Window1::Slider5_MouseUp);
    onAction(CheckBox10, "CheckBox10.Action", &Window1::CheckBox10_Action);
    onAction(CheckBox9, "CheckBox9.Action", &Window1::CheckBox9_Action);
    // The combo box is wired by hand, since the helpers take only sliders and checkboxes.
    QObject::connect(PopupMenu2, &QComboBox::currentIndexChanged, PopupMenu2,
                     [this](int) { host::Guard("PopupMenu2.Change", [&] { PopupMenu2_Change(); }); });

    onValue(Slider7, "Slider7.ValueChanged", &Window1::Slider7_ValueChanged);
    onTracking(Slider7, &Window1::Slider7_MouseDown, &Window1::Slider7_MouseDrag, &Window1::Slider7_MouseUp);

    // exec() runs a modal loop and returns only when the box is dismissed.
    ShowMessage = [this](const QString& message) {
        QMessageBox box(this);
        box.setText(message);
        box.exec();
    };
    // QColorDialog::getColor returns an invalid colour when the dialog is cancelled, which is
    // reported here as std::nullopt. The accepted colour is converted back with the inverted
    // alpha.
    ChooseColor = [this](const QString& prompt, host::Color initial) -> std::optional<host::Color> {
        const QColor c = QColorDialog::getColor(toQColor(initial), this, prompt);
        if (!c.isValid()) return std::nullopt;
        return fromQColor(c);
    };
}

// ---- Scrolling group ---------------------------------------------------------------

void Window1::Slider1_ValueChanged() {
    // The friction slider's integer 1 to 100 is stored unchanged as a double.
    Driftpane1->Friction = double(Slider1->value());
    showNumber(Label5, QString::number(Slider1->value()));
}

void Window1::Slider2_ValueChanged() {
    Driftpane1->setScrollBarSize(Slider2->value());
    showNumber(Label4, QString::number(Slider2->value()));
}

void Window1::Slider4_ValueChanged() {
    Driftpane1->setScrollbarBorderSize(Slider4->value());
    showNumber(Label9, QString::number(Slider4->value()));
}

// The value is only displayed here. The scrolling layer's width is applied in Slider6_MouseUp, so
// keyboard or wheel changes update the label but not the layer.
void Window1::Slider6_ValueChanged() { showNumber(Label13, QString::number(Slider6->value() * 10)); }
// Returns true, unlike Slider5_MouseDown, so the drag is carried out by the MouseDrag and MouseUp
// methods below.
bool Window1::Slider6_MouseDown(int, int) { return true; }
void Window1::Slider6_MouseDrag(int x, int) {
    // Maps the pointer's x to a value across the slider width minus 10. For example, with width
    // 255 and maximum 1000, x = 49 gives 1000 × 49 / 245 = 200. setValue clamps results outside 10
    // to 1000 and emits valueChanged, which refreshes Label13.
    Slider6->setValue(host::Int32(double(Slider6->maximum()) * x / (Slider6->width() - 10)));
}
void Window1::Slider6_MouseUp(int, int) {
    // The current size is copied into a fresh shared Size rather than edited in place, so the
    // height is kept and only the width changes. Deref is given the property name for its
    // reporting. The layer is rebuilt once per release, not on every drag step.
    auto size = std::make_shared<host::Size>(host::Deref(Driftpane1->ScrollingLayerSize(), "ScrollingLayerSize"));
    size->Width = Slider6->value() * 10;
    Driftpane1->setScrollingLayerSize(size);
    BuildScrollingLayer();
}

void Window1::Slider7_ValueChanged() { showNumber(Label15, QString::number(Slider7->value() * 10)); }
bool Window1::Slider7_MouseDown(int, int) { return true; }
// The same mapping as Slider6_MouseDrag, so with the same 255 width, x = 49 again gives 200.
void Window1::Slider7_MouseDrag(int x, int) {
    Slider7->setValue(host::Int32(double(Slider7->maximum()) * x / (Slider7->width() - 10)));
}
void Window1::Slider7_MouseUp(int, int) {
    // Mirrors Slider6_MouseUp: it keeps the width and sets height = value × 10, so a value of 50
    // gives a height of 500.
    auto size = std::make_shared<host::Size>(host::Deref(Driftpane1->ScrollingLayerSize(), "ScrollingLayerSize"));
    size->Height = Slider7->value() * 10;
    Driftpane1->setScrollingLayerSize(size);
    BuildScrollingLayer();
}

void Window1::CheckBox1_Action() { Driftpane1->ScrollPast = CheckBox1->isChecked(); }
void Window1::CheckBox8_Action() { Driftpane1->CumulativeScrolling = CheckBox8->isChecked(); }
void Window1::CheckBox2_Action() { Driftpane1->setScrollBarsHaveBorder(CheckBox2->isChecked()); }

// Both colours and the well's size are read before any dialog opens. If ChooseColor is unset, or
// either dialog is cancelled, it returns without touching Driftpane1. This way a fill colour is
// never applied without its border. A swatch picture is made only for a positive size. Every path
// returns false.
bool Window1::ImageWell1_MouseDown(int, int) {
    const int width = ImageWell1->Width();
    const int height = ImageWell1->Height();
    const host::Color fill = Driftpane1->ScrollbarColor();
    const host::Color border = Driftpane1->ScrollbarBorderColor();
    if (ShowMessage) ShowMessage(QStringLiteral("Select a fill color, then a border color"));
    if (!ChooseColor) return false;
    const std::optional<host::Color> newFill = ChooseColor(QStringLiteral("Choose a Scroller Color"), fill);
    if (!newFill) return false;
    const std::optional<host::Color> newBorder = ChooseColor(QStringLiteral("Choose a Border Color"), border);
    if (!newBorder) return false;
    Driftpane1->setScrollbarColor(*newFill);
    Driftpane1->setScrollbarBorderColor(*newBorder);
    if (width > 0 && height > 0) {
        host::PicturePtr swatch = host::Picture::NewAlpha(width, height);
        drawSwatch(swatch->Graphics(), width, height, *newFill, *newBorder);
        ImageWell1->Backdrop = swatch;
    }
    // Requests a repaint, so ImageWell1_Paint redraws from the colours just stored in Driftpane1.
    ImageWell1->widget()->update();
    return false;
}

void Window1::ImageWell1_Paint(host::Graphics& g) {
    // Draws at the graphics context's own size from Driftpane1's current colours, so the well
    // always shows the live scroller colours.
    drawSwatch(g, g.Width(), g.Height(), Driftpane1->ScrollbarColor(), Driftpane1->ScrollbarBorderColor());
}

// ---- General group -----------------------------------------------------------------

void Window1::Slider3_ValueChanged() { showNumber(Label7, QString::number(Slider3->value() * 10)); }
bool Window1::Slider3_MouseDown(int, int) { return true; }
void Window1::Slider3_MouseDrag(int x, int) {
    // Maps x with a 10-pixel inset on each side. With width 100 and maximum 300, x = 50 gives 300
    // × 40 / 80 = 150. An x below 10 gives a negative value, which setValue clamps to 1.
    Slider3->setValue(host::Int32(double(Slider3->maximum()) * (x - 10) / (Slider3->width() - 20)));
}
// The scrolling layer is rebuilt only when the pointer is released, not on each value change.
void Window1::Slider3_MouseUp(int, int) { BuildScrollingLayer(); }

void Window1::Slider5_ValueChanged() {
    // The slider following a zoom made on the canvas leaves the zoom as it is.
    if (std::lround(Driftpane1->Zoom() * 100) != Slider5->value()) {
        Driftpane1->setZoom(Slider5->value() / 100.0);
        Driftpane1->Invalidate(true);
    }
    showNumber(Label11, QString::number(Slider5->value()) + QStringLiteral("%"));
}
// The slider tracks the pointer itself; the zoom follows its value.
bool Window1::Slider5_MouseDown(int, int) { return false; }
void Window1::Slider5_MouseDrag(int, int) {}
void Window1::Slider5_MouseUp(int, int) {}

void Window1::CheckBox11_Action() {
    // Each General-group checkbox writes its setting and then forces a redraw, so the change shows
    // at once.
    Driftpane1->Interpolation = CheckBox11->isChecked();
    Driftpane1->Invalidate(true);
}

void Window1::CheckBox10_Action() {
    Driftpane1->setSimulateAlpha(CheckBox10->isChecked());
    Driftpane1->Refresh(true);
}

void Window1::CheckBox9_Action() {
    Driftpane1->NativeScaling = CheckBox9->isChecked();
    Driftpane1->Refresh(true);
}

void Window1::PopupMenu2_Change() {
    const int index = PopupMenu2->currentIndex();
    // An index outside 0 to 2, such as −1 for an empty selection, leaves the render mode
    // unchanged. A refresh still happens.
    if (index >= 0 && index <= 2) Driftpane1->setRenderMode(Driftpane::Mode(index));
    Driftpane1->Refresh(false);
}

// ---- Layers group: the pictures ------------------------------------------------------

host::PicturePtr Window1::makeLayerPicture(int width, int height, const char* what) {
    // Converts a host::PictureError into a message in the text box and returns null. Callers treat
    // null as failure.
    try {
        return host::Picture::NewAlpha(width, height);
    } catch (const host::PictureError& e) {
        TextBoxUpdate(std::string("Cannot make the ") + what + ":" + Window1::EOL() + e.what());
        return nullptr;
    }
}

// `picture` starts out null, so unchecking clears the backdrop. The picture is sized to the
// scrolling layer, not the view.
void Window1::CheckBox3_Action() {
    host::PicturePtr picture;
    if (CheckBox3->isChecked()) {
        const host::Size& size = host::Deref(Driftpane1->ScrollingLayerSize(), "ScrollingLayerSize");
        picture = makeLayerPicture(size.Width, size.Height, "backdrop picture");
        if (picture) {
            host::Graphics& g = picture->Graphics();
            g.setForeColor(host::Color::FromHex(0xFFFFCC));
            g.FillRect(0, 0, picture->Width(), picture->Height());
            g.setForeColor(host::Color::FromHex(0x000000));
            g.DrawRect(0, 0, picture->Width(), picture->Height());
            g.DrawString("Backdrop Image", 200, 25);
        } else {
            // Blocking signals stops the programmatic uncheck from re-entering this handler
            // through toggled. The null picture is then assigned, so no stale backdrop stays in
            // place.
            const QSignalBlocker quiet(CheckBox3);
            CheckBox3->setChecked(false);
        }
    }
    Driftpane1->BackdropImage = picture;
    Driftpane1->Refresh(true);
}

void Window1::CheckBox4_Action() {
    host::PicturePtr picture;
    if (CheckBox4->isChecked()) {
        // The scrolling image takes the scrolling layer's size, so its diagonals run from corner
        // to corner of the layer.
        const host::Size& size = host::Deref(Driftpane1->ScrollingLayerSize(), "ScrollingLayerSize");
        picture = makeLayerPicture(size.Width, size.Height, "scrolling picture");
        if (picture) {
            host::Graphics& g = picture->Graphics();
            const int w = picture->Width();
            const int h = picture->Height();
            g.setForeColor(host::Color::FromHex(0x000000));
            g.DrawLine(0, 0, w, h);
            g.DrawLine(0, h, w, 0);
            g.DrawString("This is a scrolling Image", 200, 100);
        } else {
            // The same guarded uncheck as CheckBox3, used when the picture cannot be made.
            const QSignalBlocker quiet(CheckBox4);
            CheckBox4->setChecked(false);
        }
    }
    Driftpane1->setScrollingImage(picture);
    Driftpane1->Refresh(true);
}

void Window1::CheckBox7_Action() {
    host::PicturePtr picture;
    if (CheckBox7->isChecked()) {
        // The overlay does not scroll, so it is sized to Driftpane1's visible area rather than the
        // scrolling layer.
        picture = makeLayerPicture(Driftpane1->Width(), Driftpane1->Height(), "overlay picture");
        if (picture) {
            host::Graphics& g = picture->Graphics();
            const int w = picture->Width();
            const int h = picture->Height();
            // Half the height and half the width place the crosshair lines through the centre of
            // the overlay.
            const int halfH = host::Int32(h / 2.0);
            const int halfW = host::Int32(w / 2.0);
            g.setForeColor(host::Color::FromHex(0x000000));
            g.DrawLine(0, halfH, w, halfH);
            g.DrawLine(halfW, 0, halfW, h);
            g.DrawString("This is an overlay image", 20, 50);
        } else {
            // The same guarded uncheck as the other layer boxes.
            const QSignalBlocker quiet(CheckBox7);
            CheckBox7->setChecked(false);
        }
    }
    Driftpane1->setOverlayImage(picture);
}

// ---- Panel scroll bar ------------------------------------------------------------------

void Window1::ScrollBar1_Open() { setScrollBar1Maximum(Canvas1->width() - Width()); }

// Moves the canvas left by the scroll value and keeps its vertical position. At 300, the canvas's
// x becomes −300.
void Window1::ScrollBar1_ValueChanged() { Canvas1->move(-ScrollBar1->value(), Canvas1->y()); }

// A window wider than the canvas gives a negative maximum. That is clamped to the minimum, for
// example 0, so the bar has no range to scroll.
void Window1::setScrollBar1Maximum(int maximum) { ScrollBar1->setMaximum(std::max(ScrollBar1->minimum(), maximum)); }
