// Layer buffers of the scrolling and drag layers: what the host is asked to
// draw, what ends up in the buffers in the three transparency cases, and
// content that cannot be buffered.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "driftpane/driftpane.h"
#include "geometry/doublerect.h"
#include "host/graphics.h"
#include "host/int32.h"
#include "host/picture.h"
#include "support/driftpane_probe.h"
#include "support/scoped_max_bytes.h"
#include "support/fake_services.h"

using Vantry::DoubleRect;
using Vantry::DoubleRectPtr;

namespace {

const host::Color kRed(255, 0, 0);
const host::Color kGreen(0, 255, 0);
const host::Color kBlue(0, 0, 255);
const host::Color kWhite(255, 255, 255);
const host::Color kBlack(0, 0, 0);
// In host::Color the fourth value is transparency. The checks below read untouched alpha pixels as
// 255 and drawn ones as 0, so kTransparent is a fully see-through pixel.
const host::Color kTransparent(0, 0, 0, 255);

// Fills content rectangle (x, y, w, h) the way a host does: through the
// transformation the event gives, and into the mask too when there is one.
void FillContent(host::Graphics& g, host::Graphics* mask, double x, double y, double w, double h, double scale,
                 double ox, double oy, host::Color c) {
    // Content is turned into buffer pixels by subtracting the event's origin, then multiplying by
    // its scale. At scale 2 with origin 0, x 10 lands on 20.
    const int px = host::Int32((x - ox) * scale), py = host::Int32((y - oy) * scale);
    const int pw = host::Int32(w * scale), ph = host::Int32(h * scale);
    g.setForeColor(c);
    g.FillRect(px, py, pw, ph);
    // Black in the mask marks the filled pixels as covered, which the simulated-alpha test reads
    // as opaque.
    if (mask) {
        mask->setForeColor(kBlack);
        mask->FillRect(px, py, pw, ph);
    }
}

// An alpha picture filled whole with one colour, used as a scrolling picture or as a planted
// reduced copy.
host::PicturePtr SolidPicture(int w, int h, host::Color c) {
    host::PicturePtr p = host::Picture::NewAlpha(w, h);
    p->Graphics().setForeColor(c);
    p->Graphics().FillRect(0, 0, w, h);
    return p;
}

// A 200 x 150 control on a 400 x 300 layer, in Raster mode at zoom 1, with
// nothing pending.
class LayerBuffers : public ::testing::Test {
protected:
    testsupport::ScopedFakeServices services;
    testsupport::DriftpaneProbe pane;

    // Open comes before the content size, and Raster mode sends every refreshed region through the
    // buffers. Forget then discards whatever setup queued.
    void SetUp() override {
        pane.setSize(200, 150);
        pane.Open();
        pane.setScrollingLayerSize(std::make_shared<host::Size>(400, 300));
        pane.setRenderMode(Driftpane::Mode::Raster);
        Forget();
    }

    // Empties all four pending region lists and stops the refresh timer, so a test's first Fire
    // flushes only what that test queued.
    void Forget() {
        pane.InvalidRegionsScrolling.clear();
        pane.InvalidRegionsDrag.clear();
        pane.InvalidRegionsStatic.clear();
        pane.InvalidRegions.clear();
        pane.RefreshTimer->setMode(host::Timer::Mode::Off);
    }

    // Returns the area because the redraw may widen it in place when zoomed, and the callers
    // compare it.
    DoubleRectPtr RedrawScrolling(double l, double t, double w, double h) {
        DoubleRectPtr area = DoubleRect::New(l, t, w, h);
        pane.RedrawScollingLayer(area);
        return area;
    }
    DoubleRectPtr RedrawDrag(double l, double t, double w, double h) {
        DoubleRectPtr area = DoubleRect::New(l, t, w, h);
        pane.RedrawDragLayer(area);
        return area;
    }
};

}  // namespace

// ---------------------------------------------------------------- scrolling layer

