// Fill of a float region: check order, exact bit patterns (NaN payloads, a signalling NaN,
// -0.0) at unaligned addresses, canaries, and overlapping rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "frame/generic_ops.h"
#include "memory/movement_ref.h"
#include "support/guarded_image.h"

namespace {

using testimg::GuardedImage;

// Always inlined: a float result that stays a call passes the x87 stack on 32-bit x86, which
// quiets a signalling NaN before the fill ever sees it.
[[gnu::always_inline]] inline float fromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

struct CheckCase {
    const char* what;
    bool nullDst;
    int32_t step;
    ImageSize roi;
    Status expect;
};

const CheckCase kSetChecks[] = {
    {"null dst", true, 16, {3, 2}, StatusNullPointerError},
    {"null dst beats zero width", true, 16, {0, 2}, StatusNullPointerError},
    {"zero width", false, 16, {0, 2}, StatusSizeError},
    {"zero height beats zero step", false, 0, {3, 0}, StatusSizeError},
    {"negative width", false, 16, {-3, 2}, StatusSizeError},
    {"zero step", false, 0, {3, 2}, StatusStepError},
    {"negative step", false, -16, {3, 2}, StatusStepError},
};

TEST(SetChecks, OrderAndNoWrites) {
    for (const CheckCase& c : kSetChecks) {
        SCOPED_TRACE(c.what);
        GuardedImage<float> dst(3, 2, 16);
        const auto before = dst.snapshot();
        EXPECT_EQ(generic::Set_32f_C1R(1.5f, c.nullDst ? nullptr : dst.ptr(), c.step, c.roi), c.expect);
        EXPECT_EQ(dst.snapshot(), before);
    }
}

// Patterns that must arrive unchanged; odd steps and an odd start put elements at unaligned
// addresses. A step of exactly four times the width takes the one-run path.
TEST(Set, StoresTheExactBitPattern) {
    const uint32_t kPatterns[] = {
        0x7F800001u,  // signalling NaN, smallest payload
        0x7FA00000u,  // signalling NaN
        0x7FC12345u,  // quiet NaN with a payload
        0xFFFFFFFFu,  // negative quiet NaN, all payload bits set
        0x80000000u,  // -0.0
        0x00000001u,  // smallest subnormal
        0x7F800000u,  // +infinity
        0x3FC00000u,  // 1.5
    };
    struct Shape {
        int32_t w, h, step;
        size_t head;
    };
    const Shape kShapes[] = {{1, 1, 4, 1}, {7, 3, 31, 3}, {16, 2, 64, 2}, {37, 4, 149, 1}, {33, 5, 132, 0},
                             {5, 3, 20, 1}};
    for (uint32_t bits : kPatterns) {
        for (const Shape& s : kShapes) {
            SCOPED_TRACE(std::to_string(bits) + " in " + std::to_string(s.w) + "x" + std::to_string(s.h) + " step " +
                         std::to_string(s.step));
            GuardedImage<uint32_t> dst(s.w, s.h, s.step, s.head, 0);
            ASSERT_EQ(generic::Set_32f_C1R(fromBits(bits), reinterpret_cast<float*>(dst.ptr()), s.step, {s.w, s.h}),
                      StatusOk);
            for (int32_t y = 0; y < s.h; ++y)
                for (int32_t x = 0; x < s.w; ++x) ASSERT_EQ(dst.get(x, y), bits) << "x " << x << " y " << y;
            EXPECT_TRUE(dst.canariesIntact());
        }
    }
}

// Steps smaller than a row (rows overlap, out of phase when the step is not a multiple of 4):
// later rows overwrite earlier ones, and every byte must match the row-by-row model.
TEST(Set, OverlappingRowsMatchModel) {
    std::mt19937 rng(99);
    for (int trial = 0; trial < 500; ++trial) {
        const int32_t w = 1 + int32_t(rng() % 60);
        const int32_t h = 1 + int32_t(rng() % 6);
        const int32_t step = 1 + int32_t(rng() % uint32_t(4 * w + 8));
        const uint32_t bits = uint32_t(rng());
        SCOPED_TRACE("trial " + std::to_string(trial));
        const size_t head = rng() % 4;
        movref::TwinArena arena(head + movref::span(4 * w, h, step), rng);
        ASSERT_EQ(generic::Set_32f_C1R(fromBits(bits), reinterpret_cast<float*>(arena.lib(head)), step, {w, h}),
                  StatusOk);
        movref::fill32(bits, arena.ref(head), step, w, h);
        ASSERT_EQ(arena.firstDifference(), "");
    }
}

}  // namespace

namespace {

// Gapless regions of 64 MiB and more are stored past the caches in blocks of 16 or 32 bytes
// where the instruction set allows, the bytes before the first block and after the last one
// apart. The region starts at every 4-byte position within 32 bytes (one buffer reused for all
// of them), so that 0 .. 7 elements precede the blocks and 0 .. 7 follow them, and at an odd
// address; every element must hold the exact pattern, and nothing around the region may change.
TEST(Set, LargeGaplessRegionKeepsTheExactPattern) {
    const int32_t w = 4099, h = 4097;  // 67.2 MB, just past 64 MiB
    const size_t count = size_t(w) * size_t(h);
    static_assert((4099 * 4097) % 8 == 3, "the eight starts leave every number of elements after the blocks");
    const size_t bytes = count * 4;
    const size_t guard = 64;
    std::vector<unsigned char> buffer(bytes + 2 * guard + 32);
    const size_t aligned = guard + ((32 - (reinterpret_cast<uintptr_t>(buffer.data() + guard) & 31)) & 31);
    std::vector<size_t> starts;
    for (size_t phase = 0; phase < 32; phase += 4) starts.push_back(aligned + phase);
    starts.push_back(aligned + 1);
    const uint32_t bits = 0x7F800001u;  // a signalling NaN
    for (size_t head : starts) {
        std::memset(buffer.data(), 0xA5, buffer.size());
        ASSERT_EQ(generic::Set_32f_C1R(fromBits(bits), reinterpret_cast<float*>(buffer.data() + head), w * 4, {w, h}),
                  StatusOk);
        for (size_t i = 0; i < count; ++i) {
            uint32_t got;
            std::memcpy(&got, buffer.data() + head + 4 * i, 4);
            ASSERT_EQ(got, bits) << "head " << head << " element " << i << " of " << count;
        }
        for (size_t i = 0; i < head; ++i) ASSERT_EQ(buffer[i], 0xA5) << "before, head " << head;
        for (size_t i = head + bytes; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xA5) << "after, head " << head;
    }
}

}  // namespace
