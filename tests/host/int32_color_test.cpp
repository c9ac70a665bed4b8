// host::Int32, host::Rect::Intersection, host::Color HSV, host::ReportException.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "host/color.h"
#include "host/errors.h"
#include "host/int32.h"
#include "host/types.h"

namespace {
// The 32-bit limits the saturating cases below expect, named once so that each table row stays
// readable.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

// Int32 truncates toward zero (2.7 gives 2, -2.7 gives -2), clamps anything beyond the 32-bit
// range, infinities included, to the nearest limit, and maps NaN of either sign to 0.
TEST(Int32, TruncatesSaturatesAndMapsNaN) {
    struct Case {
        double in;
        std::int32_t out;
    } cases[] = {
        {0, 0},
        {-0.0, 0},
        {0.5, 0},
        {-0.5, 0},
        {0.999999, 0},
        {1.0, 1},
        {2.7, 2},
        {-2.7, -2},
        {-1.0, -1},
        {2147483647.0, kMax},
        {2147483646.9, 2147483646},
        {2147483647.5, kMax},
        {2147483648.0, kMax},
        {1e300, kMax},
        {kInf, kMax},
        {-2147483648.0, kMin},
        {-2147483648.5, kMin},
        {-2147483647.9, -2147483647},
        {-1e300, kMin},
        {-kInf, kMin},
        {std::nan(""), 0},
        {-std::nan(""), 0},
    };
    // The input is streamed with each failure, so a failing row names its own case.
    for (const auto& c : cases) EXPECT_EQ(host::Int32(c.in), c.out) << c.in;
}

// Intersection takes the larger left and top and the smaller right and bottom, so disjoint
// rectangles give negative sizes: (0,0,10,10) and (20,20,5,5) give left 20, right min(10,25)=10,
// width 10-20=-10.
TEST(HostRect, IntersectionIn64BitSaturated) {
    struct Case {
        host::Rect a, b, expected;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {20, 20, -10, -10}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},
        // Right of a is 2^31 + ... : computed in 64 bit, not wrapped.
        {{kMax, 0, kMax, 1}, {0, 0, kMax, 1}, {kMax, 0, 0, 1}},
        // Width min(right) - l below INT32_MIN saturates.
        {{kMin, kMin, 0, 0}, {kMax, kMax, 0, 0}, {kMax, kMax, kMin, kMin}},
    };
    // Each row is checked on its own; the streamed fields show which side of a wrong result
    // differs.
    for (const auto& c : cases) {
        host::Rect i = c.a.Intersection(c.b);
        EXPECT_EQ(i, c.expected) << i.Left << "," << i.Top << "," << i.Width << "," << i.Height;
    }
}

// A saturation of 0 gives grey at value times 255 (0.2 gives 51), whatever the hue; alpha defaults
// to 0 unless passed as the fourth argument.
TEST(Color, GreyFromHSV) {
    host::Color g = host::Color::FromHSV(0, 0, 0.2);
    EXPECT_EQ(g.Red, 51);
    EXPECT_EQ(g.Green, 51);
    EXPECT_EQ(g.Blue, 51);
    EXPECT_EQ(g.Alpha, 0);
    EXPECT_DOUBLE_EQ(g.Value(), 0.2);
    EXPECT_EQ(g.Saturation(), 0);
    EXPECT_EQ(g.Hue(), 0);
    EXPECT_EQ(host::Color::FromHSV(0.5, 0, 0.2, 7), host::Color(51, 51, 51, 7));
}

// Value is the largest channel over 255, unrounded, so 0x80 gives exactly 128/255.
TEST(Color, ValueOfHex808080) {
    host::Color c = host::Color::FromHex(0x808080);
    EXPECT_DOUBLE_EQ(c.Value(), 128.0 / 255.0);
    EXPECT_EQ(c.Saturation(), 0);
}

// Hue runs in sixths of a turn, with 1 wrapping back to red; channels round to nearest:
// 255*0.5=127.5 gives 128, and hue 0.25 at value 0.5 gives red 0.5*0.5*255=63.75, so 64. The last
// row shows out-of-range saturation and value clamped to 1 and 0.
TEST(Color, FromHSVPrimaries) {
    struct Case {
        double h, s, v;
        host::Color expected;
    } cases[] = {
        {0, 1, 1, {255, 0, 0}},           {1.0 / 6, 1, 1, {255, 255, 0}},
        {2.0 / 6, 1, 1, {0, 255, 0}},     {3.0 / 6, 1, 1, {0, 255, 255}},
        {4.0 / 6, 1, 1, {0, 0, 255}},     {5.0 / 6, 1, 1, {255, 0, 255}},
        {1, 1, 1, {255, 0, 0}},           {0, 0, 1, {255, 255, 255}},
        {0, 1, 0, {0, 0, 0}},             {0, 0.5, 1, {255, 128, 128}},
        {0.25, 1, 0.5, {64, 128, 0}},     {0, 2, -1, {0, 0, 0}},  // clamped
    };
    for (const auto& c : cases) {
        host::Color got = host::Color::FromHSV(c.h, c.s, c.v);
        EXPECT_EQ(got, c.expected) << c.h << " " << c.s << " " << c.v << " -> " << int(got.Red)
                                   << "," << int(got.Green) << "," << int(got.Blue);
    }
}

// Converting to HSV and back must restore every channel exactly, and Hue must stay in [0, 1).
TEST(Color, HSVRoundTrip) {
    const host::Color colours[] = {
        host::Color::FromHex(0xFF0000), host::Color::FromHex(0x00FF00),
        host::Color::FromHex(0x0000FF), host::Color::FromHex(0x808080),
        host::Color::FromHex(0x123456), host::Color::FromHex(0xFEDCBA),
        host::Color::FromHex(0xC0FFEE), host::Color::FromHex(0x000000),
        host::Color::FromHex(0xFFFFFF), host::Color::FromHex(0x7F3F1F),
    };
    for (const auto& c : colours) {
        host::Color back = host::Color::FromHSV(c.Hue(), c.Saturation(), c.Value(), c.Alpha);
        EXPECT_EQ(back, c) << int(c.Red) << "," << int(c.Green) << "," << int(c.Blue);
        EXPECT_GE(c.Hue(), 0);
        EXPECT_LT(c.Hue(), 1);
    }
    EXPECT_DOUBLE_EQ(host::Color::FromHex(0x0000FF).Hue(), 4.0 / 6);
    EXPECT_DOUBLE_EQ(host::Color::FromHex(0xFF00FF).Hue(), 5.0 / 6);
}

// Each report is one stderr line of program prefix, place and message; a newline in the message
// becomes a space, and null arguments become "?" and "unknown exception".
TEST(ReportException, OneLineOnStderr) {
    testing::internal::CaptureStderr();
    host::ReportException("Timer.Action", "nil object: scroll bounds");
    host::ReportException("here", "two\nlines");
    host::ReportException(nullptr, nullptr);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out,
              "driftpane: Timer.Action: nil object: scroll bounds\n"
              "driftpane: here: two lines\n"
              "driftpane: ?: unknown exception\n");
}

// Guard reports a thrown exception under its place name and returns false; a body that does not
// throw returns true.
TEST(ReportException, GuardReportsAndSwallows) {
    testing::internal::CaptureStderr();
    bool ok = host::Guard("test", [] { throw host::NilObjectException("nil object: x"); });
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
    EXPECT_EQ(out, "driftpane: test: nil object: x\n");
    EXPECT_TRUE(host::Guard("test", [] {}));
}
