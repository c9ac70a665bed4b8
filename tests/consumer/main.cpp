// A window with a label above a Driftpane showing a 3000 x 2000 drawing.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <driftpane/driftpane.h>
#include <driftpane/version.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel("Driftpane " DRIFTPANE_VERSION_STRING));

    driftpane::Driftpane pane;
    layout->addWidget(pane.widget());
    pane.events.Open = [&] { pane.setScrollingLayerSize(std::make_shared<host::Size>(3000, 2000)); };
    pane.events.PaintScrollingLayer = [](host::Graphics& g, host::Graphics*, const Vantry::DoubleRectPtr&,
                                         double scale, double originX, double originY) {
        g.setForeColor(host::Color::FromHex(0x3366CC));
        g.FillRect(int((100 - originX) * scale), int((100 - originY) * scale), int(50 * scale), int(50 * scale));
        return true;
    };
    pane.OpenControl();

    window.resize(640, 480);
    window.show();
    QTimer::singleShot(0, [&] {
        pane.setScrollBounds(Vantry::DoubleRect::New(-500, -300, 3000, 2000));
        std::printf("scrolled to %g, %g: %s\n", pane.scrollBounds()->left(), pane.scrollBounds()->top(),
                    pane.scrollBounds()->left() == -500 ? "ok" : "wrong");
        app.quit();
    });
    return app.exec();
}
