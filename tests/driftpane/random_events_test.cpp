// A seeded random-event driver: wheel, trackpad, touch, pinch and key input,
// pointer presses, drags and releases, resizes, zoom, render modes, content
// sizes, pictures, drops, settings, property writes through the Qt face,
// value sets through the accessibility interface, hiding and showing, and
// timer ticks, with the control's invariants checked after every step. The
// host ends the control (closes it, deletes it or deletes its widget) from
// its events and from the face's signals.
//
// The suite runs a short drive. Long drives, replays and shrinking go
// through scripts/random-events.sh, which sets:
//   DRIFTPANE_RANDOM_SEED    first seed (default 1)
//   DRIFTPANE_RANDOM_RUNS    number of seeds (default 2)
//   DRIFTPANE_RANDOM_STEPS   steps per seed (default 10000)
//   DRIFTPANE_RANDOM_LOG     file that receives each step before it runs (so
//                            that a crash leaves its sequence behind)
//   DRIFTPANE_RANDOM_REPLAY  file of steps to run instead of random ones
//   DRIFTPANE_RANDOM_PROFILE "extreme": Int32 extremes, huge controls and
//                            huge content (default: everyday values)
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QPointF>
#include <QSize>
#include <QVariant>
#include <QWidget>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "accessibility/driftpane_accessible.h"
#include "host/errors.h"
#include "host/int32.h"
#include "host/picture.h"
#include "host/timer.h"
#include "support/driftpane_probe.h"
#include "qt/driftpaneobject.h"
#include "support/fake_services.h"

namespace {

using testsupport::DriftpaneProbe;

// One step: an operation and up to four numbers.
struct Step {
    std::string op;
    double a = 0, b = 0, c = 0, d = 0;
};

std::string format(const Step& s) {
    std::ostringstream o;
    o.precision(17);
    o << s.op << ' ' << s.a << ' ' << s.b << ' ' << s.c << ' ' << s.d;
    return o.str();
}

bool parse(const std::string& line, Step& s) {
    std::istringstream i(line);
    std::string a, b, c, d;
    if (!(i >> s.op >> a >> b >> c >> d)) return false;
    s.a = std::strtod(a.c_str(), nullptr);
    s.b = std::strtod(b.c_str(), nullptr);
    s.c = std::strtod(c.c_str(), nullptr);
    s.d = std::strtod(d.c_str(), nullptr);
    return true;
}

long envNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// Random steps, weighted towards the common ones. The extreme profile
// draws sizes, positions and deltas from the ends of the Int32 range and
// makes controls and content huge.
class Generator {
public:
    Generator(std::uint64_t seed, bool extreme) : rng_(seed), extreme_(extreme) {}

