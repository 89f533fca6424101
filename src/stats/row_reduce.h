// Reductions over one row: minimum, maximum and the number of elements inside an interval.
// Each runs through forRowBlocks, so the block loops vectorise; the result does not depend on
// the order in which elements are visited.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "common/image_access.h"
#include "common/row_blocks.h"

namespace kelvor {

// 256 bytes are 16 SSE vectors: the fold at the end of a block costs little against them.
inline constexpr ptrdiff_t kExtremesBlock = 256;
// A block's count is kept in 8 bits, so a block holds fewer than 256 elements; 192 is a
// multiple of every vector width up to 64 bytes.
inline constexpr ptrdiff_t kCountBlock8 = 192;
// 16-bit elements: a block's count is kept in 16 bits.
inline constexpr ptrdiff_t kCountBlock16 = 256;
inline constexpr ptrdiff_t kVectorBytes = 16;

// lo folded with the minimum of row[0 .. n).
inline uint8_t minOfRow_8u(const uint8_t* row, ptrdiff_t n, uint8_t lo) {
    forRowBlocks<kExtremesBlock, kVectorBytes>(n, [&](ptrdiff_t i, auto len) {
        uint8_t m = lo;
        for (ptrdiff_t j = 0; j < len; ++j) m = std::min(m, row[i + j]);
        lo = m;
    });
    return lo;
}

// hi folded with the maximum of row[0 .. n).
inline uint8_t maxOfRow_8u(const uint8_t* row, ptrdiff_t n, uint8_t hi) {
    forRowBlocks<kExtremesBlock, kVectorBytes>(n, [&](ptrdiff_t i, auto len) {
        uint8_t m = hi;
        for (ptrdiff_t j = 0; j < len; ++j) m = std::max(m, row[i + j]);
        hi = m;
    });
    return hi;
}

// Both at once, in one pass over the row.
inline void minMaxOfRow_8u(const uint8_t* row, ptrdiff_t n, uint8_t& lo, uint8_t& hi) {
    forRowBlocks<kExtremesBlock, kVectorBytes>(n, [&](ptrdiff_t i, auto len) {
        uint8_t a = lo, b = hi;
        for (ptrdiff_t j = 0; j < len; ++j) {
            a = std::min(a, row[i + j]);
            b = std::max(b, row[i + j]);
        }
        lo = a;
        hi = b;
    });
}

// Number of v in row[0 .. n) with base <= v <= base + span, for base + span <= 255. Subtracting
// base modulo 256 moves the interval to 0 .. span; a value below base becomes v - base + 256,
// which exceeds span because v >= 0 > base + span - 256. So one unsigned comparison decides.
inline uint32_t countInSpanOfRow_8u(const uint8_t* row, ptrdiff_t n, uint8_t base, uint8_t span) {
    uint32_t total = 0;
    forRowBlocks<kCountBlock8, kVectorBytes>(n, [&](ptrdiff_t i, auto len) {
        uint8_t c = 0;  // at most kCountBlock8 < 256
        for (ptrdiff_t j = 0; j < len; ++j) c += uint8_t(uint8_t(row[i + j] - base) <= span);
        total += c;
    });
    return total;
}

// The same over signed 16-bit elements at any byte address: the number of x with
// base <= x <= base + span, for base + span <= 32767 (span up to 65535). Modulo 2^16 a value
// below base becomes x - base + 65536, which exceeds span because x >= -32768 > base + span -
// 65536; a value above base + span stays above span.
inline uint32_t countInSpanOfRow_16s(const void* row, ptrdiff_t n, int16_t base, uint16_t span) {
    const uint16_t b = uint16_t(base);
    uint32_t total = 0;
    forRowBlocks<kCountBlock16, kVectorBytes / 2>(n, [&](ptrdiff_t i, auto len) {
        uint16_t c = 0;  // at most kCountBlock16 < 65536
        for (ptrdiff_t j = 0; j < len; ++j)
            c += uint16_t(uint16_t(uint16_t(loadElem<int16_t>(row, i + j)) - b) <= span);
        total += c;
    });
    return total;
}

}  // namespace kelvor
