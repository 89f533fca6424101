// The choice between the AVX2 and the baseline forms of the interleaved RGB to YCbCr conversion.
#include "colour_to_ycbcr.h"

#include <cstddef>

#include "colour_convert.h"

namespace kelvor::tool {

void rgbToYcbcrInterleavedBaseline(const uint8_t* rgb, uint8_t* y, uint8_t* cb, uint8_t* cr, int32_t width) {
    for (int32_t x = 0; x < width; ++x) {
        const uint8_t* p = rgb + 3 * static_cast<ptrdiff_t>(x);
        y[x] = p[0];
        cb[x] = p[1];
        cr[x] = p[2];
    }
    rgbToYcbcrRows(y, cb, cr, width);
}

void rgbToYcbcrInterleaved(const uint8_t* rgb, uint8_t* y, uint8_t* cb, uint8_t* cr, int32_t width) {
#if KELVOR_TOOL_AVX2
    // GCC's and clang's probe also checks that the system saves the YMM registers.
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    if (hasAvx2) {
        avx2::rgbToYcbcrInterleaved(rgb, y, cb, cr, width);
        return;
    }
#endif
    rgbToYcbcrInterleavedBaseline(rgb, y, cb, cr, width);
}

}  // namespace kelvor::tool
