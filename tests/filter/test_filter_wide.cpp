// Wide rows through both filters: the long runs of the vector versions (32 pixels), their
// remainders, kernels of even and odd widths, coefficients within and beyond 16 bits (which
// select different sum paths), the integer form of exact 16-bit kernels, and kernels wider than
// the converted window rows. Every pixel is compared exactly with the per-pixel reference, on
// sources that end at the last pixel a window may read.
#include <gtest/gtest.h>

#include <cstdint>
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

// Coefficients: small ones, ones filling 16 bits, and a mixture with some beyond 16 bits.
std::vector<int32_t> wideKernel(std::mt19937& rng, int64_t n, int kind) {
    // The ranges are inclusive: half spans the whole signed 16-bit range, and beyond reaches about
    // 91 times further, so a draw from it nearly always exceeds 16 bits but may still fit.
    std::uniform_int_distribution<int32_t> small(-9, 9), half(-32768, 32767), beyond(-3000000, 3000000);
    std::vector<int32_t> k;
    // Kind 2 takes coefficients 0, 3, 6 and so on from the widest range and the others from -9..9.
    // Because index 0 is one of them, even a 1x1 kernel gets a wide draw.
    for (int64_t i = 0; i < n; ++i) k.push_back(kind == 0 ? small(rng) : kind == 1 ? half(rng) : (i % 3 ? small(rng) : beyond(rng)));
    return k;
}

TEST(FilterWide, Rows8uMatchReference) {
    std::mt19937 rng(4242);
    static const int32_t kDivisors[] = {1, 2, 16, 256, 3, 7, 729, -5};
    // With 240 rounds and the kind taken as iter % 3, each kind of coefficient gets 80 rounds. All
    // other choices come from the one seeded generator, so an added or removed draw changes every
    // later case.
    for (int iter = 0; iter < 240; ++iter) {
        // Widths run from 20 to 149, so some rows are shorter than one 32-pixel run and others
        // hold up to four runs and a remainder: 149 = 4 * 32 + 21.
        const int32_t width = int32_t(rng() % 130 + 20);
        const int32_t height = int32_t(rng() % 3 + 1);
        const ImageSize ks{int32_t(rng() % 9 + 1), int32_t(rng() % 4 + 1)};
        // The anchor lies inside the kernel, 0 to size - 1 on each axis, so the window can extend
        // to either side of the pixel it produces.
        const ImagePoint anchor{int32_t(rng() % uint32_t(ks.width)), int32_t(rng() % uint32_t(ks.height))};
        const auto kernel = wideKernel(rng, int64_t{ks.width} * ks.height, int(iter % 3));
        const FilterArgs a{ks, anchor, kDivisors[rng() % std::size(kDivisors)]};
        const ImageSize roi{width, height};
        // The source needs more columns than the roi, because the windows of the edge pixels reach
        // outside it. Its step is therefore computed from m.width, while the destination step uses
        // the plain width.
        const filtertest::Margins m = filtertest::marginsFor(roi, ks, anchor);
        FilterSource<uint8_t> src(roi, ks, anchor, testimg::stepFor<uint8_t>(m.width, int32_t(rng() % 3)));
        src.image().fillRandom(rng);
        GuardedImage<uint8_t> dst(width, height, testimg::stepFor<uint8_t>(width, int32_t(rng() % 3)));
        const std::string what = "iter " + std::to_string(iter) + " width " + std::to_string(width) + " kernel " +
                                 std::to_string(ks.width) + "x" + std::to_string(ks.height);
        // The status is asserted before any pixel is read, so a rejected call is reported as such
        // and not as a mismatch at 0,0.
        ASSERT_EQ(generic::Filter_8u_C1R(src.origin(), src.image().step(), dst.ptr(), dst.step(), roi, kernel.data(),
                                         ks, anchor, a.divisor),
                  StatusOk)
            << what;
        // Both sides are converted to int because gtest would otherwise print uint8_t values as
        // characters.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                ASSERT_EQ(int(dst.get(x, y)), int(filtertest::reference8u(src, kernel, a, x, y)))
                    << what << " at " << x << "," << y;
        std::string where;
        // Correct pixels do not rule out writes beside them, so the canaries around the
        // destination are checked as well, in every round.
        ASSERT_TRUE(dst.canariesIntact(&where)) << what << ": " << where;
    }
}

// Kernel kinds of the 16-bit filter: small coefficients over powers of two (exact, negative
// exponent), even coefficients over 1 (exact, positive exponent), large ones over 1 and small
// ones over 729 or 3 (double sums), and rows wider than the converted window rows.
struct Kind16s {
    const char* what;
    // Inclusive bounds of the draw, before the doubling that even asks for.
    int32_t lowest, highest;
    // The test picks an entry with rng() % 3, so all three must be filled; a kind with a single
    // divisor repeats it.
    int32_t divisors[3];
    bool even;
    // Upper limit of the kernel width, not a fixed width: the last kind draws 1 to 70, so it also
    // produces narrow kernels.
    int32_t maxWidth;
};
const Kind16s kKinds16s[] = {
    {"exact, over powers of two", -9, 9, {1, 16, 256}, false, 9},
    {"exact, even over one", -40, 40, {1, 1, 1}, true, 9},
    {"doubles, large over one", -5000000, 5000000, {1, 1, 1}, false, 9},
    {"doubles, over 729 or 3", -9, 9, {729, 3, -7}, false, 9},
    {"wider than converted rows", -3, 3, {1, 2, 5}, false, 70},
};

