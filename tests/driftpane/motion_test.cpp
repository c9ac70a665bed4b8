// Inertial motion: the glide, the excursions beyond the edges with their
// spring-back and scroll-past reports, and the motion timer's life.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

#include "host/timer.h"
#include "support/driftpane_probe.h"
#include "support/fake_services.h"

namespace {

using Vantry::DoubleRect;

// Counts whole-control invalidations instead of scheduling repaints.
class MotionPane : public testsupport::DriftpaneProbe {
public:
    int invalidations = 0;
    void Invalidate(bool) override { ++invalidations; }
};

// A scroller that records being shown.
class ShowRecorder : public Scroller {
public:
    using Scroller::Scroller;
    int shows = 0;
    void Show(bool) override { ++shows; }
};

// One axis of the pane, so that the same law is checked on both.
struct AxisView {
    const char* name;
    double& (*offset)(MotionPane&);
    double& (*velocity)(MotionPane&);
    driftpane::KineticMotion::Phase& (*state)(MotionPane&);
    bool& (*notified)(MotionPane&);
    double (*boundsEdge)(const MotionPane&);  // scrollBounds left or top
    bool vertical;
};

void PrintTo(const AxisView& a, std::ostream* os) { *os << a.name; }

const AxisView kX{
    "X",
    [](MotionPane& p) -> double& { return p.XOffset; },
    [](MotionPane& p) -> double& { return p.XVelocity; },
    [](MotionPane& p) -> driftpane::KineticMotion::Phase& { return p.MoverStateX; },
    [](MotionPane& p) -> bool& { return p.NotifiedScrollPastX; },
    [](const MotionPane& p) { return p.scrollBounds()->left(); },
    false,
};
const AxisView kY{
    "Y",
    [](MotionPane& p) -> double& { return p.YOffset; },
    [](MotionPane& p) -> double& { return p.YVelocity; },
    [](MotionPane& p) -> driftpane::KineticMotion::Phase& { return p.MoverStateY; },
    [](MotionPane& p) -> bool& { return p.NotifiedScrollPastY; },
    [](const MotionPane& p) { return p.scrollBounds()->top(); },
    true,
};

class Motion : public ::testing::TestWithParam<AxisView> {
protected:
    testsupport::ScopedFakeServices services;
    MotionPane pane;
    std::vector<bool> pastX, pastY;

    void SetUp() override {
        pane.setSize(400, 300);
        content(1400, 1300);  // scroll range 0 to 1000 on both axes
        pane.events.ScrollPastX = [this](bool atStart) { pastX.push_back(atStart); };
        pane.events.ScrollPastY = [this](bool atStart) { pastY.push_back(atStart); };
    }

    void content(int width, int height) { pane.setScrollingLayerSize(std::make_shared<host::Size>(width, height)); }

    // Puts the content at the given offsets (beyond the edges if asked).
    void place(double xOffset, double yOffset) {
        const auto& b = pane.scrollBounds();
        pane.setScrollBounds(DoubleRect::New(-xOffset, -yOffset, b->width(), b->height()));
    }
    void placeAxis(const AxisView& a, double offset) { a.vertical ? place(0, offset) : place(offset, 0); }

    // Starts the timer as the wheel does; tick() lets it fire once.
    void start() { pane.MoverTimerX->setMode(host::Timer::Mode::Multiple); }
    void tick() { host::VirtualClock::Advance(10); }
    bool timerOn() const { return pane.MoverTimerX->mode() != host::Timer::Mode::Off; }

