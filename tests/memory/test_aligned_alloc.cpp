// The image allocators and the scratch allocator: steps, alignment, slack and the refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "frame/generic_ops.h"
#include "memory/aligned_alloc.h"
#include "support/test_heap.h"
#include "support/test_names.h"

namespace {

using AllocFn = void* (*)(int32_t, int32_t, int32_t*);
// The typed allocators return different pointer types, so their addresses cannot share one
// function pointer type. Each instantiation calls its allocator F directly and lets the result
// convert to void*, which gives the table a single callable signature.
template <auto F> void* asVoid(int32_t w, int32_t h, int32_t* s) { return F(w, h, s); }

struct StepCase {
    const char* what;
    AllocFn alloc;
    int32_t width;
    int32_t expectedStep;
};

// The expected step is the row's byte count rounded up to a multiple of 32. Nine 32-bit elements
// take 36 bytes and eleven three-channel pixels take 33, so both need 64, while eight 32-bit
// elements fill exactly 32.
const StepCase kStepCases[] = {
    {"8u width 1", asVoid<generic::Malloc_8u_C1>, 1, 32},
    {"8u width 32", asVoid<generic::Malloc_8u_C1>, 32, 32},
    {"8u width 33", asVoid<generic::Malloc_8u_C1>, 33, 64},
    {"16s width 16", asVoid<generic::Malloc_16s_C1>, 16, 32},
    {"16s width 17", asVoid<generic::Malloc_16s_C1>, 17, 64},
    {"32s width 8", asVoid<generic::Malloc_32s_C1>, 8, 32},
    {"32s width 9", asVoid<generic::Malloc_32s_C1>, 9, 64},
    {"8u C3 width 11", asVoid<generic::Malloc_8u_C3>, 11, 64},
};

class ImageStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(ImageStep, RowsStartOn32ByteBoundaries) {
    const StepCase& c = GetParam();
    testheap::reset();
    // No valid step is negative, so a step left unwritten cannot match the table.
    int32_t step = -1;
    void* p = c.alloc(c.width, 3, &step);
    ASSERT_NE(p, nullptr) << c.what;
    EXPECT_EQ(step, c.expectedStep) << c.what;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u) << c.what;
    // The heap request is three full rows plus the slack, for example 3 * 64 = 192 bytes plus
    // kAlignedSlack for width 33. The product is formed in 64 bits.
    EXPECT_EQ(testheap::lastRequestBytes(), int64_t{3} * step + int64_t(kelvor::kAlignedSlack)) << c.what;
    std::memset(p, 0x5A, size_t(3) * size_t(step));  // the whole image is usable (ASan checks)
    generic::Free(p);
    EXPECT_EQ(testheap::allocations(), 1);
    EXPECT_EQ(testheap::releases(), 1);
}

// The name generator looks the case up by index, so it must be given the same table as ValuesIn.
INSTANTIATE_TEST_SUITE_P(Malloc, ImageStep, ::testing::ValuesIn(kStepCases),
                         [](const auto& info) { return testnames::ofCase(kStepCases, info.index); });

TEST(Malloc, ArgumentErrorsWriteStepZero) {
    testheap::reset();
    int32_t step = 77;
    EXPECT_EQ(generic::Malloc_32s_C1(0, 5, &step), nullptr);
    EXPECT_EQ(step, 0);
    // Set again because the call before left 0 here, which would hide a missing write.
    step = 77;
    EXPECT_EQ(generic::Malloc_8u_C1(5, -1, &step), nullptr);
    EXPECT_EQ(step, 0);
    EXPECT_EQ(generic::Malloc_32s_C1(5, 5, nullptr), nullptr);
    EXPECT_EQ(testheap::requests(), 0);
}