TEST(FilterWide, Rows16sMatchReference) {
    std::mt19937 rng(4343);
    for (int iter = 0; iter < 200; ++iter) {
        // Five kinds over 200 rounds give each one 40 rounds.
        const Kind16s& kind = kKinds16s[size_t(iter) % std::size(kKinds16s)];
        const int32_t width = int32_t(rng() % 130 + 20);
        const int32_t height = int32_t(rng() % 3 + 1);
        const ImageSize ks{int32_t(rng() % uint32_t(kind.maxWidth) + 1), int32_t(rng() % 3 + 1)};
        const ImagePoint anchor{int32_t(rng() % uint32_t(ks.width)), int32_t(rng() % uint32_t(ks.height))};
        std::uniform_int_distribution<int32_t> coef(kind.lowest, kind.highest);
        std::vector<int32_t> kernel;
        // Doubling after the draw guarantees even values: -40..40 becomes the even numbers from
        // -80 to 80, which leaves a common factor of two for a positive exponent.
        for (int64_t i = 0; i < int64_t{ks.width} * ks.height; ++i) kernel.push_back(coef(rng) * (kind.even ? 2 : 1));
        const FilterArgs a{ks, anchor, kind.divisors[rng() % 3]};
        const ImageSize roi{width, height};
        const filtertest::Margins m = filtertest::marginsFor(roi, ks, anchor);
        // The doubled draw is 0, 2 or 4, so it stays a multiple of the 2-byte sample size.
        FilterSource<int16_t> src(roi, ks, anchor, testimg::stepFor<int16_t>(m.width, 2 * int32_t(rng() % 3)),
                                  rng() % 2);
        src.image().fillRandom(rng);
        GuardedImage<int16_t> dst(width, height, testimg::stepFor<int16_t>(width, 2 * int32_t(rng() % 3)));
        const std::string what = std::string(kind.what) + ", iter " + std::to_string(iter) + " width " +
                                 std::to_string(width) + " kernel " + std::to_string(ks.width) + "x" +
                                 std::to_string(ks.height) + " divisor " + std::to_string(a.divisor);
        ASSERT_EQ(generic::Filter_16s_C1R(src.origin(), src.image().step(), dst.ptr(), dst.step(), roi,
                                          kernel.data(), ks, anchor, a.divisor),
                  StatusOk)
            << what;
        // Unlike reference8u, the 16-bit reference works on float coefficients with the divisor
        // already applied. They are the same for every pixel, so they are computed once before the
        // loops.
        const std::vector<float> scaled = filtertest::scaledKernel(kernel, a.divisor);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                ASSERT_EQ(dst.get(x, y), filtertest::reference16s(src, scaled, a, x, y))
                    << what << " at " << x << "," << y;
        std::string where;
        ASSERT_TRUE(dst.canariesIntact(&where)) << what << ": " << where;
    }
}

// The integer form of exact kernels: c = M * 2^emin with 16-bit M and 32768 * sum |M| < 2^31.
TEST(FilterExactPlan, IntegerFormOfTheCoefficients) {
    struct Case {
        const char* what;
        std::vector<float> kernel;
        bool usable;
        int32_t exponent;
        std::vector<int16_t> m;
    };
    const Case cases[] = {
        {"binomial over 16", {0.0625f, 0.125f, 0.0625f}, true, -4, {1, 2, 1}},
        {"even over one", {2.0f, -4.0f, 2.0f}, true, 1, {1, -2, 1}},
        {"zeros keep the exponent of the rest", {0.0f, 3.0f, 0.0f}, true, 0, {0, 3, 0}},
        {"largest 16-bit integer", {32767.0f}, true, 0, {32767}},
        {"sum of 2^16 would reach 2^31", {32767.0f, 32767.0f, 2.0f}, false, 0, {}},
        {"a 24-bit significand", {float(1.0 / 729.0)}, false, 0, {}},
        {"exponents 16 apart", {65536.0f, 1.0f}, false, 0, {}},
        {"tiny power of two", {float(1.0 / 2147483648.0)}, true, -31, {1}},
    };
    for (const Case& c : cases) {
        kelvor::FilterExactPlan plan;
        ASSERT_EQ(kelvor::filterExactPlan(c.kernel.data(), int64_t(c.kernel.size()), 1, plan), c.usable)
            << c.what;
        if (!c.usable) continue;
        EXPECT_EQ(plan.exponent, c.exponent) << c.what;
        for (size_t i = 0; i < c.m.size(); ++i) EXPECT_EQ(plan.coefficient[i], c.m[i]) << c.what << " " << i;
    }
    std::vector<float> many(size_t(kelvor::kExactPlanMaxCoefficients) + 1, 0.0f);
    kelvor::FilterExactPlan plan;
    EXPECT_FALSE(kelvor::filterExactPlan(many.data(), 1, int64_t(many.size()), plan))
        << "too many coefficients";
    // One column of the most coefficients: the most lanes, two per coefficient.
    EXPECT_TRUE(kelvor::filterExactPlan(many.data(), 1, int64_t(many.size()) - 1, plan)) << "all zero";
}

}  // namespace
