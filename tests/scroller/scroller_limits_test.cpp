// Scroll bars of absurd sizes: the geometry stays in range, and the pictures
// of one thumb drawing stay within one budget together.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "host/picture.h"
#include "support/driftpane_probe.h"

namespace {

TEST(ScrollerLimits, BarSizesNearTheInt32LimitsKeepTheGeometryInRange) {
    const std::int32_t sizes[] = {std::numeric_limits<std::int32_t>::max(),
                                  std::numeric_limits<std::int32_t>::max() - 1,
                                  std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::min() + 1,
                                  1 << 30,
                                  -5};
    for (std::int32_t size : sizes) {
        SCOPED_TRACE(size);
        testsupport::DriftpaneProbe pane;
        pane.setSize(400, 300);
        pane.setScrollingLayerSize(std::make_shared<host::Size>(1200, 900));
        pane.setScrollBarSize(size);
        Scroller& v = *pane.ScrollV;
        Scroller& h = *pane.ScrollH;
        v.AdjustBounds();
        h.AdjustBounds();
        EXPECT_GE(v.Size(), 0);
        EXPECT_LE(v.Size(), Scroller::kLargestSize);
        // The bar sits two pixels from the far edge, computed without wrap.
        EXPECT_EQ(std::int64_t(v.Left()), 400 - std::int64_t(v.Size()) - 2);
        EXPECT_EQ(std::int64_t(h.Top()), 300 - std::int64_t(h.Size()) - 2);
        EXPECT_GE(v.Height(), 0);
        EXPECT_GE(h.Width(), 0);

        // Drawing such a bar stays within the budget.
        auto target = host::Picture::New32(400, 300);
        v.setOpacity(80);
        v.DrawInto(target->Graphics());
        h.setOpacity(80);
        h.DrawInto(target->Graphics());
        EXPECT_LE(v.RenderingBytes, Scroller::kImageBudget);
        EXPECT_LE(h.RenderingBytes, Scroller::kImageBudget);
    }
}

// A thumb is drawn, visibly, whatever its size, and the pictures of one
// drawing never take more than the budget together, even when every single
// picture is allowed no more than the budget.
TEST(ScrollerLimits, ThumbPicturesStayWithinOneBudgetAndTheThumbStillShows) {
    struct Case {
        int control;  // the control is square
        int bar;      // ScrollBarSize
    };
    const Case cases[] = {{2000, 600}, {3000, 1000}, {32768, 1000}};
    const std::int64_t savedLimit = host::Picture::MaxBytes();
    host::Picture::SetMaxBytes(Scroller::kImageBudget);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.control << " px, bar " << c.bar);
        testsupport::DriftpaneProbe pane;
        pane.setSize(c.control, c.control);
        pane.setScrollingLayerSize(std::make_shared<host::Size>(c.control + 10, c.control + 10));
        pane.setScrollBarSize(c.bar);
        Scroller& v = *pane.ScrollV;
        v.AdjustBounds();
        v.setFillColor(host::Color(255, 0, 0));
        v.setOpacity(80);
        ASSERT_GT(v.Height(), 200);

        // The top rows of the control, over blue.
        auto target = host::Picture::New32(c.control, 200);
        target->Graphics().setForeColor(host::Color(0, 0, 255));
        target->Graphics().FillRect(0, 0, c.control, 200);
        v.DrawInto(target->Graphics());
        EXPECT_LE(v.RenderingBytes, Scroller::kImageBudget);
        const host::Color middle = target->RGBSurface().Pixel(v.Left() + c.bar / 2, v.Top() + 150);
        EXPECT_NEAR(middle.Red, 204, 8);
        EXPECT_NEAR(middle.Blue, 51, 8);
        // Beside the thumb the background is untouched.
        const host::Color beside = target->RGBSurface().Pixel(v.Left() - 5, v.Top() + 150);
        EXPECT_EQ(beside.Blue, 255);
    }
    host::Picture::SetMaxBytes(savedLimit);
}

// A whole paint with the scroll bars hidden makes their thumb pictures, so
// that the first step of a scroll, which shows them, finds them made; the
// hidden thumbs themselves leave no pixel.
TEST(ScrollerLimits, AWholePaintMakesTheHiddenThumbsPictures) {
    testsupport::DriftpaneProbe pane;
    pane.setSize(300, 200);
    pane.setScrollingLayerSize(std::make_shared<host::Size>(900, 800));
    pane.Open();
    for (Scroller* s : {pane.ScrollH.get(), pane.ScrollV.get()}) {
        s->AdjustBounds();
        s->setOpacity(0);
        ASSERT_EQ(s->RenderingBytes, 0);
    }
    auto target = host::Picture::NewAlpha(300, 200);
    pane.RenderInto(*target, {});
    for (Scroller* s : {pane.ScrollH.get(), pane.ScrollV.get()}) {
        EXPECT_GT(s->RenderingBytes, 0);
        const host::Color c = target->RGBSurface().Pixel(s->Left() + s->Width() / 2, s->Top() + s->Height() / 2);
        EXPECT_EQ(c.Alpha, 255);  // transparent: no content drawn, no thumb shown
    }
}

}  // namespace
