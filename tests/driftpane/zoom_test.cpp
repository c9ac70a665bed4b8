// Zoom: the stored factor, the zoom point, region alignment and the
// pixel-by-pixel reduction.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "host/int32.h"
#include "host/timer.h"
#include "support/driftpane_probe.h"

using testsupport::DriftpaneProbe;
using Vantry::DoubleRect;

namespace {

void expectRect(const Vantry::DoubleRectPtr& r, double l, double t, double w, double h) {
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(r->left(), l);
    EXPECT_DOUBLE_EQ(r->top(), t);
    EXPECT_DOUBLE_EQ(r->width(), w);
    EXPECT_DOUBLE_EQ(r->height(), h);
}

struct ZoomFixture : ::testing::Test {
    DriftpaneProbe pane;
    void SetUp() override {
        pane.setSize(400, 300);
        pane.Open();
        pane.setScrollingLayerSize(std::make_shared<host::Size>(1000, 800));
    }
};

}  // namespace

TEST(Zoom, MinMultipleIsTheSmallestWholeMultiple) {
    const std::pair<double, int> cases[] = {{0.5, 2}, {0.75, 4}, {1.5, 2}, {0.3, 10}, {0.33, 100}, {2, 1}, {1, 1}};
    for (auto [x, n] : cases) EXPECT_EQ(DriftpaneProbe::GetMinMultiple(x), n) << x;
}

TEST(Zoom, MinMultipleSearchEndsForFactorsWithoutSmallMultiples) {
    const int m = DriftpaneProbe::GetMinMultiple(M_PI);
    EXPECT_GE(m, 1);
    EXPECT_LE(m, 10000);
    EXPECT_LT(std::abs(m * M_PI - std::round(m * M_PI)), 1e-3);
}

TEST_F(ZoomFixture, StoredZoomIsRoundedButTheBoundsUseTheExactFactor) {
    pane.setZoom(1.234);
    EXPECT_DOUBLE_EQ(pane.Zoom(), 1.23);
    EXPECT_DOUBLE_EQ(pane.scrollBounds()->width(), 1000 * 1.234);
    EXPECT_DOUBLE_EQ(pane.scrollBounds()->height(), 800 * 1.234);
}

TEST_F(ZoomFixture, ZoomKeepsTheZoomPointAtTheCentre) {
    pane.setZoomPoint(std::make_shared<host::Point>(500, 400));
    pane.setZoom(2);
    expectRect(pane.scrollBounds(), -800, -650, 2000, 1600);
}

TEST_F(ZoomFixture, ContentSmallerThanTheControlIsCentredInstead) {
    pane.setZoomPoint(std::make_shared<host::Point>(500, 400));
    pane.setZoom(0.3);
    expectRect(pane.scrollBounds(), 50, 30, 300, 240);
}

TEST_F(ZoomFixture, ZoomChangeKeepsChangesRecordedBeforeAndRecordsTheViewOnlyForMissingBuffers) {
    // Without buffers (Hybrid at zoom 2 keeps none), nothing is recorded for
    // the layer: the host draws the view directly.
    pane.invalidateStatic(1, 2, 3, 4);
    pane.invalidateArea(DoubleRect::New(0, 0, 5, 5));
    pane.invalidateDrag(10, 10, 5, 5);
    pane.setZoomPoint(std::make_shared<host::Point>(500, 400));
    pane.setZoom(2);
    EXPECT_TRUE(pane.InvalidRegionsScrolling.empty());
    EXPECT_EQ(pane.InvalidRegionsDrag.size(), 1u);  // a change is a change at any zoom
    ASSERT_EQ(pane.InvalidRegions.size(), 1u);      // the whole control, nothing else
    expectRect(pane.InvalidRegions[0], 0, 0, pane.Width(), pane.Height());
    EXPECT_EQ(pane.InvalidRegionsStatic.size(), 1u);  // untouched

    // Raster mode without a rendered layer yet: the view is recorded, so
    // that the buffers are built.
    pane.setRenderMode(Driftpane::Mode::Raster);
    pane.setZoom(1);
    pane.InvalidRegionsScrolling.clear();
    pane.setZoom(2);
    ASSERT_EQ(pane.InvalidRegionsScrolling.size(), 1u);
    expectRect(pane.InvalidRegionsScrolling[0], 400, 325, 200, 150);
}

