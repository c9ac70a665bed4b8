// The motion of one axis on its own: told the time, it reaches the same
// offsets at the same moments however the firings that tell it are spaced.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "driftpane/kineticmotion.h"

namespace {

using driftpane::KineticMotion;
using Phase = KineticMotion::Phase;

// Range 0 to 1000 with edges, as for content much larger than the control.
KineticMotion::Range range(double max = 1000) {
    KineticMotion::Range r;
    r.maxOffset = max;
    return r;
}

// The offsets at each firing of a repeating pattern of gaps (ms), until the
// axis comes to rest; also when it did and how many excursions began.
struct GlideRun {
    std::map<int, double> offsetAt;  // firing time (ms) -> offset
    int restAt = -1;                 // time of the firing that found it at rest
    int excursions = 0;
    double finalOffset = 0;
};

GlideRun run(const std::vector<int>& gaps, double offset, double velocity, double friction = 20,
        KineticMotion::Range r = range()) {
    KineticMotion m;
    m.offset = offset;
    m.velocity = velocity;
    GlideRun out;
    int t = 0;
    for (size_t i = 0; t < 20000; ++i) {
        const int gap = gaps[i % gaps.size()];
        t += gap;
        const KineticMotion::Result res = m.Advance(gap, friction, r);
        out.offsetAt[t] = res.offset;
        out.excursions += res.excursionBegan;
        if (!res.moving) {
            out.restAt = t;
            break;
        }
    }
    out.finalOffset = m.offset;
    return out;
}

TEST(KineticMotion, PunctualStepsFollowTheStepLawExactly) {
    KineticMotion m;
    m.offset = 100;
    m.velocity = 10;
    const double offsets[] = {110, 118, 124.4};
    const double velocities[] = {8, 6.4, 5.12};
    for (int i = 0; i < 3; ++i) {
        const auto r = m.Advance(10, 20, range());
        EXPECT_EQ(r.steps, 1);
        EXPECT_NEAR(r.offset, offsets[i], 1e-12);
        EXPECT_NEAR(r.velocity, velocities[i], 1e-12);
        EXPECT_EQ(r.phase, Phase::Moving);
    }
    // A firing before a whole step is due moves nothing, but keeps the time.
    auto r = m.Advance(4, 20, range());
    EXPECT_EQ(r.steps, 0);
    EXPECT_TRUE(r.moving);
    EXPECT_NEAR(r.offset, 124.4, 1e-12);
    r = m.Advance(6, 20, range());
    EXPECT_EQ(r.steps, 1);
    EXPECT_NEAR(r.offset, 124.4 + 5.12, 1e-12);
}

// Every pattern fires at 60 ms and its multiples: there all of them must
// show the offsets of punctual 10 ms firings, and each comes to rest within
// one of its own gaps of the punctual run.
TEST(KineticMotion, TickPatternsReachTheSameOffsetsAtTheSameTimes) {
    struct Pattern {
        const char* name;
        std::vector<int> gaps;
    };
    const Pattern patterns[] = {
        {"every 20 ms", {20}},
        {"every 30 ms", {30}},
        {"one late firing of 30", {10, 10, 30, 10}},
        {"jitter 7/13/10", {7, 13, 10}},
        {"busy 60 ms", {60}},
    };
    struct Start {
        const char* name;
        double offset, velocity;
    };
    const Start starts[] = {
        {"glide within the range", 100, 10},
        {"one wheel notch", 500, -30},
        {"run beyond the far edge", 900, 60},
        {"run beyond the start edge", 50, -40},
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(s.name);
        const GlideRun reference = run({10}, s.offset, s.velocity);
        ASSERT_GT(reference.restAt, 0);
        for (const Pattern& p : patterns) {
            SCOPED_TRACE(p.name);
            const GlideRun r = run(p.gaps, s.offset, s.velocity);
            ASSERT_GT(r.restAt, 0);
            for (const auto& [t, o] : r.offsetAt)
                if (t % 60 == 0 && t <= reference.restAt) {
                    EXPECT_DOUBLE_EQ(o, reference.offsetAt.at(t)) << t;
                }
            int longest = 0;
            for (int g : p.gaps) longest = std::max(longest, g);
            EXPECT_LE(std::abs(r.restAt - reference.restAt), longest);
            EXPECT_DOUBLE_EQ(r.finalOffset, reference.finalOffset);
            EXPECT_EQ(r.excursions, reference.excursions);
        }
    }
}

TEST(KineticMotion, ExcursionIsReportedOnceAndAStepOnceIsOneStep) {
    KineticMotion m;
    m.offset = 100;
    m.velocity = -500;
    auto r = m.StepOnce(20, range());
    EXPECT_EQ(r.offset, -100);  // -400 after the velocity, then max(-100, -320)
    EXPECT_EQ(r.velocity, -200);
    EXPECT_EQ(r.phase, Phase::Returning);
    EXPECT_TRUE(r.excursionBegan);
    EXPECT_TRUE(r.atStart);
    r = m.Advance(50, 20, range());
    EXPECT_EQ(r.steps, 5);
    EXPECT_FALSE(r.excursionBegan);
    EXPECT_NEAR(r.offset, -100 * std::pow(0.8, 5), 1e-9);
}

TEST(KineticMotion, ALongStallRunsAtMostItsCapOfSteps) {
    KineticMotion m;
    m.offset = 0;
    m.velocity = 1;
    const auto r = m.Advance(1e9, 0, range(1e9));
    EXPECT_EQ(r.steps, KineticMotion::kMaxStepsPerCall);
    EXPECT_EQ(r.offset, KineticMotion::kMaxStepsPerCall);
    EXPECT_EQ(m.pendingMs, 0);
}

TEST(KineticMotion, InputsThatAreNotFiniteNeverComeOut) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double offset, velocity, friction, elapsed;
    };
    const Case cases[] = {
        {"friction NaN", 100, 10, nan, 10},       {"friction +inf", 100, 10, inf, 10},
        {"friction -inf", 100, 10, -inf, 10},     {"friction 1e300", 100, 10, 1e300, 10},
        {"friction -1e300", 100, 10, -1e300, 10}, {"velocity NaN", 100, nan, 20, 10},
        {"velocity +inf", 100, inf, 20, 10},      {"velocity -inf", 100, -inf, 20, 10},
        {"offset NaN", nan, 10, 20, 10},          {"offset -inf", -inf, 10, 20, 10},
        {"elapsed NaN", 100, 10, 20, nan},        {"elapsed -inf", 100, 10, 20, -inf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KineticMotion m;
        m.offset = c.offset;
        m.velocity = c.velocity;
        int firings = 0;
        for (; firings < 5000; ++firings) {
            const auto r = m.Advance(firings == 0 ? c.elapsed : 10, c.friction, range());
            ASSERT_TRUE(std::isfinite(r.offset) && std::isfinite(r.velocity)) << firings;
            ASSERT_LE(std::abs(r.velocity), KineticMotion::kMaxVelocity);
            ASSERT_GE(r.offset, -100);
            ASSERT_LE(r.offset, 1100);
            if (!r.moving) break;
        }
        EXPECT_LT(firings, 5000) << "the glide never ended";
    }
}

}  // namespace

