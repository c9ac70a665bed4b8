// Frames that keep to their budget while the content moves: tiles ranked for
// drawing, the budget's learning, the overview standing in for content not
// drawn yet, drawing ahead of a glide, and a screen that is sharp at rest.
#include "render/drawahead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "host/int32.h"
#include "host/timer.h"
#include "support/driftpane_probe.h"

using driftpane::FrameBudget;
using driftpane::PendingTile;
using driftpane::RankTiles;
using driftpane::RegionList;
using driftpane::TilePriority;
using testsupport::DriftpaneProbe;
using Vantry::DoubleRect;

TEST(RankTiles, InViewNearestTheCentreFirstThenAheadNearestFirstNothingBehind) {
    RegionList pending(RegionList::Merge::None);
    pending = {DoubleRect::New(0, 0, 4000, 3000)};
    const DoubleRect view(1000, 1000, 600, 400);
    const std::vector<PendingTile> tiles = RankTiles(pending, view, 600, 0, 4000, 3000, 256);
    ASSERT_FALSE(tiles.empty());
    std::size_t visible = 0;
    while (visible < tiles.size() && tiles[visible].priority == TilePriority::Visible) ++visible;
    // Tiles 768..1792 x 768..1536 touch the view: 4 x 3 of them (1024 ends at 1280).
    EXPECT_EQ(visible, 12u);
    for (std::size_t i = 1; i < visible; ++i) EXPECT_LE(tiles[i - 1].distance, tiles[i].distance);
    EXPECT_GT(tiles.size(), visible);
    for (std::size_t i = visible; i < tiles.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tiles[i].priority, TilePriority::Soon);
        EXPECT_GE(tiles[i].area.left(), view.right() - 256);  // ahead, to the right
        EXPECT_LE(tiles[i].area.left(), view.right() + 600);
        if (i > visible) {
            EXPECT_LE(tiles[i - 1].distance, tiles[i].distance);
        }
    }

    // Only tiles that hold something waiting; none beyond the layer.
    pending = {DoubleRect::New(0, 0, 500, 3000)};  // behind the view only
    EXPECT_TRUE(RankTiles(pending, view, 600, 0, 4000, 3000, 256).empty());
    pending = {DoubleRect::New(0, 0, 4000, 3000)};
    for (const PendingTile& t : RankTiles(pending, DoubleRect(3900, 2900, 600, 400), 600, 600, 4000, 3000, 256)) {
        EXPECT_LE(t.area.right(), 4000);
        EXPECT_LE(t.area.bottom(), 3000);
    }
    // At rest nothing is ahead.
    for (const PendingTile& t : RankTiles(pending, view, 0, 0, 4000, 3000, 256))
        EXPECT_EQ(t.priority, TilePriority::Visible);
}

TEST(FrameBudget, ADrawStartsOnlyWhenTheUsualCostStillFits) {
    FrameBudget b;
    EXPECT_TRUE(b.Fits());  // nothing known yet
    b.Spent(1);
    b.Spent(1);
    EXPECT_TRUE(b.Fits());  // 2 spent + 1 usual: the budget, just
    b.Spent(1);
    EXPECT_FALSE(b.Fits());
    b.StartFrame();
    EXPECT_TRUE(b.Fits());
    b.Spent(20);  // a slow host is believed at once
    b.StartFrame();
    EXPECT_GT(b.CallMs(), FrameBudget::kBudgetMs);
    EXPECT_FALSE(b.Fits());
    b.Spent(-1);  // nonsense is ignored
    b.Spent(NAN);
    EXPECT_EQ(b.SpentMs(), 0);
}

// A draw of the whole view has a cost of its own, learned at rest too: the
// first one of a motion is judged by it, not by the cost of small draws.
TEST(FrameBudget, AWholeViewIsJudgedByWhatWholeViewsCost) {
    FrameBudget b;
    b.Spent(1);  // small draws are cheap
    b.StartFrame();
    EXPECT_TRUE(b.ViewFits());  // nothing known of whole views yet
    b.ViewDrawn(3.5, false);    // at rest: learned, not counted
    EXPECT_EQ(b.SpentMs(), 0);
    EXPECT_FALSE(b.ViewFits());
    EXPECT_TRUE(b.Fits());
    b.ViewDrawn(1, true);  // while moving: counted
    EXPECT_EQ(b.SpentMs(), 1);
    EXPECT_EQ(b.CallMs(), 1);  // small draws' cost as it was
}

