// Buffers that are dropped come back: after a refresh the visible content is
// rendered again without the host having to record anything, and a change
// of buffer kind does not break the reduced copies.
#include <gtest/gtest.h>

#include "support/driftpane_probe.h"
#include "support/fake_services.h"

using testsupport::DriftpaneProbe;

namespace {

struct RebuildFixture : ::testing::Test {
    testsupport::ScopedFakeServices services;
    DriftpaneProbe pane;
    // Counts calls to the scrolling-layer handler, so a test can tell a fresh render from a kept
    // buffer.
    int paints = 0;
    void SetUp() override {
        pane.setSize(200, 150);
        pane.Open();
        pane.setScrollingLayerSize(std::make_shared<host::Size>(400, 300));
        // The handler fills content from 10 to 30 in red, so at zoom 1 buffer pixel (15, 15) is
        // red whenever its output reached the buffer.
        pane.events.PaintScrollingLayer = [this](host::Graphics& g, host::Graphics*, const Vantry::DoubleRectPtr&,
                                                 double, double, double) {
            ++paints;
            g.setForeColor(host::Color(255, 0, 0));
            g.FillRect(10, 10, 20, 20);
            return true;
        };
    }
};

}  // namespace

TEST_F(RebuildFixture, RasterContentIsRenderedAgainAfterARefresh) {
    pane.setRenderMode(Driftpane::Mode::Raster);
    // Advancing the virtual clock lets the control's timers run, which builds the raster buffer.
    host::VirtualClock::Advance(5);
    ASSERT_NE(pane.RenderImage, nullptr);
    const int before = paints;

    // The buffer must be dropped now and rebuilt by the timer alone, with no repaint requested by
    // the host.
    pane.setOverlayImage(host::Picture::NewAlpha(5, 5));  // refreshes the whole control
    EXPECT_EQ(pane.RenderImage, nullptr);
    host::VirtualClock::Advance(5);
    ASSERT_NE(pane.RenderImage, nullptr);
    EXPECT_GT(paints, before);
    EXPECT_EQ(pane.RenderImage->RGBSurface().Pixel(15, 15), host::Color(255, 0, 0));
}

TEST_F(RebuildFixture, ReducedCopiesSurviveSwitchingAlphaOff) {
    pane.setRenderMode(Driftpane::Mode::Raster);
    // Below zoom 1 the control also keeps a reduced copy, RenderImageScaled, which must follow the
    // alpha switch too.
    pane.setZoom(0.5);
    host::VirtualClock::Advance(5);
    ASSERT_NE(pane.RenderImage, nullptr);
    ASSERT_TRUE(pane.RenderImage->HasAlphaChannel());

    // Alpha goes off while both buffers exist; the redraw and refresh must rebuild both without
    // alpha, not throw.
    pane.UseAlpha = false;
    auto area = Vantry::DoubleRect::New(0, 0, 50, 50);
    EXPECT_NO_THROW(pane.ZoomDrawing(area));
    pane.RefreshRectScrollingLayer(0, 0, 50, 50);
    EXPECT_NO_THROW(host::VirtualClock::Advance(5));
    ASSERT_NE(pane.RenderImage, nullptr);
    EXPECT_FALSE(pane.RenderImage->HasAlphaChannel());
    ASSERT_NE(pane.RenderImageScaled, nullptr);
    EXPECT_FALSE(pane.RenderImageScaled->HasAlphaChannel());
}