// A glide aimed at a position comes to rest on it exactly, from either side
// and at a friction that swings; a glide that ends elsewhere (more velocity
// was added, or it ran beyond an edge) keeps where the law takes it.
TEST(KineticMotion, AnAimedGlideLandsOnItsAimAndOnlyThere) {
    struct Case {
        const char* name;
        double from, to;  // the aim's start and end
        double aim;       // the landing given to the axis
        double friction;
        bool lands;  // comes to rest exactly on `aim`
    };
    const Case cases[] = {
        {"forwards", 100, 600, 600, 20, true},
        {"backwards to the start", 400.3, 0, 0, 20, true},
        {"to the far edge", 12.7, 1000, 1000, 20, true},
        {"low friction", 100, 900, 900, 2, true},
        {"swinging", 100, 600, 600, 150, true},
        {"more velocity added", 100, 700, 600, 20, false},
        {"beyond the edge", 900, 1100, 990, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double f = c.friction / 100, shortBy = 1e-6;
        KineticMotion m;
        m.offset = c.from;
        m.velocity = (c.to - c.from) * f * (1 - shortBy);
        m.landing = c.aim;
        m.landingSlack = std::abs(c.to - c.from) * shortBy;
        KineticMotion::Result res;
        for (int i = 0; i < 2000 && m.Active(); ++i) res = m.Advance(10, c.friction, range());
        EXPECT_FALSE(res.moving);
        EXPECT_TRUE(std::isnan(m.landing)) << "the aim outlived its glide";
        if (c.lands) {
            EXPECT_EQ(m.offset, c.aim);
        } else {
            EXPECT_NE(m.offset, c.aim);
            EXPECT_NEAR(m.offset, std::clamp(c.to, 0.0, 1000.0), 0.01);
        }
    }
}
