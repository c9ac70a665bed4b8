// Closing or destroying the control from inside one of its own events: the
// timer or scroller that raised the event must not be touched once it has
// been dropped, and no further event may reach the host. Each case runs on
// the virtual clock and on real Qt timers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <string>

#include "host/timer.h"
#include "support/driftpane_probe.h"
#include "support/fake_services.h"

namespace {

using testsupport::DriftpaneProbe;

// How the host ends the control from its handler.
enum class Ending { Close, Destroy };

// Which event of which timer the host ends the control from.
struct Case {
    const char* name;
    // Prepares the control and arms the handler; `end` ends the control.
    std::function<void(DriftpaneProbe&, testsupport::FakeServices&, std::function<void()> end)> arrange;
};

// Content 1200 x 900 in a 400 x 300 control, opened.
void content(DriftpaneProbe& pane) {
    pane.setSize(400, 300);
    pane.OpenControl();
    pane.setScrollingLayerSize(std::make_shared<host::Size>(1200, 900));
}

const Case kCases[] = {
    {"ScrolledFromTheMotionTimer",
     [](DriftpaneProbe& pane, testsupport::FakeServices&, std::function<void()> end) {
         content(pane);
         auto calls = std::make_shared<int>(0);
         pane.events.Scrolled = [calls, end] {
             if (++*calls == 3) end();
         };
         pane.MouseWheel(200, 150, 0, -1200);
     }},
    {"ScrollPastYAtTheTopEdge",
     [](DriftpaneProbe& pane, testsupport::FakeServices&, std::function<void()> end) {
         content(pane);
         // 40 from the top, velocity -10: the fifth step, a timer's, passes the edge.
         pane.setScrollBounds(Vantry::DoubleRect::New(0, -40, 1200, 900));
         pane.events.ScrollPastY = [end](bool) { end(); };
         pane.MouseWheel(200, 150, 0, -2);
     }},
    {"MouseUpFromTheEdgeScrollTimer",
     [](DriftpaneProbe& pane, testsupport::FakeServices& services, std::function<void()> end) {
         content(pane);
         pane.events.MouseUpScrollingLayer = [end](double, double) { end(); };
         services.buttonDown = false;  // released outside the control
         services.pointer = host::Point(-30, 100);
         pane.CheckEdgeScroll();
     }},
    {"ScrolledFromTheWheelsFirstStep",
     [](DriftpaneProbe& pane, testsupport::FakeServices&, std::function<void()> end) {
         content(pane);
         pane.events.Scrolled = [end] { end(); };
         pane.MouseWheel(200, 150, 0, -1200);
     }},
    {"PaintScrollingLayerDuringARefreshRun",
     [](DriftpaneProbe& pane, testsupport::FakeServices&, std::function<void()> end) {
         content(pane);
         pane.setRenderMode(Driftpane::Mode::Raster);
         pane.events.PaintScrollingLayer = [end](host::Graphics&, host::Graphics*, const Vantry::DoubleRectPtr&,
                                                 double, double, double) {
             end();
             return true;
         };
         pane.RefreshRectScrollingLayer(0, 0, 1200, 900);
     }},
};

class CloseFromEvent : public ::testing::TestWithParam<std::tuple<Case, Ending, bool>> {};

std::string caseName(const ::testing::TestParamInfo<std::tuple<Case, Ending, bool>>& info) {
    return std::string(std::get<0>(info.param).name) +
           (std::get<1>(info.param) == Ending::Close ? "_Close" : "_Destroy") +
           (std::get<2>(info.param) ? "_QtTimers" : "_VirtualClock");
}

// Counts every event the host hears, so that nothing after the end goes
// unnoticed.
void countAllEvents(Driftpane& pane, std::shared_ptr<int> count) {
    auto& e = pane.events;
    auto plain = [count] { ++*count; };
    if (!e.Scrolled) e.Scrolled = plain;
    if (!e.ScrollPastY) e.ScrollPastY = [count](bool) { ++*count; };
    e.ScrollPastX = [count](bool) { ++*count; };
    e.ZoomChanged = plain;
    e.Resized = plain;
    if (!e.MouseUpScrollingLayer) e.MouseUpScrollingLayer = [count](double, double) { ++*count; };
    e.MouseDragScrollingLayer = [count](double, double) { ++*count; };
    e.PaintOverlayLayer = [count](host::Graphics&, host::Graphics*, const host::Rect&) {
        ++*count;
        return false;
    };
}

TEST_P(CloseFromEvent, NothingRunsOnAfterTheHostEndsTheControl) {
    const auto& [c, ending, qtTimers] = GetParam();
    testsupport::ScopedFakeServices services;
    // The control's timers are Qt timers when created with the virtual
    // clock off.
    host::VirtualClock::Enable(!qtTimers);
    auto pane = std::make_unique<DriftpaneProbe>();
    host::VirtualClock::Enable(true);

    bool ended = false;
    auto afterEnd = std::make_shared<int>(0);
    auto end = [&] {
        ASSERT_FALSE(ended);
        ended = true;
        *afterEnd = 0;
        if (ending == Ending::Close)
            pane->CloseControl();
        else
            pane.reset();
    };
    c.arrange(*pane, *services.fake, end);
    if (pane) countAllEvents(*pane, afterEnd);

    if (qtTimers) {
        // Let the event loop run until the handler ended the control, then
        // a little longer for anything that would still fire.
        QElapsedTimer clock;
        clock.start();
        while (!ended && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 endedAt = clock.elapsed();
        while (clock.elapsed() < endedAt + 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } else {
        for (int i = 0; i < 300 && !ended; ++i) host::VirtualClock::Advance(5);
        host::VirtualClock::Advance(1000);
    }

    ASSERT_TRUE(ended);
    EXPECT_EQ(*afterEnd, 0) << "events raised after the host ended the control";
    if (pane) {
        EXPECT_EQ(pane->MoverTimerX, nullptr);
        EXPECT_EQ(pane->RefreshTimer, nullptr);
        EXPECT_EQ(pane->DragScrollTimer, nullptr);
        EXPECT_EQ(pane->ScrollH, nullptr);
        EXPECT_EQ(pane->ScrollV, nullptr);
    }
    EXPECT_EQ(host::VirtualClock::Running(), 0);
}

INSTANTIATE_TEST_SUITE_P(Events, CloseFromEvent,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Ending::Close, Ending::Destroy),
                                            ::testing::Bool()),
                         caseName);

}  // namespace