namespace {

const host::Color kBlue(0, 0, 255);
const host::Color kGreen(0, 255, 0);

// A control over a 4000 x 3000 content, blue left of `boundary` and green
// from it on, whose host can be made slow (each draw takes `slowMs` of the
// virtual clock).
struct SlowHost : ::testing::Test {
    std::unique_ptr<DriftpaneProbe> made = std::make_unique<DriftpaneProbe>();
    DriftpaneProbe& pane = *made;
    double boundary = 2000;
    int slowMs = 0;
    int calls = 0;                         // draws into the buffers or the screen, not the overview
    std::vector<DoubleRect> areas;         // their areas
    std::vector<DoubleRect> viewsAtCalls;  // the content in view when each was asked for

    void SetUp() override { Make(pane, true); }
    // Sets a control up over the content; `counted`: its draws are counted.
    void Make(DriftpaneProbe& p, bool counted) {
        p.setSize(400, 300);
        p.Open();
        p.setScrollingLayerSize(std::make_shared<host::Size>(4000, 3000));
        p.Interpolation = false;
        p.events.PaintScrollingLayer = [this, &p, counted](host::Graphics& g, host::Graphics*,
                                                           const Vantry::DoubleRectPtr& a, double s, double ox,
                                                           double oy) {
            if (slowMs > 0) host::VirtualClock::Spend(slowMs);
            if (counted && !p.Overviewing(g)) {
                ++calls;
                areas.push_back(*a);
                const DoubleRect b = *p.scrollBounds();
                const double z = p.Zoom();
                viewsAtCalls.emplace_back(-b.left() / z, -b.top() / z, p.Width() / z, p.Height() / z);
            }
            auto fill = [&](double x, double w, host::Color c) {
                g.setForeColor(c);
                g.FillRect(host::Int32((x - ox) * s), host::Int32((0 - oy) * s), host::Int32(std::ceil(w * s)),
                           host::Int32(std::ceil(3000 * s)));
            };
            fill(0, boundary, kBlue);
            fill(boundary, 4000 - boundary, kGreen);
            return true;
        };
    }
    void Settle(int ms) {
        for (int t = 0; t < ms; t += 5) host::VirtualClock::Advance(5);
    }
    static host::PicturePtr Screen(DriftpaneProbe& p) {
        auto screen = host::Picture::NewAlpha(p.Width(), p.Height());
        p.Paint(screen->Graphics(), {host::Rect(0, 0, p.Width(), p.Height())});
        return screen;
    }
};

}  // namespace

