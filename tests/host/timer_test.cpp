// Timers on the virtual clock: modes, restarts, period changes and actions
// that throw.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <memory>
#include <stdexcept>
#include <vector>

#include "host/timer.h"

using host::Timer;
using host::VirtualClock;

namespace {

// Collects the virtual time of every firing, so a test can compare the whole sequence of firing
// times at once.
struct Recorder {
    std::vector<std::int64_t> firedAt;
    void attach(Timer& t) {
        // The action keeps a pointer to this recorder, so the recorder must still exist whenever
        // the timer can fire.
        t.setAction([this](Timer&) { firedAt.push_back(VirtualClock::Now()); });
    }
};

}  // namespace

// A period alone starts nothing: the timer stays Off, and advancing the clock by ten periods gives
// no firing.
TEST(Timer, NewTimerIsOffAndNeverFires) {
    Timer t;
    Recorder r;
    r.attach(t);
    t.setPeriod(10);
    VirtualClock::Advance(100);
    EXPECT_EQ(t.mode(), Timer::Mode::Off);
    EXPECT_TRUE(r.firedAt.empty());
}

// The countdown starts at setMode. Nothing fires at start+4. Advancing to start+24 passes the
// deadline once, and the firing is stamped start+5, the time it was due, not the end of the
// advance. The timer then turns itself Off.
TEST(Timer, SingleFiresOnceAndTurnsOff) {
    Timer t;
    Recorder r;
    r.attach(t);
    t.setPeriod(5);
    const auto start = VirtualClock::Now();
    t.setMode(Timer::Mode::Single);
    VirtualClock::Advance(4);
    EXPECT_TRUE(r.firedAt.empty());
    VirtualClock::Advance(20);
    ASSERT_EQ(r.firedAt.size(), 1u);
    EXPECT_EQ(r.firedAt[0], start + 5);
    EXPECT_EQ(t.mode(), Timer::Mode::Off);
}

// Advancing 35 with a period of 10 fires at 10, 20 and 30. The remaining 5 is too short for a
// fourth firing. After Off, 50 more fires nothing.
TEST(Timer, RepeatingFiresEveryPeriodUntilSwitchedOff) {
    Timer t;
    Recorder r;
    r.attach(t);
    t.setPeriod(10);
    const auto start = VirtualClock::Now();
    t.setMode(Timer::Mode::Multiple);
    VirtualClock::Advance(35);
    EXPECT_EQ(r.firedAt, (std::vector<std::int64_t>{start + 10, start + 20, start + 30}));
    t.setMode(Timer::Mode::Off);
    VirtualClock::Advance(50);
    EXPECT_EQ(r.firedAt.size(), 3u);
}

// Multiple is set again at start+6 without a restart, so the firing is still due at start+10. At
// start+16, Off then Multiple restarts the countdown. At start+25 the count is still one, and the
// next firing lands at start+26.
TEST(Timer, SettingTheSameModeKeepsTheCountdownAndOffOnRestartsIt) {
    Timer t;
    Recorder r;
    r.attach(t);
    t.setPeriod(10);
    const auto start = VirtualClock::Now();
    t.setMode(Timer::Mode::Multiple);
    VirtualClock::Advance(6);
    t.setMode(Timer::Mode::Multiple);  // no restart
    VirtualClock::Advance(4);
    ASSERT_EQ(r.firedAt.size(), 1u);
    EXPECT_EQ(r.firedAt[0], start + 10);
    VirtualClock::Advance(6);
    t.setMode(Timer::Mode::Off);
    t.setMode(Timer::Mode::Multiple);  // restart from now
    VirtualClock::Advance(9);
    EXPECT_EQ(r.firedAt.size(), 1u);
    VirtualClock::Advance(1);
    ASSERT_EQ(r.firedAt.size(), 2u);
    EXPECT_EQ(r.firedAt[1], start + 26);
    t.setMode(Timer::Mode::Off);
}

