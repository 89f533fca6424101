// Region kernels of the extremes and the range count. They assume valid arguments (non-null
// pointers, sizes and a step of at least 1), check nothing and write their result cells last.
#pragma once

#include <cstdint>

#include "kelvorfuncs.h"

namespace kelvor {

// The extremes scan whole rows from the top and stop at the first row boundary after which the
// result can no longer change: the minimum at 0, the maximum at 255, the pair at both.
void ExtremesMin_8u(const uint8_t* src, int32_t step, ImageSize roi, uint8_t* minOut);
void ExtremesMax_8u(const uint8_t* src, int32_t step, ImageSize roi, uint8_t* maxOut);
// Writes the minimum first, then the maximum (one cell given twice ends up with the maximum).
void ExtremesMinMax_8u(const uint8_t* src, int32_t step, ImageSize roi, uint8_t* minOut, uint8_t* maxOut);

// Number of pixels p with lower <= p <= upper (lower <= upper), modulo 2^32.
void CountInRange_8u(const uint8_t* src, int32_t step, ImageSize roi, uint8_t lower, uint8_t upper,
                     uint32_t* countOut);

}  // namespace kelvor
