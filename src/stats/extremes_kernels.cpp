// Minimum and maximum of an 8-bit region. Each row is one vector reduction; the early stop is
// tested only between rows, so a row is always read to its end.
#include <cstddef>

#include "frame/image_access.h"
#include "stats/row_reduce.h"
#include "stats/stats_kernels.h"

namespace kelvor {

void ExtremesMin_8u(const uint8_t* src, int32_t step, ImageSize roi, uint8_t* minOut) {
    uint8_t lo = src[0];
    for (int32_t y = 0; y < roi.height; ++y) {
        lo = minOfRow_8u(rowAt(src, y, step), roi.width, lo);
        if (lo == 0) break;
    }
    *minOut = lo;
}

void ExtremesMax_8u(const uint8_t* src, int32_t step, ImageSize roi, uint8_t* maxOut) {
    uint8_t hi = src[0];
    for (int32_t y = 0; y < roi.height; ++y) {
        hi = maxOfRow_8u(rowAt(src, y, step), roi.width, hi);
        if (hi == 255) break;
    }
    *maxOut = hi;
}

// Both start at the first pixel, so the running minimum never exceeds the running maximum: a
// value that lowers the minimum cannot also raise the maximum, and the two independent
// reductions give what a scan updating one or the other per pixel gives.
void ExtremesMinMax_8u(const uint8_t* src, int32_t step, ImageSize roi, uint8_t* minOut, uint8_t* maxOut) {
    uint8_t lo = src[0];
    uint8_t hi = src[0];
    for (int32_t y = 0; y < roi.height; ++y) {
        minMaxOfRow_8u(rowAt(src, y, step), roi.width, lo, hi);
        if (lo == 0 && hi == 255) break;
    }
    *minOut = lo;
    *maxOut = hi;
}

}  // namespace kelvor
