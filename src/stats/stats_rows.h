// The row reductions of the extremes, the range count and the histogram's direct comparison:
// their types (stats_kernel_table.h lists them and their versions). Every version gives the same
// result for every input: minima, maxima and counts do not depend on the order in which the
// elements are visited, nor on an element being visited twice (extremes only).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/kernel_versions.h"

namespace kelvor {

struct Extremes8u {
    uint8_t lo, hi;
};

// `lo` folded with the minimum of row[0 .. n) (n >= 1); reads only row[0 .. n).
using MinOfRowFn = uint8_t(const uint8_t* row, size_t n, uint8_t lo);
// `hi` folded with the maximum of row[0 .. n).
using MaxOfRowFn = uint8_t(const uint8_t* row, size_t n, uint8_t hi);
// Both at once, in one pass.
using MinMaxOfRowFn = Extremes8u(const uint8_t* row, size_t n, Extremes8u e);
// Number of v in row[0 .. n) with base <= v <= base + span, for base + span <= 255. Subtracting
// base modulo 256 moves the interval to 0 .. span; a value below base becomes v - base + 256,
// which exceeds span because v >= 0 > base + span - 256. So one unsigned comparison decides.
using CountInSpan8uFn = uint32_t(const uint8_t* row, size_t n, uint8_t base, uint8_t span);
// The same over n signed 16-bit elements from any byte address: the number of x with
// base <= x <= base + span, for base + span <= 32767 (span up to 65535). Modulo 2^16 a value
// below base becomes x - base + 65536, which exceeds span because x >= -32768 > base + span -
// 65536; a value above base + span stays above span. Counts of a row fit 32 bits (n < 2^31).
using CountInSpan16sFn = uint32_t(const void* row, size_t n, int16_t base, uint16_t span);

// Lanes of a partial vector of a row: bytes 0 .. 31 are 0 and bytes 32 .. 63 are 0xFF, so the 32
// bytes from kTailLanes + r have their last r bytes set, and the 16 bytes from
// kTailLanes + 16 + r theirs (stats_vectors.h).
extern const unsigned char kTailLanes[64];

}  // namespace kelvor