    Step next() {
        static const char* const ops[] = {
            "wheel", "wheel", "wheel", "wheel", "tick", "tick", "tick", "tick", "tick", "move", "move", "press",
            "drag",  "drag",  "release", "resize", "zoom", "mode", "content", "picture", "overlay", "drop",
            "friction", "bar", "settings", "paint", "refresh", "rest", "end", "face", "prop", "pinch", "key",
            "key", "trackpad", "trackpad", "a11y", "limits", "visible", "touch", "touch", "touch"};
        const int n = int(sizeof(ops) / sizeof(ops[0]));
        Step s;
        s.op = ops[pick(0, n - 1)];
        if (s.op == "end" && pick(0, 20) != 0) s.op = "tick";  // ending the control stays rare
        s.a = pick(-200, 900);
        s.b = pick(-200, 700);
        s.c = oneOf({-1200, -120, -30, -3, -1, 0, 0, 1, 2, 3, 30, 120, 1200, 2147483647, -2147483647});
        s.d = oneOf({-1200, -30, -3, -1, 0, 0, 1, 3, 30, 1200, 2147483647});
        if (extreme_ && pick(0, 3) == 0) s.a = extremeInt();
        if (extreme_ && pick(0, 3) == 0) s.b = extremeInt();
        if (s.op == "tick") s.a = pick(1, 40);
        if (s.op == "resize") {
            s.a = pick(1, 640), s.b = pick(1, 480);
            if (extreme_ && pick(0, 2) == 0) s.a = oneOf({1, 2, 4096, 16384, 32768}), s.b = oneOf({1, 3, 4096, 32768});
        }
        if (s.op == "zoom") s.a = oneOf({0.25, 0.5, 0.75, 1, 1, 1.5, 2, 3.7, 0, -1, 1e9, nan(), 0.005, 0.1, 10});
        if (s.op == "mode") s.a = oneOf({0, 1, 2, 0, 1, 2, 7, -1});
        if (s.op == "content") {
            s.a = pick(0, 1600), s.b = pick(0, 1600);
            if (extreme_ && pick(0, 1) == 0)
                s.a = oneOf({0, 1, 384000, 1e6, 1e9, 2147483647}), s.b = oneOf({0, 1, 384000, 7.5e8, 2147483647});
        }
        if (s.op == "picture") s.a = pick(0, 900), s.b = pick(0, 900), s.c = pick(0, 3);
        if (s.op == "friction") s.a = oneOf({20, 20, 0, 1, 50, 100, 150, 199, 250, -30, 1e300, nan(), inf(), -inf()});
        if (s.op == "bar") s.a = oneOf({10, 8, 0, 1, 40, 1000, -5, 2147483647, -2147483647});
        if (s.op == "settings") s.a = pick(0, 63);
        if (s.op == "end") s.a = pick(0, kEndEvents - 1), s.b = pick(0, 2);
        if (s.op == "face") s.a = pick(0, 1);
        if (s.op == "prop") {
            s.a = pick(0, 6);
            s.b = oneOf({0, 1, 2, 7, -1, 0.5, 3, 100, 1e9, nan(), inf()});
            s.c = pick(-500, 3000);
            s.d = pick(-500, 3000);
        }
        if (s.op == "pinch") s.c = oneOf({1.02, 0.98, 1.5, 0.5, 1, 0, -1, 1e9, nan(), inf()});
        if (s.op == "key") s.c = pick(0, 15), s.d = pick(0, 15);
        if (s.op == "trackpad") s.c = pick(-80, 80), s.d = pick(0, 4);
        if (s.op == "a11y") s.a = pick(0, 1), s.b = oneOf({0, 1, 100, 570, 1e6, -50, nan(), inf()});
        if (s.op == "limits") s.a = oneOf({0.1, 0.01, 1, 0, -1, 5, inf(), nan()}), s.b = oneOf({10, 100, 1, 0.5, 0, inf(), nan()});
        if (s.op == "visible") s.a = pick(0, 1);
        if (s.op == "touch") s.c = pick(0, 3), s.d = pick(1, 2);
        return s;
    }

    // Events and signals the host can end the control from.
    static constexpr int kEndEvents = 12;

private:
    std::mt19937_64 rng_;
    bool extreme_ = false;
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    double oneOf(std::initializer_list<double> v) { return *(v.begin() + pick(0, int(v.size()) - 1)); }
    double extremeInt() { return oneOf({2147483647, -2147483647, -2147483647.0 - 1, 1073741824, -1073741824, 65536}); }
    static double nan() { return std::numeric_limits<double>::quiet_NaN(); }
    static double inf() { return std::numeric_limits<double>::infinity(); }
};

// The control under test and its host, which may end it from an event or
// from a signal of its Qt face.
// A control on a screen of a chosen device pixel ratio.
class RatioProbe : public DriftpaneProbe {
public:
    explicit RatioProbe(double ratio) : ratio_(ratio) {}
    double DevicePixelRatio() const override { return ratio_; }

private:
    double ratio_;
};

class Drive {
public:
    // Each seed's screen: ratios 1, 2, 1.5 and 1.25 in turn, where moving
    // content is placed otherwise than resting content.
    Drive(testsupport::ScopedFakeServices& services, double ratio) : services_(services), ratio_(ratio) {
        accessibility::InstallDriftpaneAccessible();
        create();
    }