namespace {

// A control whose host paints one blue rectangle in the scrolling layer and
// counts how often it is asked to.
struct CountingFixture : ZoomFixture {
    int paints = 0;
    void SetUp() override {
        ZoomFixture::SetUp();
        pane.Interpolation = false;
        pane.events.PaintScrollingLayer = [this](host::Graphics& g, host::Graphics*, const Vantry::DoubleRectPtr&,
                                                 double s, double ox, double oy) {
            ++paints;
            g.setForeColor(host::Color(0, 0, 255));
            g.FillRect(host::Int32((100 - ox) * s), host::Int32((60 - oy) * s), host::Int32(40 * s),
                       host::Int32(20 * s));
            return true;
        };
    }
    // The scale and area of every host paint from now on, but for those
    // into the overview, on top of the counting handler.
    std::vector<double> scales;
    std::vector<Vantry::DoubleRect> areas;
    void RecordBufferPaints() {
        auto counting = pane.events.PaintScrollingLayer;
        pane.events.PaintScrollingLayer = [this, counting](host::Graphics& g, host::Graphics* m,
                                                           const Vantry::DoubleRectPtr& a, double s, double ox,
                                                           double oy) {
            if (!pane.Overviewing(g)) {
                scales.push_back(s);
                areas.push_back(*a);
            }
            return counting(g, m, a, s, ox, oy);
        };
    }
    // Until what waits is drawn: the refresh run, the build, and what waits
    // for a move or zoom to end.
    void Flush() {
        for (int i = 0; i < 20 && (pane.RefreshTimer->mode() != host::Timer::Mode::Off ||
                                   pane.DrawAheadTimer->mode() != host::Timer::Mode::Off ||
                                   !pane.DeferredRegionsScrolling.empty());
             ++i)
            host::VirtualClock::Advance(5);
    }
};

}  // namespace

// The zoom-1 buffers do not depend on the zoom: a zoom change is shown from
// them without asking the host to draw the content again.
TEST_F(CountingFixture, ZoomChangesAreShownFromTheBuffersWithoutTheHost) {
    struct Case {
        Driftpane::Mode mode;
        bool useAlpha;
        bool native;
    };
    const Case cases[] = {{Driftpane::Mode::Raster, true, true}, {Driftpane::Mode::Raster, false, false},
                          {Driftpane::Mode::Hybrid, true, true}, {Driftpane::Mode::Hybrid, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.mode) << " alpha " << c.useAlpha << " native " << c.native);
        pane.setZoom(1);
        pane.UseAlpha = c.useAlpha;
        pane.NativeScaling = c.native;
        pane.setRenderMode(c.mode);
        pane.Refresh();
        pane.setZoom(0.5);  // Hybrid builds its buffers here, Raster has them already
        Flush();
        // The content is rendered as it comes into view: all of it once.
        pane.setZoom(0.1);
        Flush();
        paints = 0;
        for (double z : {1.0, 2.0, 0.3, 0.5, 1.0, 0.5}) {
            pane.setZoom(z);
            Flush();
        }
        EXPECT_EQ(paints, 0);
        // The reduced copy shows the host's rectangle at half its position.
        ASSERT_NE(pane.RenderImageScaled, nullptr);
        EXPECT_EQ(pane.RenderImageScaled->RGBSurface().Pixel(55, 35), host::Color(0, 0, 255));
        EXPECT_NE(pane.RenderImageScaled->RGBSurface().Pixel(71, 35), host::Color(0, 0, 255));
    }
}

// Hybrid mode does not update its buffers at a zoom of 1 or more: a change
// recorded there is drawn into them before they are shown again.
TEST_F(CountingFixture, HybridBuffersCatchUpWithChangesMadeAtZoomOne) {
    pane.setZoom(0.5);
    Flush();
    pane.setZoom(1);
    Flush();
    bool moved = false;
    pane.events.PaintScrollingLayer = [&](host::Graphics& g, host::Graphics*, const Vantry::DoubleRectPtr&,
                                          double s, double ox, double oy) {
        ++paints;
        g.setForeColor(host::Color(0, 0, 255));
        g.FillRect(host::Int32(((moved ? 300 : 100) - ox) * s), host::Int32((60 - oy) * s), host::Int32(40 * s),
                   host::Int32(20 * s));
        return true;
    };
    moved = true;
    pane.RefreshRectScrollingLayer(100, 60, 240, 20);
    Flush();
    paints = 0;
    pane.setZoom(0.5);
    Flush();
    EXPECT_GT(paints, 0);
    ASSERT_NE(pane.RenderImageScaled, nullptr);
    EXPECT_NE(pane.RenderImageScaled->RGBSurface().Pixel(55, 35), host::Color(0, 0, 255));
    EXPECT_EQ(pane.RenderImageScaled->RGBSurface().Pixel(155, 35), host::Color(0, 0, 255));
}

