// nuqiFilter_16s_C1R: the scaled single-precision coefficients, the window order of the double
// sums, half-away-from-zero rounding and saturation, element steps from odd byte steps, the
// scratch coefficients (failure, release, oversized kernels) and a seeded comparison with the
// per-pixel reference (the two-stage check order and the row runs are in
// test_filter_pixel_types.cpp).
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
#include "memory/aligned_alloc.h"
#include "support/guarded_image.h"
#include "support/test_heap.h"

namespace {

using filtertest::FilterArgs;
using filtertest::FilterSource;
using testimg::GuardedImage;

constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();

// srcStep and dstStep are the byte steps passed to the filter; the images are stored with
// those steps rounded down to even, which is how the filter walks them.
Status filter(const FilterSource<int16_t>& src, int32_t srcStep, GuardedImage<int16_t>& dst, int32_t dstStep,
              const std::vector<int32_t>& kernel, const FilterArgs& a) {
    return generic::Filter_16s_C1R(src.origin(), srcStep, dst.ptr(), dstStep, {dst.width(), dst.height()},
                                   kernel.data(), a.kernelSize, a.anchor, a.divisor);
}
Status filter(const FilterSource<int16_t>& src, GuardedImage<int16_t>& dst, const std::vector<int32_t>& kernel,
              const FilterArgs& a) {
    return filter(src, src.image().step(), dst, dst.step(), kernel, a);
}

// ---- Scaled coefficients -----------------------------------------------------------------------

TEST(FilterScaledKernel, SinglePrecisionProducts) {
    const std::vector<int32_t> k{1, 25, -3, kMax32, 16777217, kMin32};
    struct Case {
        int32_t divisor;
        std::vector<float> expected;
    };
    const float s50 = float(1.0 / 50.0);  // 0.019999999552965164
    const Case cases[] = {
        // Divisor 1: the coefficients only become floats (2^31 - 1 and 2^24 + 1 round).
        {1, {1.0f, 25.0f, -3.0f, 2147483648.0f, 16777216.0f, -2147483648.0f}},
        // 25 * s50 = 0.4999999888 in double rounds to 0.5 in single.
        {50, {s50, 0.5f, float(-3.0 * double(s50)), float(2147483648.0 * double(s50)), float(16777216.0 * double(s50)),
              float(-2147483648.0 * double(s50))}},
        {-2, {-0.5f, -12.5f, 1.5f, -1073741824.0f, -8388608.0f, 1073741824.0f}},
    };
    for (const Case& c : cases) {
        std::vector<float> out(k.size(), -7.0f);
        kelvor::scaleFilterKernel(k.data(), int64_t(k.size()), 1.0 / double(c.divisor), out.data());
        for (size_t i = 0; i < k.size(); ++i) EXPECT_EQ(out[i], c.expected[i]) << c.divisor << " #" << i;
    }
}

// ---- One pixel through a 1x1 kernel ------------------------------------------------------------

struct PixelCase {
    const char* what;
    int32_t k;
    int16_t p;
    int32_t divisor;
    int16_t expected;
};

const PixelCase kPixelCases[] = {
    {"half away from zero: 5 / 2", 1, 5, 2, 3},
    {"half away from zero: -5 / 2", 1, -5, 2, -3},
    {"exact: -4 / 2", 1, -4, 2, -2},
    {"zero sum", 0, 123, 1, 0},
    {"sum 65536 saturates", 65536, 1, 1, 32767},
    {"sum -65536 saturates", 65536, -1, 1, -32768},
    {"-2 * -32768 saturates", -2, -32768, 1, 32767},
    {"edge values pass", 1, -32768, 1, -32768},
    {"divisor 3: 2 * single(1/3)", 1, 2, 3, 1},
    {"divisor 3: -2 * single(1/3)", 1, -2, 3, -1},
    {"divisor -1", 1, 5, -1, -5},
    {"single(25 * single(1/50)) is 0.5", 25, 1, 50, 1},
    {"divisor -2^31", kMin32, 300, kMin32, 300},
};

TEST(Filter16s, RoundingAndSaturation) {
    for (const PixelCase& c : kPixelCases) {
        const FilterArgs a{{1, 1}, {0, 0}, c.divisor};
        FilterSource<int16_t> src({1, 1}, a.kernelSize, a.anchor, 2);
        src.set(0, 0, c.p);
        GuardedImage<int16_t> dst(1, 1, 2);
        ASSERT_EQ(filter(src, dst, {c.k}, a), StatusOk) << c.what;
        EXPECT_EQ(dst.get(0, 0), c.expected) << c.what;
        EXPECT_TRUE(dst.canariesIntact()) << c.what;
    }
}

TEST(Filter16s, KernelIsMirrored) {
    const std::vector<int32_t> k{1, 2, 3};
    const FilterArgs a{{3, 1}, {1, 0}, 1};
    FilterSource<int16_t> src({2, 1}, a.kernelSize, a.anchor, 8);
    for (int u = -1; u <= 2; ++u) src.set(u, 0, int16_t(10 * (u + 2)));
    GuardedImage<int16_t> dst(2, 1, 4);
    ASSERT_EQ(filter(src, dst, k, a), StatusOk);
    EXPECT_EQ(dst.get(0, 0), 100);
    EXPECT_EQ(dst.get(1, 0), 160);
}

// 25 coefficients of single(1/50) = 0.019999999552965164 add up to 0.4999999888241291 over
// pixels of 1: the result is 0, although 25 / 50 is exactly one half.
TEST(Filter16s, FiveByFiveOverFiftyGivesZero) {
    const std::vector<int32_t> ones(25, 1);
    const FilterArgs a{{5, 5}, {2, 2}, 50};
    FilterSource<int16_t> src({6, 3}, a.kernelSize, a.anchor, 20);
    src.image().fill([](int32_t, int32_t) { return int16_t{1}; });
    GuardedImage<int16_t> dst(6, 3, 14);
    ASSERT_EQ(filter(src, dst, ones, a), StatusOk);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(dst.get(x, y), 0);
    EXPECT_TRUE(dst.canariesIntact());
}

// The additions follow the window, top row first and left to right. With divisor 50 the terms
// are B = 32767 * single((2^31 - 1) / 50), then -B, then p = 25 * single(1/50) = 0.49999998882.
// In that order B - B is exact and the sum is p, which rounds to 0. Any order that adds p to
// +-B first loses its low bits (B is about 2^40) and leaves exactly 0.5, which rounds to 1.
TEST(Filter16s, SumsFollowTheWindowOrder) {
    // Along a row: the window's left pixel meets the last coefficient.
    {
        const std::vector<int32_t> k{1, -kMax32, kMax32};
        const FilterArgs a{{3, 1}, {2, 0}, 50};
        FilterSource<int16_t> src({1, 1}, a.kernelSize, a.anchor, 6);
        src.set(0, 0, 32767), src.set(1, 0, 32767), src.set(2, 0, 25);
        GuardedImage<int16_t> dst(1, 1, 2);
        ASSERT_EQ(filter(src, dst, k, a), StatusOk);
        EXPECT_EQ(dst.get(0, 0), 0);
    }
    // Down a column: the window's top pixel meets the last kernel row.
    {
        const std::vector<int32_t> k{1, -kMax32, kMax32};
        const FilterArgs a{{1, 3}, {0, 0}, 50};
        FilterSource<int16_t> src({1, 1}, a.kernelSize, a.anchor, 2);
        src.set(0, -2, 32767), src.set(0, -1, 32767), src.set(0, 0, 25);
        GuardedImage<int16_t> dst(1, 1, 2);
        ASSERT_EQ(filter(src, dst, k, a), StatusOk);
        EXPECT_EQ(dst.get(0, 0), 0);
    }
    // Reversed, the same terms give 1: the case above tells the orders apart.
    {
        const std::vector<int32_t> k{kMax32, -kMax32, 1};
        const FilterArgs a{{3, 1}, {2, 0}, 50};
        FilterSource<int16_t> src({1, 1}, a.kernelSize, a.anchor, 6);
        src.set(0, 0, 25), src.set(1, 0, 32767), src.set(2, 0, 32767);
        GuardedImage<int16_t> dst(1, 1, 2);
        ASSERT_EQ(filter(src, dst, k, a), StatusOk);
        EXPECT_EQ(dst.get(0, 0), 1);
    }
}

// Rows are srcStep / 2 and dstStep / 2 elements apart: odd byte steps lose their last byte, and
// a step of 1 byte makes every row the first row.
TEST(Filter16s, OddStepsRoundDownToWholeElements) {
    const std::vector<int32_t> k{1, 1};  // 2x1 column: the sum of a pixel and the one above
    const FilterArgs a{{1, 2}, {0, 1}, 1};
    const ImageSize roi{3, 2};
    for (int32_t srcStep : {7, 9}) {
        FilterSource<int16_t> src(roi, a.kernelSize, a.anchor, srcStep & ~1);
        src.image().fill([](int32_t x, int32_t y) { return int16_t(100 * y + x); });
        GuardedImage<int16_t> dst(3, 2, 7 & ~1);
        ASSERT_EQ(filter(src, srcStep, dst, 7, k, a), StatusOk) << srcStep;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(dst.get(x, y), int16_t(200 * y + 100 + 2 * x)) << srcStep;
        EXPECT_TRUE(dst.canariesIntact()) << srcStep;
    }
    // Source step 1: the rows above and below are the same row; destination step 1: both rows
    // land on the same place (the second overwrites the first).
    FilterSource<int16_t> src({3, 1}, {1, 1}, {0, 0}, 6);
    src.image().fill([](int32_t x, int32_t) { return int16_t(x + 1); });
    GuardedImage<int16_t> dst(3, 1, 6);
    ASSERT_EQ(generic::Filter_16s_C1R(src.origin(), 1, dst.ptr(), 1, {3, 2}, k.data(), {1, 2}, {0, 1}, 1), StatusOk);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(dst.get(x, 0), int16_t(2 * (x + 1)));
    EXPECT_TRUE(dst.canariesIntact());
}

// One heap request of kW x kH floats (plus the allocator's slack), released before returning.
TEST(Filter16s, ScratchIsOneBlockReleasedOnReturn) {
    const std::vector<int32_t> kernel(15, 1);
    FilterSource<int16_t> src({4, 2}, {5, 3}, {2, 1}, 16);
    GuardedImage<int16_t> dst(4, 2, 8);
    testheap::reset();
    ASSERT_EQ(filter(src, dst, kernel, {{5, 3}, {2, 1}, 15}), StatusOk);
    EXPECT_EQ(testheap::requests(), 1);
    EXPECT_EQ(testheap::lastRequestBytes(), 15 * 4 + int64_t(kelvor::kAlignedSlack));
    EXPECT_EQ(testheap::releases(), 1);
}

TEST(Filter16s, ScratchFailureIsMemoryError) {
    const std::vector<int32_t> kernel(9, 1);
    FilterSource<int16_t> src({4, 2}, {3, 3}, {1, 1}, 12);
    GuardedImage<int16_t> dst(4, 2, 8);
    dst.fill([](int32_t x, int32_t y) { return int16_t(x - y); });
    const auto before = dst.snapshot();
    testheap::reset();
    testheap::failRequest(1);
    EXPECT_EQ(filter(src, dst, kernel, {{3, 3}, {1, 1}, 9}), StatusMemoryError);
    EXPECT_EQ(dst.snapshot(), before);
    // The image pointers are checked only after the allocation: a null src with no memory is a
    // memory error too.
    testheap::failRequest(1);
    EXPECT_EQ(generic::Filter_16s_C1R(nullptr, 12, dst.ptr(), 8, {4, 2}, kernel.data(), {3, 3}, {1, 1}, 9),
              StatusMemoryError);
    EXPECT_EQ(dst.snapshot(), before);
    EXPECT_EQ(testheap::allocations(), 0);
    EXPECT_EQ(testheap::releases(), 0);
    // With memory again the same call works.
    EXPECT_EQ(filter(src, dst, kernel, {{3, 3}, {1, 1}, 9}), StatusOk);
    EXPECT_EQ(testheap::allocations(), testheap::releases());
}

// kW x kH is formed in 64 bits. 65537 x 65537 = 2^32 + 2^17 + 1 would wrap to 131073 in 32
// bits (a block far too small for the coefficients); 46341 x 46341 passes 2^31. Neither can be
// allocated: memory error, without reading the kernel or calling the heap.
TEST(Filter16s, KernelTooLargeForTheAllocator) {
    const std::vector<int32_t> kernel(4, 1);
    std::vector<int16_t> srcBuf(4, 1);
    int16_t out = 5;
    for (ImageSize ks : {ImageSize{65537, 65537}, ImageSize{46341, 46341}, ImageSize{kMax32, 2}}) {
        testheap::reset();
        EXPECT_EQ(generic::Filter_16s_C1R(srcBuf.data(), 2, &out, 2, {1, 1}, kernel.data(), ks, {0, 0}, 1),
                  StatusMemoryError)
            << ks.width << "x" << ks.height;
        EXPECT_EQ(testheap::requests(), 0);
        EXPECT_EQ(out, 5);
    }
}

// ---- Seeded comparison with the reference ------------------------------------------------------

struct RandomCase {
    std::vector<int32_t> kernel;
    FilterArgs args;
    bool smallPixels;
};

// Small coefficients over any divisor, or large ones over a large divisor (so that results
// still land inside the 16-bit range and the double sums round), each over full-range or small
// pixel values.
RandomCase randomCase(std::mt19937& rng, ImageSize ks) {
    RandomCase c;
    c.args.kernelSize = ks;
    c.args.anchor = {int32_t(rng() % (ks.width + 4)) - 2, int32_t(rng() % (ks.height + 4)) - 2};
    const int64_t n = int64_t{ks.width} * ks.height;
    const bool large = rng() % 3 == 0;
    std::uniform_int_distribution<int32_t> small(-9, 9), any(kMin32, kMax32);
    for (int64_t i = 0; i < n; ++i) c.kernel.push_back(large ? any(rng) : small(rng));
    static const int32_t kSmallDivisors[] = {1, 1, 2, 3, 4, 7, 9, 50, -1, -3, 255};
    if (large) {
        const int32_t d = int32_t(rng() % uint32_t(kMax32 - (1 << 24)) + (1 << 24));  // 2^24 .. 2^31 - 1
        c.args.divisor = rng() % 2 ? d : -d;
    } else {
        c.args.divisor = kSmallDivisors[rng() % std::size(kSmallDivisors)];
    }
    c.smallPixels = rng() % 2 == 0;
    return c;
}

TEST(Filter16s, MatchesReferenceOnRandomImages) {
    std::mt19937 rng(1611);
    for (int iter = 0; iter < 1500; ++iter) {
        // Widths 1..9 cover the runs of four and the single pixels; wider ones the runs of eight.
        const int32_t width = iter % 3 == 0 ? int32_t(rng() % 30 + 1) : int32_t(rng() % 9 + 1);
        const int32_t height = int32_t(rng() % 4 + 1);
        const ImageSize ks{int32_t(rng() % 5 + 1), int32_t(rng() % 5 + 1)};
        const RandomCase c = randomCase(rng, ks);
        const ImageSize roi{width, height};
        const filtertest::Margins m = filtertest::marginsFor(roi, ks, c.args.anchor);
        // Byte steps, odd ones included; the images are stored at the even step the filter uses.
        const int32_t srcStep = testimg::stepFor<int16_t>(m.width, int32_t(rng() % 5));
        const int32_t dstStep = testimg::stepFor<int16_t>(width, int32_t(rng() % 5));
        // An odd head puts every element at an odd address.
        FilterSource<int16_t> src(roi, ks, c.args.anchor, srcStep & ~1, rng() % 2);
        if (c.smallPixels) {
            std::uniform_int_distribution<int> v(-300, 300);
            src.image().fill([&](int32_t, int32_t) { return int16_t(v(rng)); });
        } else {
            src.image().fillRandom(rng);
        }
        const auto srcBefore = src.image().snapshot();
        GuardedImage<int16_t> dst(width, height, dstStep & ~1, 64 + rng() % 2);
        const std::string what = "iter " + std::to_string(iter) + " roi " + std::to_string(width) + "x" +
                                 std::to_string(height) + " kernel " + std::to_string(ks.width) + "x" +
                                 std::to_string(ks.height) + " divisor " + std::to_string(c.args.divisor);
        ASSERT_EQ(filter(src, srcStep, dst, dstStep, c.kernel, c.args), StatusOk) << what;
        const std::vector<float> scaled = filtertest::scaledKernel(c.kernel, c.args.divisor);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                ASSERT_EQ(dst.get(x, y), filtertest::reference16s(src, scaled, c.args, x, y))
                    << what << " at " << x << "," << y;
        std::string where;
        ASSERT_TRUE(dst.canariesIntact(&where)) << what << ": " << where;
        ASSERT_EQ(src.image().snapshot(), srcBefore) << what;
    }
}

}  // namespace