    // Runs one step; returns a description of a broken invariant, or "".
    std::string run(const Step& s) {
        try {
            apply(s);
        } catch (const std::exception& e) {
            return std::string("exception: ") + e.what();
        }
        return check(s.op == "rest");
    }

private:
    testsupport::ScopedFakeServices& services_;
    double ratio_;
    std::unique_ptr<DriftpaneProbe> pane_;
    bool pressed_ = false;
    // Which event or signal ends the control (-1: none): 0 Scrolled,
    // 1 ScrollPast, 2 MouseUp, 3 paint, 4 ZoomChanged, 5 Resized, 6 the
    // face's scrolled, 7 its resized, 8 its zoomChanged, 9 its
    // contentSizeChanged, 10 KeyDown, 11 MouseWheel.
    int endOn_ = -1;
    int endHow_ = 0;  // 0 closes the control, 1 deletes it, 2 deletes its widget

    void create() {
        pane_ = std::make_unique<RatioProbe>(ratio_);
        pane_->setSize(400, 300);
        pane_->OpenControl();
        pane_->setScrollingLayerSize(std::make_shared<host::Size>(1200, 900));
        endOn_ = -1;
        pressed_ = false;
        services_->buttonDown = false;
        DriftpaneProbe* p = pane_.get();
        auto& e = p->events;
        e.Scrolled = [this] { maybeEnd(0); };
        e.ScrollPastX = e.ScrollPastY = [this](bool) { maybeEnd(1); };
        e.MouseUpScrollingLayer = [this](double, double) { maybeEnd(2); };
        e.MouseDownScrollingLayer = [](double, double) { return true; };
        e.PaintScrollingLayer = [this](host::Graphics& g, host::Graphics*, const Vantry::DoubleRectPtr&, double,
                                       double, double) {
            g.setForeColor(host::Color(10, 200, 30));
            g.FillRect(0, 0, 50, 50);
            maybeEnd(3);
            return true;
        };
        e.PaintDragLayer = [](host::Graphics&, host::Graphics*, const Vantry::DoubleRectPtr&, double, double,
                              double) { return false; };
        e.DragOverScrollingLayer = [](double, double, host::DragItem&, Driftpane::Int32) { return true; };
        e.ZoomChanged = [this] { maybeEnd(4); };
        e.Resized = [this] { maybeEnd(5); };
        e.KeyDown = [this](const host::KeyInput&) {
            maybeEnd(10);
            return false;
        };
        e.MouseWheelScrollingLayer = [this](double, double, Driftpane::Int32, Driftpane::Int32) {
            maybeEnd(11);
            return false;
        };
    }

    // Makes the Qt face and ends the control from its signals as well.
    void makeFace() {
        driftpane::DriftpaneObject* face = driftpane::DriftpaneObject::of(*pane_);
        if (!face) return;
        QObject::connect(face, &driftpane::DriftpaneObject::scrolled, face, [this] { maybeEnd(6); });
        QObject::connect(face, &driftpane::DriftpaneObject::resized, face, [this](const QSize&) { maybeEnd(7); });
        QObject::connect(face, &driftpane::DriftpaneObject::zoomChanged, face, [this](double) { maybeEnd(8); });
        QObject::connect(face, &driftpane::DriftpaneObject::contentSizeChanged, face,
                         [this](const QSize&) { maybeEnd(9); });
    }

    // The host ends the control from its event or signal.
    void maybeEnd(int event) {
        if (event != endOn_ || !pane_) return;
        endOn_ = -1;
        if (endHow_ == 1)
            pane_.reset();
        else if (endHow_ == 2 && pane_->widget())
            delete pane_->widget();
        else
            pane_->CloseControl();
    }

    // Whether the control is still there to be driven.
    bool alive() const { return pane_ && !pane_->IsClosed(); }

