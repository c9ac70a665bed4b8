#include "host/timer.h"

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <vector>

#include "host/errors.h"

namespace host {

namespace {

bool g_virtual = false;
std::int64_t g_now = 0;
std::uint64_t g_sequence = 0;

// Timers armed on the virtual clock.
struct VirtualEntry {
    Timer* timer;
    std::int64_t due;
    std::uint64_t order;
};
std::vector<VirtualEntry>& virtualEntries() {
    static std::vector<VirtualEntry> entries;
    return entries;
}

}  // namespace

// How a timer counts down: a Qt timer, or an entry on the virtual clock.
struct Timer::Backend {
    explicit Backend(Timer& owner) : owner(owner), isVirtual(g_virtual) {
        if (!isVirtual) {
            qt = std::make_unique<QTimer>();
            QObject::connect(qt.get(), &QTimer::timeout, [this] { this->owner.Fire(); });
        }
    }
    ~Backend() {
        stop();
        // A Qt timer destroyed from its own timeout goes once the signal has
        // been delivered; nothing reaches the destroyed owner before that.
        if (qt && owner.firing_) {
            QObject::disconnect(qt.get(), nullptr, nullptr, nullptr);
            qt.release()->deleteLater();
        }
    }

    void start(std::int32_t period, bool single) {
        stop();
        if (isVirtual) {
            virtualEntries().push_back({&owner, g_now + std::max<std::int32_t>(period, 0), ++g_sequence});
        } else {
            qt->setSingleShot(single);
            qt->start(std::max<std::int32_t>(period, 0));
        }
    }
    void stop() {
        if (isVirtual) {
            auto& e = virtualEntries();
            e.erase(std::remove_if(e.begin(), e.end(), [this](const VirtualEntry& v) { return v.timer == &owner; }),
                    e.end());
        } else if (qt) {
            qt->stop();
        }
    }

    Timer& owner;
    bool isVirtual;
    std::unique_ptr<QTimer> qt;
};

Timer::Timer() : backend_(std::make_unique<Backend>(*this)) {}

Timer::~Timer() {
    *alive_ = false;
    backend_.reset();
}

void Timer::setPeriod(std::int32_t ms) {
    period_ = ms;
    // A Qt timer picks the new period up at its next countdown.
    if (backend_->qt && mode_ == Mode::Multiple && backend_->qt->isActive()) {
        // Changing the interval of an active QTimer restarts it; only do so
        // from inside the timer's own firing, where a restart is the next
        // countdown anyway.
        if (firing_) backend_->qt->setInterval(std::max<std::int32_t>(ms, 0));
    }
}

void Timer::setMode(Mode m) {
    if (m == mode_) return;
    mode_ = m;
    restart();
}

void Timer::restart() {
    if (mode_ == Mode::Off)
        backend_->stop();
    else
        backend_->start(period_, mode_ == Mode::Single);
}

void Timer::Fire() {
    if (mode_ == Mode::Single) {
        mode_ = Mode::Off;
        backend_->stop();
    } else if (mode_ == Mode::Multiple && backend_->isVirtual) {
        backend_->stop();  // re-armed below with the period in force after the action
    }
    firing_ = true;
    if (action_) {
        const std::shared_ptr<bool> alive = alive_;  // the action may destroy this timer
        Action a = action_;                         // or detach itself
        Guard("timer action", [&] { a(*this); });
        if (!*alive) return;
    }
    firing_ = false;
    if (mode_ == Mode::Multiple && backend_->isVirtual) {
        bool armed = false;
        for (auto& e : virtualEntries()) armed |= e.timer == this;
        if (!armed) backend_->start(period_, false);
    }
}

namespace {
double steadyMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

double MonotonicMs() { return g_virtual ? double(g_now) : steadyMs(); }

double Timer::Now() const { return backend_->isVirtual ? double(g_now) : steadyMs(); }

void VirtualClock::Enable(bool on) { g_virtual = on; }
bool VirtualClock::Enabled() { return g_virtual; }
std::int64_t VirtualClock::Now() { return g_now; }
int VirtualClock::Running() { return int(virtualEntries().size()); }

void VirtualClock::Spend(std::int64_t ms) { g_now += std::max<std::int64_t>(ms, 0); }

void VirtualClock::Advance(std::int64_t ms) {
    const std::int64_t end = g_now + ms;
    for (;;) {
        auto& e = virtualEntries();
        auto next = std::min_element(e.begin(), e.end(), [](const VirtualEntry& a, const VirtualEntry& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next == e.end() || next->due > end) break;
        g_now = std::max(g_now, next->due);
        Timer* t = next->timer;
        e.erase(next);
        t->Fire();
    }
    g_now = end;
}

}  // namespace host