// Rebuilding the buffers below zoom 1 reduces only the part in view; the
// rest is reduced as it comes into view.
TEST_F(CountingFixture, RebuildReducesTheViewAndTheRestAsItComesIntoView) {
    for (bool native : {true, false}) {
        SCOPED_TRACE(native);
        pane.setZoom(1);
        pane.NativeScaling = native;
        pane.setRenderMode(Driftpane::Mode::Raster);
        pane.setZoom(0.5);  // 500 x 400: the view shows 800 x 600 content pixels of 1000 x 800
        Flush();
        pane.Refresh();
        Flush();
        ASSERT_NE(pane.ZoomRectComplete, nullptr);
        EXPECT_LE(pane.ZoomRectComplete->right(), 820);  // the view and the alignment's margin
        ASSERT_NE(pane.RenderImageScaled, nullptr);
        const auto& before = pane.RenderImageScaled->RGBSurface();
        EXPECT_EQ(before.Pixel(55, 35), host::Color(0, 0, 255));

        // Put a second rectangle out of view into the zoom-1 buffer, as the
        // host's rendering does, and bring it into view.
        pane.RenderImage->Graphics().setForeColor(host::Color(255, 0, 0));
        pane.RenderImage->Graphics().FillRect(900, 700, 40, 40);
        EXPECT_NE(pane.RenderImageScaled->RGBSurface().Pixel(460, 360), host::Color(255, 0, 0));
        Vantry::DoubleRectPtr b = pane.scrollBounds()->Clone();
        b->setLeft(-100);
        b->setTop(-100);
        pane.setScrollBounds(b);
        EXPECT_EQ(pane.RenderImageScaled->RGBSurface().Pixel(460, 360), host::Color(255, 0, 0));
        pane.RenderImage = nullptr;
    }
}

TEST_F(ZoomFixture, EventsComeInOrderAndTheNextLayoutCheckRunsInFull) {
    std::vector<std::string> order;
    pane.events.Scrolled = [&] { order.push_back("Scrolled"); };
    pane.events.ZoomChanged = [&] { order.push_back("ZoomChanged"); };
    pane.events.Resized = [&] { order.push_back("Resized"); };
    pane.setZoom(1.5);
    EXPECT_EQ(order, (std::vector<std::string>{"Scrolled", "ZoomChanged"}));
    EXPECT_EQ(pane.LastBounds, nullptr);
    pane.AdjustBounds();
    EXPECT_EQ(order.back(), "Resized");
}

TEST_F(ZoomFixture, ReducedZoomRemembersWhatIsDrawnOutsideVectorMode) {
    pane.setZoom(0.5);
    ASSERT_NE(pane.ZoomRectComplete, nullptr);
    pane.setZoom(1);
    EXPECT_EQ(pane.ZoomRectComplete, nullptr);
    pane.setRenderMode(Driftpane::Mode::Vector);
    pane.setZoom(0.5);
    EXPECT_EQ(pane.ZoomRectComplete, nullptr);
}

TEST_F(ZoomFixture, ZoomPointFollowsTheViewOnlyWhereTheContentReachesTheEdge) {
    pane.setZoom(2);
    pane.setZoomPoint(std::make_shared<host::Point>(7, 9));
    pane.SetZoomPoint(DoubleRect::New(-300, 20, 2000, 100));
    EXPECT_EQ(pane.ZoomPoint()->X, 250);  // (300 + 200) / 2
    EXPECT_EQ(pane.ZoomPoint()->Y, 9);    // content pulled in from the top: kept
    auto before = pane.ZoomPoint();
    pane.SetZoomPoint(DoubleRect::New(-300, 20, 2000, 100));
    EXPECT_NE(pane.ZoomPoint(), before);  // a new object each time
}

TEST_F(ZoomFixture, BadZoomValuesAreRefusedAndChangeNothing) {
    pane.setZoom(2);
    const auto bounds = pane.scrollBounds()->Clone();
    int changed = 0;
    pane.events.ZoomChanged = [&] { ++changed; };
    testing::internal::CaptureStderr();
    for (double z : {0.0, -1.0, double(NAN), double(INFINITY), 0.004, 1e9}) pane.setZoom(z);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_DOUBLE_EQ(pane.Zoom(), 2);
    EXPECT_EQ(pane.scrollBounds()->Operator_Compare(bounds), 0);
    EXPECT_EQ(changed, 0);
    EXPECT_NE(err.find("zoom"), std::string::npos);
}

