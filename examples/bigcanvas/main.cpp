// A very large canvas: a generated map of 100,000 x 100,000 pixels, drawn by
// the program in PaintScrollingLayer for just the area the control asks
// for. Nothing is kept in memory but the view: every zoom from 1 % to 800 %
// costs about the same, because the drawing picks its detail by the scale
// (single blocks far out, cells with borders and labels close in).
//
//     driftpane-bigcanvas [--screenshot OUT.png]
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLabel>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <driftpane/driftpane.h>
#include <driftpane/qt/driftpaneobject.h>

namespace {

constexpr int kSide = 100'000;  // content pixels on each side
constexpr int kCell = 50;       // content pixels per cell of the map

// The height of the land in cell (i, j), 0..255: a few waves, the same at
// every call, so the map needs no storage.
int terrain(std::int64_t i, std::int64_t j) {
    const double x = double(i), y = double(j);
    const double h = std::sin(x / 97.0) + std::cos(y / 71.0) + 0.5 * std::sin((x + y) / 23.0) +
                     0.25 * std::cos((x - 2 * y) / 7.0);
    return std::clamp(int((h + 2.75) / 5.5 * 255), 0, 255);
}

host::Color cellColor(int height) {
    if (height < 90) return host::Color(30, 70 + height / 2, 160);  // water
    if (height < 110) return host::Color(220, 200, 140);           // shore
    if (height < 200) return host::Color(60, 100 + height / 3, 50);  // land
    return host::Color(height - 40, height - 40, height - 30);       // rock
}

// Draws the content area `area` (content pixels) with content point (x, y)
// at view point ((x - originX) * scale, (y - originY) * scale).
void paintMap(host::Graphics& g, const Vantry::DoubleRect& area, double scale, double originX, double originY) {
    // Far out, one block stands for `step` cells, so that a block is at
    // least 8 view pixels wide: a view never needs more than about
    // (900 / 8) x (700 / 8) fills, whatever the zoom.
    int step = 1;
    while (kCell * step * scale < 8) step *= 2;
    const std::int64_t block = std::int64_t(kCell) * step;
    const std::int64_t i0 = std::max<std::int64_t>(0, std::int64_t(std::floor(area.left() / block)));
    const std::int64_t j0 = std::max<std::int64_t>(0, std::int64_t(std::floor(area.top() / block)));
    const std::int64_t blocks = (kSide + block - 1) / block;  // per side
    const std::int64_t i1 = std::min<std::int64_t>(blocks, std::int64_t(std::ceil(area.right() / block)));
    const std::int64_t j1 = std::min<std::int64_t>(blocks, std::int64_t(std::ceil(area.bottom() / block)));
    const auto viewX = [&](double x) { return int(std::floor((x - originX) * scale)); };
    const auto viewY = [&](double y) { return int(std::floor((y - originY) * scale)); };

    for (std::int64_t j = j0; j < j1; ++j) {
        for (std::int64_t i = i0; i < i1; ++i) {
            const int x = viewX(double(i * block)), y = viewY(double(j * block));
            const int w = viewX(double((i + 1) * block)) - x, h = viewY(double((j + 1) * block)) - y;
            g.setForeColor(cellColor(terrain(i * step, j * step)));
            g.FillRect(x, y, w, h);
        }
    }
    // Close in: cell borders, and each cell's coordinates once they fit.
    if (step == 1 && kCell * scale >= 12) {
        g.setForeColor(host::Color(0, 0, 0, 150));  // alpha: 0 opaque, 255 transparent
        for (std::int64_t i = i0; i <= i1; ++i) {
            g.DrawLine(viewX(double(i * block)), viewY(double(j0 * block)), viewX(double(i * block)),
                       viewY(double(j1 * block)));
        }
        for (std::int64_t j = j0; j <= j1; ++j) {
            g.DrawLine(viewX(double(i0 * block)), viewY(double(j * block)), viewX(double(i1 * block)),
                       viewY(double(j * block)));
        }
    }
    if (step == 1 && kCell * scale >= 60) {
        g.setForeColor(host::Color(255, 255, 255));
        g.setTextSize(11);
        for (std::int64_t j = j0; j < j1; ++j) {
            for (std::int64_t i = i0; i < i1; ++i) {
                g.DrawString(std::to_string(i) + "," + std::to_string(j), viewX(double(i * block)) + 4,
                             viewY(double(j * block)) + 14);
            }
        }
    }
}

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
    QCommandLineOption screenshot("screenshot", "Save a picture of the window to <out> and quit.", "out");
    parser.addOption(screenshot);
    parser.process(app);

    QWidget window;
    window.setWindowTitle("A canvas of 100,000 x 100,000 pixels");
    auto* layout = new QVBoxLayout(&window);
    auto* status = new QLabel(&window);
    layout->addWidget(status);

    auto* pane = new driftpane::Driftpane(&window);  // the window owns it
    layout->addWidget(pane->widget(), 1);
    // The host draws every frame (no layer buffers: the content would need
    // 40 GB of them), and any zoom from 1 % to 800 % is allowed.
    pane->setRenderMode(driftpane::Driftpane::Mode::Vector);
    pane->MinZoom = 0.01;
    pane->MaxZoom = 8;
    pane->events.Open = [pane] {
        pane->setScrollingLayerSize(std::make_shared<host::Size>(kSide, kSide));
        pane->setZoom(0.5);
        pane->scrollTo(kSide / 2.0, kSide / 2.0);  // start in the middle
    };
    pane->events.PaintScrollingLayer = [](host::Graphics& g, host::Graphics* /*mask*/,
                                          const Vantry::DoubleRectPtr& area, double scale, double originX,
                                          double originY) {
        if (!area) return false;
        paintMap(g, *area, scale, originX, originY);
        return true;
    };

    // The status line follows the view: position and zoom.
    auto* face = driftpane::DriftpaneObject::of(*pane);
    const auto showPosition = [pane, status] {
        status->setText(QString("Cell %1, %2 at the top left, zoom %3 %   (wheel: scroll, Ctrl+wheel or pinch: zoom)")
                            .arg(std::floor(pane->ContentX(0) / kCell))
                            .arg(std::floor(pane->ContentY(0) / kCell))
                            .arg(pane->Zoom() * 100, 0, 'g', 3));
    };
    QObject::connect(face, &driftpane::DriftpaneObject::scrolled, status, showPosition);
    QObject::connect(face, &driftpane::DriftpaneObject::zoomChanged, status, showPosition);

    window.resize(900, 640);
    if (parser.isSet(screenshot)) return saveScreenshot(window, parser.value(screenshot));
    window.show();
    return app.exec();
}
