// Region fill of the scaled arithmetic: the result of every path whose outcome is 0 whatever the
// pixels are (a scale factor above the zero bound, a constant factor of 0).
#pragma once

#include <cstdint>

#include "kelvorfuncs.h"

namespace kelvor {

// Writes value into every pixel of the region, row by row. Checks as the exports do: null
// pointer, then width and height, then step; StatusOk otherwise.
Status setRegion_8u(uint8_t value, uint8_t* dst, int32_t dstStep, ImageSize roi);
Status setRegion_16s(int16_t value, int16_t* dst, int32_t dstStep, ImageSize roi);

}  // namespace kelvor