TEST_F(LayerBuffers, RasterFlushLeavesOnlyTheHostsDrawingInAnAlphaRenderImage) {
    int calls = 0;
    pane.events.PaintScrollingLayer = [&](host::Graphics& g, host::Graphics* mask, const DoubleRectPtr& area,
                                          double scale, double ox, double oy) {
        // Calls that Overviewing reports for this graphics are answered true and not counted, so
        // only buffer renderings are checked.
        if (pane.Overviewing(g)) return true;
        ++calls;
        EXPECT_EQ(&g, &pane.RenderImage->Graphics());  // drawn straight into the buffer
        EXPECT_EQ(mask, nullptr);
        EXPECT_EQ(scale, 1.0);
        EXPECT_EQ(ox, 0.0);
        EXPECT_EQ(oy, 0.0);
        // The first rendering covers what is in view, however small the region.
        EXPECT_EQ(area->Operator_Compare(DoubleRect::New(0, 0, 200, 150)), 0);
        // The host fills content (10, 10, 20, 20). At scale 1 and origin 0 that is buffer pixels
        // 10 to 29, which the checks sample at both corners.
        FillContent(g, mask, 10, 10, 20, 20, scale, ox, oy, kRed);
        return true;
    };
    // Queues a 3 x 3 region; nothing is drawn until the timer fires.
    pane.RefreshRectScrollingLayer(12, 12, 3, 3);
    pane.RefreshTimer->Fire();

    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(pane.RenderImage);
    host::Picture& r = *pane.RenderImage;
    EXPECT_TRUE(r.HasAlphaChannel());
    EXPECT_EQ(r.Width(), 400);
    EXPECT_EQ(r.Height(), 300);
    EXPECT_EQ(r.RGBSurface().Pixel(10, 10), kRed);
    EXPECT_EQ(r.RGBSurface().Pixel(29, 29), kRed);
    EXPECT_EQ(pane.BufferImage, nullptr);  // no staging picture with alpha
    // Pixels around the red square and far from it keep alpha 255. The buffer starts fully
    // transparent and holds only what the host drew.
    for (auto [x, y] : {std::pair{9, 10}, {10, 9}, {30, 15}, {15, 30}, {0, 0}, {399, 299}, {200, 100}})
        EXPECT_EQ(r.RGBSurface().Pixel(x, y).Alpha, 255) << x << "," << y;

    // A later region is rendered on its own, into the same buffer.
    DoubleRectPtr area = DoubleRect::New(100, 100, 10, 10);
    pane.events.PaintScrollingLayer = [&](host::Graphics&, host::Graphics*, const DoubleRectPtr& a, double, double,
                                          double) {
        EXPECT_EQ(a->Operator_Compare(DoubleRect::New(100, 100, 10, 10)), 0);
        return true;
    };
    // The redraw reuses the buffer object and leaves earlier drawing outside the area in place.
    host::Picture* before = pane.RenderImage.get();
    pane.RedrawScollingLayer(area);
    EXPECT_EQ(pane.RenderImage.get(), before);
    EXPECT_EQ(area->Operator_Compare(DoubleRect::New(100, 100, 10, 10)), 0);  // zoom 1: unchanged
    EXPECT_EQ(r.RGBSurface().Pixel(15, 15), kRed);
}