TEST_F(ZoomFixture, ZoomRectAlignsRegionsToWholePixelsOnBothScales) {
    struct Case {
        double zoom;
        double l, t, w, h;        // argument
        double rl, rt, rw, rh;    // result, content
        double al, at, aw, ah;    // argument afterwards, zoomed
    };
    const Case cases[] = {
        {0.5, 10, 10, 5, 5, 8, 8, 10, 10, 4, 4, 5, 5},
        {2, 10, 10, 5, 5, 9, 9, 8, 8, 18, 18, 16, 16},
        {2, 9, 9, 6, 6, 8, 8, 9, 9, 16, 16, 18, 18},
    };
    for (const Case& c : cases) {
        pane.setZoom(c.zoom);
        auto area = DoubleRect::New(c.l, c.t, c.w, c.h);
        auto same = area;
        auto r = pane.ZoomRect(area);
        expectRect(r, c.rl, c.rt, c.rw, c.rh);
        EXPECT_EQ(area, same);  // changed in place
        expectRect(area, c.al, c.at, c.aw, c.ah);
    }
    pane.setZoom(1);
    auto area = DoubleRect::New(1.5, 2, 3, 4);
    EXPECT_EQ(pane.ZoomRect(area), area);
    expectRect(area, 1.5, 2, 3, 4);
}

TEST(ZoomScaling, DrawScaledImageTouchesOnlyItsRectangleAndReadsInsideTheSource) {
    auto source = host::Picture::New32(100, 100);
    auto& in = source->RGBSurface();
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 100; ++y) in.SetPixel(x, y, host::Color(std::uint8_t(x), std::uint8_t(y), 7));
    auto dest = host::Picture::New32(60, 60);
    DriftpaneProbe::DrawScaledImage(*source, *dest, 10, 10, 20, 20, 0.5);
    auto& out = dest->RGBSurface();
    EXPECT_EQ(out.Pixel(10, 10), host::Color(20, 20, 7));
    EXPECT_EQ(out.Pixel(29, 29), host::Color(58, 58, 7));
    EXPECT_EQ(out.Pixel(9, 10), host::Color(255, 255, 255));
    EXPECT_EQ(out.Pixel(30, 29), host::Color(255, 255, 255));

    auto dest2 = host::Picture::New32(60, 60);
    DriftpaneProbe::DrawScaledImage(*source, *dest2, 45, 0, 20, 1, 0.5);
    EXPECT_EQ(dest2->RGBSurface().Pixel(49, 0), host::Color(98, 0, 7));
    EXPECT_EQ(dest2->RGBSurface().Pixel(50, 0), host::Color(255, 255, 255));
}

TEST(ZoomReduced, ContentRedrawnBelowZoomOneAppearsAtHalfItsPositionAndSize) {
    for (bool native : {true, false}) {
        DriftpaneProbe pane;
        pane.setSize(400, 300);
        pane.Open();
        pane.setScrollingLayerSize(std::make_shared<host::Size>(1000, 800));
        pane.NativeScaling = native;
        pane.Interpolation = false;
        pane.setRenderMode(Driftpane::Mode::Raster);
        pane.events.PaintScrollingLayer = [](host::Graphics& g, host::Graphics*, const Vantry::DoubleRectPtr&, double,
                                             double, double) {
            g.setForeColor(host::Color(0, 0, 255));
            g.FillRect(100, 60, 40, 20);
            return true;
        };
        pane.setZoom(0.5);
        pane.RefreshRectScrollingLayer(100, 60, 40, 20);
        host::VirtualClock::Advance(5);
        ASSERT_NE(pane.RenderImageScaled, nullptr) << native;
        auto& px = pane.RenderImageScaled->RGBSurface();
        EXPECT_EQ(px.Pixel(55, 35), host::Color(0, 0, 255)) << native;  // inside (50, 30, 20, 10)
        EXPECT_EQ(px.Pixel(69, 39), host::Color(0, 0, 255)) << native;
        EXPECT_NE(px.Pixel(71, 35), host::Color(0, 0, 255)) << native;
        EXPECT_NE(px.Pixel(55, 41), host::Color(0, 0, 255)) << native;
    }
}

