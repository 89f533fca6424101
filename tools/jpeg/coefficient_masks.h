// Masks of a block's non-zero coefficients, for coders that visit only those: bit n for
// coefficient n in natural order, and the same moved to zigzag positions (bit k for the k-th
// coefficient of the zigzag sequence).
#pragma once

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "jpeg_tables.h"

namespace kelvor::tool {

// Bit n set for each non-zero coefficient n of the block (natural order). SSE2 packs the
// coefficients to bytes with signed saturation, which keeps zero at zero and every other value
// away from it, and takes one mask bit per byte.
inline uint64_t nonZeroNatural(const int16_t* block) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const auto zeros16 = [&](int i) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i + 8));
        const __m128i bytes = _mm_packs_epi16(a, b);
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero))));
    };
    return ~(zeros16(0) | zeros16(1) << 16 | zeros16(2) << 32 | zeros16(3) << 48);
#else
    uint64_t mask = 0;
    for (int n = 0; n < 64; ++n) mask |= static_cast<uint64_t>(block[n] != 0) << n;
    return mask;
#endif
}

// A natural-order mask moved to zigzag positions a byte at a time: bits[row][byte] holds the
// zigzag bits of the coefficients set in that byte of row `row`.
struct ZigzagBits {
    uint64_t bits[8][256];
    ZigzagBits() {
        for (int row = 0; row < 8; ++row)
            for (int byte = 0; byte < 256; ++byte) {
                uint64_t m = 0;
                for (int k = 0; k < 64; ++k) {
                    const int n = kZigzagToNatural[k];
                    if (n / 8 == row && (byte >> (n % 8) & 1)) m |= uint64_t{1} << k;
                }
                bits[row][byte] = m;
            }
    }
    // The eight lookups are independent; the ORs pair them up so they do not wait in a chain.
    uint64_t operator()(uint64_t natural) const {
        const auto row = [&](int r) { return bits[r][(natural >> (8 * r)) & 0xFF]; };
        return ((row(0) | row(1)) | (row(2) | row(3))) | ((row(4) | row(5)) | (row(6) | row(7)));
    }
};

// The one table (16 KiB), built on first use.
inline const ZigzagBits& zigzagBits() {
    static const ZigzagBits table;
    return table;
}

}  // namespace kelvor::tool
