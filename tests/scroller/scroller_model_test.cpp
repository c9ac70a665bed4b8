// Scroller geometry, moving the canvas and drawing the thumb.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "driftpane/driftpane.h"
#include "geometry/doublerect.h"
#include "host/color.h"
#include "host/picture.h"
#include "support/driftpane_probe.h"

using Vantry::DoubleRect;
using Vantry::DoubleRectPtr;

namespace {

// A canvas that records what a scroller asks of it.
class RecordingPane : public testsupport::DriftpaneProbe {
public:
    // Counts each Invalidate call whatever its flag is, so tests can see how often the scroller
    // asked for a repaint.
    int invalidations = 0;
    std::vector<DoubleRect> zoomPoints;
    void Invalidate(bool) override { ++invalidations; }
    // Stores a copy of the rectangle the shared pointer points at, so later changes through that
    // pointer do not alter what the test reads.
    void SetZoomPoint(const DoubleRectPtr& b) override { zoomPoints.push_back(*b); }
};

// A vertical scroller of Size 8 on a canvas 500 x 300 (track 296).
class ScrollerModelTest : public ::testing::Test {
protected:
    // The fixture's v is built before SetUp runs, when the canvas has no size yet, so AdjustBounds
    // is run again once the canvas is 500 x 300.
    void SetUp() override {
        pane.setSize(500, 300);
        pane.setScrollingLayerSize(std::make_shared<host::Size>(500, 300));
        v.AdjustBounds();
    }
    // Replaces the scroll bounds with content h tall at the origin; the bar only reflects it after
    // AdjustBounds.
    void contentHeight(double h) { pane.setScrollBounds(DoubleRect::New(0, 0, 500, h)); }