// After a zoom change below 1 the content in view that the buffers do not
// hold yet is rendered into them piece by piece, after the first frame. That
// frame comes from the overview of the whole layer when the overview is up to
// date; when it is not (the content changed just before the zoom change), the
// host draws the missing parts directly.
TEST_F(CountingFixture, NewlyVisibleContentIsBufferedAfterTheFirstFrame) {
    RecordBufferPaints();
    for (const bool changedJustBefore : {false, true}) {
        SCOPED_TRACE(changedJustBefore ? "changed just before" : "overview up to date");
        pane.setZoom(1);
        pane.setRenderMode(Driftpane::Mode::Raster);
        Flush();
        pane.RefreshRectScrollingLayer(900, 700, 50, 50);  // out of view at zoom 1: waits
        Flush();
        scales.clear();
        areas.clear();
        if (changedJustBefore) pane.RefreshRectScrollingLayer(600, 500, 10, 10);
        pane.setZoom(0.3);
        EXPECT_EQ(pane.ZoomPreview, !changedJustBefore);
        pane.RefreshTimerRun(pane.RefreshTimer.get());  // the run before the first frame
        EXPECT_TRUE(scales.empty());                   // nothing rendered into the buffers yet
        EXPECT_FALSE(pane.DeferredRegionsScrolling.empty());
        auto screen = host::Picture::NewAlpha(400, 300);
        pane.Paint(screen->Graphics(), {host::Rect(0, 0, 400, 300)});
        // The host's rectangle (100, 60, 40 x 20) shows either way.
        const Vantry::DoubleRect b = *pane.scrollBounds();
        const host::Color middle =
            screen->RGBSurface().Pixel(int(b.left() + 120 * pane.Zoom()), int(b.top() + 70 * pane.Zoom()));
        EXPECT_EQ(middle, host::Color(0, 0, 255));
        if (changedJustBefore) {
            // The parts not buffered yet are drawn directly; what the buffers
            // held at zoom 1 (the view, 400 x 300 content pixels) is not asked
            // for, beyond the whole screen pixels at the edges of the parts.
            ASSERT_FALSE(scales.empty());
            for (std::size_t i = 0; i < scales.size(); ++i) {
                EXPECT_EQ(scales[i], 0.3);
                const Vantry::DoubleRect& a = areas[i];
                EXPECT_TRUE(a.left() > 400 - 4 || a.top() > 300 - 4)
                    << "asked for " << a.left() << ", " << a.top() << ", " << a.width() << " x " << a.height();
            }
        } else {
            EXPECT_TRUE(scales.empty());  // all from the overview
        }

        scales.clear();
        pane.platformInvalidations.clear();
        Flush();
        EXPECT_TRUE(pane.DeferredRegionsScrolling.empty());
        EXPECT_FALSE(pane.ZoomPreview);
        ASSERT_FALSE(scales.empty());
        EXPECT_EQ(scales.front(), 1.0);  // rendered into the buffers
        // The whole view is painted again, from them.
        ASSERT_FALSE(pane.platformInvalidations.empty());
        EXPECT_EQ(pane.platformInvalidations.back(), host::Rect(0, 0, 400, 300));
        scales.clear();
        pane.Paint(screen->Graphics(), {host::Rect(0, 0, 400, 300)});
        EXPECT_TRUE(scales.empty());  // shown from them
        EXPECT_EQ(screen->RGBSurface().Pixel(int(b.left() + 120 * pane.Zoom()), int(b.top() + 70 * pane.Zoom())),
                  host::Color(0, 0, 255));
    }
}

