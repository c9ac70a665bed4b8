// A window with a label above a Driftpane showing a 3000 x 2000 drawing,
// scrolled from code. With QT_QPA_PLATFORM=offscreen it runs without a screen.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <driftpane/driftpane.h>
#include <driftpane/qt/driftpaneobject.h>
#include <driftpane/version.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel("Driftpane " DRIFTPANE_VERSION_STRING));

    auto* pane = new driftpane::Driftpane(&window);  // the window owns it
    layout->addWidget(pane->widget());
    pane->events.Open = [pane] {  // raised when the control is first shown
        pane->setScrollingLayerSize(std::make_shared<host::Size>(3000, 2000));
    };
    pane->events.PaintScrollingLayer = [](host::Graphics& g, host::Graphics* /*mask*/,
                                          const Vantry::DoubleRectPtr& /*area*/, double scale,
                                          double originX, double originY) {
        // Content point (x, y) is drawn at ((x - originX) * scale, (y - originY) * scale).
        g.setForeColor(host::Color::FromHex(0x3366CC));
        g.FillRect(int((1200 - originX) * scale), int((700 - originY) * scale), int(80 * scale),
                   int(80 * scale));
        return true;
    };

    // The Qt face: signals and properties beside the events.
    auto* face = driftpane::DriftpaneObject::of(*pane);
    int scrolled = 0;
    QObject::connect(face, &driftpane::DriftpaneObject::scrolled, [&] { ++scrolled; });
    face->setProperty("scrollBarColor", QColor(40, 40, 40));

    window.resize(640, 480);
    window.show();
    QTimer::singleShot(0, [&] {
        pane->scrollTo(1000, 500);                                  // content point at the top-left
        pane->ensureVisible(Vantry::DoubleRect(1200, 700, 80, 80), 10, 10);  // already visible
        const Vantry::DoubleRectPtr& b = pane->scrollBounds();
        const bool ok = b->left() == -1000 && b->top() == -500 && pane->Height() > 400 && scrolled > 0;
        std::printf("Driftpane %s, %d x %d, scrolled to %g, %g: %s\n", driftpane::version(), pane->Width(),
                    pane->Height(), -b->left(), -b->top(), ok ? "ok" : "wrong");
        app.quit();
    });
    return app.exec();
}
