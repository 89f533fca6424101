// nuqiFilter_8u_C1R: the divisor classes and their roundings, the mirrored kernel, wrapping
// sums and a seeded comparison with the per-pixel reference (the check order and the row runs
// are in test_filter_pixel_types.cpp).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "filter/filter_plans.h"
#include "filter_reference.h"
#include "filter_source.h"
#include "frame/generic_ops.h"
#include "support/guarded_image.h"

namespace {

using filtertest::FilterArgs;
using filtertest::FilterSource;
using testimg::GuardedImage;

// The two int32 extremes serve as coefficients as well as divisors. They are what push a product
// past 32 bits, push T + 1 past int32, and give a divisor whose magnitude, 2^31, has no positive
// int32 counterpart.
constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();

// The region is taken from the size of dst, so src has to be built for that same region. Only a
// bare pointer to the coefficients is passed on, so the kernel must hold kernelSize.width *
// kernelSize.height entries.
Status filter(const FilterSource<uint8_t>& src, GuardedImage<uint8_t>& dst, const std::vector<int32_t>& kernel,
              const FilterArgs& a) {
    return generic::Filter_8u_C1R(src.origin(), src.image().step(), dst.ptr(), dst.step(),
                                  {dst.width(), dst.height()}, kernel.data(), a.kernelSize, a.anchor, a.divisor);
}

// ---- FilterDivisorPlan ---------------------------------------------------------------------

struct PlanCase {
    int32_t divisor;
    kelvor::FilterDivisorClass divisorClass;
    // Base-two logarithm of the divisor in the shift class, 0 in the other two.
    int32_t shift;
    // Added to the sum before the shift. It is 1 for every shift rather than half the divisor, so
    // over 4 a sum of 6 gives (6 + 1) >> 2 = 1 and a sum of 7 gives 8 >> 2 = 2.
    int32_t roundAdd;
    // Stays 1.0f in the classes that do not multiply by it.
    float reciprocal;
};

// The expected reciprocals are divided in double and then rounded once to single. For kMax32 that
// rounding lands on 2^-31, the same magnitude as for kMin32.
const PlanCase kPlanCases[] = {
    {1, kelvor::DivisorOne, 0, 0, 1.0f},
    {2, kelvor::DivisorShift, 1, 1, 1.0f},
    {4, kelvor::DivisorShift, 2, 1, 1.0f},
    {1 << 30, kelvor::DivisorShift, 30, 1, 1.0f},
    {3, kelvor::DivisorReciprocal, 0, 0, float(1.0 / 3.0)},
    {6, kelvor::DivisorReciprocal, 0, 0, float(1.0 / 6.0)},
    {kMax32, kelvor::DivisorReciprocal, 0, 0, float(1.0 / 2147483647.0)},
    {-1, kelvor::DivisorReciprocal, 0, 0, -1.0f},
    {-2, kelvor::DivisorReciprocal, 0, 0, -0.5f},  // a negative power of two never shifts
    {kMin32, kelvor::DivisorReciprocal, 0, 0, -1.0f / 2147483648.0f},
};

TEST(FilterDivisorPlan, ClassifiesTheDivisor) {
    for (const PlanCase& c : kPlanCases) {
        const kelvor::FilterDivisorPlan p = kelvor::filterDivisorPlan(c.divisor);
        EXPECT_EQ(p.divisorClass, c.divisorClass) << c.divisor;
        EXPECT_EQ(p.shift, c.shift) << c.divisor;
        EXPECT_EQ(p.roundAdd, c.roundAdd) << c.divisor;
        // Compared exactly, since one step in the last place can flip a result at one half: 3 over
        // 6 reaches 0.5 only because single(1 / 6) lies slightly above 1/6.
        EXPECT_EQ(p.reciprocal, c.reciprocal) << c.divisor;
    }
}

// ---- One pixel through a 1x1 kernel: the sum is T = k * p (wrapped), then the divisor rule ---

struct PixelCase {
    const char* what;
    int32_t k;
    uint8_t p;
    int32_t divisor;
    uint8_t expected;
};

// Reciprocal rows follow floor(v + 0.5): T -5 over -2 is 2.5, plus 0.5 is 3. In the shift row with
// T 2^31-1, adding 1 in 32 bits would turn the sum negative and give 0 instead of 255.
const PixelCase kPixelCases[] = {
    {"one: the sum itself", 1, 100, 1, 100},
    {"one: negative sum gives 0", -3, 5, 1, 0},
    {"one: 300 saturates", 3, 100, 1, 255},
    {"one: the sum wraps before the clamp", kMin32 + 3, 2, 1, 6},  // 2^32 + 6 wraps to 6
    {"shift 4: T 5", 1, 5, 4, 1},
    {"shift 4: T 6 still rounds down", 1, 6, 4, 1},
    {"shift 4: T 7 rounds up", 1, 7, 4, 2},
    {"shift 4: T 8", 1, 8, 4, 2},
    {"shift 2: T 1 rounds half up", 1, 1, 2, 1},
    {"shift 2: T 3 rounds half up", 1, 3, 2, 2},
    {"shift 2: T 0", 0, 9, 2, 0},
    {"shift 2: negative T gives 0", -1, 1, 2, 0},
    {"shift 2: T 2^31-1 needs 64 bits for T+1", kMax32, 1, 2, 255},
    {"shift 2^30: T 2^31-1", kMax32, 1, 1 << 30, 2},
    {"shift 2^30: T 2^30 + 5", (1 << 30) + 5, 1, 1 << 30, 1},
    {"reciprocal 3: T 4", 1, 4, 3, 1},
    {"reciprocal 3: T 5", 1, 5, 3, 2},
    {"reciprocal 6: T 3 is just above one half", 1, 3, 6, 1},
    {"reciprocal 3: T 255", 1, 255, 3, 85},
    {"reciprocal -1: T -7", -1, 7, -1, 7},
    {"reciprocal -1: T 7 is negative", 1, 7, -1, 0},
    {"reciprocal -2: T -5 rounds half up", -1, 5, -2, 3},
    {"reciprocal -1: T -2^31 gives v + 0.5 beyond int32", kMin32, 1, -1, 255},
    {"reciprocal -2^31: T -2^31", kMin32, 1, kMin32, 1},
    {"reciprocal -2^31: 3 * -2^31 wraps to -2^31", kMin32, 3, kMin32, 1},
    {"reciprocal 7: T 2^31-1 saturates", kMax32, 1, 7, 255},
};

TEST(Filter8u, DivisorRules) {
    for (const PixelCase& c : kPixelCases) {
        // With a 1x1 kernel anchored at 0,0 the window is the pixel itself, so neither mirroring
        // nor neighbours can affect the result.
        const FilterArgs a{{1, 1}, {0, 0}, c.divisor};
        FilterSource<uint8_t> src({1, 1}, a.kernelSize, a.anchor, 1);
        src.set(0, 0, c.p);
        GuardedImage<uint8_t> dst(1, 1, 1);
        // The braces make a vector with the single element c.k, not one of c.k elements.
        ASSERT_EQ(filter(src, dst, {c.k}, a), StatusOk) << c.what;
        EXPECT_EQ(int(dst.get(0, 0)), int(c.expected)) << c.what;
        EXPECT_TRUE(dst.canariesIntact()) << c.what;
    }
}

// 1x3 kernel 1 2 3 anchored at its middle over the row 10 20 30 40 (columns -1..2): the first
// coefficient meets the rightmost pixel, 3*10 + 2*20 + 1*30 = 100 and 3*20 + 2*30 + 1*40 = 160.
// The same kernel standing as a column mirrors vertically.
TEST(Filter8u, KernelIsMirrored) {
    // The coefficients are asymmetric so that the direction shows: without mirroring the results
    // would be 1*10 + 2*20 + 3*30 = 140 and 200.
    const std::vector<int32_t> k{1, 2, 3};
    {
        const FilterArgs a{{3, 1}, {1, 0}, 1};
        FilterSource<uint8_t> src({2, 1}, a.kernelSize, a.anchor, 4);
        // Anchor 1 makes the window of x cover x-1 to x+1, so two output pixels need four source
        // columns, which fill the step of 4 completely.
        for (int u = -1; u <= 2; ++u) src.set(u, 0, uint8_t(10 * (u + 2)));
        GuardedImage<uint8_t> dst(2, 1, 2);
        ASSERT_EQ(filter(src, dst, k, a), StatusOk);
        EXPECT_EQ(dst.get(0, 0), 100);
        EXPECT_EQ(dst.get(1, 0), 160);
        EXPECT_TRUE(dst.canariesIntact());
    }
    {
        const FilterArgs a{{1, 3}, {0, 1}, 1};
        FilterSource<uint8_t> src({1, 2}, a.kernelSize, a.anchor, 3);
        // The same four values run down the rows here, so the expected results stay 100 and 160.
        for (int v = -1; v <= 2; ++v) src.set(0, v, uint8_t(10 * (v + 2)));
        GuardedImage<uint8_t> dst(1, 2, 5);
        ASSERT_EQ(filter(src, dst, k, a), StatusOk);
        EXPECT_EQ(dst.get(0, 0), 100);
        EXPECT_EQ(dst.get(0, 1), 160);
        EXPECT_TRUE(dst.canariesIntact());
    }
}

// A 5x5 kernel of ones over ones: T = 25. Over 50 the single-precision reciprocal makes
// v = 25 * 0.019999999552965164 = 0.49999998882, just below one half: 0. Over 25 it is 1.
TEST(Filter8u, FiveByFiveOverFifty) {
    const std::vector<int32_t> ones(25, 1);
    for (auto [divisor, expected] : {std::pair{50, 0}, std::pair{25, 1}}) {
        // The window reaches two pixels to every side, so the 3x2 region reads 7x6 source pixels;
        // the step of 9 leaves two bytes of padding per row.
        const FilterArgs a{{5, 5}, {2, 2}, divisor};
        FilterSource<uint8_t> src({3, 2}, a.kernelSize, a.anchor, 9);
        src.image().fill([](int32_t, int32_t) { return uint8_t{1}; });
        GuardedImage<uint8_t> dst(3, 2, 4);
        ASSERT_EQ(filter(src, dst, ones, a), StatusOk);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(int(dst.get(x, y)), expected) << divisor;
        EXPECT_TRUE(dst.canariesIntact());
    }
}

// ---- Seeded comparison with the reference ------------------------------------------------------

// Kernels of three kinds: small coefficients (results spread over 0..255), large random 32-bit
// coefficients (the sums wrap), and a mixture.
std::vector<int32_t> randomKernel(std::mt19937& rng, int64_t n, int kind) {
    std::vector<int32_t> k(static_cast<size_t>(n));
    // The small range leans positive, which keeps many sums above zero where a symmetric one would
    // clamp about half of them to 0.
    std::uniform_int_distribution<int32_t> small(-6, 9), any(kMin32, kMax32);
    for (auto& c : k) c = kind == 0 ? small(rng) : kind == 1 ? any(rng) : (rng() % 4 == 0 ? any(rng) : small(rng));
    return k;
}

int32_t randomDivisor(std::mt19937& rng, const std::vector<int32_t>& k) {
    static const int32_t kDivisors[] = {1, 2, 4, 8, 16, 1 << 30, 3, 5, 7, 9, 50, -1, -2, -3, kMin32, kMax32};
    if (rng() % 5 == 0) {  // the kernel's sum, as a normalising filter would use
        // Summed in 64 bits because up to 25 coefficients of magnitude 2^31 can be added here.
        int64_t sum = 0;
        for (int32_t c : k) sum += c;
        // A zero sum would be rejected as a divisor, and one outside int32 cannot be passed; both
        // fall through to the table, as a kernel of 3 and -3 does.
        if (sum != 0 && sum >= kMin32 && sum <= kMax32) return int32_t(sum);
    }
    return kDivisors[rng() % std::size(kDivisors)];
}

TEST(Filter8u, MatchesReferenceOnRandomImages) {
    // Every choice below draws from this one generator, so adding, removing or reordering a draw
    // changes all the cases after it.
    std::mt19937 rng(20240611);
    for (int iter = 0; iter < 1500; ++iter) {
        // Widths 1..9 cover the runs of four and the single pixels; wider ones the long runs.
        const int32_t width = iter % 3 == 0 ? int32_t(rng() % 40 + 1) : int32_t(rng() % 9 + 1);
        const int32_t height = int32_t(rng() % 4 + 1);
        // Sizes run from 1 to 5 each way. The anchor's remainder is converted to int32_t before 2
        // is subtracted, as the generator's values are unsigned; a kernel width of 3 gives anchors
        // from -2 to 4.
        const ImageSize ks{int32_t(rng() % 5 + 1), int32_t(rng() % 5 + 1)};
        // Anchors inside the kernel mostly, outside it sometimes (they only move the window).
        const ImagePoint anchor{int32_t(rng() % (ks.width + 4)) - 2, int32_t(rng() % (ks.height + 4)) - 2};
        const auto kernel = randomKernel(rng, int64_t{ks.width} * ks.height, int(rng() % 3));
        const FilterArgs a{ks, anchor, randomDivisor(rng, kernel)};
        const ImageSize roi{width, height};
        // Needed before the source is built: its step has to hold m.width pixels, which includes
        // what the windows read beside the region, not just the region's width.
        const filtertest::Margins m = filtertest::marginsFor(roi, ks, anchor);
        FilterSource<uint8_t> src(roi, ks, anchor, testimg::stepFor<uint8_t>(m.width, int32_t(rng() % 4)));
        src.image().fillRandom(rng);
        // Taken after the random fill and compared at the end of the iteration, to show that the
        // filter leaves its source unchanged.
        const auto srcBefore = src.image().snapshot();
        GuardedImage<uint8_t> dst(width, height, testimg::stepFor<uint8_t>(width, int32_t(rng() % 5)));
        const std::string what = "iter " + std::to_string(iter) + " roi " + std::to_string(width) + "x" +
                                 std::to_string(height) + " kernel " + std::to_string(ks.width) + "x" +
                                 std::to_string(ks.height) + " divisor " + std::to_string(a.divisor);
        ASSERT_EQ(filter(src, dst, kernel, a), StatusOk) << what;
        // The reference computes each pixel on its own, so a mismatch names the exact position.
        // ASSERT ends the test at the first one, as later iterations would add little but noise.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                ASSERT_EQ(int(dst.get(x, y)), int(filtertest::reference8u(src, kernel, a, x, y)))
                    << what << " at " << x << "," << y;
        std::string where;
        ASSERT_TRUE(dst.canariesIntact(&where)) << what << ": " << where;
        ASSERT_EQ(src.image().snapshot(), srcBefore) << what;
    }
}

}  // namespace
