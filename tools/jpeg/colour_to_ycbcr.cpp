// The choice among the vector forms (AVX2, NEON) and the baseline of the interleaved RGB to
// YCbCr conversions.
#include "colour_to_ycbcr.h"

#include <algorithm>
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

void rgbToYcbcr420InterleavedBaseline(const uint8_t* rgb0, const uint8_t* rgb1, uint8_t* y0, uint8_t* y1, uint8_t* cb,
                                      uint8_t* cr, int32_t width) {
    // Pieces of the two rows' chroma converted into buffers of a piece, then halved.
    constexpr int32_t kPiece = 256;
    uint8_t c0[2][kPiece], c1[2][kPiece];
    for (int32_t x = 0; x < width; x += kPiece) {
        const int32_t n = std::min(kPiece, width - x);
        rgbToYcbcrInterleavedBaseline(rgb0 + 3 * static_cast<ptrdiff_t>(x), y0 + x, c0[0], c0[1], n);
        rgbToYcbcrInterleavedBaseline(rgb1 + 3 * static_cast<ptrdiff_t>(x), y1 + x, c1[0], c1[1], n);
        uint8_t* const dst[2] = {cb + x / 2, cr + x / 2};
        for (int c = 0; c < 2; ++c)
            for (int32_t i = 0; i + 1 < n; i += 2)
                dst[c][i / 2] = static_cast<uint8_t>((c0[c][i] + c0[c][i + 1] + c1[c][i] + c1[c][i + 1] + 2) >> 2);
    }
}

#if KELVOR_TOOL_AVX2
namespace {

// GCC's and clang's probe also checks that the system saves the YMM registers.
bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

}  // namespace
#endif

void rgbToYcbcr420Interleaved(const uint8_t* rgb0, const uint8_t* rgb1, uint8_t* y0, uint8_t* y1, uint8_t* cb,
                              uint8_t* cr, int32_t width) {
#if KELVOR_TOOL_AVX2
    if (hasAvx2()) {
        avx2::rgbToYcbcr420Interleaved(rgb0, rgb1, y0, y1, cb, cr, width);
        return;
    }
#elif defined(__aarch64__)
    neon::rgbToYcbcr420Interleaved(rgb0, rgb1, y0, y1, cb, cr, width);
    return;
#endif
    rgbToYcbcr420InterleavedBaseline(rgb0, rgb1, y0, y1, cb, cr, width);
}

void rgbToYcbcrInterleaved(const uint8_t* rgb, uint8_t* y, uint8_t* cb, uint8_t* cr, int32_t width) {
#if KELVOR_TOOL_AVX2
    if (hasAvx2()) {
        avx2::rgbToYcbcrInterleaved(rgb, y, cb, cr, width);
        return;
    }
#elif defined(__aarch64__)
    neon::rgbToYcbcrInterleaved(rgb, y, cb, cr, width);
    return;
#endif
    rgbToYcbcrInterleavedBaseline(rgb, y, cb, cr, width);
}

}  // namespace kelvor::tool
