// The super-sampling driver: check order, the plan (trimming, destination size, source columns,
// mode), partial destinations and the scratch-memory failure path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "memory/aligned_alloc.h"
#include "resize/super/super_sample_passes.h"
#include "resize/super/super_sample_internal.h"
#include "resize/super/super_sample_kernel_table.h"
#include "support/best_kernels.h"
#include "support/test_heap.h"

// Pins down which status the super-sampling entry points return for bad arguments, what
// planSuperSampling computes, and what a call does to the destination and the heap. Two tables
// feed parameterised tests: kChecks goes through the 8-bit and 16-bit entry points, while kPlans
// calls the planner directly without any pixels. The remaining tests run whole calls on guarded
// images, whose snapshots and canaries reveal stray writes. The testheap counters are shared by
// all of them, so a test that reads them must reset them after building its images and before the
// call.
KELVOR_TEST_INSTALLS_BEST_KERNELS(kelvor::installSuperSampleKernels)
#include "test_super_support.h"

namespace {

using testimg::GuardedImage;

// NaN compares false with everything, so a factor check written as "reject if <= 0" would let it
// through; the NaN row in kChecks catches that.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct CheckCase {
    const char* what;
    bool nullSrc, nullDst;
    ImageSize srcSize;
    // Byte steps, passed unchanged to both element widths. For 16-bit pixels a step of 8 is
    // shorter than the 16 bytes of an 8-pixel row, yet those rows still reach the later checks, so
    // the step check must not start comparing steps with row lengths.
    int32_t srcStep, dstStep;
    ImageRect srcRoi;
    ImageSize dstSize;
    double xFactor, yFactor;
    Status expect;
};

// The "beats" rows carry two faults and expect the status of the earlier check, which fixes the
// order: null pointers, image size, steps, region and destination sizes, an origin outside the
// image, then factors. Region {8, 0, 0, 8} has zero width and also starts at the edge of an 8-wide
// image; it must give StatusSizeError, not StatusNoOperation. Moving a check in the driver shows
// up here.
const CheckCase kChecks[] = {
    {"null src beats zero step", true, false, {8, 8}, 0, 8, {0, 0, 8, 8}, {4, 4}, 0.5, 0.5, StatusNullPointerError},
    {"null dst beats zero width", false, true, {0, 8}, 8, 8, {0, 0, 8, 8}, {4, 4}, 0.5, 0.5, StatusNullPointerError},
    {"image width 0 beats zero dst step", false, false, {0, 8}, 8, 0, {0, 0, 8, 8}, {4, 4}, 0.5, 0.5,
     StatusSizeError},
    {"negative image height", false, false, {8, -1}, 8, 8, {0, 0, 8, 8}, {4, 4}, 0.5, 0.5, StatusSizeError},
    {"zero src step beats negative roi x", false, false, {8, 8}, 0, 8, {-1, 0, 8, 8}, {4, 4}, 0.5, 0.5,
     StatusStepError},
    {"negative dst step", false, false, {8, 8}, 8, -3, {0, 0, 8, 8}, {4, 4}, 0.5, 0.5, StatusStepError},
    {"negative roi y", false, false, {8, 8}, 8, 8, {0, -2, 8, 8}, {4, 4}, 0.5, 0.5, StatusSizeError},
    {"zero roi width beats origin outside", false, false, {8, 8}, 8, 8, {8, 0, 0, 8}, {4, 4}, 0.5, 0.5,
     StatusSizeError},
    {"zero dst height beats bad factor", false, false, {8, 8}, 8, 8, {0, 0, 8, 8}, {4, 0}, 0.0, 0.5,
     StatusSizeError},
    {"roi x at the width", false, false, {8, 8}, 8, 8, {8, 0, 4, 4}, {4, 4}, 0.5, 0.5, StatusNoOperation},
    {"roi y past the height beats bad factor", false, false, {8, 8}, 8, 8, {0, 9, 4, 4}, {4, 4}, -1.0, 0.5,
     StatusNoOperation},
    {"x factor 0", false, false, {8, 8}, 8, 8, {0, 0, 8, 8}, {4, 4}, 0.0, 0.5, StatusResizeFactorError},
    {"negative y factor", false, false, {8, 8}, 8, 8, {0, 0, 8, 8}, {4, 4}, 0.5, -0.5, StatusResizeFactorError},
    {"NaN factor", false, false, {8, 8}, 8, 8, {0, 0, 8, 8}, {4, 4}, kNaN, 0.5, StatusResizeFactorError},
};

class SuperChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(SuperChecks, FirstFailingCheckDecidesAndNothingIsWritten) {
    const CheckCase& c = GetParam();
    // The same faults must give the same status for both element types; the pointer type passed
    // selects the overload.
    for (bool sixteen : {false, true}) {
        GuardedImage<uint16_t> src(8, 8, 16);
        src.fill([](int32_t x, int32_t y) { return uint16_t(x * 8 + y); });
        GuardedImage<uint16_t> dst(4, 4, 8);
        const auto before = dst.snapshot();
        testheap::reset();
        uint16_t* srcPixels = c.nullSrc ? nullptr : src.ptr();
        uint16_t* dstPixels = c.nullDst ? nullptr : dst.ptr();
        // The 8u entry reads and writes the same buffers as bytes.
        const Status s =
            sixteen ? supertest::superSample(srcPixels, c.srcSize, c.srcStep, c.srcRoi, dstPixels, c.dstStep,
                                             c.dstSize, c.xFactor, c.yFactor)
                    : supertest::superSample(reinterpret_cast<const uint8_t*>(srcPixels), c.srcSize, c.srcStep,
                                             c.srcRoi, reinterpret_cast<uint8_t*>(dstPixels), c.dstStep, c.dstSize,
                                             c.xFactor, c.yFactor);
        EXPECT_EQ(s, c.expect) << c.what;
        EXPECT_EQ(dst.snapshot(), before) << c.what;
        // Zero requests means the scratch block may be asked for only after every check has
        // passed, so no early return has memory to give back.
        EXPECT_EQ(testheap::requests(), 0) << c.what;
    }
}

