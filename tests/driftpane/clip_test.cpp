// Clipping through the graphics' state stack, interpolation and the mask
// tables, checked on the pixels of pictures.
#include <gtest/gtest.h>

#include <vector>

#include "driftpane/driftpane.h"
#include "host/color.h"
#include "host/errors.h"
#include "host/picture.h"
#include "support/driftpane_probe.h"
#include "support/fake_services.h"

namespace {

const host::Color kRed = host::Color::FromHex(0xFF0000);
const host::Color kBlue = host::Color::FromHex(0x0000FF);

bool IsRed(host::Picture& p, int x, int y) {
    const host::Color c = p.RGBSurface().Pixel(x, y);
    // The match is exact on all four channels, so a pixel that is blended or only partly covered
    // by a fill does not count as red.
    return c.Red == 255 && c.Green == 0 && c.Blue == 0 && c.Alpha == 0;
}

// Fills the whole of g red, through whatever clip is in force.
void FillRed(host::Graphics& g) {
    g.setForeColor(kRed);
    // The fill always spans the full graphics, so the clip in force alone decides which pixels
    // turn red, and the painted pixels show the clip.
    g.FillRect(0, 0, g.Width(), g.Height());
}

class ClipTest : public ::testing::Test {
protected:
    testsupport::ScopedFakeServices services;
    testsupport::DriftpaneProbe pane;
};

// Each case pairs the rectangle given to ClipGraphics with the clip bounds expected once it is
// limited to the 100 x 100 graphics.
struct ClipCase {
    const char* name;
    host::Rect requested;
    host::Rect expected;
};

TEST_F(ClipTest, ClipGraphicsLimitsTheRectangleToTheGraphicsAndRestores) {
    // For example, the bottom right case asks for 50 x 50 at (80, 90); limiting it to the graphics
    // leaves 100 - 80 = 20 wide and 100 - 90 = 10 high.
    const std::vector<ClipCase> cases = {
        {"inside", {10, 20, 30, 40}, {10, 20, 30, 40}},
        {"over the top left corner", {-10, -10, 50, 50}, {0, 0, 40, 40}},
        {"over the bottom right corner", {80, 90, 50, 50}, {80, 90, 20, 10}},
        {"larger than the graphics", {-5, -5, 500, 500}, {0, 0, 100, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = host::Picture::NewAlpha(100, 100);
        host::Graphics& g = p->Graphics();
        const host::Rect& r = c.requested;
        // A true last argument saves the graphics' state before clipping, which is why the state
        // depth then reads 1.
        pane.ClipGraphics(&g, r.Left, r.Top, r.Width, r.Height, true);
        EXPECT_EQ(g.StateDepth(), 1);
        EXPECT_EQ(g.ClipBounds(), c.expected);
        FillRed(g);
        const host::Rect& e = c.expected;
        // The first and last pixels inside the expected rectangle must both be painted.
        EXPECT_TRUE(IsRed(*p, e.Left, e.Top));
        EXPECT_TRUE(IsRed(*p, e.Left + e.Width - 1, e.Top + e.Height - 1));
        // The pixel just left of the rectangle is checked only when there is room for one; when
        // the left edge is 0 it would lie off the picture.
        if (e.Left > 0) {
            EXPECT_FALSE(IsRed(*p, e.Left - 1, e.Top));
        }
        // The pixel just below is checked only when the rectangle stops short of the bottom edge.
        if (e.Top + e.Height < 100) {
            EXPECT_FALSE(IsRed(*p, e.Left, e.Top + e.Height));
        }

        pane.ClipGraphics(&g, 0, 0, 0, 0, false);  // the rectangle is not used
        // Restoring pops the saved state, so both the depth and the full 100 x 100 clip come back.
        EXPECT_EQ(g.StateDepth(), 0);
        EXPECT_EQ(g.ClipBounds(), host::Rect(0, 0, 100, 100));
    }
}

TEST_F(ClipTest, NestedClipsIntersectAndRestoreInReverseOrder) {
    auto p = host::Picture::NewAlpha(100, 100);
    host::Graphics& g = p->Graphics();
    pane.ClipGraphics(&g, 0, 0, 50, 50, true);
    pane.ClipGraphics(&g, 25, 25, 50, 50, true);
    // Clips nest by intersection: (0, 0, 50, 50) and (25, 25, 50, 50) overlap only in columns and
    // rows 25 to 49.
    EXPECT_EQ(g.ClipBounds(), host::Rect(25, 25, 25, 25));
    FillRed(g);
    EXPECT_TRUE(IsRed(*p, 25, 25));
    EXPECT_TRUE(IsRed(*p, 49, 49));
    // Column 24 lies just left of the overlap and column 50 just right of it.
    EXPECT_FALSE(IsRed(*p, 24, 30));
    EXPECT_FALSE(IsRed(*p, 50, 30));

    // This restore removes only the inner clip, leaving the outer 50 x 50 clip in force.
    pane.ClipGraphics(&g, 25, 25, 50, 50, false);
    EXPECT_EQ(g.ClipBounds(), host::Rect(0, 0, 50, 50));
    FillRed(g);
    EXPECT_TRUE(IsRed(*p, 0, 0));
    EXPECT_FALSE(IsRed(*p, 50, 50));

    pane.ClipGraphics(&g, 0, 0, 50, 50, false);
    EXPECT_EQ(g.StateDepth(), 0);
    FillRed(g);
    EXPECT_TRUE(IsRed(*p, 99, 99));
}

TEST_F(ClipTest, AClipOutsideTheGraphicsLetsNothingThroughUntilRestored) {
    auto p = host::Picture::NewAlpha(100, 100);
    host::Graphics& g = p->Graphics();
    // The rectangle lies wholly beyond the 100 x 100 graphics, so no pixel can be painted.
    pane.ClipGraphics(&g, 200, 200, 10, 10, true);
    FillRed(g);
    EXPECT_FALSE(IsRed(*p, 50, 50));
    EXPECT_FALSE(IsRed(*p, 99, 99));
    pane.ClipGraphics(&g, 200, 200, 10, 10, false);
    FillRed(g);
    EXPECT_TRUE(IsRed(*p, 50, 50));
}

TEST_F(ClipTest, ClipImageClipsThePicturesOwnGraphicsWithoutLimitingTheRectangle) {
    auto p = host::Picture::NewAlpha(100, 200);
    // Unlike ClipGraphics, the bounds keep their negative left edge; painting lands in columns 0
    // to 39, since -10 + 50 = 40, and in rows 10 to 29.
    pane.ClipImage(p.get(), -10, 10, 50, 20, true);
    host::Graphics& g = p->Graphics();
    EXPECT_EQ(g.StateDepth(), 1);
    EXPECT_EQ(g.ClipBounds(), host::Rect(-10, 10, 50, 20));
    FillRed(g);
    EXPECT_TRUE(IsRed(*p, 0, 10));
    EXPECT_TRUE(IsRed(*p, 39, 29));
    EXPECT_FALSE(IsRed(*p, 40, 10));
    EXPECT_FALSE(IsRed(*p, 0, 30));

    pane.ClipImage(p.get(), -10, 10, 50, 20, false);
    EXPECT_EQ(g.StateDepth(), 0);
    FillRed(g);
    EXPECT_TRUE(IsRed(*p, 99, 199));
}

TEST_F(ClipTest, NilGraphicsOrPictureRaisesNilObject) {
    EXPECT_THROW(pane.ClipGraphics(nullptr, 0, 0, 10, 10, true), host::NilObjectException);
    EXPECT_THROW(pane.ClipGraphics(nullptr, 0, 0, 10, 10, false), host::NilObjectException);
    EXPECT_THROW(pane.ClipImage(nullptr, 0, 0, 10, 10, true), host::NilObjectException);
    EXPECT_THROW(pane.ClipImage(nullptr, 0, 0, 10, 10, false), host::NilObjectException);
    // Only the clip calls reject null; setting the interpolation quality on a null graphics must
    // pass quietly.
    EXPECT_NO_THROW(pane.SetInterpolationQuality(nullptr));
}

// A 2 x 1 picture, black then white, drawn 20 times wider.
host::PicturePtr Stretched(testsupport::DriftpaneProbe& pane) {
    // The 2 x 1 source is drawn into 40 x 20, so each source pixel covers 20 columns and the black
    // to white boundary falls between columns 19 and 20.
    auto source = host::Picture::NewAlpha(2, 1);
    source->RGBSurface().SetPixel(0, 0, host::Color::FromHex(0x000000));
    source->RGBSurface().SetPixel(1, 0, host::Color::FromHex(0xFFFFFF));
    auto target = host::Picture::NewAlpha(40, 20);
    // The quality is applied to the target before DrawPicture, so the stretch follows the pane's
    // current Interpolation flag.
    pane.SetInterpolationQuality(&target->Graphics());
    target->Graphics().DrawPicture(*source, 0, 0, 40, 20, 0, 0, 2, 1);
    return target;
}

bool HasGreyBetween(host::Picture& p) {
    for (int x = 0; x < 40; ++x) {
        // Any red value strictly between 10 and 245 on row 10 counts as a grey made by smoothing.
        const int v = p.RGBSurface().Pixel(x, 10).Red;
        if (v > 10 && v < 245) return true;
    }
    return false;
}

TEST_F(ClipTest, InterpolationChoosesSmoothedOrHardPixelEdges) {
    // SetInterpolationQuality, called inside Stretched, reads this flag.
    pane.Interpolation = false;
    auto hard = Stretched(pane);
    EXPECT_FALSE(hard->Graphics().Interpolation());
    EXPECT_FALSE(HasGreyBetween(*hard));
    EXPECT_EQ(hard->RGBSurface().Pixel(19, 10).Red, 0);
    EXPECT_EQ(hard->RGBSurface().Pixel(20, 10).Red, 255);

    pane.Interpolation = true;
    auto smooth = Stretched(pane);
    EXPECT_TRUE(smooth->Graphics().Interpolation());
    EXPECT_TRUE(HasGreyBetween(*smooth));
}

TEST_F(ClipTest, WhiteningAMaskHidesThePictureAndBlackeningShowsIt) {
    auto picture = host::Picture::New32(10, 10);
    picture->Graphics().setForeColor(kRed);
    picture->Graphics().FillRect(0, 0, 10, 10);
    // Each call paints a fresh blue target and draws the picture over it, so the centre pixel
    // shows how the current mask lets the red through.
    auto drawnOverBlue = [&] {
        auto target = host::Picture::New32(10, 10);
        target->Graphics().setForeColor(kBlue);
        target->Graphics().FillRect(0, 0, 10, 10);
        target->Graphics().DrawPicture(*picture, 0, 0);
        return target->RGBSurface().Pixel(5, 5);
    };

    pane.WhitenMask(*picture->Mask());
    EXPECT_EQ(picture->Mask()->RGBSurface().Pixel(3, 7), host::Color::FromHex(0xFFFFFF));
    EXPECT_EQ(drawnOverBlue(), kBlue);

    pane.BlackenMask(*picture->Mask());
    EXPECT_EQ(picture->Mask()->RGBSurface().Pixel(3, 7), host::Color::FromHex(0x000000));
    EXPECT_EQ(drawnOverBlue(), kRed);

    // The mask is still black from the step before, so the blackened colours show through in full.
    pane.BlackenMask(*picture);  // the colours themselves
    EXPECT_EQ(drawnOverBlue(), host::Color::FromHex(0x000000));
}

}  // namespace
