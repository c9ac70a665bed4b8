// Paint compositing: the order of the layers in every mode and transparency
// case, the areas painted, the exact placement of reduced and enlarged
// content, the host's view of a direct paint, the scrollers, and the clip
// states a paint leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "driftpane/driftpane.h"
#include "geometry/doublerect.h"
#include "host/graphics.h"
#include "host/int32.h"
#include "host/picture.h"
#include "scroller/scroller.h"
#include "support/driftpane_probe.h"
#include "support/scoped_max_bytes.h"
#include "support/fake_services.h"

using Vantry::DoubleRect;
using Vantry::DoubleRectPtr;
using Mode = Driftpane::Mode;

namespace {

// Each layer gets its own colour, so a single pixel read names the layer that shows there;
// kUntouched is the prefill that no layer uses, so it marks pixels a paint left alone.
const host::Color kBackdrop(200, 0, 0);
const host::Color kPicture(0, 200, 0);
const host::Color kScrolling(0, 0, 200);
const host::Color kDrag(200, 200, 0);
const host::Color kOverlay(0, 200, 200);
const host::Color kOverlayImage(200, 0, 200);
const host::Color kScroller(100, 100, 100);
const host::Color kWhite(255, 255, 255);
const host::Color kUntouched(10, 20, 30);
const host::Color kBlack(0, 0, 0);

// Fills content rectangle (x, y, w, h) as a host does: through the event's
// transformation, and into the mask when there is one.
void FillContent(host::Graphics& g, host::Graphics* mask, double x, double y, double w, double h, double scale,
                 double ox, double oy, host::Color c) {
    // Maps content to screen pixels the way the pane's transformation implies: subtract the
    // origin, multiply by the scale, floor the start and ceil the size. For example, x = 20, ox =
    // 10 and scale 2 give px = 20, and a width of 10.3 gives pw = ceil(20.6) = 21.
    const int px = host::Int32(std::floor((x - ox) * scale)), py = host::Int32(std::floor((y - oy) * scale));
    const int pw = host::Int32(std::ceil(w * scale)), ph = host::Int32(std::ceil(h * scale));
    g.setForeColor(c);
    g.FillRect(px, py, pw, ph);
    // When the pane hands over a mask, the same rectangle is filled in black there too, so the
    // mask covers exactly what was drawn in colour.
    if (mask) {
        mask->setForeColor(kBlack);
        mask->FillRect(px, py, pw, ph);
    }
}

// An alpha picture, transparent but for (x, 0, w - x, h) in colour c.
host::PicturePtr PictureFrom(int w, int h, int x, host::Color c) {
    // Only columns x to w - 1 are filled and the columns left of x stay transparent, so layers
    // below show through there. PictureFrom(200, 150, 100, kOverlayImage) fills columns 100 to
    // 199.
    host::PicturePtr p = host::Picture::NewAlpha(w, h);
    p->Graphics().setForeColor(c);
    p->Graphics().FillRect(x, 0, w - x, h);
    return p;
}

// A scroller that shows where it is drawn, and stays where it is put.
class MarkedScroller : public Scroller {
public:
    MarkedScroller(Driftpane* parent, bool vertical) : Scroller(parent, vertical, 8) {}
    // Sets opacity and bounds directly; with AdjustBounds doing nothing, the pane cannot move them
    // afterwards.
    void Place(int opacity, DoubleRectPtr bounds) {
        mOpacity = opacity;
        Bounds = std::move(bounds);
    }
    void AdjustBounds() override {}
    // Counts each draw and fills its own bounds, so a test can check both whether and where the
    // pane drew it.
    void DrawInto(host::Graphics& g) override {
        ++draws;
        g.setForeColor(kScroller);
        g.FillRect(host::Int32(Bounds->left()), host::Int32(Bounds->top()), host::Int32(Bounds->width()),
                   host::Int32(Bounds->height()));
    }
    int draws = 0;
};

// A 200 x 150 control on a 400 x 300 layer and a picture to paint it into,
// filled with a colour that no layer uses.
class PaintCompositing : public ::testing::Test {
protected:
    // Declared before pane, so the fake services are constructed before the control and destroyed
    // after it.
    testsupport::ScopedFakeServices services;
    testsupport::DriftpaneProbe pane;
    host::PicturePtr screen = host::Picture::NewAlpha(200, 150);