    void apply(const Step& s) {
        if (!alive()) create();
        DriftpaneProbe& p = *pane_;
        const auto i = [](double v) { return host::Int32(std::isfinite(v) ? std::clamp(v, -2147483648.0, 2147483647.0) : 0); };
        // A picture's side from any step value: 1 .. most.
        const auto side = [&](double v, int most) { return int(std::llabs(std::int64_t(i(v))) % most) + 1; };
        if (s.op == "wheel") {
            p.MouseWheel(i(s.a), i(s.b), i(s.d), i(s.c));
        } else if (s.op == "tick") {
            host::VirtualClock::Advance(std::int64_t(s.a));
        } else if (s.op == "move") {
            services_->pointer = host::Point(i(s.a), i(s.b));
            if (!pressed_) p.MouseMove(i(s.a), i(s.b));
        } else if (s.op == "press") {
            services_->pointer = host::Point(i(s.a), i(s.b));
            p.MouseMove(i(s.a), i(s.b));
            if (!alive()) return;
            pressed_ = p.MouseDown(i(s.a), i(s.b));
            services_->buttonDown = true;
        } else if (s.op == "drag") {
            services_->pointer = host::Point(i(s.a), i(s.b));
            if (pressed_) p.MouseDrag(i(s.a), i(s.b));
        } else if (s.op == "release") {
            services_->pointer = host::Point(i(s.a), i(s.b));
            services_->buttonDown = false;
            const bool inside = s.a >= 0 && s.b >= 0 && s.a <= p.Width() && s.b <= p.Height();
            pressed_ = false;
            // Outside the control the edge-scroll timer delivers it.
            if (inside) p.MouseUp(i(s.a), i(s.b));
        } else if (s.op == "resize") {
            p.setSize(i(s.a), i(s.b));
            if (alive()) p.AdjustBounds();
        } else if (s.op == "zoom") {
            p.setZoom(s.a);
        } else if (s.op == "mode") {
            // Values outside the enumeration are refused (misuse may throw).
            try {
                p.setRenderMode(Driftpane::Mode(i(s.a)));
            } catch (const std::logic_error&) {
            }
        } else if (s.op == "content") {
            p.setScrollingLayerSize(std::make_shared<host::Size>(i(s.a), i(s.b)));
        } else if (s.op == "picture") {
            p.setScrollingImage(i(s.c) == 0 ? nullptr : host::Picture::NewAlpha(side(s.a, 4000), side(s.b, 4000)));
        } else if (s.op == "overlay") {
            p.setOverlayImage(i(s.c) % 2 ? host::Picture::NewAlpha(side(s.a, 300), side(s.b, 300)) : nullptr);
            if (alive()) p.BackdropImage = i(s.d) % 2 ? host::Picture::New32(64, 64) : nullptr;
        } else if (s.op == "drop") {
            host::DragItem item(i(s.c) % 2 ? host::Picture::NewAlpha(20, 20) : nullptr);
            if (p.DragOver(i(s.a), i(s.b), item, 1) && alive()) p.DropObject(item, 1);
        } else if (s.op == "friction") {
            p.Friction = s.a;
        } else if (s.op == "bar") {
            p.setScrollBarSize(i(s.a));
        } else if (s.op == "settings") {
            const int bits = i(s.a);
            p.ScrollPast = bits & 1;
            p.CumulativeScrolling = bits & 2;
            p.UseAlpha = bits & 4;
            p.NativeScaling = bits & 8;
            p.setSimulateAlpha(bits & 16);
            if (alive()) p.setScrollBarsHaveBorder(bits & 32);
        } else if (s.op == "paint") {
            auto target = host::Picture::New32(std::clamp(p.Width(), 1, 2048), std::clamp(p.Height(), 1, 2048));
            p.RenderInto(*target);
        } else if (s.op == "refresh") {
            p.RefreshRectScrollingLayer(i(s.a), i(s.b), i(s.c) % 500, i(s.d) % 500);
            if (alive()) p.RefreshRectStaticLayer(i(s.b), i(s.a), 40, 40);
        } else if (s.op == "rest") {
            // The user lets go, inside the control, shows it and waits.
            services_->buttonDown = false;
            services_->pointer = host::Point(p.Width() / 2, p.Height() / 2);
            pressed_ = false;
            p.Friction = 20;
            if (p.widget() && !p.widget()->isVisible()) p.widget()->show();
            host::VirtualClock::Advance(15000);
        } else if (s.op == "end") {
            endOn_ = i(s.a);
            endHow_ = i(s.b);
        } else if (s.op == "face") {
            makeFace();
        } else if (s.op == "prop") {
            // Property writes through the meta-object system, as Designer,
            // bindings and animations make them; refused values change nothing.
            driftpane::DriftpaneObject* face = driftpane::DriftpaneObject::of(p);
            if (!face) return;
            static const char* const names[] = {"zoom", "renderMode", "friction", "scrollPast", "scrollBarSize",
                                                "scrollPosition", "contentSize"};
            const char* name = names[std::clamp(i(s.a), 0, 6)];
            if (std::string(name) == "scrollPosition")
                face->setProperty(name, QPointF(s.c, s.d));
            else if (std::string(name) == "contentSize")
                face->setContentSize(QSize(i(s.c), i(s.d)));
            else if (std::string(name) == "renderMode")
                face->setProperty(name, QVariant::fromValue(driftpane::DriftpaneObject::RenderMode(i(s.b))));
            else if (std::string(name) == "scrollBarSize" || std::string(name) == "scrollPast")
                face->setProperty(name, i(s.b));
            else
                face->setProperty(name, s.b);
        } else if (s.op == "pinch") {
            p.ZoomGesture(s.c, s.a, s.b);
        } else if (s.op == "key") {
            static const host::Key keys[] = {host::Key::Left,   host::Key::Right, host::Key::Up,     host::Key::Down,
                                             host::Key::PageUp, host::Key::PageDown, host::Key::Home, host::Key::End,
                                             host::Key::Space,  host::Key::Escape, host::Key::Enter, host::Key::Tab,
                                             host::Key::Plus,   host::Key::Minus, host::Key::Zero,  host::Key::Other};
            host::KeyInput key;
            key.key = keys[std::clamp(i(s.c), 0, 15)];
            key.modifiers = std::uint32_t(i(s.d)) & 15u;
            p.KeyDown(key);
        } else if (s.op == "trackpad") {
            host::WheelInput w;
            w.x = i(s.a);
            w.y = i(s.b);
            w.pixelsY = s.c;
            w.pixelsX = s.c / 3;
            w.phase = host::ScrollPhase(std::clamp(i(s.d), 0, 4));
            w.timeMs = host::Canvas::InputClockMs();
            p.Wheel(w);
        } else if (s.op == "a11y") {
            // A value set by an assistive tool on a scroll bar.
            QAccessibleInterface* face = p.widget() ? QAccessible::queryAccessibleInterface(p.widget()) : nullptr;
            QAccessibleInterface* bar = face ? face->child(i(s.a)) : nullptr;
            if (QAccessibleValueInterface* value = bar ? bar->valueInterface() : nullptr)
                value->setCurrentValue(QVariant(s.b));
        } else if (s.op == "limits") {
            p.MinZoom = s.a;
            p.MaxZoom = s.b;
        } else if (s.op == "visible") {
            if (QWidget* w = p.widget()) w->setVisible(i(s.a) != 0);
        } else if (s.op == "touch") {
            // A touch-screen event: one or two fingers, any phase, in any order.
            host::TouchInput t;
            t.phase = host::TouchPhase(std::clamp(i(s.c), 0, 3));
            for (int f = 0; f < std::clamp(i(s.d), 1, 2); ++f)
                t.points.push_back({f + 1, s.a + 60.0 * f, s.b + 40.0 * f, t.phase == host::TouchPhase::End});
            t.timeMs = host::Canvas::InputClockMs();
            p.Touch(t);
        }
    }

