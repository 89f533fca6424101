// Border replication, 8-bit and 16-bit: the check order (steps before sizes, extents in 64
// bits), worked examples, the order of the three write passes, random comparisons on separate
// images and on overlapping buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "frame/generic_ops.h"
#include "memory/movement_ref.h"
#include "support/guarded_image.h"
#include "support/pixel_types.h"

namespace {

using testimg::GuardedImage;

// One export per element type, called through unsigned byte addresses in the tests.
template <typename T> Status replicate(const void* src, int32_t srcStep, ImageSize srcSize, void* dst,
                                       int32_t dstStep, ImageSize dstSize, int32_t top, int32_t left);
template <> Status replicate<uint8_t>(const void* src, int32_t srcStep, ImageSize srcSize, void* dst, int32_t dstStep,
                                      ImageSize dstSize, int32_t top, int32_t left) {
    return generic::CopyReplicateBorder_8u_C1R(static_cast<const Nuqi8u*>(src), srcStep, srcSize,
                                               static_cast<Nuqi8u*>(dst), dstStep, dstSize, top, left);
}
template <> Status replicate<int16_t>(const void* src, int32_t srcStep, ImageSize srcSize, void* dst, int32_t dstStep,
                                      ImageSize dstSize, int32_t top, int32_t left) {
    return generic::CopyReplicateBorder_16s_C1R(static_cast<const Nuqi16s*>(src), srcStep, srcSize,
                                                static_cast<Nuqi16s*>(dst), dstStep, dstSize, top, left);
}

template <typename T> class ReplicateBorder : public ::testing::Test {};
using ElementTypes = ::testing::Types<Pixels8u, Pixels16s>;
TYPED_TEST_SUITE(ReplicateBorder, ElementTypes);

// ---------------------------------------------------------------------------------------------
// Check order: null pointers, steps, then sizes in their listed order. A failing call writes
// nothing; the huge extents would reach far outside the small destination if they got through.

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

struct CheckCase {
    const char* what;
    bool nullSrc, nullDst;
    int32_t srcStep, dstStep;  // in elements; scaled to bytes per type
    ImageSize srcSize, dstSize;
    int32_t top, left;
    Status expect;
};

const CheckCase kBorderChecks[] = {
    {"null src beats zero step", true, false, 0, 8, {2, 2}, {4, 4}, 1, 1, StatusNullPointerError},
    {"null dst", false, true, 4, 8, {2, 2}, {4, 4}, 1, 1, StatusNullPointerError},
    {"zero step beats zero width", false, false, 0, 8, {0, 2}, {4, 4}, 1, 1, StatusStepError},
    {"negative dst step beats zero height", false, false, 4, -8, {2, 0}, {4, 4}, 1, 1, StatusStepError},
    {"zero source width", false, false, 4, 8, {0, 2}, {4, 4}, 1, 1, StatusSizeError},
    {"zero source height", false, false, 4, 8, {2, 0}, {4, 4}, 1, 1, StatusSizeError},
    {"zero destination width", false, false, 4, 8, {2, 2}, {0, 4}, 0, 0, StatusSizeError},
    {"negative destination height", false, false, 4, 8, {2, 2}, {4, -4}, 0, 0, StatusSizeError},
    {"negative top", false, false, 4, 8, {2, 2}, {4, 4}, -1, 1, StatusSizeError},
    {"negative left", false, false, 4, 8, {2, 2}, {4, 4}, 1, -1, StatusSizeError},
    {"one column short", false, false, 4, 8, {2, 2}, {4, 4}, 1, 3, StatusSizeError},
    {"one row short", false, false, 4, 8, {2, 2}, {4, 4}, 3, 1, StatusSizeError},
    {"left + width passes 32 bits", false, false, 4, 8, {1, 2}, {kMax, 4}, 0, kMax, StatusSizeError},
    {"left + width wraps to -2", false, false, 4, 8, {kMax, 2}, {kMax, 4}, 0, kMax, StatusSizeError},
    {"top + height passes 32 bits", false, false, 4, 8, {2, 1}, {4, kMax}, kMax, 0, StatusSizeError},
    {"top + height wraps to -2", false, false, 4, 8, {2, kMax}, {4, kMax}, kMax, 0, StatusSizeError},
};

TYPED_TEST(ReplicateBorder, CheckOrderAndNoWrites) {
    using T = typename TypeParam::Pixel;
    constexpr int32_t e = sizeof(T);
    for (const CheckCase& c : kBorderChecks) {
        SCOPED_TRACE(c.what);
        GuardedImage<T> src(4, 4, 4 * e);
        GuardedImage<T> dst(8, 8, 8 * e);
        const auto before = dst.snapshot();
        EXPECT_EQ(replicate<T>(c.nullSrc ? nullptr : src.ptr(), c.srcStep * e, c.srcSize,
                               c.nullDst ? nullptr : dst.ptr(), c.dstStep * e, c.dstSize, c.top, c.left),
                  c.expect);
        EXPECT_EQ(dst.snapshot(), before);
    }
}

// ---------------------------------------------------------------------------------------------
// Worked examples: source values are 1 + column + 10 * row; the expected destinations by hand.

struct Example {
    const char* what;
    ImageSize srcSize, dstSize;
    int32_t top, left;
    std::vector<int> expected;  // dstSize.height rows of dstSize.width values
};

const Example kExamples[] = {
    {"2x2 into 5x4 at (2, 1): right border 1, bottom border 1",
     {2, 2},
     {5, 4},
     1,
     2,
     {1, 1, 1, 2, 2,  //
      1, 1, 1, 2, 2,  //
      11, 11, 11, 12, 12,  //
      11, 11, 11, 12, 12}},
    {"no right or bottom border", {3, 2}, {4, 3}, 1, 1, {1, 1, 2, 3, 1, 1, 2, 3, 11, 11, 12, 13}},
    {"no border: a plain copy", {3, 2}, {3, 2}, 0, 0, {1, 2, 3, 11, 12, 13}},
    {"one pixel fills everything", {1, 1}, {3, 2}, 1, 2, {1, 1, 1, 1, 1, 1}},
    {"only bottom and right", {2, 1}, {3, 3}, 0, 0, {1, 2, 2, 1, 2, 2, 1, 2, 2}},
};

TYPED_TEST(ReplicateBorder, WorkedExamples) {
    using T = typename TypeParam::Pixel;
    constexpr int32_t e = sizeof(T);
    for (const Example& ex : kExamples) {
        SCOPED_TRACE(ex.what);
        GuardedImage<T> src(ex.srcSize.width, ex.srcSize.height, ex.srcSize.width * e + 3, 5, 0);
        src.fill([](int32_t x, int32_t y) { return T(1 + x + 10 * y); });
        const int32_t dstStep = ex.dstSize.width * e + 1;  // odd: 16-bit elements sit unaligned
        GuardedImage<T> dst(ex.dstSize.width, ex.dstSize.height, dstStep, 7);
        ASSERT_EQ(replicate<T>(src.ptr(), src.step(), ex.srcSize, dst.ptr(), dstStep, ex.dstSize, ex.top, ex.left),
                  StatusOk);
        for (int32_t y = 0; y < ex.dstSize.height; ++y)
            for (int32_t x = 0; x < ex.dstSize.width; ++x)
                EXPECT_EQ(int(dst.get(x, y)), ex.expected[size_t(y * ex.dstSize.width + x)]) << "x " << x << " y " << y;
        EXPECT_TRUE(dst.canariesIntact());
    }
}

// Destination rows one byte apart and two bytes long: row r covers bytes r and r + 1. Source
// row [7, 9] goes to row 1 (bytes 1, 2). The bottom row 2 then copies forward from row 1:
// byte 2 = byte 1 = 7, byte 3 = byte 2 = 7. The top row 0 copies forward from row 1 last:
// byte 0 = byte 1 = 7, byte 1 = byte 2 = 7. So all four bytes are 7. Top before bottom would
// give 7 9 9 9, and backward-safe copies (memmove) 7 7 7 9.
TEST(ReplicateBorderOrder, MiddleThenBottomThenTopForward) {
    const uint8_t src[2] = {7, 9};
    uint8_t dst[5] = {0, 0, 0, 0, 0xEE};
    ASSERT_EQ(generic::CopyReplicateBorder_8u_C1R(src, 2, {2, 1}, dst, 1, {2, 3}, 1, 0), StatusOk);
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 5), (std::vector<uint8_t>{7, 7, 7, 7, 0xEE}));
}