TEST_F(LayerBuffers, AnAreaTheHostDoesNotDrawShowsTheScrollingPictureOrNothing) {
    struct Case {
        const char* name;
        bool picture;
        bool handler;
        host::Color inArea;
        bool scaledDropped;
    };
    // In all four cases, a host that draws nothing leaves the area showing the scrolling picture
    // if one is set, and transparent otherwise. The reduced copy survives in every case.
    const Case cases[] = {
        {"picture, host answers false", true, true, kGreen, false},
        {"picture, no handler", true, false, kGreen, false},
        {"no picture, host answers false", false, true, kTransparent, false},
        {"no picture, no handler", false, false, kTransparent, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own pane, so a picture set in one case cannot reach the next.
        testsupport::DriftpaneProbe p;
        p.setSize(200, 150);
        p.Open();
        if (c.picture)
            p.setScrollingImage(SolidPicture(400, 300, kGreen));
        else
            p.setScrollingLayerSize(std::make_shared<host::Size>(400, 300));
        p.setRenderMode(Driftpane::Mode::Raster);
        // Something drawn earlier in the area, and an existing reduced copy.
        p.events.PaintScrollingLayer = [&](host::Graphics& g, host::Graphics* mask, const DoubleRectPtr&, double s,
                                           double ox, double oy) {
            FillContent(g, mask, 0, 0, 400, 300, s, ox, oy, kBlue);
            return true;
        };
        DoubleRectPtr area = DoubleRect::New(0, 0, 400, 300);
        // The whole layer is first filled blue, so the later area redraw shows what it replaced.
        p.RedrawScollingLayer(area);
        ASSERT_EQ(p.RenderImage->RGBSurface().Pixel(50, 50), kBlue);
        // A planted reduced copy, to see whether an area redraw drops it.
        p.RenderImageScaled = host::Picture::NewAlpha(10, 10);

        if (c.handler)
            p.events.PaintScrollingLayer = [&](host::Graphics&, host::Graphics*, const DoubleRectPtr&, double, double,
                                               double) { return false; };
        else
            p.events.PaintScrollingLayer = nullptr;
        area = DoubleRect::New(40, 40, 20, 20);
        p.RedrawScollingLayer(area);

        host::RGBSurface& s = p.RenderImage->RGBSurface();
        EXPECT_EQ(s.Pixel(50, 50), c.inArea);
        EXPECT_EQ(s.Pixel(20, 20), kBlue);  // outside the area, kept
        EXPECT_EQ(p.RenderImageScaled == nullptr, c.scaledDropped);
    }
}

TEST_F(LayerBuffers, WithoutAlphaTheScrollingLayerIsOpaqueWhiteWhereNothingIsDrawn) {
    // With both switched off, the buffer has neither alpha nor mask, and untouched pixels are
    // opaque white.
    pane.UseAlpha = false;
    pane.setSimulateAlpha(false);
    pane.events.PaintScrollingLayer = [&](host::Graphics& g, host::Graphics* mask, const DoubleRectPtr&, double s,
                                          double ox, double oy) {
        EXPECT_EQ(mask, nullptr);
        FillContent(g, mask, 10, 10, 20, 20, s, ox, oy, kRed);
        return true;
    };
    RedrawScrolling(0, 0, 400, 300);
    ASSERT_TRUE(pane.RenderImage);
    EXPECT_FALSE(pane.RenderImage->HasAlphaChannel());
    EXPECT_FALSE(pane.RenderImage->HasMask());  // nothing makes it see-through
    EXPECT_EQ(pane.RenderImage->RGBSurface().Pixel(15, 15), kRed);
    EXPECT_EQ(pane.RenderImage->RGBSurface().Pixel(100, 100), kWhite);
}

TEST_F(LayerBuffers, SimulatedAlphaCarriesTheHostsCoverageInTheMaskAndLeavesThePictureOut) {
    testsupport::DriftpaneProbe p;
    p.setSize(200, 150);
    p.Open();
    p.UseAlpha = false;
    p.setScrollingImage(SolidPicture(400, 300, kGreen));
    p.setSimulateAlpha(true);
    p.setRenderMode(Driftpane::Mode::Raster);
    // The host draws colours and coverage separately. In the mask, black is opaque, white is
    // transparent and grey is partial.
    p.events.PaintScrollingLayer = [&](host::Graphics& g, host::Graphics* mask, const DoubleRectPtr&, double,
                                       double, double) {
        EXPECT_NE(mask, nullptr);
        // Red over (10, 10, 20, 20), but only its left half is covered in the mask.
        g.setForeColor(kRed);
        g.FillRect(10, 10, 20, 20);
        if (mask) {
            mask->setForeColor(kBlack);
            mask->FillRect(10, 10, 10, 20);
            mask->setForeColor(host::Color(128, 128, 128));
            mask->FillRect(50, 50, 10, 10);
        }
        return true;
    };
    DoubleRectPtr area = DoubleRect::New(5, 5, 60, 60);
    p.RedrawScollingLayer(area);

    ASSERT_TRUE(p.RenderImage && p.RenderImage->HasMask());
    host::RGBSurface& colours = p.RenderImage->RGBSurface();
    host::RGBSurface& mask = p.RenderImage->Mask()->RGBSurface();
    EXPECT_EQ(colours.Pixel(12, 15), kRed);
    EXPECT_EQ(mask.Pixel(12, 15), kBlack);        // covered: opaque
    EXPECT_EQ(mask.Pixel(25, 15), kWhite);        // painted but not covered: transparent
    EXPECT_EQ(mask.Pixel(100, 100), kWhite);      // untouched: transparent
    EXPECT_NEAR(mask.Pixel(55, 55).Red, 128, 2);  // partial cover stays partial
    EXPECT_EQ(colours.Pixel(100, 100), kWhite);   // the scrolling picture is not in the buffer

    // A later region keeps the coverage elsewhere and replaces it inside.
    p.events.PaintScrollingLayer = [](host::Graphics&, host::Graphics*, const DoubleRectPtr&, double, double,
                                      double) { return true; };
    // Inside (10, 10, 5, 5) the mask is reset to white because the host drew nothing there. (17,
    // 17) lies outside the area and stays black.
    area = DoubleRect::New(10, 10, 5, 5);
    p.RedrawScollingLayer(area);
    EXPECT_EQ(mask.Pixel(12, 12), kWhite);
    EXPECT_EQ(mask.Pixel(17, 17), kBlack);
}

TEST_F(LayerBuffers, BuffersFollowTheLayerSizeAndKind) {
    pane.events.PaintScrollingLayer = [](host::Graphics&, host::Graphics*, const DoubleRectPtr&, double, double,
                                         double) { return true; };
    // A first redraw builds an alpha buffer. Forget then drops its queued regions, so the listed
    // total below counts only the rebuild.
    RedrawScrolling(0, 0, 10, 10);
    ASSERT_TRUE(pane.RenderImage->HasAlphaChannel());
    Forget();

    // A changed kind (alpha switched off at run time) rebuilds the buffers
    // whole, and drops a reduced copy of the other kind.
    pane.UseAlpha = false;
    pane.RenderImageScaled = host::Picture::NewAlpha(20, 20);
    DoubleRectPtr area = RedrawScrolling(50, 50, 10, 10);
    EXPECT_FALSE(pane.RenderImage->HasAlphaChannel());
    EXPECT_EQ(pane.RenderImageScaled, nullptr);
    // Only the area is rendered now; the rest of the new buffer is listed.
    EXPECT_EQ(area->Operator_Compare(DoubleRect::New(50, 50, 10, 10)), 0);
    double listed = 0;
    for (const DoubleRectPtr& r : pane.InvalidRegionsScrolling) listed += r->width() * r->height();
    // The new buffer minus the rendered area is 400 x 300 - 10 x 10 = 119900 pixels queued, with
    // the timer armed to render them.
    EXPECT_EQ(listed, 400 * 300 - 10 * 10);
    EXPECT_TRUE(pane.RefreshTimer->mode() != host::Timer::Mode::Off);

    // A new layer size as well.
    pane.setScrollingLayerSize(std::make_shared<host::Size>(300, 200));
    area = RedrawScrolling(5, 5, 10, 10);
    EXPECT_EQ(pane.RenderImage->Width(), 300);
    EXPECT_EQ(pane.RenderImage->Height(), 200);
    EXPECT_EQ(area->Operator_Compare(DoubleRect::New(5, 5, 10, 10)), 0);

    // The staging picture is there only for simulated alpha, which needs it.
    EXPECT_EQ(pane.BufferImage, nullptr);
    // Turning simulated alpha on creates the staging picture, without alpha, at the next redraw.
    // Turning it off drops the picture again.
    pane.setSimulateAlpha(true);
    RedrawScrolling(5, 5, 10, 10);
    ASSERT_TRUE(pane.BufferImage);
    EXPECT_FALSE(pane.BufferImage->HasAlphaChannel());
    pane.setSimulateAlpha(false);
    RedrawScrolling(5, 5, 10, 10);
    EXPECT_EQ(pane.BufferImage, nullptr);
}

TEST_F(LayerBuffers, ZoomedRedrawsHandBackTheAreaOnTheZoomedLayer) {
    pane.events.PaintScrollingLayer = [](host::Graphics&, host::Graphics*, const DoubleRectPtr&, double, double,
                                         double) { return true; };
    pane.events.PaintDragLayer = pane.events.PaintScrollingLayer;
    RedrawScrolling(0, 0, 400, 300);
    RedrawDrag(0, 0, 400, 300);
    // Both layers are first rendered whole at zoom 1, so the zoomed redraws below work on existing
    // buffers.
    pane.setZoom(2);
    // Zoom 2 (whole multiple 1): (10, 10, 5, 5) widens to (9, 9, 8, 8).
    EXPECT_EQ(RedrawScrolling(10, 10, 5, 5)->Operator_Compare(DoubleRect::New(9, 9, 8, 8)), 0);
    EXPECT_EQ(RedrawDrag(10, 10, 5, 5)->Operator_Compare(DoubleRect::New(9, 9, 8, 8)), 0);
}

// ---------------------------------------------------------------- drag layer

TEST_F(LayerBuffers, AHostThatReturnsFalseEmptiesTheWholeDragLayer) {
    // Runs once with an alpha buffer and once with a mask, resetting both drag buffers so each
    // pass builds its own.
    for (bool alpha : {true, false}) {
        SCOPED_TRACE(alpha ? "alpha" : "mask");
        pane.UseAlpha = alpha;
        pane.RenderDrag = nullptr;
        pane.renderDragScaled = nullptr;
        pane.events.PaintDragLayer = [&](host::Graphics& g, host::Graphics* mask, const DoubleRectPtr&, double s,
                                         double ox, double oy) {
            EXPECT_EQ(mask != nullptr, !alpha);
            EXPECT_EQ(&g, &pane.RenderDrag->Graphics());
            FillContent(g, mask, 50, 50, 10, 10, s, ox, oy, kBlue);
            FillContent(g, mask, 200, 200, 10, 10, s, ox, oy, kBlue);
            return true;
        };
        // The host is asked for the whole layer, so the returned area is (0, 0, 400, 300) whatever
        // small region was requested.
        EXPECT_EQ(RedrawDrag(52, 52, 2, 2)->Operator_Compare(DoubleRect::New(0, 0, 400, 300)), 0);
        ASSERT_TRUE(pane.RenderDrag);
        EXPECT_EQ(pane.RenderDrag->HasAlphaChannel(), alpha);
        // A drawn pixel reads alpha 0 in an alpha buffer and black in the mask buffer.
        auto visible = [&](int x, int y) {
            if (alpha) return pane.RenderDrag->RGBSurface().Pixel(x, y).Alpha == 0;
            return pane.RenderDrag->Mask()->RGBSurface().Pixel(x, y) == kBlack;
        };
        EXPECT_TRUE(visible(55, 55));
        EXPECT_TRUE(visible(205, 205));
        EXPECT_FALSE(visible(100, 100));
        if (alpha) {
            EXPECT_EQ(pane.RenderDrag->RGBSurface().Pixel(55, 55), kBlue);
        }

        // A planted reduced copy, to show that emptying the layer drops it too.
        pane.renderDragScaled = SolidPicture(400, 300, kBlue);
        pane.events.PaintDragLayer = [](host::Graphics&, host::Graphics*, const DoubleRectPtr&, double, double,
                                        double) { return false; };
        // The host now answers false for one small region, and that alone empties the whole drag
        // layer.
        RedrawDrag(300, 10, 20, 20);
        // An empty drag layer keeps no buffers.
        EXPECT_EQ(pane.RenderDrag, nullptr);
        EXPECT_EQ(pane.renderDragScaled, nullptr);
    }
}

// ---------------------------------------------------------------- the first refresh

// A 2000 x 2000 layer seen through a 200 x 150 control: the first refresh
// after the content is built, and each one after a scroll, asks the host for
// what is in view only (with a margin of a few content pixels for smoothing
// away from zoom 1); the rest of the layer waits until it scrolls into view.
TEST(LayerBuffersFirstRefresh, OnlyWhatIsInViewIsRenderedAndTheRestOnceItScrollsIn) {
    struct Case {
        const char* name;
        Driftpane::Mode mode;
        double zoom;
    };
    const Case cases[] = {
        {"Raster at zoom 1", Driftpane::Mode::Raster, 1},
        {"Raster at zoom 2", Driftpane::Mode::Raster, 2},
        {"Raster at zoom 0.5", Driftpane::Mode::Raster, 0.5},
        {"Hybrid at zoom 0.5", Driftpane::Mode::Hybrid, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScopedFakeServices services;
        testsupport::DriftpaneProbe p;
        p.setSize(200, 150);
        p.Open();
        const double z = c.zoom;
        // Away from zoom 1, the host may be asked for up to 16 content pixels beyond the view on
        // each side.
        const double margin = z == 1 ? 0 : 16;  // content pixels
        std::vector<DoubleRectPtr> areas;
        // A red box just right of the first view, in content coordinates.
        const double boxX = 200 / z + 40, boxY = 10;
        p.events.PaintScrollingLayer = [&](host::Graphics& g, host::Graphics* mask, const DoubleRectPtr& a, double s,
                                           double ox, double oy) {
            if (p.Overviewing(g)) return true;  // the overview of the whole layer, a quarter the size
            areas.push_back(a->Clone());
            FillContent(g, mask, boxX, boxY, 20, 20, s, ox, oy, kRed);
            return true;
        };
        p.setScrollingLayerSize(std::make_shared<host::Size>(2000, 2000));
        p.setRenderMode(c.mode);
        p.setZoom(z);
        // Content size, mode and zoom are set first. scrollTo then places the view, and the fired
        // timer does the first refresh.
        p.scrollTo(0, 0);
        p.RefreshTimer->Fire();

        auto expectInView = [&](double left, double top) {
            ASSERT_FALSE(areas.empty());
            // Every rendered area must lie inside the view widened by the margin, and together the
            // areas may cover no more than that. At zoom 0.5 the limit is (-16, -16, 432, 332).
            const DoubleRect view(left - margin, top - margin, 200 / z + 2 * margin, 150 / z + 2 * margin);
            double pixels = 0;
            for (const DoubleRectPtr& a : areas) {
                EXPECT_TRUE(view.Contains(*a)) << a->left() << "," << a->top() << " " << a->width() << "x"
                                               << a->height();
                pixels += a->width() * a->height();
            }
            EXPECT_LE(pixels, view.width() * view.height());
        };
        expectInView(0, 0);
        ASSERT_TRUE(p.RenderImage);
        // The box pixel still reads alpha 255, so no rendering reached past the view.
        EXPECT_EQ(p.RenderImage->RGBSurface().Pixel(int(boxX) + 5, boxY + 5).Alpha, 255);  // not drawn yet
        EXPECT_FALSE(p.InvalidRegionsScrolling.empty());                                 // waiting

        // Scrolled right by half a view: only the part that came into view.
        areas.clear();
        // Half a view is 100 / z content pixels, after which the box lies inside. At zoom 2, for
        // example, the view spans x 50 to 150 and the checked pixel is at 145.
        const double scrolled = 100 / z;
        p.scrollTo(scrolled, 0);
        p.RefreshTimer->Fire();
        expectInView(scrolled, 0);
        // The box came into view and is now rendered in red.
        EXPECT_EQ(p.RenderImage->RGBSurface().Pixel(int(boxX) + 5, boxY + 5), kRed);
    }
}

// Content that comes into view without a refresh run (here the control
// grows) is rendered before it is painted, not shown blank.
TEST(LayerBuffersFirstRefresh, ContentBroughtIntoViewByAGrowingControlIsRenderedForThePaint) {
    testsupport::ScopedFakeServices services;
    testsupport::DriftpaneProbe p;
    p.setSize(200, 150);
    p.Open();
    p.events.PaintScrollingLayer = [&](host::Graphics& g, host::Graphics* mask, const DoubleRectPtr&, double s,
                                       double ox, double oy) {
        FillContent(g, mask, 300, 20, 20, 20, s, ox, oy, kRed);
        return true;
    };
    p.setScrollingLayerSize(std::make_shared<host::Size>(2000, 2000));
    p.setRenderMode(Driftpane::Mode::Raster);
    // The first flush renders only the 200 x 150 view, so (305, 25) stays untouched.
    p.RefreshTimer->Fire();
    ASSERT_TRUE(p.RenderImage);
    ASSERT_EQ(p.RenderImage->RGBSurface().Pixel(305, 25).Alpha, 255);  // out of view: not drawn yet

    // Growing to 400 wide brings (305, 25) into view. RenderInto renders it into the buffer before
    // painting, so both the screen and the buffer hold red.
    p.setSize(400, 150);
    host::PicturePtr screen = host::Picture::NewAlpha(400, 150);
    p.RenderInto(*screen);
    EXPECT_EQ(screen->RGBSurface().Pixel(305, 25), kRed);
    EXPECT_EQ(p.RenderImage->RGBSurface().Pixel(305, 25), kRed);
}

TEST_F(LayerBuffers, NoDragBufferWithoutADragLayerAndNoStagingPictureWithAlpha) {
    pane.events.PaintScrollingLayer = [](host::Graphics&, host::Graphics*, const DoubleRectPtr&, double, double,
                                         double) { return true; };
    // No drag handler is set, so the drag refresh creates no drag buffer. With alpha there is no
    // staging picture either.
    pane.RefreshRectScrollingLayer(10, 10, 20, 20);
    pane.RefreshRectDragLayer(10, 10, 20, 20);
    pane.RefreshTimer->Fire();
    ASSERT_TRUE(pane.RenderImage);
    EXPECT_EQ(pane.RenderDrag, nullptr);
    EXPECT_EQ(pane.BufferImage, nullptr);

    // A drag handler that draws gets its buffer.
    pane.events.PaintDragLayer = pane.events.PaintScrollingLayer;
    // Setting a drag handler is enough for the next drag refresh to build the drag buffer.
    pane.RefreshRectDragLayer(10, 10, 20, 20);
    pane.RefreshTimer->Fire();
    EXPECT_TRUE(pane.RenderDrag);
}

// ---------------------------------------------------------------- render modes

TEST_F(LayerBuffers, VectorModeNeverRendersIntoBuffersAndHybridOnlyBelowZoomOne) {
    int scrolling = 0, drag = 0;
    std::vector<DoubleRectPtr> scrollingAreas;
    pane.events.PaintScrollingLayer = [&](host::Graphics& g, host::Graphics*, const DoubleRectPtr& a, double, double,
                                          double) {
        if (pane.Overviewing(g)) return true;
        ++scrolling;
        scrollingAreas.push_back(a->Clone());
        return true;
    };
    pane.events.PaintDragLayer = [&](host::Graphics&, host::Graphics*, const DoubleRectPtr&, double, double,
                                     double) {
        ++drag;
        return true;
    };
    // Queues one region on each layer and fires the timer, so every flush renders whatever the
    // current mode allows.
    auto flush = [&] {
        pane.RefreshRectScrollingLayer(10, 10, 20, 20);
        pane.RefreshRectDragLayer(10, 10, 20, 20);
        pane.RefreshTimer->Fire();
    };

    flush();  // Raster renders both
    EXPECT_EQ(scrolling, 1);
    EXPECT_EQ(drag, 1);
    ASSERT_TRUE(pane.RenderImage && pane.RenderDrag);

    // Switching to Vector drops both buffers at once. The flushes at zoom 1 and at 0.5 then call
    // neither handler.
    pane.setRenderMode(Driftpane::Mode::Vector);
    EXPECT_EQ(pane.RenderImage, nullptr);
    EXPECT_EQ(pane.RenderDrag, nullptr);
    scrolling = drag = 0;
    flush();
    pane.setZoom(0.5);
    flush();
    EXPECT_EQ(scrolling, 0);
    EXPECT_EQ(drag, 0);
    EXPECT_EQ(pane.RenderImage, nullptr);
    EXPECT_EQ(pane.RenderDrag, nullptr);

    // Back to Hybrid below zoom 1: the whole layer is rendered again.
    scrollingAreas.clear();
    // Hybrid below zoom 1 renders the whole 400 x 300 layer as its first area and builds the
    // reduced copy.
    pane.setRenderMode(Driftpane::Mode::Hybrid);
    flush();
    EXPECT_GE(scrolling, 1);
    EXPECT_EQ(drag, 1);
    ASSERT_FALSE(scrollingAreas.empty());
    EXPECT_EQ(scrollingAreas.front()->Operator_Compare(DoubleRect::New(0, 0, 400, 300)), 0);
    EXPECT_TRUE(pane.RenderImageScaled);

    // Hybrid at zoom 1 or more: the host draws at paint time only.
    pane.setZoom(1);
    scrolling = drag = 0;
    flush();
    EXPECT_EQ(scrolling, 0);
    EXPECT_EQ(drag, 0);
}

// ---------------------------------------------------------------- unbufferable content

TEST_F(LayerBuffers, ContentThatCannotBeBufferedIsNotBufferedAndSaidOnce) {
    struct Case {
        const char* name;
        int width, height;
        std::int64_t limit;  // 0: the default
    };
    const Case cases[] = {
        {"over a lowered limit", 400, 300, 1 << 20},
        {"gigabytes of buffers under the default limit", 20000, 20000, 0},
        {"empty content", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A zero limit keeps the current maximum. ScopedMaxBytes puts the earlier limit back when
        // the case ends.
        testsupport::ScopedMaxBytes limit(c.limit > 0 ? c.limit : host::Picture::MaxBytes());
        testsupport::DriftpaneProbe p;
        p.setSize(200, 150);
        p.Open();
        p.setScrollingLayerSize(std::make_shared<host::Size>(c.width, c.height));
        p.setRenderMode(Driftpane::Mode::Raster);
        int events = 0;
        // The handler counts its calls and always answers true, so a count of 0 at the end shows
        // it was never called.
        p.events.PaintScrollingLayer = [&](host::Graphics&, host::Graphics*, const DoubleRectPtr&, double, double,
                                           double) { return ++events > 0; };
        p.events.PaintDragLayer = p.events.PaintScrollingLayer;

        ::testing::internal::CaptureStderr();
        // Six redraws across both layers, each with a fresh area, must neither throw nor repeat
        // the message.
        for (int i = 0; i < 3; ++i) {
            DoubleRectPtr a = DoubleRect::New(0, 0, 10, 10);
            EXPECT_NO_THROW(p.RedrawScollingLayer(a));
            a = DoubleRect::New(0, 0, 10, 10);
            EXPECT_NO_THROW(p.RedrawDragLayer(a));
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        // No handler ran, and neither buffer nor staging picture exists, in all three cases.
        EXPECT_EQ(events, 0);
        EXPECT_EQ(p.RenderImage, nullptr);
        EXPECT_EQ(p.BufferImage, nullptr);
        EXPECT_EQ(p.RenderDrag, nullptr);
        // The text must appear, and searching again from just after its first place must find no
        // second copy.
        const auto first = said.find("drawn directly");
        EXPECT_NE(first, std::string::npos) << said;
        EXPECT_EQ(said.find("drawn directly", first + 1), std::string::npos) << said;
    }
}

TEST_F(LayerBuffers, BuffersComeBackWhenTheContentFitsAgain) {
    pane.events.PaintScrollingLayer = [](host::Graphics&, host::Graphics*, const DoubleRectPtr&, double, double,
                                         double) { return true; };
    RedrawScrolling(0, 0, 10, 10);
    ASSERT_TRUE(pane.RenderImage);
    {
        // Lowering the limit below this 400 x 300 buffer's need makes the next redraw free the
        // existing buffer. Once the scope ends, the next redraw builds it again.
        testsupport::ScopedMaxBytes limit(1 << 20);
        ::testing::internal::CaptureStderr();
        RedrawScrolling(0, 0, 10, 10);
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(pane.RenderImage, nullptr);  // the memory is given back
    }
    RedrawScrolling(0, 0, 10, 10);
    EXPECT_TRUE(pane.RenderImage);
}

TEST_F(LayerBuffers, RedrawsNeedALayerSize) {
    testsupport::DriftpaneProbe p;
    // A pane given no layer size throws on either redraw and builds no buffer.
    DoubleRectPtr a = DoubleRect::New(0, 0, 10, 10);
    EXPECT_THROW(p.RedrawScollingLayer(a), host::NilObjectException);
    EXPECT_THROW(p.RedrawDragLayer(a), host::NilObjectException);
    EXPECT_EQ(p.RenderImage, nullptr);
}