    std::string check(bool atRest) {
        if (!pane_ || pane_->IsClosed()) return "";
        DriftpaneProbe& p = *pane_;
        std::ostringstream out;
        const auto& b = p.scrollBounds();
        if (b && !(std::isfinite(b->left()) && std::isfinite(b->top()) && std::isfinite(b->width()) &&
                   std::isfinite(b->height())))
            out << "bounds not finite; ";
        if (!std::isfinite(p.XOffset) || !std::isfinite(p.YOffset)) out << "offsets not finite; ";
        if (!std::isfinite(p.XVelocity) || !std::isfinite(p.YVelocity)) out << "velocities not finite; ";
        std::int64_t bytes = 0;
        for (const host::PicturePtr* pic : {&p.RenderImage, &p.RenderDrag, &p.BufferImage, &p.RenderImageScaled,
                                            &p.renderDragScaled, &p.ZoomBuffer})
            if (*pic) bytes += std::int64_t((*pic)->Width()) * (*pic)->Height() * 8;  // picture and mask
        if (bytes > (std::int64_t(512) << 20)) out << "layer buffers take " << bytes << " bytes; ";
        for (const auto& s : {p.ScrollH, p.ScrollV})
            if (s && s->RenderingBytes > Scroller::kImageBudget) out << "scroller pictures over budget; ";
        if (atRest) {
            if (p.MoverTimerX->mode() != host::Timer::Mode::Off) out << "motion timer runs at rest; ";
            if (p.DragScrollTimer->mode() != host::Timer::Mode::Off) out << "edge-scroll timer runs at rest; ";
            if (p.RefreshTimer->mode() != host::Timer::Mode::Off) out << "refresh timer runs at rest; ";
            if (host::VirtualClock::Running() != 0) out << host::VirtualClock::Running() << " timers run at rest; ";
        }
        return out.str();
    }
};

// Runs `steps` (or a random sequence); returns "" or what broke, with the
// step number.
std::string drive(std::uint64_t seed, long count, const std::vector<Step>* replay, std::ofstream* log) {
    testsupport::ScopedFakeServices services;
    constexpr double kRatios[] = {1, 2, 1.5, 1.25};
    Drive d(services, kRatios[seed % 4]);
    const char* profile = std::getenv("DRIFTPANE_RANDOM_PROFILE");
    Generator gen(seed, profile && std::string(profile) == "extreme");
    const long n = replay ? long(replay->size()) : count;
    for (long k = 0; k < n; ++k) {
        const Step s = replay ? (*replay)[k] : gen.next();
        if (log) *log << format(s) << std::endl;
        const std::string broken = d.run(s);
        if (!broken.empty()) return "step " + std::to_string(k) + " (" + format(s) + "): " + broken;
    }
    // Finally everything comes to rest.
    const std::string broken = d.run(Step{"rest"});
    return broken.empty() ? "" : "final rest: " + broken;
}

TEST(RandomEvents, InvariantsHoldAfterEveryStep) {
    const char* replayPath = std::getenv("DRIFTPANE_RANDOM_REPLAY");
    const char* logPath = std::getenv("DRIFTPANE_RANDOM_LOG");
    std::unique_ptr<std::ofstream> log;
    if (logPath && *logPath) log = std::make_unique<std::ofstream>(logPath);

    if (replayPath && *replayPath) {
        std::ifstream in(replayPath);
        std::vector<Step> steps;
        std::string line;
        Step s;
        while (std::getline(in, line))
            if (parse(line, s)) steps.push_back(s);
        const std::string broken = drive(0, 0, &steps, log.get());
        EXPECT_EQ(broken, "") << "replay of " << replayPath;
        return;
    }

    const long first = envNumber("DRIFTPANE_RANDOM_SEED", 1);
    const long runs = envNumber("DRIFTPANE_RANDOM_RUNS", 2);
    const long steps = envNumber("DRIFTPANE_RANDOM_STEPS", 10000);
    for (long seed = first; seed < first + runs; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        if (log) log = std::make_unique<std::ofstream>(logPath);  // one sequence per file
        const std::string broken = drive(std::uint64_t(seed), steps, nullptr, log.get());
        ASSERT_EQ(broken, "") << "seed " << seed;
    }
}

}  // namespace