    // The control is opened before its layer size is set; every test then starts from a fully
    // prefilled screen.
    void SetUp() override {
        pane.setSize(200, 150);
        pane.Open();
        pane.setScrollingLayerSize(std::make_shared<host::Size>(400, 300));
        Prefill();
    }

    // Any pixel that still has this colour after Paint was never written.
    void Prefill() {
        screen->Graphics().setForeColor(kUntouched);
        screen->Graphics().FillRect(0, 0, 200, 150);
    }

    host::Color At(int x, int y) { return screen->RGBSurface().Pixel(x, y); }

    // Lets both scrollers show themselves where the test puts them.
    std::pair<MarkedScroller*, MarkedScroller*> MarkScrollers() {
        // The pane's ScrollH and ScrollV take shared ownership, so the raw pointers returned stay
        // valid while the pane keeps these scrollers.
        auto h = std::make_shared<MarkedScroller>(&pane, false);
        auto v = std::make_shared<MarkedScroller>(&pane, true);
        pane.ScrollH = h;
        pane.ScrollV = v;
        return {h.get(), v.get()};
    }
};

}  // namespace

// ---------------------------------------------------------------- layer order

TEST_F(PaintCompositing, LayersComposeBackToFrontInEveryModeAndTransparencyCase) {
    // A staircase: every layer covers the control from its own column on, so
    // that each column shows the topmost layer there and the layers below
    // show through what a layer leaves undrawn.
    struct Case {
        const char* name;
        Mode mode;
        double zoom;
        bool alpha;
        bool simulate;
        // Sets the pane's UseAlpha flag for this case; false sends every layer through masks.
        host::Color leftmost;  // what shows where only the backdrop is
    };
    // The only case expecting white in the leftmost column has masks without simulated alpha;
    // there the test expects the undrawn scrolling layer to show white over the backdrop.
    const Case cases[] = {
        {"Raster, zoom 1", Mode::Raster, 1, true, false, kBackdrop},
        {"Vector, zoom 1", Mode::Vector, 1, true, false, kBackdrop},
        {"Hybrid, zoom 1", Mode::Hybrid, 1, true, false, kBackdrop},
        {"Raster, zoom 0.5", Mode::Raster, 0.5, true, false, kBackdrop},
        {"Vector, zoom 0.5", Mode::Vector, 0.5, true, false, kBackdrop},
        {"Hybrid, zoom 0.5", Mode::Hybrid, 0.5, true, false, kBackdrop},
        {"Raster, zoom 2", Mode::Raster, 2, true, false, kBackdrop},
        {"Raster, masks, opaque scrolling layer", Mode::Raster, 1, false, false, kWhite},
        {"Raster, masks, simulated alpha", Mode::Raster, 1, false, true, kBackdrop},
        {"Raster, masks, simulated alpha, zoom 0.5", Mode::Raster, 0.5, false, true, kBackdrop},
        {"Vector, masks", Mode::Vector, 1, false, false, kBackdrop},
        {"Hybrid, masks, simulated alpha", Mode::Hybrid, 1, false, true, kBackdrop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh probe for each case keeps modes, zooms and images from leaking between cases;
        // the pixels are still read from the fixture's screen.
        testsupport::DriftpaneProbe p;
        p.setSize(200, 150);
        p.Open();
        p.UseAlpha = c.alpha;
        // Content columns are divided by z so that the strips land on the same screen columns at
        // every zoom. At z = 0.5 the picture starts at content column 40, which falls on screen
        // column 20.
        const double z = c.zoom;
        // Screen columns: picture from 20, scrolling layer from 40, drag
        // layer from 60, overlay from 80, overlay picture from 100, scrollers
        // from 120 (the content's own columns are these divided by the zoom).
        p.setScrollingImage(PictureFrom(400, 300, host::Int32(20 / z), kPicture));
        p.setSimulateAlpha(c.simulate);
        p.BackdropImage = PictureFrom(200, 150, 0, kBackdrop);
        p.setOverlayImage(PictureFrom(200, 150, 100, kOverlayImage));
        p.setRenderMode(c.mode);
        // Draws through the pane's scale and origin, as a host would, from content column 40 / z.
        p.events.PaintScrollingLayer = [&](host::Graphics& g, host::Graphics* mask, const DoubleRectPtr&, double s,
                                           double ox, double oy) {
            FillContent(g, mask, 40 / z, 0, 400, 300, s, ox, oy, kScrolling);
            return true;
        };
        p.events.PaintDragLayer = [&](host::Graphics& g, host::Graphics* mask, const DoubleRectPtr&, double s,
                                      double ox, double oy) {
            FillContent(g, mask, 60 / z, 0, 400, 300, s, ox, oy, kDrag);
            return true;
        };
        // The overlay does not scroll, so it fills screen columns 80 to 199 directly; every case
        // asserts that it gets no mask.
        p.events.PaintOverlayLayer = [](host::Graphics& g, host::Graphics* mask, const host::Rect&) {
            EXPECT_EQ(mask, nullptr);
            g.setForeColor(kOverlay);
            g.FillRect(80, 0, 120, 150);
            return true;
        };
        auto h = std::make_shared<MarkedScroller>(&p, false);
        // The scroller covers screen columns 120 to 199 at opacity 100, so it is the topmost
        // strip.
        h->Place(100, DoubleRect::New(120, 0, 80, 150));
        p.ScrollH = h;
        if (z != 1) p.setZoom(z);
        // Above zoom 1 this pins the content's corner to the view's corner, so content column c
        // lands on screen column c * z.
        if (z > 1) p.setScrollBounds(DoubleRect::New(0, 0, 400 * z, 300 * z));
        // Marking the whole drag layer dirty and firing the refresh timer renders both layers
        // before Paint in the buffered modes.
        p.RefreshRectDragLayer(0, 0, 400, 300);
        p.RefreshTimer->Fire();

        Prefill();
        p.Paint(screen->Graphics(), {});
        // Column 10 + 20 * i is the middle of the i-th 20-pixel strip: 10 shows only the backdrop,
        // 30 the picture, and so on up to 130 for the scroller.
        const host::Color expected[] = {c.leftmost, kPicture, kScrolling, kDrag, kOverlay, kOverlayImage, kScroller};
        for (int i = 0; i < 7; ++i) EXPECT_EQ(At(10 + 20 * i, 75), expected[i]) << "column " << 10 + 20 * i;
        // The bottom-right pixel lies inside the scroller's bounds (120 to 199, 0 to 149), so the
        // scroller must cover the whole height.
        EXPECT_EQ(At(190, 140), kScroller);
    }
}

// ---------------------------------------------------------------- areas

TEST_F(PaintCompositing, EachAreaIsPaintedOnItsOwnUnlessMasksAreEnlarged) {
    struct Case {
        const char* name;
        bool alpha;
        double zoom;
        std::vector<host::Rect> areas;
        std::vector<host::Rect> painted;  // the areas the overlay is raised for
    };
    const host::Rect whole(0, 0, 200, 150);
    // Without masks each listed area is raised on its own. With masks the whole control is raised
    // at zoom 1, but below zoom 1 the areas are raised separately.
    const Case cases[] = {
        {"no areas: the whole control", true, 1, {}, {whole}},
        {"two areas", true, 1, {{0, 0, 10, 10}, {20, 20, 5, 5}}, {{0, 0, 10, 10}, {20, 20, 5, 5}}},
        {"masks at zoom 1: the whole control", false, 1, {{0, 0, 10, 10}}, {whole}},
        {"masks below zoom 1: the areas", false, 0.5, {{0, 0, 10, 10}}, {{0, 0, 10, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pane.UseAlpha = c.alpha;
        pane.setZoom(c.zoom);
        pane.BackdropImage = PictureFrom(200, 150, 0, kBackdrop);
        std::vector<host::Rect> raised;
        // Records each raised area and checks that the clip matches it exactly; returning false
        // leaves the overlay undrawn, so the backdrop is what shows.
        pane.events.PaintOverlayLayer = [&](host::Graphics& g, host::Graphics*, const host::Rect& a) {
            raised.push_back(a);
            EXPECT_EQ(g.ClipBounds(), a);
            return false;
        };
        Prefill();
        pane.Paint(screen->Graphics(), c.areas);
        EXPECT_EQ(raised, c.painted);
        // (5, 5) lies in the first area of every case that lists areas, and in the whole control
        // otherwise.
        EXPECT_EQ(At(5, 5), kBackdrop);
        // (150, 100) lies outside every listed area, so it changes only when the whole control was
        // painted.
        EXPECT_EQ(At(150, 100), c.painted.front() == whole ? kBackdrop : kUntouched);
    }
}

// ---------------------------------------------------------------- placement

TEST_F(PaintCompositing, BelowZoomOneTheReducedCopyIsDrawnFromTheAreasPlaceInTheZoomedContent) {
    pane.setScrollingLayerSize(std::make_shared<host::Size>(1000, 800));
    pane.setRenderMode(Mode::Raster);
    // At zoom 0.5 the 1000 x 800 content fills 500 x 400 view pixels, and the bounds below scroll
    // it by (100, 60) of them.
    pane.setZoom(0.5);
    host::VirtualClock::Advance(20);  // the buffers built after the zoom change
    pane.setScrollBounds(DoubleRect::New(-100, -60, 500, 400));
    host::VirtualClock::Advance(200);  // and what came into view
    host::PicturePtr reduced = PictureFrom(1000, 800, 0, kPicture);
    reduced->Graphics().setForeColor(kScrolling);
    reduced->Graphics().FillRect(100, 60, 10, 10);
    // Stands in for the reduced copy: blue only at (100, 60, 10, 10), so a wrong source offset
    // shows green or untouched pixels.
    pane.RenderImageScaled = reduced;

    pane.Paint(screen->Graphics(), {host::Rect(0, 0, 10, 10)});
    // The area (0, 0, 10, 10) moved by the scroll (100, 60) gives (100, 60, 10, 10) in the zoomed
    // content; Operator_Compare returns 0 when the rectangles are equal.
    EXPECT_EQ(pane.RelativeArea->Operator_Compare(DoubleRect::New(100, 60, 10, 10)), 0);
    EXPECT_EQ(At(0, 0), kScrolling);
    EXPECT_EQ(At(9, 9), kScrolling);
    EXPECT_EQ(At(10, 10), kUntouched);
}

// columnColour keeps the column's low 8 bits in red and the higher bits in green, so all 400
// columns differ.
TEST_F(PaintCompositing, AboveZoomOneTheZoomBufferEnlargesAtExactlyTheZoom) {
    // Every content column has its own colour; at zoom 2 scrolled by 101
    // view pixels, view column x shows content column (x + 101) / 2.
    auto columnColour = [](int col) { return host::Color(std::uint8_t(col & 0xFF), std::uint8_t(col >> 8), 100); };
    host::PicturePtr content = host::Picture::NewAlpha(400, 300);
    for (int x = 0; x < 400; ++x)
        for (int y = 0; y < 300; ++y) content->RGBSurface().SetPixel(x, y, columnColour(x));

    // With interpolation off, enlarged pixels keep their exact source colours, so they can be
    // compared for equality.
    pane.Interpolation = false;
    pane.setRenderMode(Mode::Raster);
    pane.setZoom(2);
    // A left of -101 scrolls 101 view pixels, which at zoom 2 is content column 50.5, the
    // RelativeArea left checked below.
    pane.setScrollBounds(DoubleRect::New(-101, -50, 800, 600));
    pane.RenderImage = content;
    pane.RenderDrag = nullptr;
    // Clearing the invalid regions makes Paint use RenderImage as it stands instead of rendering
    // it again.
    pane.InvalidRegionsScrolling.clear();  // the buffer is up to date

    // The scrolling layer alone is enlarged straight from its buffer; with
    // a drag layer (transparent here) both go through the zoom buffer.
    for (const bool drag : {false, true}) {
        SCOPED_TRACE(drag);
        // A transparent drag picture adds nothing visible but sends the paint through the zoom
        // buffer, which exists only in this pass.
        if (drag) pane.RenderDrag = host::Picture::NewAlpha(400, 300);
        pane.Paint(screen->Graphics(), {});
        ASSERT_EQ(pane.ZoomBuffer != nullptr, drag);
        if (drag) {
            // From a column before the view's first, which smoothing reads.
            EXPECT_EQ(pane.ZoomBuffer->RGBSurface().Pixel(0, 0), columnColour(49));
        }
        EXPECT_EQ(pane.RelativeArea->left(), 50.5);
        for (int x = 0; x < 200; ++x) {
            // Integer division picks the source column: view column 0 gives (0 + 101) / 2 = 50,
            // column 1 gives 51, and column 199 gives 150.
            ASSERT_EQ(At(x, 10), columnColour((x + 101) / 2)) << "view column " << x;
        }
    }
}

// ---------------------------------------------------------------- direct drawing

TEST_F(PaintCompositing, DirectPaintsGiveTheHostTheVisibleContentAtTheZoom) {
    pane.setScrollingLayerSize(std::make_shared<host::Size>(1000, 1000));
    pane.setZoom(2);
    // Scrolled by (200, 100) view pixels at zoom 2, the 200 x 150 view shows content (100, 50,
    // 100, 75), the area and origin the handler expects.
    pane.setScrollBounds(DoubleRect::New(-200, -100, 2000, 2000));
    for (Mode mode : {Mode::Vector, Mode::Hybrid, Mode::Raster}) {
        SCOPED_TRACE(int(mode));
        pane.setRenderMode(mode);
        int scrolling = 0, drag = 0;
        // In the direct modes the host must draw straight onto the screen's graphics: no mask,
        // scale 2, origin (100, 50), and a clip spanning the whole control.
        auto check = [&](host::Graphics& g, host::Graphics* mask, const DoubleRectPtr& area, double scale, double ox,
                         double oy) {
            EXPECT_EQ(&g, &screen->Graphics());
            EXPECT_EQ(mask, nullptr);
            EXPECT_EQ(area->Operator_Compare(DoubleRect::New(100, 50, 100, 75)), 0);
            EXPECT_EQ(scale, 2.0);
            EXPECT_EQ(ox, 100.0);
            EXPECT_EQ(oy, 50.0);
            EXPECT_EQ(g.ClipBounds(), host::Rect(0, 0, 200, 150));
            return true;
        };
        // Each handler counts its call before forwarding every argument to check.
        pane.events.PaintScrollingLayer = [&](auto&&... a) { return ++scrolling, check(a...); };
        pane.events.PaintDragLayer = [&](auto&&... a) { return ++drag, check(a...); };
        pane.Paint(screen->Graphics(), {});
        // Raster mode paints from its buffers, so neither handler runs during Paint.
        EXPECT_EQ(scrolling, mode == Mode::Raster ? 0 : 1);
        EXPECT_EQ(drag, mode == Mode::Raster ? 0 : 1);
    }
}

TEST_F(PaintCompositing, DirectDrawingIsClippedToTheContentsRectangle) {
    struct Case {
        const char* name;
        double zoom;
        int width, height;  // content size
        host::Rect clip;
    };
    // At zoom 0.5, 200 x 100 content becomes 100 x 50 on screen and is centred at ((200 - 100) /
    // 2, (150 - 50) / 2) = (50, 50); at zoom 1, 100 x 50 content gives the same rectangle.
    const Case cases[] = {
        // Centred: (50, 50, 100, 50) on screen.
        {"below zoom 1", 0.5, 200, 100, {50, 50, 100, 50}},
        {"at zoom 1, last column and row included", 1, 100, 50, {50, 50, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::DriftpaneProbe p;
        p.setSize(200, 150);
        p.Open();
        p.setScrollingLayerSize(std::make_shared<host::Size>(c.width, c.height));
        p.setRenderMode(Mode::Vector);
        p.setZoom(c.zoom);
        host::Rect seen;
        // Fills the whole control, so only the clip decides which pixels turn blue.
        p.events.PaintScrollingLayer = [&](host::Graphics& g, host::Graphics*, const DoubleRectPtr&, double, double,
                                           double) {
            seen = g.ClipBounds();
            g.setForeColor(kScrolling);
            g.FillRect(0, 0, 200, 150);
            return true;
        };
        p.Paint(screen->Graphics(), {});
        EXPECT_EQ(seen, c.clip);
        EXPECT_EQ(At(c.clip.Left, c.clip.Top), kScrolling);
        // Checks one column outside on each side: the column before left, and left + width, the
        // first column past the last one.
        EXPECT_NE(At(c.clip.Left - 1, c.clip.Top), kScrolling);
        EXPECT_NE(At(c.clip.Left + c.clip.Width, c.clip.Top), kScrolling);
    }
}

// ---------------------------------------------------------------- scrollers

TEST_F(PaintCompositing, AScrollerIsDrawnWhenVisibleAndItsBoundsMeetTheArea) {
    struct Case {
        const char* name;
        int opacity;
        double left;
        bool drawn;
    };
    // The paint area is (0, 0, 50, 50). Bounds starting at column 50 still count as meeting it,
    // those at 60 do not, and opacity 0 suppresses drawing whatever the bounds.
    const Case cases[] = {
        {"inside", 50, 10, true},
        {"touching the area's edge", 50, 50, true},
        {"beyond the area", 50, 60, false},
        {"fully faded", 0, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New scrollers for each case, so each draw count starts at 0.
        auto [h, v] = MarkScrollers();
        h->Place(c.opacity, DoubleRect::New(c.left, 0, 10, 10));
        v->Place(c.opacity, DoubleRect::New(c.left, 20, 10, 10));
        pane.Paint(screen->Graphics(), {host::Rect(0, 0, 50, 50)});
        EXPECT_EQ(h->draws, c.drawn ? 1 : 0);
        EXPECT_EQ(v->draws, c.drawn ? 1 : 0);
    }
}

// ---------------------------------------------------------------- clip states

TEST_F(PaintCompositing, AThrowingHostHandlerLeavesEveryClipStateRestored) {
    struct Case {
        const char* name;
        Mode mode;
        double zoom;
        bool inOverlay;  // else in the scrolling layer
        // Expected: one clip in the overlay and two in the scrolling layer.
        int depth;       // clips in force inside the handler
    };
    const Case cases[] = {
        {"overlay", Mode::Raster, 1, true, 1},
        {"scrolling layer at zoom 1", Mode::Vector, 1, false, 2},
        {"scrolling layer below zoom 1", Mode::Vector, 0.5, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pane.setRenderMode(c.mode);
        pane.setZoom(c.zoom);
        host::Graphics& g = screen->Graphics();
        const int before = g.StateDepth();
        int inside = -1;
        // Records the graphics state depth inside the handler, then throws out of Paint.
        auto fail = [&] {
            inside = g.StateDepth();
            throw std::runtime_error("host failure");
        };
        // Clearing all events leaves only the failing handler installed for this case.
        pane.events = {};
        if (c.inOverlay)
            pane.events.PaintOverlayLayer = [&](host::Graphics&, host::Graphics*, const host::Rect&) -> bool {
                fail();
                return false;
            };
        else
            pane.events.PaintScrollingLayer = [&](host::Graphics&, host::Graphics*, const DoubleRectPtr&, double,
                                                  double, double) -> bool {
                fail();
                return false;
            };
        // Two areas are given, and the throw happens while the first is being painted.
        EXPECT_THROW(pane.Paint(g, {host::Rect(0, 0, 20, 20), host::Rect(50, 50, 20, 20)}), std::runtime_error);
        EXPECT_EQ(inside, before + c.depth);
        // After the throw, the depth, the clip and the view buffer graphics must all be back to
        // what they were before Paint.
        EXPECT_EQ(g.StateDepth(), before);
        EXPECT_EQ(g.ClipBounds(), host::Rect(0, 0, 200, 150));
        EXPECT_EQ(pane.ViewBufferGraphics, nullptr);
        // The canvas boundary reports it and carries on.
        ::testing::internal::CaptureStderr();
        // RenderInto is expected to catch the same failure and report it; stderr is captured only
        // to keep that report out of the test output.
        EXPECT_NO_THROW(pane.RenderInto(*screen));
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(g.StateDepth(), before);
    }
}

TEST_F(PaintCompositing, APaintLeavesTheGraphicsAsItCameIn) {
    // Every mode at zoom 0.5, 1 and 2 with a freshly rendered drag layer, so both the buffered and
    // the direct paths run.
    for (Mode mode : {Mode::Raster, Mode::Vector, Mode::Hybrid}) {
        for (double zoom : {0.5, 1.0, 2.0}) {
            SCOPED_TRACE(std::to_string(int(mode)) + " at " + std::to_string(zoom));
            pane.setRenderMode(mode);
            pane.setZoom(zoom);
            pane.RefreshRectDragLayer(0, 0, 400, 300);
            pane.RefreshTimer->Fire();
            host::Graphics& g = screen->Graphics();
            pane.Paint(g, {host::Rect(0, 0, 20, 20), host::Rect(50, 50, 20, 20)});
            EXPECT_EQ(g.StateDepth(), 0);
            // A zoom buffer is checked only when one was made, since not every mode and zoom
            // creates one.
            if (pane.ZoomBuffer) {
                EXPECT_EQ(pane.ZoomBuffer->Graphics().StateDepth(), 0);
            }
        }
    }
}

// ---------------------------------------------------------------- content without buffers

TEST_F(PaintCompositing, ContentThatCannotBeBufferedIsDrawnByTheHostInRasterMode) {
    // The byte cap is below what the buffers need, so rendering makes none and RenderImage stays
    // null.
    testsupport::ScopedMaxBytes limit(1 << 20);  // below the 2.4 MB the 400 x 300 content's buffers need
    pane.setRenderMode(Mode::Raster);
    int atPaint = 0;
    pane.events.PaintScrollingLayer = [&](host::Graphics& g, host::Graphics* mask, const DoubleRectPtr&, double s,
                                          double ox, double oy) {
        EXPECT_EQ(&g, &screen->Graphics());
        ++atPaint;
        FillContent(g, mask, 10, 10, 20, 20, s, ox, oy, kScrolling);
        return true;
    };
    ::testing::internal::CaptureStderr();
    // Firing the refresh timer builds no buffer and calls no handler; each of the two Paints below
    // then calls the host directly.
    pane.RefreshTimer->Fire();
    EXPECT_EQ(atPaint, 0);
    EXPECT_EQ(pane.RenderImage, nullptr);
    pane.Paint(screen->Graphics(), {});
    pane.Paint(screen->Graphics(), {});
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(atPaint, 2);
    EXPECT_EQ(At(15, 15), kScrolling);
    const auto first = said.find("drawn directly");
    EXPECT_NE(first, std::string::npos);
    // The "drawn directly" message must appear once, not on every Paint.
    EXPECT_EQ(said.find("drawn directly", first + 1), std::string::npos) << said;
}

TEST_F(PaintCompositing, AZoomBufferThatCannotBeHadFallsBackToTheHost) {
    // 20 x 20 content needs a few kilobytes of buffers; a zoom buffer of it
    // for a screen of 3 device pixels a logical one needs 14.
    screen = host::Picture::NewAlpha(200, 150, 3);
    testsupport::ScopedMaxBytes limit(8 * 1024);
    pane.setScrollingLayerSize(std::make_shared<host::Size>(20, 20));
    pane.setRenderMode(Mode::Raster);
    // At zoom 2 the 20 x 20 content becomes 40 x 40, centred at ((200 - 40) / 2, (150 - 40) / 2) =
    // (80, 55).
    pane.setZoom(2);  // 40 x 40, centred at (80, 55)
    int atPaint = 0;
    pane.events.PaintScrollingLayer = [&](host::Graphics& g, host::Graphics* mask, const DoubleRectPtr&, double s,
                                          double ox, double oy) {
        ++atPaint;
        FillContent(g, mask, 0, 0, 20, 20, s, ox, oy, kScrolling);
        return true;
    };
    // A drag layer as well: the two layers are enlarged together through
    // the zoom buffer.
    pane.events.PaintDragLayer = [&](host::Graphics& g, host::Graphics* mask, const DoubleRectPtr&, double s,
                                     double ox, double oy) {
        FillContent(g, mask, 0, 0, 2, 2, s, ox, oy, kDrag);
        return true;
    };
    // Marks part of the drag layer dirty and renders, so both layer buffers exist (as the asserts
    // require) before the zoom buffer is refused.
    pane.RefreshRectDragLayer(0, 0, 2, 2);
    pane.RefreshTimer->Fire();
    ASSERT_TRUE(pane.RenderImage);
    ASSERT_TRUE(pane.RenderDrag);
    // Handler calls made while rendering the buffers are subtracted, leaving only the calls made
    // during Paint.
    const int rendered = atPaint;
    ::testing::internal::CaptureStderr();
    pane.Paint(screen->Graphics(), {});
    pane.Paint(screen->Graphics(), {});
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(pane.ZoomBuffer, nullptr);
    EXPECT_EQ(atPaint - rendered, 2);
    // Logical (95, 70) is device (285, 210), inside the content's screen square from 80 to 119 and
    // 55 to 94.
    EXPECT_EQ(screen->RGBSurface().Pixel(95 * 3, 70 * 3), kScrolling);
    const auto first = said.find("zoom buffer");
    EXPECT_NE(first, std::string::npos);
    // The "zoom buffer" message must appear once across both Paints.
    EXPECT_EQ(said.find("zoom buffer", first + 1), std::string::npos) << said;
}

// No scrolling-layer size is ever set, so there is no content; Paint must still draw the backdrop
// and raise the overlay.
TEST_F(PaintCompositing, WithoutContentOnlyTheLayersThatDoNotScrollArePainted) {
    testsupport::DriftpaneProbe p;
    p.setSize(200, 150);
    p.Open();
    p.BackdropImage = PictureFrom(200, 150, 0, kBackdrop);
    bool overlay = false;
    p.events.PaintOverlayLayer = [&](host::Graphics&, host::Graphics*, const host::Rect&) { return overlay = true; };
    EXPECT_NO_THROW(p.Paint(screen->Graphics(), {}));
    EXPECT_TRUE(overlay);
    EXPECT_EQ(At(100, 100), kBackdrop);
}
