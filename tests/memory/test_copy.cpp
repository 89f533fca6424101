// Region copy and channel extraction: check order, worked examples, a random comparison with
// the per-byte model on separate images, and the same comparison on overlapping buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "frame/generic_ops.h"
#include "memory/movement_ref.h"
#include "support/guarded_image.h"

namespace {

using testimg::GuardedImage;
using CopyFn = Status (*)(const Nuqi8u*, int32_t, Nuqi8u*, int32_t, ImageSize);

struct CopyOp {
    const char* name;
    CopyFn fn;
    int32_t srcChannels;  // source bytes per destination byte: 1 for the copy, 3 for the extraction
    void (*model)(const unsigned char*, int32_t, unsigned char*, int32_t, int32_t, int32_t);
};

const CopyOp kCopyOps[] = {
    {"Copy_8u_C1R", generic::Copy_8u_C1R, 1, movref::copy8u},
    {"Copy_8u_C3C1R", generic::Copy_8u_C3C1R, 3, movref::extractChannel},
};

// ---------------------------------------------------------------------------------------------
// Check order: null pointers, then sizes, then steps. A failing call writes nothing.

struct CheckCase {
    const char* what;
    bool nullSrc, nullDst;
    int32_t srcStep, dstStep;
    ImageSize roi;
    Status expect;
};

const CheckCase kCopyChecks[] = {
    {"null src", true, false, 12, 4, {2, 2}, StatusNullPointerError},
    {"null dst", false, true, 12, 4, {2, 2}, StatusNullPointerError},
    {"null src beats zero width", true, false, 12, 4, {0, 2}, StatusNullPointerError},
    {"zero width", false, false, 12, 4, {0, 2}, StatusSizeError},
    {"negative height", false, false, 12, 4, {2, -1}, StatusSizeError},
    {"zero height beats zero step", false, false, 0, 4, {2, 0}, StatusSizeError},
    {"zero width beats negative step", false, false, 12, -4, {0, 2}, StatusSizeError},
    {"zero source step", false, false, 0, 4, {2, 2}, StatusStepError},
    {"negative destination step", false, false, 12, -1, {2, 2}, StatusStepError},
};

TEST(CopyChecks, OrderAndNoWrites) {
    for (const CopyOp& op : kCopyOps) {
        for (const CheckCase& c : kCopyChecks) {
            SCOPED_TRACE(std::string(op.name) + ": " + c.what);
            GuardedImage<uint8_t> src(12, 4, 12);
            GuardedImage<uint8_t> dst(4, 4, 4);
            std::mt19937 rng(1);
            src.fillRandom(rng);
            const auto before = dst.snapshot();
            EXPECT_EQ(op.fn(c.nullSrc ? nullptr : src.ptr(), c.srcStep, c.nullDst ? nullptr : dst.ptr(), c.dstStep,
                            c.roi),
                      c.expect);
            EXPECT_EQ(dst.snapshot(), before);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Worked examples.

TEST(CopyC3C1, SourcePointerPicksTheChannel) {
    // Two rows of three pixels (r, g, b); each row padded to 11 bytes.
    const uint8_t image[22] = {10, 20, 30, 11, 21, 31, 12, 22, 32, 0, 0,  //
                               40, 50, 60, 41, 51, 61, 42, 52, 62, 0, 0};
    const uint8_t expected[3][6] = {{10, 11, 12, 40, 41, 42}, {20, 21, 22, 50, 51, 52}, {30, 31, 32, 60, 61, 62}};
    for (int channel = 0; channel < 3; ++channel) {
        GuardedImage<uint8_t> dst(3, 2, 5);
        ASSERT_EQ(generic::Copy_8u_C3C1R(image + channel, 11, dst.ptr(), 5, {3, 2}), StatusOk);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(dst.get(x, y), expected[channel][3 * y + x]) << channel;
        EXPECT_TRUE(dst.canariesIntact()) << channel;
    }
}

// dst = src + 1: a forward copy smears the first byte over the row, which memmove would not.
// Steps equal to the width (one contiguous run) and padded steps take different paths.
TEST(CopyOverlap, DestinationOneByteAboveSource) {
    struct Case {
        int32_t step, height;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {5, 1, {1, 1, 1, 1, 1, 1, 7, 8, 9, 10}},
        {5, 2, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {6, 1, {1, 1, 1, 1, 1, 1, 7, 8, 9, 10}},
        {7, 2, {1, 1, 1, 1, 1, 1, 7, 8, 8, 8}},  // row 1 copies bytes 7..11 to 8..12
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> buf = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
        ASSERT_EQ(generic::Copy_8u_C1R(buf.data(), c.step, buf.data() + 1, c.step, {5, c.height}), StatusOk);
        EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + 10), c.expected) << c.step << " " << c.height;
    }
}

// ---------------------------------------------------------------------------------------------
// Separate images with odd sizes, odd starts and padded steps against the model; canaries around
// the destination; the source ends at the end of its allocation, so reading past it is caught.

TEST(CopyRandom, MatchesModelOnSeparateImages) {
    std::mt19937 rng(20240611);
    for (const CopyOp& op : kCopyOps) {
        for (int trial = 0; trial < 300; ++trial) {
            const int32_t w = 1 + int32_t(rng() % (trial < 200 ? 70 : 700));
            const int32_t h = 1 + int32_t(rng() % 7);
            const int32_t srcStep = w * op.srcChannels - (op.srcChannels - 1) + int32_t(rng() % 9);
            const int32_t dstStep = w + int32_t(rng() % 9);
            SCOPED_TRACE(std::string(op.name) + " trial " + std::to_string(trial) + " w " + std::to_string(w) +
                         " h " + std::to_string(h) + " steps " + std::to_string(srcStep) + "/" +
                         std::to_string(dstStep));
            // Row width of the source image in bytes: the last pixel is read at its first byte.
            const int32_t srcRow = w * op.srcChannels - (op.srcChannels - 1);
            GuardedImage<uint8_t> src(srcRow, h, srcStep, 1 + rng() % 31, 0);
            GuardedImage<uint8_t> dst(w, h, dstStep, 1 + rng() % 31);
            src.fillRandom(rng);
            ASSERT_EQ(op.fn(src.ptr(), srcStep, dst.ptr(), dstStep, {w, h}), StatusOk);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    ASSERT_EQ(dst.get(x, y), src.get(x * op.srcChannels, y)) << "x " << x << " y " << y;
            std::string where;
            EXPECT_TRUE(dst.canariesIntact(&where)) << where;
        }
    }
}

// Source and destination in one buffer at random distances, with steps that may be smaller than
// a row (overlapping rows): every byte of the buffer must match the forward model.
TEST(CopyRandom, MatchesModelOnOverlappingBuffers) {
    std::mt19937 rng(777);
    for (const CopyOp& op : kCopyOps) {
        for (int trial = 0; trial < 2000; ++trial) {
            const int32_t w = 1 + int32_t(rng() % (trial % 4 == 0 ? 300 : 90));
            const int32_t h = 1 + int32_t(rng() % 5);
            const int32_t srcRow = w * op.srcChannels - (op.srcChannels - 1);
            auto pickStep = [&](int32_t rowBytes) {
                switch (rng() % 3) {
                    case 0: return rowBytes;  // no gap
                    case 1: return 1 + int32_t(rng() % uint32_t(rowBytes));  // overlapping rows
                    default: return rowBytes + int32_t(rng() % 40);
                }
            };
            const int32_t srcStep = pickStep(srcRow);
            const int32_t dstStep = op.srcChannels == 1 && rng() % 2 ? srcStep : pickStep(w);
            const ptrdiff_t reach = 2 * ptrdiff_t(std::max(srcRow, w)) + 40;
            const ptrdiff_t delta = ptrdiff_t(rng() % uint32_t(2 * reach + 1)) - reach;
            SCOPED_TRACE(std::string(op.name) + " trial " + std::to_string(trial) + " w " + std::to_string(w) +
                         " h " + std::to_string(h) + " steps " + std::to_string(srcStep) + "/" +
                         std::to_string(dstStep) + " delta " + std::to_string(delta));
            const auto at = movref::placeTwo(movref::span(srcRow, h, srcStep), movref::span(w, h, dstStep), delta, 3);
            movref::TwinArena arena(at.total, rng);
            ASSERT_EQ(op.fn(arena.lib(at.first), srcStep, arena.lib(at.second), dstStep, {w, h}), StatusOk);
            op.model(arena.ref(at.first), srcStep, arena.ref(at.second), dstStep, w, h);
            ASSERT_EQ(arena.firstDifference(), "");
        }
    }
}

}  // namespace

namespace {

// Regions that touch 64 MiB or more store the extracted channel past the caches in 16- or
// 32-byte blocks where the instruction set allows. The destination step is a multiple of 32, so
// every row starts at the same position within 32 bytes, and the destination starts at each of
// the 32 positions in turn (one buffer reused), which leaves every number of bytes before the
// first block and after the last one. Every destination byte must be source byte 3x of its
// row, and the row padding and the bytes before the region must keep their guard value.
TEST(CopyC3C1, LargeRegionMatchesModel) {
    std::mt19937 rng(123);
    const int32_t w = 4133, h = 4100;  // 4 * w * h just over 64 MiB
    const int32_t srcStep = 3 * w + 5, dstStep = w + 27;
    static_assert((4133 + 27) % 32 == 0, "every destination row at the same position within 32 bytes");
    std::vector<unsigned char> src(size_t(srcStep) * size_t(h));
    for (unsigned char& b : src) b = static_cast<unsigned char>(rng());
    std::vector<unsigned char> dst(size_t(dstStep) * size_t(h) + 64);
    const size_t aligned = (32 - (reinterpret_cast<uintptr_t>(dst.data()) & 31)) & 31;
    for (size_t head = aligned; head < aligned + 32; ++head) {
        std::fill(dst.begin(), dst.end(), 0xA5);
        ASSERT_EQ(generic::Copy_8u_C3C1R(src.data() + 1, srcStep, dst.data() + head, dstStep, {w, h}), StatusOk);
        for (int32_t y = 0; y < h; ++y) {
            const unsigned char* in = src.data() + 1 + size_t(y) * size_t(srcStep);
            const unsigned char* out = dst.data() + head + size_t(y) * size_t(dstStep);
            int32_t x = 0;
            while (x < w && out[x] == in[3 * x]) ++x;
            ASSERT_EQ(x, w) << "head " << head << ": first wrong byte in row " << y;
            while (x < dstStep && out[x] == 0xA5) ++x;
            ASSERT_EQ(x, dstStep) << "head " << head << ": padding changed in row " << y;
        }
        for (size_t i = 0; i < head; ++i) ASSERT_EQ(dst[i], 0xA5);
        for (size_t i = head + size_t(dstStep) * size_t(h - 1) + size_t(w); i < dst.size(); ++i) ASSERT_EQ(dst[i], 0xA5);
    }
}

}  // namespace