// Content that covers the whole layer shows no gap after zoom changes made
// at fractional positions (as Ctrl+wheel makes them, under the pointer):
// every pixel of a piece of the layer rendered after the change is rendered,
// also where a piece ends within a pixel.
TEST_F(ZoomFixture, ContentCoveringTheLayerShowsNoGapAfterZoomChanges) {
    const host::Color fill(0, 120, 0);
    pane.Interpolation = false;
    pane.events.PaintScrollingLayer = [&](host::Graphics& g, host::Graphics*, const Vantry::DoubleRectPtr& a, double s,
                                          double ox, double oy) {
        // The whole area, to the last pixel it touches.
        const double l = std::floor((a->left() - ox) * s), t = std::floor((a->top() - oy) * s);
        const double r = std::ceil((a->right() - ox) * s), b = std::ceil((a->bottom() - oy) * s);
        g.setForeColor(fill);
        g.FillRect(host::Int32(l), host::Int32(t), host::Int32(r - l), host::Int32(b - t));
        return true;
    };
    struct Case {
        Driftpane::Mode mode;
        std::vector<double> factors;  // one ZoomAt each, under (137, 91)
    };
    const Case cases[] = {
        {Driftpane::Mode::Hybrid, {1 / 1.1, 1 / 1.1, 1 / 1.1}},
        {Driftpane::Mode::Raster, {1 / 1.1, 1 / 1.1, 1 / 1.1}},
        {Driftpane::Mode::Raster, {0.7, 0.6}},
        {Driftpane::Mode::Hybrid, {0.8, 1 / 1.1, 0.55}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << ", " << c.factors.size() << " changes");
        pane.setZoom(1);
        pane.setRenderMode(c.mode);
        pane.Refresh();
        pane.scrollTo(203.37, 151.61);
        for (int i = 0; i < 20; ++i) host::VirtualClock::Advance(5);
        for (double f : c.factors) {
            pane.ZoomAt(f, 137, 91);
            for (int i = 0; i < 3; ++i) host::VirtualClock::Advance(5);
        }
        for (int i = 0; i < 40; ++i) host::VirtualClock::Advance(5);
        ASSERT_TRUE(pane.DeferredRegionsScrolling.empty());
        auto screen = host::Picture::NewAlpha(400, 300);
        pane.Paint(screen->Graphics(), {host::Rect(0, 0, 400, 300)});
        // The content's pixels on screen, away from its edges and from the
        // scroll bars along the right and bottom edges.
        const Vantry::DoubleRect b = *pane.scrollBounds();
        const int x0 = std::max(0, int(std::ceil(b.left())) + 1), y0 = std::max(0, int(std::ceil(b.top())) + 1);
        const int x1 = std::min(380, int(std::floor(b.right())) - 1), y1 = std::min(280, int(std::floor(b.bottom())) - 1);
        int wrong = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (screen->RGBSurface().Pixel(x, y) != fill && wrong++ < 3) {
                    ADD_FAILURE() << "pixel " << x << ", " << y << " at zoom " << pane.Zoom();
                }
        EXPECT_EQ(wrong, 0);
    }
}

// Raster enlarges its buffers above zoom 1. Right after a zoom change it does
// so without smoothing, which costs a fraction; once the zoom has stayed put
// for a moment the whole view is painted again, smoothed, and no timer is
// left running.
TEST_F(ZoomFixture, RasterEnlargesUnsmoothedUntilTheZoomSettles) {
    const host::Color red(255, 0, 0), blue(0, 0, 255);
    pane.events.PaintScrollingLayer = [&](host::Graphics& g, host::Graphics*, const Vantry::DoubleRectPtr&, double s,
                                          double ox, double oy) {
        // Red then blue, meeting at content x = 300, from y = 200 to 280.
        g.setForeColor(red);
        g.FillRect(host::Int32((240 - ox) * s), host::Int32((200 - oy) * s), host::Int32(60 * s), host::Int32(80 * s));
        g.setForeColor(blue);
        g.FillRect(host::Int32((300 - ox) * s), host::Int32((200 - oy) * s), host::Int32(60 * s), host::Int32(80 * s));
        return true;
    };
    auto settle = [](int ms) {
        for (int t = 0; t < ms; t += 5) host::VirtualClock::Advance(5);
    };
    pane.setRenderMode(Driftpane::Mode::Raster);
    pane.setZoomPoint(std::make_shared<host::Point>(300, 240));
    pane.Refresh();
    settle(100);
    // Pixels of the row through the content's y = 240, around the edge,
    // that are neither red nor blue: blended by smoothing.
    auto blended = [&] {
        auto screen = host::Picture::NewAlpha(400, 300);
        pane.Paint(screen->Graphics(), {host::Rect(0, 0, 400, 300)});
        const int y = int(pane.scrollBounds()->top() + 240 * pane.Zoom());
        int n = 0, red_ = 0, blue_ = 0;
        for (int x = 170; x < 230; ++x) {
            const host::Color c = screen->RGBSurface().Pixel(x, y);
            if (c == red) ++red_;
            else if (c == blue) ++blue_;
            else ++n;
        }
        EXPECT_GT(red_, 0);
        EXPECT_GT(blue_, 0);
        return n;
    };
    pane.setZoom(1.5);
    settle(100);
    EXPECT_EQ(blended(), 0);
    pane.setZoom(2);  // the countdown starts again
    settle(100);
    EXPECT_EQ(blended(), 0);
    pane.platformInvalidations.clear();
    settle(60);
    ASSERT_FALSE(pane.platformInvalidations.empty());
    EXPECT_EQ(pane.platformInvalidations.back(), host::Rect(0, 0, 400, 300));
    EXPECT_GT(blended(), 0);
    settle(3000);
    EXPECT_EQ(host::VirtualClock::Running(), 0);

    // Without smoothing there is nothing to settle.
    pane.Interpolation = false;
    pane.setZoom(3);
    EXPECT_FALSE(pane.ZoomSettling);
    EXPECT_EQ(blended(), 0);
}

