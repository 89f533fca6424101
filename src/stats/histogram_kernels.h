// The four counting methods of the range histogram. Each adds, for every pixel x of the region
// (rows from the top, byte step unchanged, elements at any address), 1 to hist[k] for the bins
// k with levels[k] <= x < levels[k + 1]. hist holds levelCount - 1 counters, cleared by the
// caller; counts are unsigned 32-bit and wrap, so each ends as the true count modulo 2^32.
// The kernels assume valid arguments (levelCount >= 2) and check nothing.
#pragma once

#include <cstdint>

#include "kelvorfuncs.h"

namespace kelvor {

// Counters of the lookup-table method: one per 16-bit value, value v at index v + 32768.
inline constexpr int32_t kHistogramValueCount = 65536;

// Any levels, overlapping and empty bins included.
void HistogramDirect_16s(const int16_t* src, int32_t step, ImageSize roi, const int32_t* levels,
                         int32_t levelCount, uint32_t* hist);
// Strictly rising levels only.
void HistogramLinear_16s(const int16_t* src, int32_t step, ImageSize roi, const int32_t* levels,
                         int32_t levelCount, uint32_t* hist);
// Strictly rising levels only.
void HistogramBinary_16s(const int16_t* src, int32_t step, ImageSize roi, const int32_t* levels,
                         int32_t levelCount, uint32_t* hist);
// Any levels; counters is scratch of kHistogramValueCount entries (contents on entry ignored).
void HistogramLookup_16s(const int16_t* src, int32_t step, ImageSize roi, const int32_t* levels,
                         int32_t levelCount, uint32_t* hist, uint32_t* counters);

}  // namespace kelvor
