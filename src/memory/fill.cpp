// Fill of a float region with one value. The value travels as its 32-bit pattern from the
// moment it arrives: it is copied into an integer before anything else happens and only that
// integer is stored, so NaN payloads, signalling NaNs (which a load into an x87 register and
// back would quiet) and -0.0 reach every element unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frame/generic_ops.h"
#include "common/gapless_region.h"
#include "common/image_access.h"
#include "common/image_checks.h"
#include "memory/memory_kernel_table.h"
#include "memory/movement_kernels.h"
#include "memory/movement_rows.h"

static_assert(sizeof(Nuqi32f) == sizeof(uint32_t), "a float element is one 32-bit pattern");

namespace kelvor {

void FillRows_32f(uint32_t bits, float* dst, int32_t dstStep, ImageSize roi) {
    auto* d = reinterpret_cast<unsigned char*>(dst);
    // Rows stored without gaps form one row of width * height elements
    // (common/gapless_region.h). From kStreamingBytes on it is stored past the caches where the
    // instruction set allows.
    if (const int64_t total = gaplessRun(roi, dstStep, 4); total > 0) {
        if (total * 4 >= kStreamingBytes)
            memoryKernels.fillLargeRun(d, size_t(total), bits);
        else
            memoryKernels.fillRun(d, size_t(total), bits);
        return;
    }
    for (int32_t y = 0; y < roi.height; ++y) memoryKernels.fillRun(rowAt(d, y, dstStep), size_t(roi.width), bits);
}

}  // namespace kelvor

namespace generic {

Status Set_32f_C1R(Nuqi32f value, Nuqi32f* dst, int32_t dstStep, ImageSize roiSize) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (const Status s = kelvor::checkImage(dst, dstStep, roiSize); s != StatusOk) return s;
    kelvor::FillRows_32f(bits, dst, dstStep, roiSize);
    return StatusOk;
}

}  // namespace generic