// A pan over content never drawn, with a host that takes 10 ms a draw:
// after the draw that teaches the control the host's cost, no frame asks the
// host for anything; the new content shows from the overview (never blank),
// and once the content rests it is drawn and the screen equals that of a
// control that waited for every draw.
TEST_F(SlowHost, AStandInShowsWhileMovingAndSharpContentOnceAtRest) {
    struct Case {
        driftpane::RenderMode mode;
        double zoom;
    };
    const Case cases[] = {
        {driftpane::RenderMode::Raster, 1}, {driftpane::RenderMode::Raster, 2}, {driftpane::RenderMode::Hybrid, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << ", zoom " << c.zoom);
        DriftpaneProbe pane;
        Make(pane, true);
        slowMs = 0;
        pane.setRenderMode(c.mode);
        pane.setZoom(c.zoom);
        pane.scrollTo(1000, 500);
        boundary = 1000 + pane.Width() / c.zoom + 90 / c.zoom;  // comes into view with the second step
        pane.Refresh();
        Settle(3000);
        ASSERT_TRUE(pane.Overview);
        ASSERT_TRUE(pane.OverviewPending.empty());
        ASSERT_TRUE(pane.Sharp());

        slowMs = 10;
        calls = 0;
        bool standIn = false;
        for (int frame = 1; frame <= 8; ++frame) {
            SCOPED_TRACE(frame);
            const int before = calls;
            pane.scrollTo(1000 + frame * 60 / c.zoom, 500);
            const host::PicturePtr screen = Screen(pane);
            host::VirtualClock::Advance(16);
            EXPECT_LE(calls - before, frame == 1 ? 1 : 0);
            standIn = standIn || pane.StandInShown;
            // The right edge shows the content that came into view.
            if (frame >= 2) {
                const host::Color px = screen->RGBSurface().Pixel(pane.Width() - 3, 150);
                EXPECT_EQ(px, kGreen) << int(px.Red) << "," << int(px.Green) << "," << int(px.Blue);
            }
        }
        EXPECT_TRUE(standIn);
        EXPECT_FALSE(pane.Sharp());

        // At rest: what is left in view is drawn, in few draws.
        const int before = calls;
        Settle(200);
        EXPECT_GE(calls - before, 1);
        EXPECT_LE(calls - before, 4);
        EXPECT_TRUE(pane.Sharp());
        EXPECT_FALSE(pane.StandInShown);
        EXPECT_EQ(pane.DrawAheadTimer->mode(), host::Timer::Mode::Off);
        Settle(3000);  // the scroll bars fade out
        const host::PicturePtr screen = Screen(pane);

        // The same place on a control that waited for every draw.
        DriftpaneProbe fresh;
        Make(fresh, false);
        fresh.setRenderMode(c.mode);
        fresh.setZoom(c.zoom);
        fresh.scrollTo(1000 + 8 * 60 / c.zoom, 500);
        slowMs = 0;
        fresh.Refresh();
        Settle(3000);
        const host::PicturePtr reference = Screen(fresh);
        int differ = 0;
        for (int y = 0; y < pane.Height(); y += 3)
            for (int x = 0; x < pane.Width(); x += 3)
                if (screen->RGBSurface().Pixel(x, y) != reference->RGBSurface().Pixel(x, y)) ++differ;
        EXPECT_EQ(differ, 0);
    }
}

// While the content moves and every frame keeps up, a change to part of the
// content leaves the overview waiting until the content rests; an overview
// out of date all over (the whole layer changed, as after a switch of the
// render mode) is drawn in the next run, moving or not: nothing of it could
// stand in, and a zoom below 1 would find it missing.
TEST_F(SlowHost, AnOverviewOutOfDateAllOverIsDrawnAtOnceEvenWhileMoving) {
    struct Case {
        const char* name;
        int x, y, width, height;
        bool drawnWhileMoving;
    };
    const Case cases[] = {{"a part", 100, 100, 50, 50, false}, {"the whole layer", 0, 0, 4000, 3000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriftpaneProbe pane;
        Make(pane, false);
        pane.setRenderMode(driftpane::RenderMode::Raster);
        pane.scrollTo(1000, 500);
        pane.Refresh();
        Settle(3000);
        ASSERT_TRUE(pane.Overview);
        ASSERT_TRUE(pane.OverviewPending.empty());

        int x = 1000;
        auto frame = [&] {
            pane.scrollTo(x += 10, 500);
            host::VirtualClock::Advance(16);
        };
        frame();
        frame();
        pane.RefreshRectScrollingLayer(c.x, c.y, c.width, c.height);
        frame();
        EXPECT_EQ(pane.OverviewPending.empty(), c.drawnWhileMoving);
        frame();
        EXPECT_EQ(pane.OverviewPending.empty(), c.drawnWhileMoving);
        Settle(200);
        EXPECT_TRUE(pane.OverviewPending.empty());
    }
}

// Once frames fall behind (a stand-in has shown), the time between frames
// draws the content the glide is about to uncover ahead of it, never what
// it leaves behind, and drawing ahead stops when the glide does.
TEST_F(SlowHost, DrawingAheadFollowsTheGlideAndStopsWithIt) {
    pane.setRenderMode(driftpane::RenderMode::Raster);
    pane.scrollTo(1000, 500);
    pane.Refresh();
    Settle(3000);
    areas.clear();
    viewsAtCalls.clear();
    pane.glideTo(2500, 1500);
    pane.StandInShown = true;  // as after a frame the host was too slow for
    int ahead = 0, behind = 0;
    for (int t = 0; t < 5000 && pane.MoverTimerX->mode() != host::Timer::Mode::Off; t += 5)
        host::VirtualClock::Advance(5);
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const DoubleRect& a = areas[i];
        const DoubleRect& v = viewsAtCalls[i];
        if (a.left() >= v.right() || a.top() >= v.bottom()) ++ahead;
        if (a.right() <= v.left() || a.bottom() <= v.top()) ++behind;
    }
    EXPECT_GT(ahead, 0);
    EXPECT_EQ(behind, 0);

    Settle(100);
    EXPECT_EQ(pane.DrawAheadTimer->mode(), host::Timer::Mode::Off);
    EXPECT_TRUE(pane.Sharp());
    const int before = calls;
    Settle(2000);
    EXPECT_EQ(calls, before);
    EXPECT_EQ(host::VirtualClock::Running(), 0);
}

