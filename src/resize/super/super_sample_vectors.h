// The rows of 2 x 2 means (SuperHalvesRowFn, super_sample_kernel_table.h) as vector code, written
// once over an instruction-set wrapper V (common/simd/) and instantiated by
// super_sample_halves.cpp (the baseline), super_sample_halves_avx2.cpp and
// super_sample_halves_neon.cpp. Each step reads two
// vectors of each row and writes one vector of means; the columns after the last whole step go
// through the scalar tail, superHalvesTail.
//
// 8u: each 16-bit lane sums one pixel pair of a row (at most 510), the two rows' sums (at most
// 1020) plus 2, shifted by 2, pack to bytes without saturating anything. 16u: each 32-bit lane
// sums one pixel pair (at most 4 * 65535 with the other row), rounded the same way and packed to
// 16 bits. The two vectors packed into one come from separate parts of the rows, so the packs
// keep the element order (the InOrder operations).
//
// Templates only: the including file decides the instruction set they are compiled for, and each
// file instantiates them with its own wrapper only. They are inlined into each version, so the
// loop sits in the table's function itself: as a separate copy behind a jump, the baseline 8u
// row ran 3-5 % slower in an A/B against the hand-written SSE2 row, with the same loop.
#pragma once

#include <cstddef>

#include "common/kernel_versions.h"
#include "resize/super/super_sample_internal.h"

namespace kelvor::vec {

template <class V> KELVOR_ALWAYS_INLINE void halvesRow8u(const unsigned char* r0, const unsigned char* r1, unsigned char* out, ptrdiff_t n) {
    using I = typename V::I;
    constexpr ptrdiff_t kMeans = V::kBytes;  // per step: two vectors of each row, one of means
    const I two = V::set16(2);
    const typename V::Count by2 = V::count(2);
    ptrdiff_t o = 0;
    for (; n - o >= kMeans; o += kMeans) {
        const unsigned char* a0 = r0 + 2 * o;
        const unsigned char* a1 = r1 + 2 * o;
        const I a = V::add16(V::add16(V::addPairsU8To16(V::load(a0)), V::addPairsU8To16(V::load(a1))), two);
        const I b = V::add16(V::add16(V::addPairsU8To16(V::load(a0 + V::kBytes)),
                                      V::addPairsU8To16(V::load(a1 + V::kBytes))),
                             two);
        V::store(out + o, V::pack16To8UInOrder(V::shiftRightU16(a, by2), V::shiftRightU16(b, by2)));
    }
    if (o < n) superHalvesTail(r0, r1, out, o, n, false);
}

template <class V> KELVOR_ALWAYS_INLINE void halvesRow16u(const unsigned char* r0, const unsigned char* r1, unsigned char* out, ptrdiff_t n) {
    using I = typename V::I;
    constexpr ptrdiff_t kMeans = V::kBytes / 2;
    ptrdiff_t o = 0;
    for (; n - o >= kMeans; o += kMeans) {
        const unsigned char* a0 = r0 + 4 * o;
        const unsigned char* a1 = r1 + 4 * o;
        const I a = V::add32(V::addPairsU16To32(V::load(a0)), V::addPairsU16To32(V::load(a1)));
        const I b = V::add32(V::addPairsU16To32(V::load(a0 + V::kBytes)), V::addPairsU16To32(V::load(a1 + V::kBytes)));
        V::store(out + 2 * o, V::template roundShiftPack32To16UInOrder<2>(a, b));
    }
    if (o < n) superHalvesTail(r0, r1, out, o, n, true);
}

}  // namespace kelvor::vec
