// Minimum and maximum of an 8-bit region. Each row is one vector reduction through the kernel
// table; the early stop is tested only between rows, so a row is always read to its end and the
// test costs one comparison per row, not per pixel.
#include <cstddef>

#include "common/image_access.h"
#include "stats/stats_kernel_table.h"
#include "stats/stats_kernels.h"

namespace kelvor {

void ExtremesMin_8u(const uint8_t* src, int32_t step, ImageSize roi, uint8_t* minOut) {
    uint8_t lo = src[0];
    for (int32_t y = 0; y < roi.height; ++y) {
        lo = statsKernels.minOfRow(rowAt(src, y, step), size_t(roi.width), lo);
        if (lo == 0) break;
    }
    *minOut = lo;
}

void ExtremesMax_8u(const uint8_t* src, int32_t step, ImageSize roi, uint8_t* maxOut) {
    uint8_t hi = src[0];
    for (int32_t y = 0; y < roi.height; ++y) {
        hi = statsKernels.maxOfRow(rowAt(src, y, step), size_t(roi.width), hi);
        if (hi == 255) break;
    }
    *maxOut = hi;
}

// Both start at the first pixel, so the running minimum never exceeds the running maximum: a
// value that lowers the minimum cannot also raise the maximum, and the two independent
// reductions give what a scan updating one or the other per pixel gives.
void ExtremesMinMax_8u(const uint8_t* src, int32_t step, ImageSize roi, uint8_t* minOut, uint8_t* maxOut) {
    Extremes8u e = {src[0], src[0]};
    for (int32_t y = 0; y < roi.height; ++y) {
        e = statsKernels.minMaxOfRow(rowAt(src, y, step), size_t(roi.width), e);
        if (e.lo == 0 && e.hi == 255) break;
    }
    *minOut = e.lo;
    *maxOut = e.hi;
}

}  // namespace kelvor
