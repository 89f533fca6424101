// The NEON forms of the interleaved RGB to YCbCr conversions: 16 pixels per step. Advanced SIMD
// is part of every 64-bit ARM processor, so they are the ARM build's only forms and need no
// region of their own.
#include "colour_to_ycbcr.h"

#if defined(__aarch64__)

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/simd/simd_neon.h"
#include "colour_to_ycbcr_pass.h"

namespace kelvor::tool::neon {

void rgbToYcbcrInterleaved(const uint8_t* rgb, uint8_t* y, uint8_t* cb, uint8_t* cr, int32_t width) {
    rgbToYcbcrRow<Neon>(rgb, y, cb, cr, width);
}

void rgbToYcbcr420Interleaved(const uint8_t* rgb0, const uint8_t* rgb1, uint8_t* y0, uint8_t* y1, uint8_t* cb,
                              uint8_t* cr, int32_t width) {
    rgbToYcbcr420Row<Neon>(rgb0, rgb1, y0, y1, cb, cr, width);
}

}  // namespace kelvor::tool::neon

#endif