// The overview of the layer follows the content: a change out of view is in
// it after the next refresh run; while the content glides it waits, unless
// frames have fallen behind (then it stands in, and follows within the
// frames' budget); the first frame after a zoom change below 1 shows it.
// Once it is up to date nothing runs.
TEST_F(ZoomFixture, TheOverviewFollowsTheContentWhereItStandsIn) {
    const host::Color blue(0, 0, 255), green(0, 160, 0), red(255, 0, 0);
    host::Color far = green;
    pane.events.PaintScrollingLayer = [&](host::Graphics& g, host::Graphics*, const Vantry::DoubleRectPtr&, double s,
                                          double ox, double oy) {
        auto box = [&](double x, double y, host::Color c) {
            g.setForeColor(c);
            g.FillRect(host::Int32((x - ox) * s), host::Int32((y - oy) * s), host::Int32(40 * s), host::Int32(40 * s));
        };
        box(100, 60, blue);
        box(800, 600, far);  // out of view at zoom 1
        return true;
    };
    auto settle = [](int ms) {
        for (int t = 0; t < ms; t += 5) host::VirtualClock::Advance(5);
    };
    pane.setRenderMode(Driftpane::Mode::Raster);
    pane.Refresh();
    settle(3000);  // the scroll bars shown at first fade out
    ASSERT_TRUE(pane.Overview);
    EXPECT_TRUE(pane.OverviewPending.empty());


    pane.glideTo(300, 200);
    far = red;
    pane.RefreshRectScrollingLayer(800, 600, 40, 40);
    settle(20);
    EXPECT_FALSE(pane.OverviewPending.empty());  // the glide's steps come first
    pane.StandInShown = true;                    // as when a frame was too slow
    settle(20);
    EXPECT_TRUE(pane.MoverTimerX->mode() != host::Timer::Mode::Off);
    EXPECT_TRUE(pane.OverviewPending.empty());
    settle(5000);
    EXPECT_TRUE(pane.OverviewPending.empty());
    EXPECT_EQ(host::VirtualClock::Running(), 0);

    pane.setZoom(0.3);
    EXPECT_TRUE(pane.ZoomPreview);
    auto screen = host::Picture::NewAlpha(400, 300);
    pane.Paint(screen->Graphics(), {host::Rect(0, 0, 400, 300)});
    const Vantry::DoubleRect b = *pane.scrollBounds();
    auto shown = [&](double x, double y) {
        return screen->RGBSurface().Pixel(int(b.left() + x * pane.Zoom()), int(b.top() + y * pane.Zoom()));
    };
    EXPECT_EQ(shown(120, 80), blue);
    EXPECT_EQ(shown(820, 620), red);
    settle(200);
    EXPECT_FALSE(pane.ZoomPreview);
    settle(3000);  // and the scroll bars the zoom change showed fade out
    EXPECT_EQ(host::VirtualClock::Running(), 0);
}

// A host that throws while the overview is rendered loses nothing of it: the
// pieces not rendered wait for the next run.
TEST_F(ZoomFixture, TheOverviewKeepsWhatAThrowingHostLeftUndrawn) {
    bool fail = true;
    int overviewPaints = 0;
    pane.events.PaintScrollingLayer = [&](host::Graphics& g, host::Graphics*, const Vantry::DoubleRectPtr&, double,
                                          double, double) {
        if (pane.Overviewing(g)) {
            ++overviewPaints;
            if (fail) throw std::runtime_error("host failure");
        }
        return true;
    };
    pane.setRenderMode(Driftpane::Mode::Raster);
    pane.Refresh();
    host::VirtualClock::Advance(5);  // the run reports the failure and returns
    EXPECT_EQ(overviewPaints, 1);
    EXPECT_FALSE(pane.OverviewPending.empty());
    fail = false;
    pane.RefreshRectScrollingLayer(10, 10, 5, 5);
    for (int i = 0; i < 10; ++i) host::VirtualClock::Advance(5);
    EXPECT_TRUE(pane.OverviewPending.empty());
    EXPECT_GT(overviewPaints, 1);
    ASSERT_TRUE(pane.Overview);
    EXPECT_EQ(pane.Overview->Graphics().StateDepth(), 0);  // no clip left behind
}

