// The pieces of the general engine on their own: destination sizes, per-axis scale and start,
// the integer-part rule, the linear and cubic taps at the image borders, and the row passes on
// hand-worked values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "resize/general/resize_cubic.h"
#include "resize/general/resize_linear.h"
#include "resize/general/resize_general_internal.h"

namespace {

using kelvor::AxisPlan;
using kelvor::ResizeMethod;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMaxDouble = std::numeric_limits<double>::max();
constexpr double kTiniest = std::numeric_limits<double>::denorm_min();

TEST(ResizeMapping, DestinationCount) {
    struct Case {
        int32_t roi;
        double factor;
        int32_t dst;
        int32_t expected;
    };
    const Case kCases[] = {
        {10, 0.05, 5, 1},          // P = 0.5: at least one
        {10, 2.0, 30, 20},         // smaller than the region
        {10, 2.0, 8, 8},           // capped by the region
        {3, 0.99999997, 10, 3},    // P = 2.99999991 lies within 1e-7 of 3
        {3, 0.9999999, 10, 2},     // P = 2.9999997 does not
        {3, 1e300, 7, 7},          // P far beyond 32 bits saturates
        {3, kInf, 7, 7},
        {5, kMaxDouble, 9, 9},
        {2147483647, 2.0, 100, 100},
        {1, kTiniest, 4, 1},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(kelvor::destinationCount(c.roi, c.factor, c.dst), c.expected) << c.roi << " x " << c.factor;
}

TEST(ResizeMapping, ScaleAndStartPerMethod) {
    struct Case {
        const char* what;
        ResizeMethod method;
        int32_t roi;
        double factor;
        double scale;
        double start;
    };
    const float floatThird = 1.0f / 3.0f;  // its reciprocal in double is 2.9999999105930355
    const Case kCases[] = {
        {"nearest whole factor replicates", ResizeMethod::Nearest, 4, 3.0, 1.0 / 3.0, 0.0},
        {"nearest whole reciprocal decimates", ResizeMethod::Nearest, 16, 0.25, 4.0, 0.0},
        {"nearest double third is a whole reciprocal", ResizeMethod::Nearest, 9, 1.0 / 3.0, 3.0, 0.0},
        {"nearest 1.5 is corner-aligned plus half", ResizeMethod::Nearest, 10, 1.5, 9.0 * (1.0 / 14.0), 0.5},
        {"nearest 0.3", ResizeMethod::Nearest, 10, 0.3, 4.5, 0.5},
        {"nearest float third is not whole", ResizeMethod::Nearest, 9, double(floatThird),
         8.0 * (1.0 / (9.0 * double(floatThird) - 1.0)), 0.5},
        {"nearest huge whole factor", ResizeMethod::Nearest, 3, 1e300, 1e-300, 0.0},
        {"linear corner-aligned", ResizeMethod::Linear, 10, 2.0, 9.0 * (1.0 / 19.0), 0.0},
        {"linear whole factor is not special", ResizeMethod::Linear, 4, 3.0, 3.0 * (1.0 / 11.0), 0.0},
        {"cubic P at most 1 samples the first pixel", ResizeMethod::Cubic, 10, 0.1, 0.0, 0.0},
    };
    for (const Case& c : kCases) {
        const AxisPlan plan = kelvor::planAxis(c.method, c.roi, c.factor, 1000);
        EXPECT_EQ(plan.scale, c.scale) << c.what;
        EXPECT_EQ(plan.start, c.start) << c.what;
    }
    // A reciprocal too large for any integer is still tested for wholeness safely.
    const AxisPlan tiny = kelvor::planAxis(ResizeMethod::Nearest, 7, kTiniest, 5);
    EXPECT_EQ(tiny.count, 1);
    EXPECT_EQ(tiny.start, 0.0);
}

TEST(ResizeMapping, IntegerPartCountsNearWholeAsWhole) {
    EXPECT_EQ(kelvor::integerPart(1.9999999999999998, 10), 2);
    EXPECT_EQ(kelvor::integerPart(2.99999995, 10), 3);  // 5e-8 below
    EXPECT_EQ(kelvor::integerPart(2.9999998, 10), 2);   // 2e-7 below
    EXPECT_EQ(kelvor::integerPart(5.5, 3), 3);          // clamped to the last index
    EXPECT_EQ(kelvor::integerPart(-0.5, 3), 0);
    EXPECT_EQ(kelvor::integerPart(kInf, 3), 3);
    EXPECT_EQ(kelvor::integerPart(std::nan(""), 3), 0);
}

TEST(ResizeTables, LinearTaps) {
    struct Case {
        double c;
        int32_t last;
        int32_t index;
        int32_t weight;
    };
    const Case kCases[] = {
        {1.0 / 3.0, 5, 0, 5461},       // 16384 / 3 truncated
        {0.5, 5, 0, 8192},
        {2.0 - 1e-9, 5, 2, 0},         // a hair below 2 counts as 2, and its weight truncates to 0
        {5.0, 5, 4, 16384},            // the last image pixel: all weight on it
        {4.9999999999, 5, 4, 16384},
        {0.0, 0, -1, 16384},           // the region starts on the last image pixel
        {7.25, 5, 4, 16384},           // past the image: clamped onto the last pixel
    };
    for (const Case& c : kCases) {
        const kelvor::LinearTap tap = kelvor::linearTap(c.c, c.last);
        EXPECT_EQ(tap.index, c.index) << c.c;
        EXPECT_EQ(tap.weight, c.weight) << c.c;
    }
    // Column pairs carry both weights.
    int32_t indices[3];
    int16_t pairs[6];
    kelvor::fillLinearCols({3, 0.5, 0.0}, 1, indices, pairs);
    EXPECT_EQ(std::vector<int32_t>(indices, indices + 3), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(std::vector<int16_t>(pairs, pairs + 6), (std::vector<int16_t>{16384, 0, 8192, 8192, 0, 16384}));
}

TEST(ResizeTables, CubicTapsShiftInwardAtTheBorders) {
    struct Case {
        const char* what;
        int32_t roiOrigin;
        int32_t image;
        AxisPlan plan;
        std::vector<int32_t> indices;
        std::vector<float> fractions;
    };
    const Case kCases[] = {
        {"four-pixel image uses 0..3 throughout", 0, 4, {4, 1.0, 0.0}, {1, 1, 1, 1}, {-1.0f, 0.0f, 1.0f, 2.0f}},
        {"first image pixel: t in [-1, 0)", 0, 10, {2, 0.5, 0.0}, {1, 1}, {-1.0f, -0.5f}},
        {"middle region reads the row above", 3, 10, {2, 1.0, 0.0}, {0, 1}, {0.0f, 0.0f}},
        {"second-to-last and last image pixel", 6, 10, {4, 1.0, 0.0}, {0, 1, 1, 1}, {0.0f, 0.0f, 1.0f, 2.0f}},
        {"beyond the image clamps onto the last pixel", 0, 10, {2, 11.0, 0.0}, {1, 7}, {-1.0f, 2.0f}},
    };
    for (const Case& c : kCases) {
        std::vector<int32_t> indices(c.plan.count);
        std::vector<float> fractions(c.plan.count);
        kelvor::fillCubicTable(c.plan, c.roiOrigin, c.image, indices.data(), fractions.data());
        EXPECT_EQ(indices, c.indices) << c.what;
        EXPECT_EQ(fractions, c.fractions) << c.what;
    }
    // Coordinate 8.5 in a 10-pixel image: centre 8 is the second-to-last pixel, so the four are
    // 6..9 around centre 7 and t = 1.5.
    int32_t index;
    float t;
    kelvor::fillCubicTable({1, 0.0, 8.5}, 0, 10, &index, &t);
    EXPECT_EQ(index, 7);
    EXPECT_EQ(t, 1.5f);
}

TEST(ResizePasses, LinearRowAndBlend) {
    const int32_t zero[] = {0};
    const int16_t half[] = {8192, 8192};
    const int16_t last[] = {0, 16384};
    uint16_t row[1];
    const uint8_t s8[] = {0, 255};
    kelvor::linearRowTail(s8, 0, 1, zero, half, row);
    EXPECT_EQ(row[0], 8160);  // 127.5 with 6 fraction bits
    uint8_t d8[1];
    kelvor::linearBlendTail(d8, 0, 1, 0, row, row);
    EXPECT_EQ(d8[0], 128);    // 127.5 rounds up
    kelvor::linearRowTail(s8, 0, 1, zero, last, row);
    EXPECT_EQ(row[0], 255 * 64);
    kelvor::linearBlendTail(d8, 0, 1, 16384, row, row);
    EXPECT_EQ(d8[0], 255);

    const uint16_t s16[] = {0, 65535};
    kelvor::linearRowTail(s16, 0, 1, zero, half, row);
    EXPECT_EQ(row[0], 32768);
    uint16_t d16[1];
    kelvor::linearBlendTail(d16, 0, 1, 8192, row, row);
    EXPECT_EQ(d16[0], 32768);
    const uint16_t upper[] = {0};
    const uint16_t lower[] = {65535};
    kelvor::linearBlendTail(d16, 0, 1, 16384, upper, lower);
    EXPECT_EQ(d16[0], 65535);
}

// Four samples around the centre (index 1) and the float the horizontal pass gives at t.
struct CubicRowCase {
    const char* what;
    int32_t s[4];
    float t;
    float expected;
};
const CubicRowCase kCubicRows[] = {
    {"t = 0 reproduces the centre", {17, 200, 3, 90}, 0.0f, 200.0f},
    {"t = -1 reproduces the sample before", {17, 200, 3, 90}, -1.0f, 17.0f},
    {"t = 1 reproduces the sample after", {17, 200, 3, 90}, 1.0f, 3.0f},
    // R = 3 * CubicThird at t = 2: 1 + (1 - 11 * 1.0000000298) - ... = 0.99999967, as float:
    {"t = 2 carries the float third", {3, 0, 3, 1}, 2.0f, 0.99999964f},
    {"halfway up a step", {0, 0, 255, 255}, 0.5f, 127.5f},
    {"overshoot below zero", {255, 0, 0, 0}, 0.5f, -15.9375f},
};

TEST(ResizePasses, CubicRow) {
    for (const CubicRowCase& c : kCubicRows) {
        const int32_t centre[] = {1};
        const float t[] = {c.t};
        float out[1];
        const uint8_t s8[] = {uint8_t(c.s[0]), uint8_t(c.s[1]), uint8_t(c.s[2]), uint8_t(c.s[3])};
        kelvor::cubicRowTail(s8, 0, 1, centre, t, out);
        EXPECT_EQ(out[0], c.expected) << c.what;
        const uint16_t s16[] = {uint16_t(c.s[0]), uint16_t(c.s[1]), uint16_t(c.s[2]), uint16_t(c.s[3])};
        kelvor::cubicRowTail(s16, 0, 1, centre, t, out);
        EXPECT_EQ(out[0], c.expected) << c.what;
    }
    EXPECT_EQ(double(0.99999964f), 0.9999996423721313);
}

TEST(ResizePasses, CubicBlendTruncatesAndClamps) {
    uint8_t d8[1];
    const float mid[] = {127.5f};
    kelvor::cubicBlendTail(d8, 0, 1, 0.0f, mid, mid, mid, mid);
    EXPECT_EQ(d8[0], 127);  // truncated, not rounded
    const float negative[] = {-15.9375f};
    kelvor::cubicBlendTail(d8, 0, 1, 0.0f, negative, negative, negative, negative);
    EXPECT_EQ(d8[0], 0);
    const float almostOne[] = {0.99999964f};
    kelvor::cubicBlendTail(d8, 0, 1, 0.0f, almostOne, almostOne, almostOne, almostOne);
    EXPECT_EQ(d8[0], 0);    // 0.99999964 + 1e-7 is still below 1
    const float nearlyTwo[] = {1.99999995f};
    kelvor::cubicBlendTail(d8, 0, 1, 0.0f, nearlyTwo, nearlyTwo, nearlyTwo, nearlyTwo);
    EXPECT_EQ(d8[0], 2);    // within 1e-7 of 2
    const float big[] = {300.0f};
    kelvor::cubicBlendTail(d8, 0, 1, 0.0f, big, big, big, big);
    EXPECT_EQ(d8[0], 255);

    // 16u 65535, 65535, 0, 0 at t = -0.5 (first image row) overshoots and clamps.
    const float full[] = {65535.0f};
    const float none[] = {0.0f};
    uint16_t d16[1];
    kelvor::cubicBlendTail(d16, 0, 1, -0.5f, full, full, none, none);
    EXPECT_EQ(d16[0], 65535);
    // The same samples horizontally: the unclamped value lies above the sample range.
    const uint16_t s16[] = {65535, 65535, 0, 0};
    const int32_t centre[] = {1};
    const float t[] = {-0.5f};
    float out[1];
    kelvor::cubicRowTail(s16, 0, 1, centre, t, out);
    EXPECT_GT(out[0], 65535.0f);
}

}  // namespace