// ---------------------------------------------------------------------------------------------
// Random comparisons. On separate images every destination pixel is the source pixel at the
// clamped position: dst(c, r) = src(clamp(c - left), clamp(r - top)).

TYPED_TEST(ReplicateBorder, MatchesClampedSourceOnSeparateImages) {
    using T = typename TypeParam::Pixel;
    constexpr int32_t e = sizeof(T);
    std::mt19937 rng(4242 + e);
    for (int trial = 0; trial < 400; ++trial) {
        const int32_t sw = 1 + int32_t(rng() % (trial < 300 ? 40 : 300));
        const int32_t sh = 1 + int32_t(rng() % 6);
        const int32_t left = int32_t(rng() % 70), right = int32_t(rng() % 70);
        const int32_t top = int32_t(rng() % 4), bottom = int32_t(rng() % 4);
        const ImageSize dstSize{left + sw + right, top + sh + bottom};
        const int32_t srcStep = sw * e + int32_t(rng() % 7);
        const int32_t dstStep = dstSize.width * e + int32_t(rng() % 7);
        SCOPED_TRACE("trial " + std::to_string(trial) + " src " + std::to_string(sw) + "x" + std::to_string(sh) +
                     " at " + std::to_string(left) + "," + std::to_string(top) + " steps " + std::to_string(srcStep) +
                     "/" + std::to_string(dstStep));
        GuardedImage<T> src(sw, sh, srcStep, 1 + rng() % 9, 0);
        GuardedImage<T> dst(dstSize.width, dstSize.height, dstStep, 1 + rng() % 9);
        src.fillRandom(rng);
        ASSERT_EQ(replicate<T>(src.ptr(), srcStep, {sw, sh}, dst.ptr(), dstStep, dstSize, top, left), StatusOk);
        for (int32_t r = 0; r < dstSize.height; ++r)
            for (int32_t c = 0; c < dstSize.width; ++c)
                ASSERT_EQ(dst.get(c, r), src.get(std::clamp(c - left, 0, sw - 1), std::clamp(r - top, 0, sh - 1)))
                    << "c " << c << " r " << r;
        std::string where;
        EXPECT_TRUE(dst.canariesIntact(&where)) << where;
    }
}

