// The AVX2 form of the interleaved RGB to YCbCr conversion: 32 pixels per step. Only the code
// between the target pragmas is compiled for AVX2 (the headers above them keep the baseline
// instruction set, so no inline function of theirs gets an AVX2 copy a baseline caller could be
// linked to); colour_to_ycbcr.cpp calls it only on processors that have AVX2.
#include "colour_to_ycbcr.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if KELVOR_TOOL_AVX2
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "common/simd/simd_avx2.h"
#include "colour_to_ycbcr_pass.h"

namespace kelvor::tool::avx2 {

void rgbToYcbcrInterleaved(const uint8_t* rgb, uint8_t* y, uint8_t* cb, uint8_t* cr, int32_t width) {
    constexpr ptrdiff_t kStep = Avx2::kBytes;
    const ptrdiff_t whole = width / kStep * kStep;
    rgbToYcbcrSteps<Avx2>(rgb, y, cb, cr, whole);
    const ptrdiff_t rest = width - whole;
    if (rest == 0) return;
    // The last pixels through one more step on copies, so that nothing past the row is read or
    // written.
    alignas(32) uint8_t in[3 * kStep] = {};
    alignas(32) uint8_t out[3][kStep];
    std::memcpy(in, rgb + 3 * whole, static_cast<size_t>(3 * rest));
    rgbToYcbcrSteps<Avx2>(in, out[0], out[1], out[2], kStep);
    std::memcpy(y + whole, out[0], static_cast<size_t>(rest));
    std::memcpy(cb + whole, out[1], static_cast<size_t>(rest));
    std::memcpy(cr + whole, out[2], static_cast<size_t>(rest));
}

void rgbToYcbcr420Interleaved(const uint8_t* rgb0, const uint8_t* rgb1, uint8_t* y0, uint8_t* y1, uint8_t* cb,
                              uint8_t* cr, int32_t width) {
    constexpr ptrdiff_t kStep = Avx2::kBytes;
    const ptrdiff_t whole = width / kStep * kStep;
    rgbToYcbcr420Steps<Avx2>(rgb0, rgb1, y0, y1, cb, cr, whole);
    const ptrdiff_t rest = width - whole;
    if (rest == 0) return;
    alignas(32) uint8_t in[2][3 * kStep] = {};
    alignas(32) uint8_t outY[2][kStep];
    alignas(32) uint8_t outC[2][kStep / 2];
    std::memcpy(in[0], rgb0 + 3 * whole, static_cast<size_t>(3 * rest));
    std::memcpy(in[1], rgb1 + 3 * whole, static_cast<size_t>(3 * rest));
    rgbToYcbcr420Steps<Avx2>(in[0], in[1], outY[0], outY[1], outC[0], outC[1], kStep);
    std::memcpy(y0 + whole, outY[0], static_cast<size_t>(rest));
    std::memcpy(y1 + whole, outY[1], static_cast<size_t>(rest));
    std::memcpy(cb + whole / 2, outC[0], static_cast<size_t>(rest / 2));
    std::memcpy(cr + whole / 2, outC[1], static_cast<size_t>(rest / 2));
}

}  // namespace kelvor::tool::avx2

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