// Hybrid at zoom 1 has the host draw the view. Zoomed below 1 after changes
// there, it draws its first frame the cheaper way: by the host when the host
// drew the view faster than the overview was drawn (the buffers are then set
// up by the build), else from the overview. Either way the view ends up
// shown from the rebuilt buffers.
TEST_F(CountingFixture, HybridDrawsTheFirstFrameBelowOneTheCheaperWay) {
    RecordBufferPaints();
    for (const bool hostFaster : {true, false}) {
        SCOPED_TRACE(hostFaster ? "host faster" : "overview faster");
        pane.setZoom(1);
        pane.setRenderMode(Driftpane::Mode::Hybrid);
        Flush();
        auto screen = host::Picture::NewAlpha(400, 300);
        pane.Paint(screen->Graphics(), {host::Rect(0, 0, 400, 300)});  // the host draws the view
        pane.DirectViewMs = hostFaster ? 0.01 : 50;
        pane.PreviewMs = 0.2;
        pane.RefreshRectScrollingLayer(0, 0, 1000, 800);  // changed at zoom 1: the buffers miss it
        Flush();
        scales.clear();
        pane.setZoom(0.3);
        EXPECT_EQ(pane.DirectUntilBuilt, hostFaster);
        EXPECT_EQ(pane.ZoomPreview, !hostFaster);
        pane.RefreshTimerRun(pane.RefreshTimer.get());
        EXPECT_TRUE(scales.empty());  // nothing rendered into the buffers before the first frame
        pane.Paint(screen->Graphics(), {host::Rect(0, 0, 400, 300)});
        if (hostFaster) {
            ASSERT_FALSE(scales.empty());
            for (double s : scales) EXPECT_EQ(s, 0.3);  // drawn for the screen
        } else {
            EXPECT_TRUE(scales.empty());
        }
        const Vantry::DoubleRect b = *pane.scrollBounds();
        auto middle = [&] {
            return screen->RGBSurface().Pixel(int(b.left() + 120 * pane.Zoom()), int(b.top() + 70 * pane.Zoom()));
        };
        EXPECT_EQ(middle(), host::Color(0, 0, 255));

        scales.clear();
        Flush();
        EXPECT_FALSE(pane.DirectUntilBuilt);
        EXPECT_FALSE(pane.ZoomPreview);
        ASSERT_FALSE(scales.empty());
        EXPECT_EQ(scales.front(), 1.0);  // rendered into the buffers
        scales.clear();
        pane.Paint(screen->Graphics(), {host::Rect(0, 0, 400, 300)});
        EXPECT_TRUE(scales.empty());  // shown from them
        EXPECT_EQ(middle(), host::Color(0, 0, 255));
    }
}

// A pinch in Raster mode over content rendered at zoom 1: every frame shows
// a part of what the buffer holds, and the host is asked only for the thin
// margin that smoothing reads beyond the view, never for a band as wide as
// the enlarged part's whole-pixel step (100 content pixels at 1.13). The
// zoom follows the pinch's whole factor, rounded only where it is stored.
TEST_F(CountingFixture, APinchInDrawsNoMoreThanTheMarginAroundTheView) {
    pane.setRenderMode(Driftpane::Mode::Raster);
    pane.Interpolation = true;
    pane.setZoom(1);
    pane.Refresh();
    Flush();
    RecordBufferPaints();
    const double viewArea = double(pane.Width()) * pane.Height();
    for (int frame = 0; frame < 60; ++frame) {
        pane.ZoomAt(1.02, pane.Width() * 0.4, pane.Height() * 0.6);
        Flush();
    }
    EXPECT_NEAR(pane.Zoom(), std::round(std::pow(1.02, 60) * 100) / 100, 1e-9);
    double drawn = 0;
    for (const Vantry::DoubleRect& a : areas) drawn += a.width() * a.height();
    EXPECT_LT(drawn, 0.15 * viewArea) << areas.size() << " host paints";
}