    std::vector<bool>& past(const AxisView& a) { return a.vertical ? pastY : pastX; }
};

TEST_P(Motion, GlideSlowsByFrictionAndComesToRestWithTheTimerOff) {
    const AxisView& a = GetParam();
    placeAxis(a, 100);
    a.velocity(pane) = 10;
    pane.invalidations = 0;
    start();

    const double offsets[] = {110, 118, 124.4};
    const double velocities[] = {8, 6.4, 5.12};
    for (int i = 0; i < 3; ++i) {
        tick();
        EXPECT_NEAR(a.offset(pane), offsets[i], 1e-9);
        EXPECT_NEAR(a.velocity(pane), velocities[i], 1e-9);
        EXPECT_NEAR(a.boundsEdge(pane), -offsets[i], 1e-9);
        EXPECT_EQ(a.state(pane), driftpane::KineticMotion::Phase::Moving);
    }
    int ticks = 3;
    while (timerOn() && ticks < 1000) {
        tick();
        ++ticks;
    }
    EXPECT_FALSE(timerOn());
    EXPECT_EQ(a.state(pane), driftpane::KineticMotion::Phase::Rest);
    EXPECT_EQ(a.velocity(pane), 0);
    EXPECT_GT(a.offset(pane), 149.99);
    EXPECT_LT(a.offset(pane), 150);
    // 10 * 0.8^n first drops below 0.001 at n = 42; every tick invalidates,
    // the one that stops the timer included.
    EXPECT_EQ(ticks, 42);
    EXPECT_EQ(pane.invalidations, 42);
    EXPECT_TRUE(past(a).empty());
}

TEST_P(Motion, NearEdgeExcursionIsReportedOnceAndSpringsBack) {
    const AxisView& a = GetParam();
    placeAxis(a, -30);
    ASSERT_EQ(a.offset(pane), -30);
    a.state(pane) = driftpane::KineticMotion::Phase::Returning;
    start();

    const double offsets[] = {-24, -19.2, -15.36};
    for (double expected : offsets) {
        tick();
        EXPECT_NEAR(a.offset(pane), expected, 1e-9);
        EXPECT_EQ(a.state(pane), driftpane::KineticMotion::Phase::Returning);
    }
    EXPECT_EQ(past(a), std::vector<bool>{true});

    // The first tick that begins at -1 or closer snaps to the edge.
    double start = a.offset(pane);
    while (a.state(pane) == driftpane::KineticMotion::Phase::Returning) {
        start = a.offset(pane);
        tick();
    }
    EXPECT_GE(start, -1);
    EXPECT_LT(start / 0.8, -1);  // the tick before began further out
    EXPECT_EQ(a.offset(pane), 0);
    EXPECT_EQ(a.boundsEdge(pane), 0);
    EXPECT_FALSE(timerOn());
    EXPECT_EQ(past(a).size(), 1u);

    // The snap leaves the excursion reported; only a tick that stays within
    // the range clears it, so that the next excursion is reported again.
    EXPECT_TRUE(a.notified(pane));
    a.velocity(pane) = 5;
    pane.DoMoveBounds(nullptr);
    EXPECT_FALSE(a.notified(pane));
    a.velocity(pane) = -50;
    pane.DoMoveBounds(nullptr);
    EXPECT_EQ(past(a), (std::vector<bool>{true, true}));
}

TEST_P(Motion, ExcursionNeverGoesFurtherThanAHundredPixels) {
    const AxisView& a = GetParam();
    placeAxis(a, 100);
    a.velocity(pane) = -500;
    pane.DoMoveBounds(nullptr);
    EXPECT_EQ(a.offset(pane), -100);  // -400 after the velocity, then max(-100, -320)
    EXPECT_EQ(a.velocity(pane), -200);
    EXPECT_EQ(a.state(pane), driftpane::KineticMotion::Phase::Returning);
    EXPECT_EQ(past(a), std::vector<bool>{true});
}

TEST_P(Motion, FarEdgeSpringsBackAndSnapsInsideItsWindow) {
    const AxisView& a = GetParam();
    content(500, 400);  // scroll range 0 to 100 on both axes
    ASSERT_EQ(pane.ScrollMaxX(), 100);
    ASSERT_EQ(pane.ScrollMaxY(), 100);
    placeAxis(a, 150);
    a.state(pane) = driftpane::KineticMotion::Phase::Returning;
    start();

    const double offsets[] = {140, 132, 125.6};
    for (double expected : offsets) {
        tick();
        EXPECT_NEAR(a.offset(pane), expected, 1e-9);
    }
    EXPECT_EQ(past(a), std::vector<bool>{false});

    // The horizontal axis snaps once a tick begins at most 2 beyond the
    // edge, the vertical one only once it begins less than 1 beyond.
    auto inWindow = [&](double o) { return a.vertical ? (100 < o && o < 101) : (100 <= o && o <= 102); };
    std::vector<double> starts;
    while (a.state(pane) == driftpane::KineticMotion::Phase::Returning && starts.size() < 100) {
        starts.push_back(a.offset(pane));
        tick();
    }
    ASSERT_GE(starts.size(), 2u);
    EXPECT_TRUE(inWindow(starts.back())) << starts.back();
    EXPECT_FALSE(inWindow(starts[starts.size() - 2])) << starts[starts.size() - 2];
    EXPECT_EQ(a.offset(pane), 100);
    EXPECT_EQ(a.boundsEdge(pane), -100);
    EXPECT_FALSE(timerOn());
    EXPECT_EQ(past(a).size(), 1u);
}

TEST_P(Motion, WithoutScrollPastAnEdgeStopsTheAxisDead) {
    const AxisView& a = GetParam();
    pane.ScrollPast = false;
    struct Case {
        double offset, velocity, expected;
    };
    for (Case c : {Case{8, -20, 0}, Case{995, 17, 1000}}) {
        placeAxis(a, c.offset);
        a.velocity(pane) = c.velocity;
        pane.DoMoveBounds(nullptr);
        EXPECT_EQ(a.offset(pane), c.expected);
        EXPECT_EQ(a.boundsEdge(pane), -c.expected);
        EXPECT_EQ(a.velocity(pane), 0);
        EXPECT_EQ(a.state(pane), driftpane::KineticMotion::Phase::Rest);
    }
    EXPECT_TRUE(past(a).empty());
}

// At a zoom above 1 a content no larger than the control still scrolls:
// its edges must hold the glide like any other content's.
TEST_P(Motion, ZoomedContentNoLargerThanTheControlStillHasEdges) {
    const AxisView& a = GetParam();
    content(400, 300);  // the control's own size
    pane.setZoom(2);    // 800 x 600 on screen: range 0 to 400 and 0 to 300
    const double max = a.vertical ? 300 : 400;
    ASSERT_EQ(a.vertical ? pane.ScrollMaxY() : pane.ScrollMaxX(), max);

    placeAxis(a, max - 10);
    a.velocity(pane) = 30;
    start();
    for (int i = 0; i < 200 && timerOn(); ++i) tick();

    EXPECT_FALSE(timerOn());
    EXPECT_EQ(past(a), std::vector<bool>{false});
    EXPECT_EQ(a.offset(pane), max);
    EXPECT_EQ(a.boundsEdge(pane), -max);
    EXPECT_EQ(a.state(pane), driftpane::KineticMotion::Phase::Rest);

    // And back past the start edge (the glide first clears the report of
    // the last excursion while it is within the range).
    placeAxis(a, 100);
    a.velocity(pane) = -30;
    start();
    for (int i = 0; i < 200 && timerOn(); ++i) tick();
    EXPECT_FALSE(timerOn());
    EXPECT_EQ(past(a), (std::vector<bool>{false, true}));
    EXPECT_EQ(a.offset(pane), 0);
}

// A content that outgrows the control by a pixel at most has no edges to
// spring back from; the glide ends at the end of its tiny range instead of
// drifting on with the timer running for ever.
TEST_P(Motion, ContentWithinAPixelOfTheControlStopsAtItsRange) {
    const AxisView& a = GetParam();
    for (int extra : {0, 1}) {
        SCOPED_TRACE(extra);
        a.vertical ? content(1400, 300 + extra) : content(400 + extra, 1300);
        placeAxis(a, 0);
        a.velocity(pane) = 5;
        start();
        for (int i = 0; i < 200 && timerOn(); ++i) tick();
        EXPECT_FALSE(timerOn());
        EXPECT_EQ(a.state(pane), driftpane::KineticMotion::Phase::Rest);
        EXPECT_EQ(a.velocity(pane), 0);
        EXPECT_EQ(a.offset(pane), extra);
        EXPECT_EQ(a.boundsEdge(pane), -extra);
        EXPECT_TRUE(past(a).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Axes, Motion, ::testing::Values(kX, kY),
                         [](const ::testing::TestParamInfo<AxisView>& info) { return info.param.name; });

TEST(MotionTick, DirectStepNeverStopsTheTimerAndShowsTheScrollersNotUnderThePointer) {
    testsupport::ScopedFakeServices services;
    MotionPane pane;
    pane.setSize(400, 300);
    pane.setScrollingLayerSize(std::make_shared<host::Size>(1400, 1300));
    auto h = std::make_shared<ShowRecorder>(&pane, false, 8);
    auto v = std::make_shared<ShowRecorder>(&pane, true, 8);
    pane.ScrollH = h;
    pane.ScrollV = v;
    h->Scale = 2;
    v->Scale = 4;
    pane.setScrollBounds(DoubleRect::New(-100, -200, 1400, 1300));

    pane.MoverTimerX->setMode(host::Timer::Mode::Multiple);
    pane.MouseInScrollerH = true;
    pane.invalidations = 0;
    pane.DoMoveBounds(nullptr);  // nothing moves
    EXPECT_EQ(pane.MoverTimerX->mode(), host::Timer::Mode::Multiple);
    EXPECT_EQ(h->shows, 0);
    EXPECT_EQ(v->shows, 1);
    EXPECT_EQ(pane.invalidations, 1);
    // The thumbs follow the bounds: value and position.
    EXPECT_EQ(h->mValue, 50);
    EXPECT_EQ(h->Left(), 50);
    EXPECT_EQ(v->mValue, 50);
    EXPECT_EQ(v->Top(), 50);
    ASSERT_NE(pane.ZoomPoint(), nullptr);
    EXPECT_EQ(pane.ZoomPoint()->X, 300);  // 100 + 400 / 2
    EXPECT_EQ(pane.ZoomPoint()->Y, 350);  // 200 + 300 / 2

    // From the timer, a tick with nothing moving stops it and shows nothing.
    pane.MouseInScrollerH = false;
    host::VirtualClock::Advance(10);
    EXPECT_EQ(pane.MoverTimerX->mode(), host::Timer::Mode::Off);
    EXPECT_EQ(h->shows, 0);
    EXPECT_EQ(v->shows, 1);
    EXPECT_EQ(pane.invalidations, 2);
}

}  // namespace

// Friction and velocities that are not finite must never reach the scroll
// bounds, must not keep the motion timer running, and must leave nothing
// behind once the host puts a sound value back.
TEST(MotionInput, NonFiniteFrictionOrVelocityNeverReachesTheBounds) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double friction;   // set during the glide
        double velocity;   // put into the vertical velocity during the glide (0: left alone)
    };
    const Case cases[] = {
        {"friction NaN", nan, 0},      {"friction +inf", inf, 0},  {"friction -inf", -inf, 0},
        {"velocity NaN", 20, nan},     {"velocity +inf", 20, inf}, {"velocity -inf", 20, -inf},
        {"huge friction", 1e300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScopedFakeServices services;
        MotionPane pane;
        pane.setSize(400, 300);
        pane.setScrollingLayerSize(std::make_shared<host::Size>(1400, 1300));
        auto finiteBounds = [&] {
            const auto& b = pane.scrollBounds();
            return std::isfinite(b->left()) && std::isfinite(b->top()) && std::isfinite(pane.XOffset) &&
                   std::isfinite(pane.YOffset) && std::isfinite(pane.XVelocity) && std::isfinite(pane.YVelocity);
        };

        pane.MouseWheel(200, 150, 3, 3);  // a glide on both axes
        host::VirtualClock::Advance(30);
        pane.Friction = c.friction;
        if (c.velocity != 0) pane.YVelocity = c.velocity;
        int ticks = 0;
        for (; ticks < 2000 && pane.MoverTimerX->mode() != host::Timer::Mode::Off; ++ticks) {
            host::VirtualClock::Advance(10);
            ASSERT_TRUE(finiteBounds()) << "after " << ticks << " ticks";
        }
        EXPECT_LT(ticks, 2000) << "the motion timer kept running";

        // A sound friction and a new content size: a notch glides as usual.
        pane.Friction = 20;
        pane.setScrollingLayerSize(std::make_shared<host::Size>(1500, 1400));
        ASSERT_TRUE(finiteBounds());
        pane.setScrollBounds(DoubleRect::New(-100, -100, 1500, 1400));
        pane.MouseWheel(200, 150, 0, 2);  // velocity 10 down: about 50 pixels
        for (int i = 0; i < 500 && pane.MoverTimerX->mode() != host::Timer::Mode::Off; ++i)
            host::VirtualClock::Advance(10);
        EXPECT_EQ(pane.MoverTimerX->mode(), host::Timer::Mode::Off);
        // (a snap to an edge may have left a residual velocity behind)
        EXPECT_NEAR(pane.YOffset, 150, 1);
    }
}

// Bounds that were already spoilt by a position that is not finite recover
// at the next content size.
TEST(MotionInput, SpoiltBoundsRecoverAtTheNextContentSize) {
    testsupport::ScopedFakeServices services;
    MotionPane pane;
    pane.setSize(400, 300);
    pane.setScrollingLayerSize(std::make_shared<host::Size>(1400, 1300));
    pane.XOffset = std::numeric_limits<double>::quiet_NaN();
    pane.YOffset = -std::numeric_limits<double>::infinity();  // top +inf
    pane.setScrollingLayerSize(std::make_shared<host::Size>(1500, 1400));
    EXPECT_EQ(pane.scrollBounds()->left(), 0);
    EXPECT_EQ(pane.scrollBounds()->top(), 0);
    EXPECT_EQ(pane.XOffset, 0);
    EXPECT_EQ(pane.YOffset, 0);
}

// A slow or busy motion timer does not stretch the glide: one wheel notch
// covers the same distance in the same time whether the timer fires every
// 10, 20 or 30 ms.
TEST(MotionTime, AWheelNotchGlidesAsFarAndAsLongWhateverTheTimerPeriod) {
    struct Glide {
        double offset = 0;
        std::int64_t duration = 0;  // ms until the timer stopped
    };
    auto glide = [](int period) {
        testsupport::ScopedFakeServices services;
        MotionPane pane;
        pane.setSize(400, 300);
        pane.setScrollingLayerSize(std::make_shared<host::Size>(1400, 1300));
        pane.setScrollBounds(DoubleRect::New(0, -200, 1400, 1300));
        pane.MoverTimerX->setPeriod(period);
        const std::int64_t start = host::VirtualClock::Now();
        pane.MouseWheel(200, 150, 0, 4);  // velocity 20 down
        while (pane.MoverTimerX->mode() != host::Timer::Mode::Off && host::VirtualClock::Now() - start < 10000)
            host::VirtualClock::Advance(1);
        return Glide{pane.YOffset, host::VirtualClock::Now() - start};
    };
    const Glide reference = glide(10);
    EXPECT_NEAR(reference.offset, 300, 0.01);  // 200 + 5 * 20
    for (int period : {20, 30}) {
        SCOPED_TRACE(period);
        const Glide g = glide(period);
        EXPECT_DOUBLE_EQ(g.offset, reference.offset);
        EXPECT_LE(std::abs(g.duration - reference.duration), period);
    }
}
