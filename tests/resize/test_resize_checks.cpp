// The resize front end and the general engine's argument checks: routing to super-sampling,
// every ordering conflict of the seven checks once, nothing written on failure, and every
// scratch allocation failing in turn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "resize_harness.h"
#include "support/test_heap.h"

namespace {

using resizetest::SourceImage;

// A call that passes every check as it stands, so that a case reports only the faults it puts in.
// With the defaults, 5 * 1.5 = 7.5 gives 7 columns and 4 * 1.5 = 6 rows, which fit the 10x8
// destination. Pointers are flags because runChecked creates the images itself.
struct Args {
    bool nullSrc = false;
    bool nullDst = false;
    ImageSize srcSize{8, 6};
    // Optional because a valid byte step depends on the pixel type, which is chosen only in
    // runChecked. Zero and negative steps are inputs under test, so neither could stand for
    // "unset".
    std::optional<int32_t> srcStep;  // unset: the source image's own step
    ImageRect srcRoi{1, 1, 5, 4};
    std::optional<int32_t> dstStep;  // unset: the destination image's own step
    ImageSize dstRoiSize{10, 8};
    double xFactor = 1.5;
    double yFactor = 1.5;
    Interpolation interpolation = InterpolationLinear;
};

// One row of the table: `change` spoils a default Args, and `expected` is the status of whichever
// fault must be reported first.
struct CheckCase {
    const char* what;
    std::function<void(Args&)> change;
    Status expected;
};

// Every ordered comparison with NaN is false, so a check of the form "factor <= 0" would let it
// through. The NaN rows pin that it is refused like a zero factor.
const double kNaN = std::nan("");

// Rows with two or more faults fix the order of the checks: the expected status belongs to the
// fault tested first. For example, region y = 6 on a 6-row image together with factor 0 and
// selector 3 must give StatusNoOperation. Swapping two checks in the engine therefore fails a row
// here even though each check still works alone.
const CheckCase kChecks[] = {
    {"null src", [](Args& a) { a.nullSrc = true; }, StatusNullPointerError},
    {"null dst", [](Args& a) { a.nullDst = true; }, StatusNullPointerError},
    {"null src beats zero image width", [](Args& a) { a.nullSrc = true; a.srcSize.width = 0; }, StatusNullPointerError},
    {"null dst beats zero step", [](Args& a) { a.nullDst = true; a.dstStep = 0; }, StatusNullPointerError},
    {"image height 0 beats zero step", [](Args& a) { a.srcSize.height = 0; a.srcStep = 0; }, StatusSizeError},
    {"negative image width", [](Args& a) { a.srcSize.width = -1; }, StatusSizeError},
    {"zero source step beats negative region x", [](Args& a) { a.srcStep = 0; a.srcRoi.x = -1; }, StatusStepError},
    {"negative destination step beats zero destination width",
     [](Args& a) { a.dstStep = -5; a.dstRoiSize.width = 0; }, StatusStepError},
    {"negative region x", [](Args& a) { a.srcRoi.x = -1; }, StatusSizeError},
    {"negative region y beats zero factor", [](Args& a) { a.srcRoi.y = -1; a.xFactor = 0.0; }, StatusSizeError},
    {"zero region width beats origin outside", [](Args& a) { a.srcRoi.width = 0; a.srcRoi.x = 8; }, StatusSizeError},
    {"zero destination height beats origin outside",
     [](Args& a) { a.dstRoiSize.height = 0; a.srcRoi.y = 6; }, StatusSizeError},
    {"region x at the image width", [](Args& a) { a.srcRoi.x = 8; }, StatusNoOperation},
    {"origin outside beats bad factor and selector",
     [](Args& a) { a.srcRoi.y = 6; a.xFactor = 0.0; a.interpolation = 3; }, StatusNoOperation},
    {"zero factor beats bad selector", [](Args& a) { a.xFactor = 0.0; a.interpolation = 3; }, StatusResizeFactorError},
    {"zero factor with nearest", [](Args& a) { a.xFactor = 0.0; a.interpolation = InterpolationNearest; },
     StatusResizeFactorError},
    {"negative y factor", [](Args& a) { a.yFactor = -1.0; }, StatusResizeFactorError},
    {"NaN factor", [](Args& a) { a.xFactor = kNaN; }, StatusResizeFactorError},
    {"selector 3", [](Args& a) { a.interpolation = 3; }, StatusInterpolationError},
    {"selector 0", [](Args& a) { a.interpolation = 0; }, StatusInterpolationError},
    {"super with y factor 1.0 reaches the engine",
     [](Args& a) { a.interpolation = InterpolationSuper; a.xFactor = 0.5; a.yFactor = 1.0; }, StatusInterpolationError},
    {"super with x factor 1.0 reaches the engine",
     [](Args& a) { a.interpolation = InterpolationSuper; a.xFactor = 1.0; a.yFactor = 0.5; }, StatusInterpolationError},
    {"super enlarging with a null src",
     [](Args& a) { a.interpolation = InterpolationSuper; a.yFactor = 1.0; a.nullSrc = true; }, StatusNullPointerError},
    {"super with a NaN factor reaches the engine",
     [](Args& a) { a.interpolation = InterpolationSuper; a.xFactor = kNaN; a.yFactor = 0.5; }, StatusResizeFactorError},
};

// Runs one call on fresh images and reports through `untouched` whether the destination kept its
// bytes. The images always have the default sizes; only the arguments passed to the export vary.
// The source stays zero-filled, so a call that does write replaces the random destination bytes
// with different values.
template <typename T> Status runChecked(const Args& a, bool* untouched) {
    SourceImage<T> src({8, 6}, 8 * int32_t(sizeof(T)) + 2);
    testimg::GuardedImage<T> dst(10, 8, 10 * int32_t(sizeof(T)));
    std::mt19937 rng(5);
    dst.fillRandom(rng);
    const std::vector<unsigned char> before = dst.snapshot();
    // Reset directly before the call, so the counts read afterwards, here and in the calling test,
    // belong to this call alone.
    testheap::reset();
    const Status s = resizetest::Export<T>::resize(a.nullSrc ? nullptr : src.ptr(), a.srcSize,
                                                   a.srcStep.value_or(src.step()), a.srcRoi,
                                                   a.nullDst ? nullptr : dst.ptr(), a.dstStep.value_or(dst.step()),
                                                   a.dstRoiSize, a.xFactor, a.yFactor, a.interpolation);
    *untouched = dst.snapshot() == before;
    EXPECT_EQ(testheap::allocations(), testheap::releases());
    return s;
}

TEST(ResizeChecks, OrderAndNothingWritten) {
    for (const CheckCase& c : kChecks) {
        // A fresh Args for each row, otherwise the faults of earlier rows would pile up.
        Args a;
        c.change(a);
        bool untouched = false;
        EXPECT_EQ(runChecked<uint8_t>(a, &untouched), c.expected) << c.what;
        EXPECT_TRUE(untouched) << c.what;
        // Must stay between the two runs: the 16u run resets the heap counters.
        EXPECT_EQ(testheap::requests(), 0) << c.what << ": no scratch before the checks pass";
        EXPECT_EQ(runChecked<uint16_t>(a, &untouched), c.expected) << c.what << " (16u)";
        EXPECT_TRUE(untouched) << c.what << " (16u)";
    }
}

TEST(ResizeChecks, ValidCallsSucceed) {
    for (Interpolation m : {InterpolationNearest, InterpolationLinear, InterpolationCubic}) {
        Args a;
        a.interpolation = m;
        // From origin (2, 3) the 8x6 image leaves 6x3 pixels, so factor 1.5 gives 9 columns and,
        // from 4.5, 4 rows.
        a.srcRoi = {2, 3, 1 << 30, 1 << 30};  // overhanging regions are trimmed, not refused
        // Starts as true so that the EXPECT_FALSE below passes only if the run really reported a
        // write.
        bool untouched = true;
        EXPECT_EQ(runChecked<uint8_t>(a, &untouched), StatusOk) << m;
        EXPECT_FALSE(untouched) << m;
    }
}

// Selector 8 with both factors below 1.0 is the super-sampling driver's call, which the general
// engine would refuse; selector 8 otherwise is the engine's.
TEST(ResizeChecks, SuperSamplingShrinksGoToTheSuperSamplingDriver) {
    Args a;
    a.interpolation = InterpolationSuper;
    a.xFactor = 0.5;
    a.yFactor = 0.5;
    bool untouched = true;
    // StatusOk tells the two routes apart: the same selector with one factor at 1.0 gives
    // StatusInterpolationError in kChecks.
    EXPECT_EQ(runChecked<uint8_t>(a, &untouched), StatusOk);
    EXPECT_FALSE(untouched);
    untouched = true;
    EXPECT_EQ(runChecked<uint16_t>(a, &untouched), StatusOk);
    EXPECT_FALSE(untouched);
}

// Scratch blocks per method, in order: rows and columns; linear adds two weight tables and two
// row buffers, cubic two fraction tables and four row buffers. Each one failing in turn gives
// StatusMemoryError, releases what was taken and leaves the destination as it was.
TEST(ResizeChecks, EveryScratchFailureReleasesAndWritesNothing) {
    struct Case {
        Interpolation method;
        ImageSize srcSize;
        // Number of scratch requests a successful call makes, which is also the last position
        // where a failure can be injected.
        int64_t blocks;
    };
    const Case kCases[] = {
        {InterpolationNearest, {8, 6}, 2},
        {InterpolationLinear, {8, 6}, 6},
        {InterpolationCubic, {8, 6}, 8},
        {InterpolationCubic, {3, 6}, 6},   // runs as linear
        {InterpolationLinear, {8, 1}, 2},  // runs as nearest
    };
    // `element` carries only the pixel type; its value is unused. The region stays 8x6 even for
    // the smaller sources and relies on trimming: a 3-pixel-wide image gives 3 * 1.5 = 4.5, so 4
    // columns.
    const auto run = [](const Case& c, auto element, int64_t failAt, bool* untouched) {
        using T = decltype(element);
        SourceImage<T> src(c.srcSize, 9 * int32_t(sizeof(T)));
        // Rows are 13 elements apart for 10 pixels, so the snapshot also covers a gap after each
        // row.
        testimg::GuardedImage<T> dst(10, 8, 10 * int32_t(sizeof(T)) + 3 * int32_t(sizeof(T)));
        std::mt19937 rng(9);
        dst.fillRandom(rng);
        const std::vector<unsigned char> before = dst.snapshot();
        testheap::reset();
        // Positions count from 1 within this call: failAt = 3 lets two blocks through and refuses
        // the third.
        testheap::failRequest(failAt);
        const Status s = resizetest::Export<T>::resize(src.ptr(), c.srcSize, src.step(), {0, 0, 8, 6}, dst.ptr(),
                                                       dst.step(), {10, 8}, 1.5, 1.5, c.method);
        testheap::failRequest(0);  // a pending failure must not reach later tests
        *untouched = dst.snapshot() == before;
        // Holds on failure as well: the blocks obtained before the refused one must have been
        // given back.
        EXPECT_EQ(testheap::allocations(), testheap::releases());
        return s;
    };
    for (const Case& c : kCases) {
        bool untouched = false;
        for (int64_t k = 1; k <= c.blocks; ++k) {
            EXPECT_EQ(run(c, uint8_t{}, k, &untouched), StatusMemoryError) << c.method << " block " << k;
            EXPECT_TRUE(untouched) << c.method << " block " << k;
            EXPECT_EQ(testheap::requests(), k) << c.method << ": stops at the failed block";
            EXPECT_EQ(run(c, uint16_t{}, k, &untouched), StatusMemoryError) << c.method << " block " << k << " 16u";
            EXPECT_TRUE(untouched);
        }
        // With the failure armed one past the last block, the call must succeed without reaching
        // it. Together with the exact request count below, this means a scratch block added to or
        // removed from the engine requires an update of kCases.
        EXPECT_EQ(run(c, uint8_t{}, c.blocks + 1, &untouched), StatusOk) << c.method;
        EXPECT_EQ(testheap::requests(), c.blocks) << c.method;
        EXPECT_FALSE(untouched);
    }
}

}  // namespace