    RecordingPane pane;
    // Vertical, Size 8: AvailableRange comes out as the extent less half the Size, 300 - 8 / 2 =
    // 296, and 294 at Size 12.
    testsupport::ScrollerProbe v{&pane, true, 8};
};

// Without scroll bounds the bar is placed but not laid out: Left is 200 - 6 - 3, Scale stays 0 and
// the fade timer exists with a period of 20 but is off.
TEST_F(ScrollerModelTest, ConstructionPlacesTheBarAndSizesItAcross) {
    testsupport::ScrollerProbe h(&pane, false, 8);
    testsupport::DriftpaneProbe empty;  // no scroll bounds: no layout yet
    empty.setSize(200, 100);
    testsupport::ScrollerProbe fresh(&empty, true, 6);
    EXPECT_EQ(fresh.Left(), 200 - 9);
    EXPECT_EQ(fresh.Top(), 0);
    EXPECT_EQ(fresh.Width(), 6);
    EXPECT_EQ(fresh.Scale, 0);
    ASSERT_TRUE(fresh.VisibleTimer);
    EXPECT_EQ(fresh.VisibleTimer->Period(), 20);
    EXPECT_EQ(fresh.VisibleTimer->mode(), host::Timer::Mode::Off);

    // With scroll bounds the bar is laid out at once.
    EXPECT_EQ(h.Top(), 300 - 8 - 2);
    EXPECT_EQ(h.Height(), 8);
    EXPECT_EQ(v.Left(), 500 - 8 - 2);
    EXPECT_EQ(v.AvailableRange(), 296);
}

// With a viewport of 300, Maximum is content - 300. The track is 292 (extent less Size). While the
// thumb can be track - Maximum it is, at Scale 1 (500 gives 200 and 92). At 1000 the thumb stays
// at 50 and Scale = 700 / (292 - 50).
TEST_F(ScrollerModelTest, ThumbLengthAndScaleFollowTheContent) {
    struct Case {
        double content;
        int maximum, thumb;
        double scale;
    };
    const Case cases[] = {
        {300, 0, 292, 1.0},
        {500, 200, 92, 1.0},
        {1000, 700, 50, 700.0 / 242},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        contentHeight(c.content);
        v.AdjustBounds();
        EXPECT_EQ(v.Maximum(), c.maximum);
        EXPECT_EQ(v.Height(), c.thumb);
        EXPECT_DOUBLE_EQ(v.Scale, c.scale);
        EXPECT_EQ(v.Bounds->height(), c.thumb);
    }
}

// When the content fits, the bar drops to opacity 0 and hides at once, with no fade.
TEST_F(ScrollerModelTest, NothingToScrollHidesAtOnce) {
    v.setOpacity(80);
    contentHeight(300);
    v.AdjustBounds();
    EXPECT_EQ(v.Opacity(), 0);
    EXPECT_FALSE(v.Visible());
}

// The thumb is placed from the content's offset divided by Scale without going through setValue,
// which is why Value stays 0.
TEST_F(ScrollerModelTest, ThumbFollowsTheContentPosition) {
    pane.setScrollBounds(DoubleRect::New(0, -484, 500, 1000));
    v.AdjustBounds();
    EXPECT_EQ(v.Top(), 167);  // 484 / (700 / 242) = 167.3
    EXPECT_EQ(v.Value(), 0);  // the value is left alone
}

// 300 / (300 / 242) evaluates just under 242, yet the thumb must land on 242, so the conversion
// cannot simply truncate.
TEST_F(ScrollerModelTest, ThumbReachesTheEndOfTheTrackAtTheEndOfTheContent) {
    // Maximum 300, Scale 300 / 242: 300 / Scale comes out a hair below 242.
    pane.setScrollBounds(DoubleRect::New(0, -300, 500, 600));
    v.AdjustBounds();
    ASSERT_DOUBLE_EQ(v.Scale, 300.0 / 242);
    EXPECT_EQ(v.Top(), 242);
}

// The cached thumb picture takes the target's pixel ratio, and its pixel width is rounded up:
// width 8 at 1.5 gives ceil(12) = 12.
TEST_F(ScrollerModelTest, ThumbImageIsRenderedInTheDevicePixelsOfTheTarget) {
    v.setOpacity(80);
    for (double ratio : {1.0, 2.0, 1.5}) {
        SCOPED_TRACE(ratio);
        host::PicturePtr target = host::Picture::NewAlpha(500, 300, ratio);
        v.DrawInto(target->Graphics());
        ASSERT_TRUE(v.Rendering);
        EXPECT_EQ(v.Rendering->DevicePixelRatio(), ratio);
        EXPECT_EQ(v.Rendering->PixelWidth(), int(std::ceil(v.Width() * ratio)));
    }
}

// The switch is between 249 and 250: 292 - 249 = 43 keeps Scale 1, but at 250 the thumb jumps to
// 50 and Scale becomes 250 / 242. Maximum 0 gives the whole track, 292.
TEST_F(ScrollerModelTest, MaximumAroundTheThreshold) {
    struct Case {
        int maximum, thumb;
        double scale;
    };
    const Case cases[] = {{246, 46, 1.0}, {249, 43, 1.0}, {250, 50, 250.0 / 242}, {0, 292, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maximum);
        v.setMaximum(c.maximum);
        EXPECT_EQ(v.Maximum(), c.maximum);
        EXPECT_EQ(v.Height(), c.thumb);
        EXPECT_DOUBLE_EQ(v.Scale, c.scale);
    }
}

// A new positive Maximum starts the fade-in with the timer repeating. Repeating the same value, or
// setting 0, leaves a hidden bar hidden.
TEST_F(ScrollerModelTest, MaximumChangingToPositiveFadesIn) {
    v.setMaximum(100);
    EXPECT_TRUE(v.Visible());
    EXPECT_EQ(v.VisibleTimer->mode(), host::Timer::Mode::Multiple);

    v.mVisible = false;
    v.setMaximum(100);  // unchanged
    EXPECT_FALSE(v.Visible());
    v.setMaximum(0);
    EXPECT_FALSE(v.Visible());
}

// On a short canvas or with a thick bar the thumb must stay inside the track
// and the scale finite and positive: the thumb's travel (Maximum / Scale)
// and its length together fill the track.
TEST(ScrollerLimits, ThumbStaysInsideTheTrackOnShortCanvasesAndThickBars) {
    struct Case {
        int extent, size;
    };
    // The extents go down to 10, and the Sizes reach or exceed what the extent can hold, to drive
    // the track to 2 and to 0.
    const Case cases[] = {{50, 8}, {58, 8}, {30, 8}, {10, 8}, {300, 60}, {300, 100}, {300, 200}, {300, 8}};
    for (const Case& c : cases) {
        testsupport::DriftpaneProbe pane;
        pane.setSize(400, c.extent);
        testsupport::ScrollerProbe v(&pane, true, c.size);
        // The thumb track is AvailableRange less another half Size, floored at 0. Extent 10 at
        // Size 8 gives 10 - 4 - 4 = 2, and 300 at Size 200 gives 0.
        const int track = std::max(0, v.AvailableRange() - c.size / 2);
        for (int m : {1, 5, 20, 100, 150, 190, 250, 251, 500, 5000}) {
            SCOPED_TRACE(testing::Message() << "extent " << c.extent << " size " << c.size << " maximum " << m);
            v.setMaximum(m);
            ASSERT_TRUE(std::isfinite(v.Scale));
            EXPECT_GT(v.Scale, 0);
            EXPECT_GE(v.Height(), 0);
            EXPECT_LE(v.Height(), track);
            // Below 2 pixels there is no room for both a thumb and travel, so only the range
            // checks above apply.
            if (track >= 2) {
                // The thumb is at least Size long unless the track is shorter. Then it takes track
                // - 1, which leaves one pixel of travel.
                EXPECT_GE(v.Height(), std::min(c.size, track - 1));
                // Travel plus length fill the track. For example extent 300, Size 8, m 100: 100 /
                // 1 + 192 = 292.
                EXPECT_NEAR(m / v.Scale + v.Height(), track, 1e-9);
            }
        }
    }
}

// Setting the same Size again skips layout, so the hand-set length 7 survives. A new Size redoes
// it: Left 500 - 12 - 2 = 486 and AvailableRange 294.
TEST_F(ScrollerModelTest, SizeSetterComparesFirst) {
    v.setMaximum(100);
    v.setHeight(7);  // a length the layout would change
    v.setSize(8);
    EXPECT_EQ(v.Height(), 7);  // no layout ran

    v.setSize(12);
    EXPECT_EQ(v.Width(), 12);
    EXPECT_EQ(v.Left(), 500 - 12 - 2);
    EXPECT_EQ(v.AvailableRange(), 294);
}

// The canvas moves by value times Scale: 100 * 2 puts the content top at -200, with its other
// edges unchanged. setValue records one zoom point, fires Scrolled once and shows the bar.
TEST_F(ScrollerModelTest, ValueMovesTheCanvas) {
    pane.setScrollingLayerSize(std::make_shared<host::Size>(500, 1000));
    DoubleRect before = *pane.scrollBounds();
    // Scale is set by hand so the canvas offset is a known multiple of the value.
    v.Scale = 2;
    // Hiding first lets the test see setValue turn visibility back on.
    v.mVisible = false;
    int scrolled = 0;
    pane.events.Scrolled = [&] { ++scrolled; };

    v.setValue(100);
    EXPECT_EQ(v.Value(), 100);
    EXPECT_EQ(v.Top(), 100);
    EXPECT_DOUBLE_EQ(pane.scrollBounds()->top(), -200);
    EXPECT_DOUBLE_EQ(pane.scrollBounds()->left(), before.left());
    EXPECT_DOUBLE_EQ(pane.scrollBounds()->width(), before.width());
    EXPECT_DOUBLE_EQ(pane.scrollBounds()->height(), before.height());
    ASSERT_EQ(pane.zoomPoints.size(), 1u);
    EXPECT_DOUBLE_EQ(pane.zoomPoints[0].top(), -200);
    EXPECT_EQ(scrolled, 1);
    EXPECT_TRUE(v.Visible());

    // The same value again: nothing for the canvas, still a fade in.
    v.mVisible = false;
    v.setValue(100);
    EXPECT_EQ(pane.zoomPoints.size(), 1u);
    EXPECT_EQ(scrolled, 1);
    EXPECT_TRUE(v.Visible());
}

// The horizontal bar shifts the content's left edge instead: 10 * 1.5 puts it at -15.
TEST_F(ScrollerModelTest, HorizontalValueMovesTheCanvasSideways) {
    pane.setScrollingLayerSize(std::make_shared<host::Size>(2000, 300));
    testsupport::ScrollerProbe h(&pane, false, 8);
    h.Scale = 1.5;
    h.setValue(10);
    EXPECT_EQ(h.Left(), 10);
    EXPECT_DOUBLE_EQ(pane.scrollBounds()->left(), -15);
}

// Moving the thumb, or setting a look property to the value it already has, keeps the cached
// picture. setBorderWidth drops it even when the value is the same. A new Maximum changes the
// length but reuses the picture.
TEST_F(ScrollerModelTest, LookSettersDropTheRenderingMovesKeepIt) {
    v.setMaximum(100);
    v.setOpacity(80);
    auto target = host::Picture::New32(600, 400);
    auto redraw = [&] {
        v.DrawInto(target->Graphics());
        return v.Rendering != nullptr;
    };
    ASSERT_TRUE(redraw());

    v.setLeft(3);
    v.setTop(4);
    EXPECT_TRUE(v.Rendering);
    v.setOpacity(80);
    v.setHasBorder(false);
    v.setFillColor(v.FillColor());
    v.setBorderColor(v.BorderColor());
    EXPECT_TRUE(v.Rendering);

    v.setBorderWidth(v.BorderWidth());  // no comparison
    EXPECT_FALSE(v.Rendering);
    ASSERT_TRUE(redraw());
    v.setOpacity(70);
    EXPECT_FALSE(v.Rendering);
    ASSERT_TRUE(redraw());
    const int length = v.Height();
    v.setMaximum(150);  // a new thumb length: drawn from the same picture
    ASSERT_NE(v.Height(), length);
    EXPECT_TRUE(v.Rendering);
    ASSERT_TRUE(redraw());
    v.setFillColor(host::Color(1, 2, 3));
    EXPECT_FALSE(v.Rendering);
}

// Bounds tracks the thumb's edges: right 11 + 13 = 24 and bottom -12 + 14 = 2.
TEST_F(ScrollerModelTest, BoundsFollowTheThumb) {
    v.setLeft(11);
    v.setTop(-12);
    v.setWidth(13);
    v.setHeight(14);
    EXPECT_EQ(v.Bounds->left(), 11);
    EXPECT_EQ(v.Bounds->top(), -12);
    EXPECT_EQ(v.Bounds->right(), 24);
    EXPECT_EQ(v.Bounds->bottom(), 2);
}

// A thumb whose length changes (a zoom, a resize) is drawn from the picture
// it has, its ends as they are and its straight part stretched or shrunk,
// and looks as a picture made at the new length does; too short for both
// ends, or at a fractional pixel ratio, it gets a picture of its own.
TEST(ScrollerLength, AThumbOfANewLengthLooksAsIfMadeAtIt) {
    struct Case {
        const char* name;
        bool vertical, border;
        int from, to;
        double ratio;
        // Compared by picture identity after redrawing at the new length.
        bool kept;  // the picture made at `from` draws the thumb at `to`
    } cases[] = {
        {"vertical, longer", true, false, 60, 300, 1, true},
        {"vertical, shorter, ring", true, true, 300, 45, 1, true},
        {"horizontal, longer, ring", false, true, 50, 210, 1, true},
        {"horizontal, shorter", false, false, 240, 70, 1, true},
        {"vertical, longer, ratio 2", true, false, 60, 250, 2, true},
        {"vertical, longer, ratio 1.5", true, false, 60, 250, 1.5, false},
        {"vertical, too short for both ends", true, false, 200, 12, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::DriftpaneProbe pane;
        pane.setSize(500, 400);
        // Gives both scrollers the same position, colours, border and opacity, so that length is
        // the only thing that differs.
        auto thumb = [&](testsupport::ScrollerProbe& s, int length) {
            s.setLeft(20);
            s.setTop(30);
            if (c.vertical)
                s.setHeight(length);
            else
                s.setWidth(length);
            s.setOpacity(80);
            s.setFillColor(host::Color(255, 0, 0));
            s.setBorderColor(host::Color(0, 255, 0));
            s.setHasBorder(c.border);
            s.setBorderWidth(4);
        };
        auto paint = [&](testsupport::ScrollerProbe& s) {
            auto target = host::Picture::New32(400, 400, c.ratio);
            target->Graphics().setForeColor(host::Color(0, 0, 255));
            target->Graphics().FillRect(0, 0, 400, 400);
            s.DrawInto(target->Graphics());
            return target;
        };
        // changed is drawn at from and then resized; fresh is drawn directly at to, as the
        // reference.
        testsupport::ScrollerProbe changed(&pane, c.vertical, 10), fresh(&pane, c.vertical, 10);
        thumb(changed, c.from);
        paint(changed);
        // The pointer is kept so that identity, not content, shows whether the old picture was
        // reused.
        const host::PicturePtr had = changed.Rendering;
        ASSERT_TRUE(had);
        // As the bar does when the thumb length follows the content.
        if (c.vertical)
            changed.setHeight(c.to);
        else
            changed.setWidth(c.to);
        thumb(fresh, c.to);
        auto got = paint(changed), want = paint(fresh);
        EXPECT_EQ(changed.Rendering == had, c.kept);
        // The largest per-channel difference over every device pixel must stay within 2.
        int worst = 0;
        for (int y = 0; y < got->PixelHeight(); ++y)
            for (int x = 0; x < got->PixelWidth(); ++x) {
                const host::Color a = got->RGBSurface().Pixel(x, y), b = want->RGBSurface().Pixel(x, y);
                worst = std::max({worst, std::abs(a.Red - b.Red), std::abs(a.Green - b.Green),
                                  std::abs(a.Blue - b.Blue)});
            }
        EXPECT_LE(worst, 2);
    }
}

// ---- Drawing -----------------------------------------------------------------

// A vertical thumb 10 x 40 at (20, 30), red, drawn over blue.
class ScrollerDrawTest : public ::testing::Test {
protected:
    // No scroll bounds, so the setters alone place the thumb. Its width of 10 comes from the Size.
    void SetUp() override {
        pane.setSize(500, 300);
        v.setLeft(20);
        v.setTop(30);
        v.setHeight(40);
        v.setFillColor(host::Color(255, 0, 0));
        v.setBorderColor(host::Color(0, 255, 0));
    }
    host::PicturePtr paint() {
        auto target = host::Picture::New32(100, 100);
        target->Graphics().setForeColor(host::Color(0, 0, 255));
        target->Graphics().FillRect(0, 0, 100, 100);
        v.DrawInto(target->Graphics());
        return target;
    }

    testsupport::DriftpaneProbe pane;  // no scroll bounds: the test lays out
    testsupport::ScrollerProbe v{&pane, true, 10};
};

// Checks each colour channel against its expected value within the tolerance; alpha is not
// compared.
void ExpectColor(host::Color c, int r, int g, int b, int tolerance) {
    EXPECT_NEAR(c.Red, r, tolerance);
    EXPECT_NEAR(c.Green, g, tolerance);
    EXPECT_NEAR(c.Blue, b, tolerance);
}

// Eighty per cent red over blue gives red 0.8 * 255 = 204 and blue 0.2 * 255 = 51. Pixels near the
// rounded end get a looser tolerance for antialiasing.
TEST_F(ScrollerDrawTest, FillAtTheOpacityWithTransparentRoundedEnds) {
    v.setOpacity(80);
    auto p = paint();
    auto& s = p->RGBSurface();
    // The middle: 80 % red over blue.
    ExpectColor(s.Pixel(25, 50), 204, 0, 51, 6);
    ExpectColor(s.Pixel(24, 31), 204, 0, 51, 8);
    // The corners lie outside the rounded ends.
    ExpectColor(s.Pixel(20, 30), 0, 0, 255, 40);
    ExpectColor(s.Pixel(29, 69), 0, 0, 255, 40);
    // Outside the thumb nothing is drawn.
    ExpectColor(s.Pixel(19, 50), 0, 0, 255, 0);
    ExpectColor(s.Pixel(30, 50), 0, 0, 255, 0);
    ExpectColor(s.Pixel(25, 70), 0, 0, 255, 0);
}

// At opacity 0 every sampled pixel stays blue. A fill colour with its own alpha still blends as
// 204, 0, 51, so only Opacity sets the blend.
TEST_F(ScrollerDrawTest, OpacityZeroIsInvisibleAndAlphaOfTheColourIsIgnored) {
    v.setOpacity(0);
    auto p = paint();
    for (int y = 30; y < 70; y += 3) ExpectColor(p->RGBSurface().Pixel(25, y), 0, 0, 255, 1);

    v.setOpacity(80);
    v.setFillColor(host::Color(255, 0, 0, 255));  // a transparent red
    ExpectColor(paint()->RGBSurface().Pixel(25, 50), 204, 0, 51, 6);
}

// Without a border the left edge has no green. With one, the edge columns blend green at 80 per
// cent (0, 204, 51) while the centre keeps the red fill. At the largest int width the ring covers
// everything and drawing still succeeds.
TEST_F(ScrollerDrawTest, BorderRing) {
    v.setOpacity(80);
    const host::Color plainEdge = paint()->RGBSurface().Pixel(20, 50);
    EXPECT_NEAR(plainEdge.Green, 0, 2);

    v.setHasBorder(true);
    v.setBorderWidth(4);  // two pixels on screen
    auto p = paint();
    ExpectColor(p->RGBSurface().Pixel(21, 50), 0, 204, 51, 12);
    ExpectColor(p->RGBSurface().Pixel(28, 50), 0, 204, 51, 12);
    // The fill inside the ring is unchanged.
    ExpectColor(p->RGBSurface().Pixel(25, 50), 204, 0, 51, 6);

    // A ring wider than the thumb leaves no fill.
    v.setBorderWidth(std::numeric_limits<int>::max());
    ExpectColor(paint()->RGBSurface().Pixel(25, 50), 0, 204, 51, 6);
}

// A length of 0 or below, or a negative Size, must not throw. It leaves no cached picture and
// leaves the target untouched.
TEST_F(ScrollerDrawTest, ThumbWithoutAreaDrawsNothing) {
    v.setOpacity(80);
    for (int length : {0, -5}) {
        SCOPED_TRACE(length);
        v.setHeight(length);
        host::PicturePtr p;
        EXPECT_NO_THROW(p = paint());
        EXPECT_FALSE(v.Rendering);
        ExpectColor(p->RGBSurface().Pixel(25, 30), 0, 0, 255, 0);
    }
    v.setHeight(40);
    v.setSize(-3);
    EXPECT_NO_THROW(paint());
    EXPECT_FALSE(v.Rendering);
}

}  // namespace
