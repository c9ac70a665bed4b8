// Drawing on worker threads: the scrolling layer's missing pieces are drawn
// on the control's own threads while a stand-in shows; a result drawn for
// content that changed meanwhile, or for a buffer that was replaced, is
// dropped; closing or destroying the control while a worker draws is safe.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "host/int32.h"
#include "host/timer.h"
#include "render/workerpool.h"
#include "support/driftpane_probe.h"

using testsupport::DriftpaneProbe;
using Vantry::DoubleRect;

namespace {

// Holds the workers inside the host's handler until opened.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = true;
    void Close() {
        const std::lock_guard<std::mutex> lock(m);
        open = false;
    }
    void Open() {
        {
            const std::lock_guard<std::mutex> lock(m);
            open = true;
        }
        cv.notify_all();
    }
    void Pass() {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [this] { return open; });
    }
};

// Waits for the workers to get somewhere (never for a length of time): true
// when `done` turned true within 10 s.
template <class F>
bool WaitFor(F done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::yield();
    }
    return true;
}

const host::Color kBlue(0, 0, 255);
const host::Color kGreen(0, 255, 0);
const host::Color kRed(255, 0, 0);

// A control in Raster mode over a 4000 x 3000 content in one colour
// (`colour`, read by the handler), whose handler may be held at `gate` and
// says where it is (`entered`, `drawn`, `onWorker`).
struct Workers : ::testing::Test {
    DriftpaneProbe pane;
    Gate gate;
    std::atomic<int> entered{0}, onWorker{0};
    std::atomic<std::uint32_t> colour{0x0000ff};
    std::thread::id ui = std::this_thread::get_id();

    void SetUp() override { Prepare(pane); }
    // Sets a control up, sharp, with workers on.
    void Prepare(DriftpaneProbe& p) {
        p.setSize(400, 300);
        p.Open();
        p.setScrollingLayerSize(std::make_shared<host::Size>(4000, 3000));
        p.Interpolation = false;
        p.setRenderMode(driftpane::RenderMode::Raster);
        // Safe to call from any thread: it reads atomics and draws into the
        // graphics it is given.
        p.events.PaintScrollingLayer = [this](host::Graphics& g, host::Graphics*, const Vantry::DoubleRectPtr& a,
                                              double s, double ox, double oy) {
            // The content as it is when the draw begins.
            const std::uint32_t c = colour.load();
            const bool worker = std::this_thread::get_id() != ui;
            if (worker) {
                ++entered;
                gate.Pass();
            }
            g.setForeColor(host::Color(std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)));
            g.FillRect(host::Int32((a->left() - ox) * s), host::Int32((a->top() - oy) * s),
                       host::Int32(std::ceil(a->width() * s)), host::Int32(std::ceil(a->height() * s)));
            if (worker) ++onWorker;
            return true;
        };
        p.scrollTo(1000, 500);
        p.Refresh();
        Settle(3000);
        ASSERT_TRUE(p.Sharp());
        p.setPaintOnWorkers(true);
    }
    void Settle(int ms) {
        for (int t = 0; t < ms; t += 5) host::VirtualClock::Advance(5);
    }
    host::PicturePtr Screen() {
        auto screen = host::Picture::NewAlpha(pane.Width(), pane.Height());
        pane.Paint(screen->Graphics(), {host::Rect(0, 0, pane.Width(), pane.Height())});
        return screen;
    }
    host::Color RightEdge() { return Screen()->RGBSurface().Pixel(pane.Width() - 3, 150); }
};

}  // namespace

TEST_F(Workers, NewContentIsDrawnOnAWorkerWhileTheStandInShows) {
    colour = 0x00ff00;  // the content never shown is green (the overview knows it)
    pane.RefreshRectScrollingLayer(1400, 0, 2600, 3000);
    Settle(3000);  // the overview follows; out of view, nothing else is drawn
    ASSERT_TRUE(pane.OverviewPending.empty());
    gate.Close();
    pane.scrollTo(1200, 500);
    EXPECT_EQ(RightEdge(), kGreen);  // from the overview
    EXPECT_FALSE(pane.Sharp());
    ASSERT_TRUE(WaitFor([&] { return entered.load() > 0; }));
    Settle(20);  // frames go on while the worker draws
    EXPECT_FALSE(pane.Sharp());
    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return pane.WorkersIdle(); }));
    Settle(200);
    EXPECT_TRUE(pane.Sharp());
    EXPECT_GT(onWorker.load(), 0);
    EXPECT_EQ(RightEdge(), kGreen);  // sharp, from the buffer
}

// The content changes (or the buffers are made anew) while a worker draws
// it; the new content is drawn here first, and the worker's result, which
// arrives after, is dropped.
TEST_F(Workers, AResultForAChangedContentOrAReplacedBufferIsDropped) {
    for (bool refresh : {false, true}) {
        SCOPED_TRACE(refresh ? "buffers made anew" : "content changed");
        DriftpaneProbe p;
        Prepare(p);
        colour = 0x00ff00;
        p.RefreshRectScrollingLayer(1400, 0, 2600, 3000);
        Settle(3000);
        entered = 0;
        gate.Close();
        p.scrollTo(1200, 500);
        p.RenderInto(*host::Picture::NewAlpha(400, 300));
        ASSERT_TRUE(WaitFor([&] { return entered.load() > 0; }));
        const host::PicturePtr buffer = p.RenderImage;
        colour = 0xff0000;
        if (refresh)
            p.Refresh();
        else
            p.RefreshRectScrollingLayer(1400, 0, 2600, 3000);
        p.setPaintOnWorkers(false);  // drawn here from now on, before the worker is done
        Settle(400);
        gate.Open();
        ASSERT_TRUE(WaitFor([&] { return p.WorkersIdle(); }));
        Settle(400);
        EXPECT_EQ(p.JobsOut(), 0u);
        EXPECT_TRUE(p.Sharp());
        EXPECT_EQ(p.RenderImage != buffer, refresh);
        auto screen = host::Picture::NewAlpha(400, 300);
        p.Paint(screen->Graphics(), {host::Rect(0, 0, 400, 300)});
        // Everything that changed shows the change (content x from 1400 on).
        int stale = 0;
        for (int y = 5; y < 295; y += 5)
            for (int x = 205; x < 395; x += 5)
                if (screen->RGBSurface().Pixel(x, y) != kRed) ++stale;
        EXPECT_EQ(stale, 0);
    }
}

// Closing or destroying the control while a worker is inside the host's
// handler waits for that draw, and nothing of the control is touched after.
TEST_F(Workers, ClosingOrDestroyingTheControlWhileAWorkerDrawsIsSafe) {
    for (bool close : {true, false}) {
        SCOPED_TRACE(close ? "closed, then destroyed" : "destroyed");
        auto p = std::make_unique<DriftpaneProbe>();
        Prepare(*p);
        entered = 0;
        gate.Close();
        p->scrollTo(1200, 500);
        p->RenderInto(*host::Picture::NewAlpha(400, 300));
        ASSERT_TRUE(WaitFor([&] { return entered.load() > 0; }));
        // The worker is held in the handler; it is let go while the
        // control waits for it.
        std::thread opener([&] { gate.Open(); });
        if (close) p->Close();
        p.reset();
        opener.join();
        Settle(100);  // nothing of the control runs any more
    }
}
