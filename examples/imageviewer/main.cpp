// An image viewer: opens a picture file, fits it to the view, zooms with the
// wheel and with pinch gestures about the pointer, pans with the mouse and
// the scroll bars, and shows the zoom in the status bar. A file that is not
// a picture, is damaged or is too large to show gets a message, and the
// picture on show stays.
//
//     driftpane-imageviewer [FILE] [--screenshot OUT.png]
//
// Without FILE it shows sample.png beside the executable. With --screenshot
// it renders the window into OUT.png and quits (also without a screen:
// QT_QPA_PLATFORM=offscreen).
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <driftpane/driftpane.h>
#include <driftpane/qt/driftpaneobject.h>
#include <driftpane/qt/qtinterop.h>

namespace {

// Pictures above this many pixels are refused before they are decoded.
constexpr qint64 kMostPixels = 200'000'000;

class Viewer : public QMainWindow {
public:
    Viewer() {
        pane_ = new driftpane::Driftpane(this);  // the window owns it
        setCentralWidget(pane_->widget());
        pane_->MinZoom = 0.02;
        pane_->MaxZoom = 32;
        face_ = driftpane::DriftpaneObject::of(*pane_);

        // The plain wheel zooms about the pointer (pinch gestures and
        // Ctrl+wheel already do); Shift+wheel is left to scroll.
        pane_->events.MouseWheelScrollingLayer = [this](double x, double y, Int32, Int32 deltaY) {
            if (deltaY == 0 || !pane_->scrollBounds()) return false;
            const double viewX = x * pane_->Zoom() + pane_->scrollBounds()->left();
            const double viewY = y * pane_->Zoom() + pane_->scrollBounds()->top();
            pane_->ZoomAt(std::pow(1.1, -deltaY), viewX, viewY);
            return true;
        };
        // Panning: the content point under the pointer at the press stays
        // under it while the button is held.
        pane_->events.MouseDownScrollingLayer = [this](double x, double y) {
            grabX_ = x;
            grabY_ = y;
            return bool(pane_->ScrollingImage());
        };
        pane_->events.MouseDragScrollingLayer = [this](double x, double y) {
            pane_->scrollTo(pane_->ContentX(0) + grabX_ - x, pane_->ContentY(0) + grabY_ - y);
        };
        connect(face_, &driftpane::DriftpaneObject::zoomChanged, this, [this] { showZoom(); });

        auto* file = menuBar()->addMenu(tr("&File"));
        file->addAction(tr("&Open..."), QKeySequence::Open, this, [this] {
            const QString path = QFileDialog::getOpenFileName(this, tr("Open a picture"));
            if (!path.isEmpty()) open(path);
        });
        file->addAction(tr("&Quit"), QKeySequence::Quit, this, &QWidget::close);
        auto* view = menuBar()->addMenu(tr("&View"));
        view->addAction(tr("&Fit to window"), QKeySequence(Qt::CTRL | Qt::Key_0), this, [this] { fit(); });
        view->addAction(tr("&Actual size"), QKeySequence(Qt::CTRL | Qt::Key_1), this, [this] {
            pane_->setZoom(1);
        });
        zoomLabel_ = new QLabel(this);
        statusBar()->addPermanentWidget(zoomLabel_);
        resize(900, 640);
    }

    // Shows the picture in `path`; false (with a message, and the picture
    // on show kept) when it cannot be shown.
    bool open(const QString& path) {
        QString problem;
        const QImage image = read(path, &problem);
        host::PicturePtr picture;
        if (problem.isEmpty()) {
            try {
                picture = driftpane::pictureFromImage(image);
            } catch (const host::PictureError& e) {
                problem = tr("it is too large to show (%1)").arg(QString::fromUtf8(e.what()));
            }
        }
        if (!picture) {
            const QString message = tr("%1 cannot be shown: %2.").arg(QFileInfo(path).fileName(), problem);
            std::fprintf(stderr, "%s\n", qPrintable(message));
            if (isVisible() && !quiet_) QMessageBox::warning(this, tr("Image viewer"), message);
            return false;
        }
        pane_->setScrollingImage(picture);
        pane_->setScrollingLayerSize(std::make_shared<host::Size>(picture->Width(), picture->Height()));
        setWindowTitle(tr("%1 - Image viewer").arg(QFileInfo(path).fileName()));
        fit();
        return true;
    }

    // Zooms so that the whole picture fits the view, and centres it.
    void fit() {
        const host::PicturePtr& picture = pane_->ScrollingImage();
        if (!picture || pane_->Width() <= 0 || pane_->Height() <= 0) return;
        const double zoom = std::min({double(pane_->Width()) / picture->Width(),
                                      double(pane_->Height()) / picture->Height(), 1.0});
        pane_->setZoom(std::clamp(zoom, pane_->MinZoom, pane_->MaxZoom));
        pane_->scrollTo(0, 0);
        showZoom();
    }

    void setQuiet(bool quiet) { quiet_ = quiet; }

private:
    using Int32 = driftpane::Driftpane::Int32;

    // Decodes a picture file, refusing what is not a picture, is damaged or
    // would need too much memory; `problem` says why it failed.
    static QImage read(const QString& path, QString* problem) {
        QImageReader reader(path);
        if (!QFileInfo(path).isFile()) {
            *problem = tr("there is no such file");
            return {};
        }
        if (!reader.canRead()) {
            *problem = tr("it is not a picture in a format this viewer reads");
            return {};
        }
        const QSize size = reader.size();
        if (size.isValid() && qint64(size.width()) * size.height() > kMostPixels) {
            *problem = tr("it is too large to show (%1 x %2 pixels)").arg(size.width()).arg(size.height());
            return {};
        }
        QImage image;
        if (!reader.read(&image) || image.isNull()) {
            *problem = tr("it is damaged (%1)").arg(reader.errorString());
            return {};
        }
        return image;
    }

    void showZoom() { zoomLabel_->setText(tr("Zoom %1 %").arg(std::lround(pane_->Zoom() * 100))); }

    driftpane::Driftpane* pane_ = nullptr;
    driftpane::DriftpaneObject* face_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    double grabX_ = 0;  // content point held by the pointer while panning, unzoomed pixels
    double grabY_ = 0;
    bool quiet_ = false;  // messages go to stderr only (no dialog); default false
};

// Shows the window, lets its first paints and the control's refresh run,
// and saves it as PNG.
int saveScreenshot(QWidget& window, const QString& path) {
    window.show();
    QElapsedTimer clock;
    clock.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && clock.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    clock.restart();
    while (clock.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!window.grab().save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument("file", "The picture to show (default: sample.png beside the program).");
    QCommandLineOption screenshot("screenshot", "Save a picture of the window to <out> and quit.", "out");
    parser.addOption(screenshot);
    parser.process(app);

    Viewer viewer;
    viewer.setQuiet(parser.isSet(screenshot));
    viewer.show();
    viewer.open(QCoreApplication::applicationDirPath() + "/sample.png");
    if (!parser.positionalArguments().isEmpty()) viewer.open(parser.positionalArguments().first());
    if (parser.isSet(screenshot)) return saveScreenshot(viewer, parser.value(screenshot));
    return app.exec();
}