// Cases are named by index because gtest allows only letters, digits and underscores in parameter
// names; the readable text in "what" is printed on failure instead.
INSTANTIATE_TEST_SUITE_P(Driver, SuperChecks, ::testing::ValuesIn(kChecks),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// ---- The plan ----

struct PlanCase {
    const char* what;
    ImageSize srcSize;
    ImageRect srcRoi;
    ImageSize dstSize;
    double xFactor, yFactor;
    // Expected results: the region after it is cut to the image, the pixels produced, and the
    // source columns read. dstCols is trunc(roiWidth * xFactor + 1e-7), at least 1 and at most the
    // destination width. srcCols is trunc(reciprocal * (dstCols + 1)) + 1, at most roiWidth: 10
    // columns at 0.4 give trunc(2.5 * 11) + 1 = 28 of the 100 available.
    int32_t roiWidth, roiHeight, dstCols, dstRows, srcCols;
    // Names the axes whose reciprocal is a whole number. 0.4 by 0.5 has reciprocals 2.5 and 2,
    // hence SuperWholeY.
    kelvor::SuperSampleMode mode;
};

// Times 30 this still gives 10 columns, just as the double nearest 1/3 does, so in kPlans the two
// differ in mode and not in size.
const double kSingleThird = double(1.0f / 3.0f);  // reciprocal 2.9999999105930355: fractional

// The extreme rows guard arithmetic that is easy to break. A region at x = 5 with width INT32_MAX
// would overflow if its right edge were computed in 32 bits; subtracting instead gives 100 - 5 =
// 95. An infinite reciprocal equals its own truncation, yet must count as fractional, so a plain
// "equals its trunc" test is not enough for the mode.
const PlanCase kPlans[] = {
    {"0.5 by 0.25: both whole", {16, 16}, {0, 0, 16, 16}, {99, 99}, 0.5, 0.25, 16, 16, 8, 4, 16, kelvor::SuperWholeXY},
    {"0.4 by 0.5: y whole", {16, 16}, {0, 0, 16, 16}, {99, 99}, 0.4, 0.5, 16, 16, 6, 8, 16, kelvor::SuperWholeY},
    {"0.5 by 0.4: x whole", {16, 16}, {0, 0, 16, 16}, {99, 99}, 0.5, 0.4, 16, 16, 8, 6, 16, kelvor::SuperWholeX},
    {"0.4 by 0.4: fractional", {16, 16}, {0, 0, 16, 16}, {99, 99}, 0.4, 0.4, 16, 16, 6, 6, 16,
     kelvor::SuperFractional},
    {"double nearest 1/3 and 0.1 are whole", {30, 30}, {0, 0, 30, 30}, {99, 99}, 1.0 / 3.0, 0.1, 30, 30, 10, 3, 30,
     kelvor::SuperWholeXY},
    {"0.2 is whole, 0.3 is not", {30, 30}, {0, 0, 30, 30}, {99, 99}, 0.2, 0.3, 30, 30, 6, 9, 30,
     kelvor::SuperWholeX},
    {"single nearest 1/3 is fractional", {30, 30}, {0, 0, 30, 30}, {99, 99}, kSingleThird, 0.25, 30, 30, 10, 7, 30,
     kelvor::SuperWholeY},
    {"region cut back to 40 columns, 20 of 30 written", {40, 10}, {0, 0, 50, 10}, {30, 5}, 0.5, 0.5, 40, 10, 20, 5,
     40, kelvor::SuperWholeXY},
    {"3 by 3 at 0.25 gives one pixel", {3, 3}, {0, 0, 3, 3}, {5, 5}, 0.25, 0.25, 3, 3, 1, 1, 3,
     kelvor::SuperWholeXY},
    {"10 columns at 0.4 into 4: srcCols 10", {10, 10}, {0, 0, 10, 10}, {4, 4}, 0.4, 0.4, 10, 10, 4, 4, 10,
     kelvor::SuperFractional},
    {"srcCols below the region", {100, 4}, {0, 0, 100, 4}, {10, 2}, 0.4, 0.5, 100, 4, 10, 2, 28,
     kelvor::SuperWholeY},
    {"1e-7 makes 4.99999999 five columns", {100, 100}, {0, 0, 100, 100}, {99, 99}, 0.0499999999, 0.0499999999, 100,
     100, 5, 5, 100, kelvor::SuperFractional},
    {"region at an offset, trimmed both ways", {20, 12}, {5, 4, 100, 100}, {99, 99}, 0.5, 0.5, 15, 8, 7, 4, 15,
     kelvor::SuperWholeXY},
    {"width near INT32_MAX trims without overflow", {100, 10}, {5, 1, std::numeric_limits<int32_t>::max(),
     std::numeric_limits<int32_t>::max()}, {99, 99}, 0.5, 0.5, 95, 9, 47, 4, 95, kelvor::SuperWholeXY},
    {"tiny factor: one column covering everything", {50, 50}, {0, 0, 50, 50}, {9, 9}, 1e-12, 0.4, 50, 50, 1, 9, 50,
     kelvor::SuperWholeX},
    {"reciprocal 2^40 is whole", {50, 50}, {0, 0, 50, 50}, {9, 9}, 0x1p-40, 0x1p-40, 50, 50, 1, 1, 50,
     kelvor::SuperWholeXY},
    {"subnormal factor: infinite reciprocal", {50, 50}, {0, 0, 50, 50}, {9, 9}, 5e-324, 0.5, 50, 50, 1, 9, 50,
     kelvor::SuperWholeY},
};

class SuperPlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(SuperPlan, SizesColumnsAndMode) {
    const PlanCase& c = GetParam();
    const kelvor::SuperSamplePlan p = kelvor::planSuperSampling(c.srcSize, c.srcRoi, c.dstSize, c.xFactor, c.yFactor);
    EXPECT_EQ(p.roiWidth, c.roiWidth) << c.what;
    EXPECT_EQ(p.roiHeight, c.roiHeight) << c.what;
    EXPECT_EQ(p.dstCols, c.dstCols) << c.what;
    EXPECT_EQ(p.dstRows, c.dstRows) << c.what;
    EXPECT_EQ(p.srcCols, c.srcCols) << c.what;
    EXPECT_EQ(p.mode, c.mode) << c.what;
    // Exact equality is intended: the reciprocal has to be the single division 1.0 / xFactor. It
    // also holds for the subnormal factor, where both sides are infinity.
    EXPECT_EQ(p.xRecip, 1.0 / c.xFactor) << c.what;
    EXPECT_EQ(p.area, c.xFactor * c.yFactor) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Driver, SuperPlan, ::testing::ValuesIn(kPlans),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(SuperPlan, AreaIsTheProductOfTheFactorsNotOfTheReciprocals) {
    // 0.7 * 0.9 and 1 / ((1 / 0.7) * (1 / 0.9)) differ in the last bit.
    const kelvor::SuperSamplePlan p = kelvor::planSuperSampling({10, 10}, {0, 0, 10, 10}, {9, 9}, 0.7, 0.9);
    EXPECT_EQ(p.area, 0.7 * 0.9);
    // Guards the choice of factors: if both formulas gave the same double, the check above could
    // not tell them apart.
    EXPECT_NE(p.area, 1.0 / (p.xRecip * p.yRecip));
}

// ---- Through the driver ----

// Only the top-left dstCols x dstRows pixels are written; the rest of a larger destination keeps
// its contents, and nothing outside the destination region is touched.
TEST(SuperDriver, PartialDestinationKeepsTheRest) {
    // The 50-column region is cut to the image's 40, so halving yields 20 x 5 pixels in a 30 x 7
    // destination.
    const supertest::SuperCall call{{40, 10}, {0, 0, 50, 10}, {30, 7}, 0.5, 0.5};
    auto src = supertest::sourceFor<uint8_t>(call);
    src.fill([](int32_t x, int32_t) { return uint8_t(x * 6); });
    GuardedImage<uint8_t> dst(30, 7, 33);
    // 0xEE is 238, above the largest mean expected here (12 * 19 + 3 = 231), so an untouched pixel
    // cannot pass for a written one.
    dst.fill([](int32_t, int32_t) { return uint8_t(0xEE); });
    ASSERT_EQ(supertest::runSuper(call, src, dst), StatusOk);
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 30; ++x) {
            // Columns 2x and 2x + 1 hold 12x and 12x + 6: mean 12x + 3.
            const int expect = (x < 20 && y < 5) ? 12 * x + 3 : 0xEE;
            ASSERT_EQ(dst.get(x, y), expect) << x << "," << y;
        }
    EXPECT_TRUE(dst.canariesIntact());
}

// 16u: the region origin moves by 2 bytes per column and the byte steps are used unchanged, so an
// odd source step puts elements at odd addresses.
TEST(SuperDriver, SixteenBitOffsetsAndOddSteps) {
    const supertest::SuperCall call{{9, 6}, {3, 2, 4, 4}, {2, 2}, 0.5, 0.5};
    // A row needs 18 bytes, so the step of 21 leaves three spare and flips the parity of the row
    // address from one row to the next. The region origin (3, 2) lies 2 * 21 + 3 * 2 = 48 bytes
    // into the image.
    GuardedImage<uint16_t> src(9, 6, 21, 65, 0);
    // Rows differ by 1000 and columns by 10, so the size of a wrong result tells whether the row
    // or the column offset slipped.
    src.fill([](int32_t x, int32_t y) { return uint16_t(1000 * y + 10 * x); });
    GuardedImage<uint16_t> dst(2, 2, 7, 33);
    ASSERT_EQ(supertest::runSuper(call, src, dst), StatusOk);
    // Region pixel (x, y) holds 1000 (y + 2) + 10 (x + 3); a 2x2 block from (2o, 2i) averages
    // 1000 (2i + 2.5) + 10 (2o + 3.5) = 2500 + 2000i + 35 + 20o.
    EXPECT_EQ(supertest::pixels(dst), (std::vector<uint16_t>{2535, 2555, 4535, 4555}));
    EXPECT_TRUE(dst.canariesIntact());
}

TEST(SuperDriver, ScratchFailureWritesNothingAndLeaksNothing) {
    const supertest::SuperCall call{{16, 16}, {0, 0, 16, 16}, {8, 8}, 0.5, 0.37};
    // Both passes have fractional rows; 0.5 needs only the row of sums, while 0.37 also needs the
    // column walk's plan in the same block.
    for (const double xFactor : {0.5, 0.37}) {
        supertest::SuperCall c = call;
        c.xFactor = xFactor;
        auto src = supertest::sourceFor<uint16_t>(c);
        src.fill([](int32_t x, int32_t y) { return uint16_t(x * y); });
        GuardedImage<uint16_t> dst(8, 8, 17);
        const auto before = dst.snapshot();
        testheap::reset();
        // Armed after the images exist, so the request that fails is the driver's own scratch
        // block.
        testheap::failRequest(1);
        EXPECT_EQ(supertest::runSuper(c, src, dst), StatusMemoryError);
        EXPECT_EQ(dst.snapshot(), before);
        EXPECT_EQ(testheap::allocations(), testheap::releases());
    }
}

// One scratch block per call, whatever the image size, released before return: the row of
// srcCols 32-bit elements, and where the footprints are fractional along x the walk's plan behind
// it (one entry per destination column, after the row rounded up to 32 bytes).
TEST(SuperDriver, OneScratchRowPerCall) {
    struct Case {
        double xFactor, yFactor;
        int32_t dstWidth;
        // Expected srcCols, the length of the scratch row.
        int64_t elements;
        bool walkPlan;
    };
    const Case cases[] = {
        {0.5, 0.5, 64, 64, false},
        // 23 columns at 0.37: trunc(2.7027 * 24) + 1 = 65, cut back to the region's 64.
        {0.37, 0.5, 64, 64, true},
        {0.5, 0.37, 64, 64, false},
        {0.125, 0.25, 64, 64, false},
        // 10 columns at 0.5 read trunc(2 * 11) + 1 = 23 columns.
        {0.5, 0.5, 10, 23, false},
        // 10 columns at 0.4 (reciprocal 2.5) read trunc(2.5 * 11) + 1 = 28 columns.
        {0.4, 0.4, 10, 28, true},
    };
    for (const Case& k : cases) {
        // 300 rows against 64 columns: a buffer that grew with the height would change the byte
        // count checked below.
        const supertest::SuperCall call{{64, 300}, {0, 0, 64, 300}, {k.dstWidth, 300}, k.xFactor, k.yFactor};
        auto src = supertest::sourceFor<uint8_t>(call);
        GuardedImage<uint8_t> dst(k.dstWidth, 300, 64);
        testheap::reset();
        ASSERT_EQ(supertest::runSuper(call, src, dst), StatusOk);
        // Repeats the planner's column count, 23 for 0.37 and min(10, 25) = 10 for 0.4. The
        // minimum of one column is left out because the smallest factor here still gives 8.
        const int32_t produced = std::min(k.dstWidth, int32_t(64 * k.xFactor + 1e-7));
        // With 28 elements the row takes 112 bytes, rounded up to 128 before the 10 walk entries
        // begin. Without a walk plan nothing follows the row, so its size stays unrounded: 23
        // elements are 92 bytes.
        const int64_t bytes = k.walkPlan ? ((4 * k.elements + 31) & ~int64_t{31}) +
                                               produced * int64_t(sizeof(kelvor::WalkColumn))
                                         : 4 * k.elements;
        // A separate allocation for the walk plan would fail here even if the total size were
        // right.
        EXPECT_EQ(testheap::requests(), 1);
        EXPECT_EQ(testheap::lastRequestBytes(), bytes + int64_t(kelvor::kAlignedSlack)) << k.xFactor;
        EXPECT_EQ(testheap::releases(), 1);
    }
}

}  // namespace