// Source and destination in one buffer at random byte distances (odd ones put 16-bit elements
// half over each other), destination steps that may be smaller than a row: every byte of the
// buffer must match the model's element-by-element passes.
TYPED_TEST(ReplicateBorder, MatchesModelOnOverlappingBuffers) {
    using T = typename TypeParam::Pixel;
    constexpr int32_t e = sizeof(T);
    std::mt19937 rng(31337 + e);
    for (int trial = 0; trial < 3000; ++trial) {
        const int32_t sw = 1 + int32_t(rng() % (trial % 4 == 0 ? 100 : 20));
        const int32_t sh = 1 + int32_t(rng() % 4);
        const int32_t left = int32_t(rng() % 40), right = int32_t(rng() % 40);
        const int32_t top = int32_t(rng() % 4), bottom = int32_t(rng() % 4);
        const ImageSize dstSize{left + sw + right, top + sh + bottom};
        auto pickStep = [&](int32_t rowBytes) {
            switch (rng() % 3) {
                case 0: return rowBytes;
                case 1: return 1 + int32_t(rng() % uint32_t(rowBytes));  // overlapping rows
                default: return rowBytes + int32_t(rng() % 9);
            }
        };
        const int32_t srcStep = pickStep(sw * e);
        const int32_t dstStep = pickStep(dstSize.width * e);
        const size_t srcSpan = movref::span(sw * e, sh, srcStep);
        const size_t dstSpan = movref::span(dstSize.width * e, dstSize.height, dstStep);
        const ptrdiff_t reach = ptrdiff_t(std::max(srcSpan, dstSpan)) + 8;
        const ptrdiff_t delta = ptrdiff_t(rng() % uint32_t(2 * reach + 1)) - reach;
        SCOPED_TRACE("trial " + std::to_string(trial) + " src " + std::to_string(sw) + "x" + std::to_string(sh) +
                     " dst " + std::to_string(dstSize.width) + "x" + std::to_string(dstSize.height) + " at " +
                     std::to_string(left) + "," + std::to_string(top) + " steps " + std::to_string(srcStep) + "/" +
                     std::to_string(dstStep) + " delta " + std::to_string(delta));
        const auto at = movref::placeTwo(srcSpan, dstSpan, delta, 1);
        movref::TwinArena arena(at.total, rng);
        ASSERT_EQ(replicate<T>(arena.lib(at.first), srcStep, {sw, sh}, arena.lib(at.second), dstStep, dstSize, top,
                               left),
                  StatusOk);
        movref::replicateBorder<T>(arena.ref(at.first), srcStep, sw, sh, arena.ref(at.second), dstStep,
                                   dstSize.width, dstSize.height, top, left);
        ASSERT_EQ(arena.firstDifference(), "");
    }
}

}  // namespace