// The running 500 countdown is not shortened by the change. The new period of 10 counts from each
// firing, which gives 500, 510 and 520 within 525.
TEST(Timer, PeriodChangedInsideTheActionAppliesToTheNextCountdown) {
    Timer t;
    std::vector<std::int64_t> fired;
    t.setPeriod(500);
    t.setAction([&](Timer& self) {
        fired.push_back(VirtualClock::Now());
        self.setPeriod(10);
    });
    const auto start = VirtualClock::Now();
    t.setMode(Timer::Mode::Multiple);
    VirtualClock::Advance(525);
    EXPECT_EQ(fired, (std::vector<std::int64_t>{start + 500, start + 510, start + 520}));
    t.setMode(Timer::Mode::Off);
}

// With a period of 10, advancing 20 fires twice. Both exceptions stay inside Advance, their text
// reaches stderr, and the first throw does not stop the repeating timer.
TEST(Timer, AThrowingActionIsContainedAndTheTimerGoesOn) {
    Timer t;
    int calls = 0;
    t.setPeriod(10);
    t.setAction([&](Timer&) {
        ++calls;
        throw std::runtime_error("boom");
    });
    t.setMode(Timer::Mode::Multiple);
    // Only the advance is captured, so the checked text is the report of the action's exception.
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(VirtualClock::Advance(20));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(calls, 2);
    EXPECT_NE(err.find("boom"), std::string::npos);
    t.setMode(Timer::Mode::Off);
}

TEST(Timer, DestroyedTimerLeavesTheClock) {
    // The count is taken relative to its value here, so timers already running on the clock do not
    // affect the check.
    const int before = VirtualClock::Running();
    {
        Timer t;
        t.setPeriod(10);
        t.setMode(Timer::Mode::Multiple);
        EXPECT_EQ(VirtualClock::Running(), before + 1);
    }
    EXPECT_EQ(VirtualClock::Running(), before);
    // Advancing after destruction would run a callback left behind for the destroyed timer.
    VirtualClock::Advance(50);  // nothing dangling fires
}

// An action may destroy its own timer, on the virtual clock and on a real Qt
// timer; nothing of the destroyed timer is touched afterwards (the
// sanitizer build checks that).
TEST(Timer, ActionMayDestroyItsOwnTimer) {
    // The same scenario runs twice. Enable(!qt) only chooses the clock while the timer is
    // constructed, which puts the second run on a real Qt timer.
    for (bool qt : {false, true}) {
        SCOPED_TRACE(qt ? "Qt timer" : "virtual clock");
        VirtualClock::Enable(!qt);
        auto t = std::make_unique<Timer>();
        VirtualClock::Enable(true);
        int fired = 0;
        t->setPeriod(1);
        t->setAction([&](Timer&) {
            ++fired;
            // Resetting the unique_ptr destroys the timer from inside its own firing. With a
            // period of 1 in Multiple mode it would fire again if it kept running, so fired == 1
            // shows it stopped.
            t.reset();
        });
        t->setMode(Timer::Mode::Multiple);
        if (qt) {
            QElapsedTimer clock;
            clock.start();
            while (t && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Runs pending deferred deletions before the Running count is checked.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            VirtualClock::Advance(10);
        }
        EXPECT_EQ(t, nullptr);
        EXPECT_EQ(fired, 1);
        EXPECT_EQ(VirtualClock::Running(), 0);
    }
}

// A timer's clock is the virtual one for a timer made on it, the steady
// clock otherwise.
TEST(Timer, NowFollowsTheClockTheTimerCountsIn) {
    // Made while the virtual clock is enabled, so its Now moves by exactly the 25 that was
    // advanced.
    Timer onVirtual;
    const double before = onVirtual.Now();
    VirtualClock::Advance(25);
    EXPECT_EQ(onVirtual.Now() - before, 25);
    EXPECT_EQ(host::MonotonicMs(), double(VirtualClock::Now()));
    VirtualClock::Enable(false);
    // Made while the virtual clock is disabled, so its Now reads the steady clock: positive, never
    // decreasing, and independent of Advance.
    Timer onQt;
    VirtualClock::Enable(true);
    const double a = onQt.Now();
    EXPECT_GE(onQt.Now(), a);
    EXPECT_GT(a, 0);
}