// Where the host draws the content at every paint and a zoom below 1 left
// the zoom-1 layer buffer holding the content in view, that buffer,
// enlarged, stands in for a slow host during a pinch: an edge in the content
// stays where it is (the overview, a quarter the size, would move it).
TEST_F(SlowHost, APinchWhereTheHostDrawsEveryPaintStandsInFromTheLayerBufferItHolds) {
    pane.setRenderMode(driftpane::RenderMode::Hybrid);
    boundary = 1301;  // within an overview pixel: the overview moves it
    pane.setZoom(0.5);
    pane.scrollTo(1000, 500);
    pane.Refresh();
    Settle(3000);
    pane.setZoom(2);
    pane.scrollTo(1201, 550);  // the boundary at view x 200
    Settle(3000);
    ASSERT_TRUE(pane.OverviewPending.empty());
    slowMs = 10;
    calls = 0;
    for (int frame = 0; frame < 6; ++frame) {
        SCOPED_TRACE(frame);
        const int before = calls;
        pane.ZoomAt(1.02, 200, 150);  // about the boundary: it stays at x 200
        const host::PicturePtr screen = Screen(pane);
        host::VirtualClock::Advance(16);
        if (frame == 0) continue;  // the first frame teaches the control the host's cost
        EXPECT_EQ(calls, before);
        EXPECT_EQ(screen->RGBSurface().Pixel(198, 150), kBlue);
        EXPECT_EQ(screen->RGBSurface().Pixel(201, 150), kGreen);
    }
    Settle(200);
    Screen(pane);  // the platform paints what the control asked for
    EXPECT_TRUE(pane.Sharp());
}

// Where the host draws the content at every paint (Hybrid from zoom 1 on), a
// pinch with a slow host shows the overview, enlarged, instead of waiting
// for the host; once the zoom rests the view is drawn by the host in one
// paint, and it equals a whole repaint.
TEST_F(SlowHost, APinchWhereTheHostDrawsEveryPaintIsSharpOnceAtRest) {
    pane.setRenderMode(driftpane::RenderMode::Hybrid);
    pane.scrollTo(1800, 1000);
    pane.Refresh();
    Settle(3000);
    ASSERT_TRUE(pane.OverviewPending.empty());
    slowMs = 10;
    calls = 0;
    for (int frame = 0; frame < 10; ++frame) {
        pane.ZoomAt(1.02, 200, 150);
        Screen(pane);
        host::VirtualClock::Advance(16);
    }
    EXPECT_LE(calls, 1);  // the first frame teaches the control the host's cost
    EXPECT_FALSE(pane.Sharp());
    const int before = calls;
    Settle(200);
    Screen(pane);  // the platform paints what the control asked for
    EXPECT_TRUE(pane.Sharp());
    EXPECT_EQ(calls - before, 1);
    EXPECT_EQ(host::VirtualClock::Running() > 0, pane.ScrollV && pane.ScrollV->Opacity() > 0);
}
