// What nuqiFilter_8u_C1R and nuqiFilter_16s_C1R share, run once per pixel type: the check order
// (each with its own order and its own cases) and the agreement of the row runs with single
// pixels. The rules that differ (roundings, scratch, element steps) are in test_filter_8u.cpp
// and test_filter_16s.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "filter_reference.h"
#include "filter_source.h"
#include "frame/generic_ops.h"
#include "support/guarded_image.h"
#include "support/pixel_types.h"
#include "support/test_heap.h"

namespace {

using filtertest::FilterArgs;
using filtertest::FilterSource;
using testimg::GuardedImage;

struct CheckCase {
    const char* what;
    bool nullSrc, nullDst, nullKernel;
    ImageSize roi;
    ImageSize kernelSize;
    int32_t divisor;
    int32_t srcStep, dstStep;
    Status expected;
    int64_t heapRequests;  // scratch is taken only by the 16s filter, after its first stage
};

// A row of pixels filtered at once and each of its pixels filtered alone (a region of width 1 at
// its position) must agree; the row is as wide as one run of every width the kernels use.
struct RunCase {
    uint32_t seed;
    FilterArgs args;
    std::vector<int32_t> kernel;
    int32_t width;
};

template <typename T> struct FilterCases;

// 8u: null pointers, sizes, divisor, steps. The integer sums need no scratch.
template <> struct FilterCases<uint8_t> {
    static Status filter(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, ImageSize roi,
                         const int32_t* kernel, ImageSize kernelSize, ImagePoint anchor, int32_t divisor) {
        return generic::Filter_8u_C1R(src, srcStep, dst, dstStep, roi, kernel, kernelSize, anchor, divisor);
    }
    static constexpr int32_t kStep = 8;
    static inline const CheckCase kChecks[] = {
        {"null src beats zero width", true, false, false, {0, 2}, {3, 3}, 1, 8, 8, StatusNullPointerError, 0},
        {"null dst beats zero divisor", false, true, false, {4, 2}, {3, 3}, 0, 8, 8, StatusNullPointerError, 0},
        {"null kernel beats zero step", false, false, true, {4, 2}, {3, 3}, 1, 0, 8, StatusNullPointerError, 0},
        {"zero width beats zero divisor", false, false, false, {0, 2}, {3, 3}, 0, 8, 8, StatusSizeError, 0},
        {"negative height beats zero step", false, false, false, {4, -1}, {3, 3}, 1, 8, 0, StatusSizeError, 0},
        {"zero kernel width beats zero divisor", false, false, false, {4, 2}, {0, 3}, 0, 8, 8, StatusSizeError, 0},
        {"negative kernel height", false, false, false, {4, 2}, {3, -3}, 1, 8, 8, StatusSizeError, 0},
        {"zero divisor beats zero steps", false, false, false, {4, 2}, {3, 3}, 0, 0, 0, StatusDivisorError, 0},
        {"zero source step", false, false, false, {4, 2}, {3, 3}, 1, 0, 8, StatusStepError, 0},
        {"negative destination step", false, false, false, {4, 2}, {3, 3}, 1, 8, -8, StatusStepError, 0},
    };
    // 21 pixels: a run of sixteen, a run of four and a single pixel.
    static inline const RunCase kRun = {7, {{3, 2}, {1, 1}, 3}, {2, -1, 5, 3, 1, -2}, 21};
};

// 16s: kernel, kernel size, divisor; then the scratch coefficients are taken (one request);
// then the images.
template <> struct FilterCases<int16_t> {
    static Status filter(const int16_t* src, int32_t srcStep, int16_t* dst, int32_t dstStep, ImageSize roi,
                         const int32_t* kernel, ImageSize kernelSize, ImagePoint anchor, int32_t divisor) {
        return generic::Filter_16s_C1R(src, srcStep, dst, dstStep, roi, kernel, kernelSize, anchor, divisor);
    }
    static constexpr int32_t kStep = 16;
    static inline const CheckCase kChecks[] = {
        {"null kernel beats zero width", false, false, true, {0, 2}, {3, 3}, 1, 16, 16, StatusNullPointerError, 0},
        {"zero kernel width beats null src", true, false, false, {4, 2}, {0, 3}, 1, 16, 16, StatusSizeError, 0},
        {"negative kernel height", false, false, false, {4, 2}, {3, -1}, 1, 16, 16, StatusSizeError, 0},
        {"zero divisor beats null src", true, false, false, {4, 2}, {3, 3}, 0, 16, 16, StatusDivisorError, 0},
        {"zero divisor beats zero width", false, false, false, {0, 2}, {3, 3}, 0, 16, 16, StatusDivisorError, 0},
        {"zero divisor beats zero step", false, false, false, {4, 2}, {3, 3}, 0, 0, 16, StatusDivisorError, 0},
        {"null src beats zero width", true, false, false, {0, 2}, {3, 3}, 1, 16, 16, StatusNullPointerError, 1},
        {"null dst beats zero step", false, true, false, {4, 2}, {3, 3}, 1, 0, 16, StatusNullPointerError, 1},
        {"zero height beats zero step", false, false, false, {4, 0}, {3, 3}, 1, 0, 0, StatusSizeError, 1},
        {"zero source step", false, false, false, {4, 2}, {3, 3}, 1, 0, 16, StatusStepError, 1},
        {"negative destination step", false, false, false, {4, 2}, {3, 3}, 1, 16, -2, StatusStepError, 1},
    };
    // 13 pixels: a run of eight, a run of four and a single pixel.
    static inline const RunCase kRun = {9, {{2, 3}, {0, 2}, 7}, {3, -1, 4, 1, -5, 9}, 13};
};

template <typename P> class FilterEveryPixelType : public ::testing::Test {};
using FilterPixelTypes = ::testing::Types<Pixels8u, Pixels16s>;
TYPED_TEST_SUITE(FilterEveryPixelType, FilterPixelTypes);

// The first failing check decides the status; the destination keeps every byte and the scratch
// is released whenever it was taken.
TYPED_TEST(FilterEveryPixelType, CheckOrderWritesNothingAndReleasesScratch) {
    using T = typename TypeParam::Pixel;
    using Cases = FilterCases<T>;
    std::vector<T> srcBuf(64, 7);
    const std::vector<int32_t> kernel(9, 1);
    for (const CheckCase& c : Cases::kChecks) {
        GuardedImage<T> dst(4, 2, Cases::kStep);
        dst.fill([](int32_t x, int32_t y) { return T(x + 10 * y); });
        const auto before = dst.snapshot();
        testheap::reset();
        const Status s = Cases::filter(c.nullSrc ? nullptr : srcBuf.data() + 20, c.srcStep,
                                       c.nullDst ? nullptr : dst.ptr(), c.dstStep, c.roi,
                                       c.nullKernel ? nullptr : kernel.data(), c.kernelSize, {1, 1}, c.divisor);
        EXPECT_EQ(s, c.expected) << c.what;
        EXPECT_EQ(dst.snapshot(), before) << c.what;
        EXPECT_EQ(testheap::requests(), c.heapRequests) << c.what;
        EXPECT_EQ(testheap::allocations(), testheap::releases()) << c.what;
    }
}

TYPED_TEST(FilterEveryPixelType, RunsAgreeWithSinglePixels) {
    using T = typename TypeParam::Pixel;
    using Cases = FilterCases<T>;
    const RunCase& c = Cases::kRun;
    const FilterArgs& a = c.args;
    constexpr int32_t e = sizeof(T);
    std::mt19937 rng(c.seed);
    FilterSource<T> src({c.width, 1}, a.kernelSize, a.anchor, 30);
    src.image().fillRandom(rng);
    GuardedImage<T> row(c.width, 1, c.width * e);
    ASSERT_EQ(Cases::filter(src.origin(), src.image().step(), row.ptr(), row.step(), {c.width, 1}, c.kernel.data(),
                            a.kernelSize, a.anchor, a.divisor),
              StatusOk);
    for (int32_t x = 0; x < c.width; ++x) {
        T one = 0;
        ASSERT_EQ(Cases::filter(src.origin() + x, src.image().step(), &one, e, {1, 1}, c.kernel.data(), a.kernelSize,
                                a.anchor, a.divisor),
                  StatusOk);
        EXPECT_EQ(one, row.get(x, 0)) << x;
    }
}

}  // namespace
