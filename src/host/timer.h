#pragma once
#include "driftpane/driftpane_export.h"
#include <cstdint>
#include <functional>
#include <memory>

namespace host {

// Timer of the framework: a period in milliseconds, a mode (off, fire once,
// repeating) and an action attached and detached at run time. A new timer is
// off. Setting the mode it already has changes nothing; switching it off and
// on again restarts the countdown with the current period. A period change
// takes effect from the next countdown.
//
// Timers run on the framework's event loop, or on the virtual clock when
// that is enabled (tests): then nothing fires until VirtualClock::Advance.
class DRIFTPANE_EXPORT Timer {
public:
    // Off (the default), fires once, repeats.
    enum class Mode { Off = 0, Single = 1, Multiple = 2 };
    using Action = std::function<void(Timer&)>;  // runs when the timer fires

    Timer();
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // The countdown, ms.
    std::int32_t Period() const { return period_; }
    void setPeriod(std::int32_t ms);
    // Off, Single or Multiple; default Off.
    Timer::Mode mode() const { return mode_; }
    void setMode(Timer::Mode m);

    // The action that runs when the timer fires; none by default.
    void setAction(Action a) { action_ = std::move(a); }
    void clearAction() { action_ = nullptr; }
    bool hasAction() const { return bool(action_); }

    // Fires the timer now, as its countdown ending would: a single timer
    // turns off before its action runs, a repeating one restarts its
    // countdown. An exception from the action is reported on stderr and
    // does not leave this call. The action may switch the timer off, detach
    // itself or destroy the timer: nothing of a destroyed timer is touched
    // once its action returns.
    void Fire();
    // The time this timer counts in, in milliseconds: the virtual clock's
    // for a timer made while it was enabled, the steady clock's otherwise
    // (see MonotonicMs). Only differences mean anything.
    double Now() const;
    // Whether the timer's action is running now.
    bool Firing() const { return firing_; }

    struct Backend;

private:
    std::int32_t period_ = 0;
    Mode mode_ = Mode::Off;
    Action action_;
    bool firing_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // false once destroyed
    std::unique_ptr<Backend> backend_;
    void restart();
};

// driftpane: not installed {
// Deterministic time for tests. While enabled, timers created afterwards
// count virtual milliseconds and fire only from Advance.
class VirtualClock {
public:
    static void Enable(bool on);
    static bool Enabled();
    // Moves virtual time forward by ms, firing due timers in deadline order
    // (a timer due at the same time as another fires in arming order).
    static void Advance(std::int64_t ms);
    // Moves virtual time forward by ms without firing anything, as a busy
    // user-interface thread lets time pass (a slow paint handler): timers
    // that fall due meanwhile fire at the next Advance.
    static void Spend(std::int64_t ms);
    // Virtual milliseconds since the start.
    static std::int64_t Now();
    // Number of running timers on the virtual clock.
    static int Running();
};
// driftpane: not installed }

// Monotonic time in milliseconds, for measuring how long passed between two
// timer firings: the virtual clock's time while it is enabled, the system's
// steady clock otherwise. Only differences mean anything.
double MonotonicMs();

}  // namespace host
