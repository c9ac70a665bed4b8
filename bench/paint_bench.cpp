// Cost of one whole-control paint of a 1078 x 637 Driftpane, painted into a
// picture, in each render mode. The content is a 2400 x 1600 layer holding
// a few hundred translucent rectangles in the scrolling layer and a few in
// the drag layer, with a backdrop and a small overlay.
//
// Run:  cmake --build <build> --target paint_bench && <build>/bench/paint_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "driftpane/driftpane.h"
#include "geometry/doublerect.h"
#include "host/graphics.h"
#include "host/int32.h"
#include "host/picture.h"
#include "render/refreshscheduler.h"

namespace {

constexpr int kWidth = 1078;
constexpr int kHeight = 637;
constexpr int kContentWidth = 2400;
constexpr int kContentHeight = 1600;
constexpr int kScrollingRects = 400;
constexpr int kDragRects = 4;

struct Box {
    double x, y, w, h;
    host::Color colour;
};

std::vector<Box> makeBoxes(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> x(0, kContentWidth - 200), y(0, kContentHeight - 200), size(20, 200);
    std::uniform_int_distribution<int> channel(0, 255);
    std::vector<Box> boxes;
    for (int i = 0; i < count; ++i)
        boxes.push_back({x(random), y(random), size(random), size(random),
                         host::Color(std::uint8_t(channel(random)), std::uint8_t(channel(random)),
                                     std::uint8_t(channel(random)), 120)});
    return boxes;
}

// Draws the boxes that meet the area, as a host does.
bool paintBoxes(const std::vector<Box>& boxes, host::Graphics& g, host::Graphics* mask,
                const Vantry::DoubleRectPtr& area, double scale, double ox, double oy) {
    for (const Box& b : boxes) {
        if (!area->Intersects(Vantry::DoubleRect(b.x, b.y, b.w, b.h))) continue;
        const int x = host::Int32((b.x - ox) * scale), y = host::Int32((b.y - oy) * scale);
        const int w = host::Int32(b.w * scale), h = host::Int32(b.h * scale);
        g.setForeColor(b.colour);
        g.FillRect(x, y, w, h);
        if (mask) {
            mask->setForeColor(host::Color(0, 0, 0));
            mask->FillRect(x, y, w, h);
        }
    }
    return true;
}

// The control, with the refresh run at hand.
class BenchPane : public Driftpane {
public:
    void Flush() { Regions->RefreshTimer->Fire(); }
};

void BM_PaintWholeControl(benchmark::State& state, Driftpane::Mode mode) {
    const double zoom = state.range(0) / 100.0;

    BenchPane pane;
    pane.setSize(kWidth, kHeight);
    pane.Open();
    pane.setScrollingLayerSize(std::make_shared<host::Size>(kContentWidth, kContentHeight));
    pane.BackdropImage = host::Picture::NewAlpha(kWidth, kHeight);
    pane.BackdropImage->Graphics().setForeColor(host::Color(230, 230, 240));
    pane.BackdropImage->Graphics().FillRect(0, 0, kWidth, kHeight);

    const std::vector<Box> scrolling = makeBoxes(kScrollingRects, 1);
    const std::vector<Box> drag = makeBoxes(kDragRects, 2);
    pane.events.PaintScrollingLayer = [&](host::Graphics& g, host::Graphics* mask, const Vantry::DoubleRectPtr& a,
                                          double s, double ox, double oy) {
        return paintBoxes(scrolling, g, mask, a, s, ox, oy);
    };
    pane.events.PaintDragLayer = [&](host::Graphics& g, host::Graphics* mask, const Vantry::DoubleRectPtr& a,
                                     double s, double ox, double oy) { return paintBoxes(drag, g, mask, a, s, ox, oy); };
    pane.events.PaintOverlayLayer = [](host::Graphics& g, host::Graphics*, const host::Rect&) {
        g.setForeColor(host::Color(0, 0, 0, 100));
        g.FillRect(10, 10, 300, 60);
        return true;
    };

    pane.setRenderMode(mode);
    if (zoom != 1) pane.setZoom(zoom);
    pane.RefreshRectDragLayer(0, 0, kContentWidth, kContentHeight);
    pane.Flush();  // the buffers of Raster and Hybrid, outside the timing

    host::PicturePtr target = host::Picture::NewAlpha(kWidth, kHeight);
    for (auto _ : state) {
        pane.Paint(target->Graphics(), {});
        benchmark::ClobberMemory();
    }
    state.counters["paints/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Zoom 1, then a reduced and an enlarged view.
void Zooms(benchmark::internal::Benchmark* b) {
    // The painter may fill large images on worker threads: count every thread.
    b->ArgName("zoom%")->Arg(100)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
    b->MeasureProcessCPUTime()->UseRealTime();
}

// One glide tick below zoom 1 on a tall, narrow layer without alpha: the
// content moves by a few pixels, the newly visible strip is reduced and the
// control repainted. Only the strip should cost anything, wherever the view
// is in the layer.
void BM_GlideTickReducedWithoutAlpha(benchmark::State& state) {
    BenchPane pane;
    pane.setSize(400, 600);
    pane.Open();
    pane.UseAlpha = false;
    pane.NativeScaling = state.range(0) != 0;
    pane.setScrollingLayerSize(std::make_shared<host::Size>(100, 100000));
    pane.setRenderMode(Driftpane::Mode::Hybrid);
    const std::vector<Box> none;
    pane.events.PaintScrollingLayer = [](host::Graphics& g, host::Graphics*, const Vantry::DoubleRectPtr& a,
                                         double s, double ox, double oy) {
        g.setForeColor(host::Color(100, 150, 200));
        g.FillRect(host::Int32((a->left() - ox) * s), host::Int32((a->top() - oy) * s), host::Int32(a->width() * s),
                   host::Int32(a->height() * s));
        return true;
    };
    pane.Flush();
    pane.setZoom(0.86);
    pane.Flush();
    host::PicturePtr target = host::Picture::NewAlpha(400, 600);
    double top = -40000;  // deep inside the layer
    for (auto _ : state) {
        top -= 7.5;
        Vantry::DoubleRectPtr b = pane.scrollBounds()->Clone();
        b->setTop(top);
        pane.setScrollBounds(b);
        pane.Invalidate(true);
        pane.Flush();
        pane.Paint(target->Graphics(), {});
    }
    state.counters["ticks/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GlideTickReducedWithoutAlpha)->ArgName("native")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_CAPTURE(BM_PaintWholeControl, Raster, Driftpane::Mode::Raster)->Apply(Zooms);
BENCHMARK_CAPTURE(BM_PaintWholeControl, Vector, Driftpane::Mode::Vector)->Apply(Zooms);
BENCHMARK_CAPTURE(BM_PaintWholeControl, Hybrid, Driftpane::Mode::Hybrid)->Apply(Zooms);

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

namespace {

// The layers of the zoom benchmarks: 1617 x 2229 with 3001 translucent boxes
// seen through 1078 x 637, or a tall 100 x 100000 strip seen through 400 x 600.
struct ZoomScene {
    int width, height, contentWidth, contentHeight;
    std::vector<Box> boxes;
};

ZoomScene zoomScene(bool tall) {
    if (tall) return {400, 600, 100, 100000, {}};
    ZoomScene s{1078, 637, 1617, 2229, {}};
    std::mt19937 random(42);
    std::uniform_real_distribution<double> side(20, 120), unit(0, 1);
    std::uniform_int_distribution<int> channel(0, 255);
    for (int i = 0; i < 3001; ++i) {
        Box b;
        b.w = side(random);
        b.h = side(random);
        b.x = unit(random) * (s.contentWidth - b.w);
        b.y = unit(random) * (s.contentHeight - b.h);
        b.colour = host::Color(std::uint8_t(channel(random)), std::uint8_t(channel(random)),
                               std::uint8_t(channel(random)), 77);
        s.boxes.push_back(b);
    }
    return s;
}

// A Raster control showing the scene, its buffers rendered at zoom 1.
void setUpZoomPane(BenchPane& pane, const ZoomScene& scene, bool useAlpha, bool native) {
    pane.setSize(scene.width, scene.height);
    pane.Open();
    pane.UseAlpha = useAlpha;
    pane.NativeScaling = native;
    pane.setScrollingLayerSize(std::make_shared<host::Size>(scene.contentWidth, scene.contentHeight));
    pane.setRenderMode(Driftpane::Mode::Raster);
    pane.events.PaintScrollingLayer = [&scene](host::Graphics& g, host::Graphics* mask,
                                               const Vantry::DoubleRectPtr& a, double s, double ox, double oy) {
        if (!scene.boxes.empty()) return paintBoxes(scene.boxes, g, mask, a, s, ox, oy);
        g.setForeColor(host::Color(100, 150, 200));
        g.FillRect(host::Int32((a->left() - ox) * s), host::Int32((a->top() - oy) * s), host::Int32(a->width() * s),
                   host::Int32(a->height() * s));
        return true;
    };
    pane.Flush();  // the whole layer, as its buffer is new
    if (scene.boxes.empty()) {
        // Deep inside the strip.
        Vantry::DoubleRectPtr b = pane.scrollBounds()->Clone();
        b->setTop(-40000);
        pane.setScrollBounds(b);
        pane.Flush();
    }
}

// A zoom change from 1 (zoom%), with the control's own reduction or the
// platform's (native), with or without alpha, on either scene (tall): the
// setter, the refresh run and the first paint.
void BM_ZoomChangeReduced(benchmark::State& state) {
    const double zoom = state.range(0) / 100.0;
    const ZoomScene scene = zoomScene(state.range(3) != 0);
    BenchPane pane;
    setUpZoomPane(pane, scene, state.range(2) != 0, state.range(1) != 0);
    host::PicturePtr target = host::Picture::NewAlpha(scene.width, scene.height);
    for (auto _ : state) {
        state.PauseTiming();
        pane.setZoom(1);
        pane.Flush();
        state.ResumeTiming();
        pane.setZoom(zoom);
        pane.Flush();
        pane.Paint(target->Graphics(), {});
    }
}
BENCHMARK(BM_ZoomChangeReduced)
    ->ArgNames({"zoom%", "native", "alpha", "tall"})
    ->ArgsProduct({{30, 86}, {0, 1}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The buffers dropped and rebuilt below zoom 1 (Refresh, a new screen ratio
// or render mode): the host renders the layer again, the reduced copy is
// made for the view, and the control is painted.
void BM_RebuildReduced(benchmark::State& state) {
    const double zoom = state.range(0) / 100.0;
    const ZoomScene scene = zoomScene(state.range(3) != 0);
    BenchPane pane;
    setUpZoomPane(pane, scene, state.range(2) != 0, state.range(1) != 0);
    pane.setZoom(zoom);
    pane.Flush();
    host::PicturePtr target = host::Picture::NewAlpha(scene.width, scene.height);
    for (auto _ : state) {
        pane.Refresh(true);
        pane.Flush();
        pane.Paint(target->Graphics(), {});
    }
}
BENCHMARK(BM_RebuildReduced)
    ->ArgNames({"zoom%", "native", "alpha", "tall"})
    ->ArgsProduct({{30, 86}, {0, 1}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The first frame after a zoom change from 1 (zoom%), in Raster or Hybrid
// mode, on the 1617 x 2229 scene: the setter, the refresh run and the
// paint. Against a whole frame at zoom 1 (zoom% 100): the ratio of the two
// is what a user sees as the zoom's hitch.
void BM_FirstFrameAfterZoom(benchmark::State& state) {
    const double zoom = state.range(0) / 100.0;
    const ZoomScene scene = zoomScene(false);
    BenchPane pane;
    setUpZoomPane(pane, scene, true, true);
    pane.setRenderMode(state.range(1) == 0 ? Driftpane::Mode::Raster : Driftpane::Mode::Hybrid);
    Vantry::DoubleRectPtr b = pane.scrollBounds()->Clone();
    b->setLeft(-200);
    b->setTop(-400);
    pane.setScrollBounds(b);
    pane.Flush();
    host::PicturePtr target = host::Picture::NewAlpha(scene.width, scene.height);
    for (auto _ : state) {
        state.PauseTiming();
        pane.setZoom(1);
        pane.Flush();
        pane.Paint(target->Graphics(), {});
        state.ResumeTiming();
        if (zoom == 1)
            pane.Invalidate(true);
        else
            pane.setZoom(zoom);
        pane.Flush();
        pane.Paint(target->Graphics(), {});
    }
}
BENCHMARK(BM_FirstFrameAfterZoom)
    ->ArgNames({"zoom%", "hybrid"})
    ->ArgsProduct({{100, 30, 200}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