TEST(Malloc, RowLengthBeyond32BitsHasNoStep) {
    testheap::reset();
    int32_t step = 77;
    // The width is 2^29, so a row of four-byte elements takes 2^31 bytes, one more than int32_t
    // can hold.
    EXPECT_EQ(generic::Malloc_32s_C1(std::numeric_limits<int32_t>::max() / 4 + 1, 1, &step), nullptr);
    EXPECT_EQ(step, 0);
    step = 77;
    // This row of 2^31 - 31 bytes still fits 32 bits, but rounding it up to a multiple of 32 gives
    // 2^31.
    EXPECT_EQ(generic::Malloc_8u_C1(std::numeric_limits<int32_t>::max() - 30, 1, &step), nullptr);
    EXPECT_EQ(step, 0);
    EXPECT_EQ(testheap::requests(), 0);
}

TEST(Malloc, ImageBeyond32BitsKeepsItsStep) {
    testheap::reset();
    int32_t step = 0;
    EXPECT_EQ(generic::Malloc_8u_C1(1 << 16, 1 << 15, &step), nullptr);  // exactly 2^31 bytes
    EXPECT_EQ(step, 1 << 16);
    step = 0;
    // 2^31 - 32 bytes fit the image, but not with the slack.
    EXPECT_EQ(generic::Malloc_8u_C1(32, (1 << 26) - 1, &step), nullptr);
    EXPECT_EQ(step, 32);
    EXPECT_EQ(testheap::requests(), 0);
}

TEST(Malloc, HeapExhaustionKeepsTheStep) {
    testheap::reset();
    // The first request after the reset fails. The step of 64 (34 bytes rounded up) must be
    // reported even so.
    testheap::failRequest(1);
    int32_t step = 0;
    EXPECT_EQ(generic::Malloc_16s_C1(17, 2, &step), nullptr);
    EXPECT_EQ(step, 64);
    EXPECT_EQ(testheap::allocations(), 0);
}

TEST(Free, NullDoesNothing) {
    testheap::reset();
    generic::Free(nullptr);
    EXPECT_EQ(testheap::releases(), 0);
}

TEST(AlignedAlloc, AddressWithinTheSlack) {
    testheap::reset();
    for (int64_t n = 1; n < 200; n += 7) {
        for (auto alloc : {kelvor::alignedAlloc8, kelvor::alignedAlloc16, kelvor::alignedAlloc32}) {
            unsigned char* p = static_cast<unsigned char*>(alloc(n));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u);
            void* raw;
            // The cell just below the returned address holds the raw heap pointer. It has to be
            // read before alignedFree gives the block back.
            std::memcpy(&raw, p - kelvor::kAlignedHeaderCell, sizeof raw);
            const ptrdiff_t offset = p - static_cast<unsigned char*>(raw);
            EXPECT_GE(offset, ptrdiff_t(kelvor::kAlignedHeaderCell));
            EXPECT_LE(offset, ptrdiff_t(kelvor::kAlignedSlack) - 1);
            kelvor::alignedFree(p);
        }
    }
    EXPECT_EQ(testheap::allocations(), testheap::releases());
}

TEST(AlignedAlloc, RefusesWithoutCallingTheHeap) {
    testheap::reset();
    EXPECT_EQ(kelvor::alignedAlloc8(0), nullptr);
    EXPECT_EQ(kelvor::alignedAlloc16(-5), nullptr);
    const int64_t kMax = std::numeric_limits<int32_t>::max();
    // Adding the slack to this size gives 2^31, one past the 32-bit limit.
    EXPECT_EQ(kelvor::alignedAlloc8(kMax - int64_t(kelvor::kAlignedSlack) + 1), nullptr);
    // Here the count itself fits 32 bits, but four bytes per element make it 2^31.
    EXPECT_EQ(kelvor::alignedAlloc32(int64_t{1} << 29), nullptr);
    EXPECT_EQ(kelvor::alignedAlloc32(int64_t{1} << 40), nullptr);
    EXPECT_EQ(testheap::requests(), 0);
    kelvor::alignedFree(nullptr);
    EXPECT_EQ(testheap::releases(), 0);
}

}  // namespace
