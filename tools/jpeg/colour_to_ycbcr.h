// Interleaved RGB straight to planar YCbCr, the encoder's first step for colour images: the
// same bytes as splitting the channels and calling rgbToYcbcrRows, in one pass over the pixels,
// with vector code where the processor has it (AVX2 on x86, chosen once at run time; NEON on
// 64-bit ARM).
#pragma once

#include <cstdint>

// The AVX2 form is built for x86 with GCC or clang unless the build leaves the AVX2 versions out
// (cmake KELVOR_AVX2=OFF, which tests the baseline code).
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && (!defined(KELVOR_AVX2) || KELVOR_AVX2)
#define KELVOR_TOOL_AVX2 1
#else
#define KELVOR_TOOL_AVX2 0
#endif

namespace kelvor::tool {

// Pixels 0 .. width - 1 of `rgb` (3 * width bytes) to the rows y, cb and cr.
void rgbToYcbcrInterleaved(const uint8_t* rgb, uint8_t* y, uint8_t* cb, uint8_t* cr, int32_t width);

// The same without vector code beyond rgbToYcbcrRows' own: the reference of the tests.
void rgbToYcbcrInterleavedBaseline(const uint8_t* rgb, uint8_t* y, uint8_t* cb, uint8_t* cr, int32_t width);

// Two rows of pixels (rgb0, rgb1; width even) to their Y rows y0 and y1 and to one row each of
// Cb and Cr of width / 2 samples, each the mean of the 2 x 2 group of converted samples, (sum of
// the four + 2) >> 2: 4:2:0 chroma, the same bytes as converting both rows and halving the
// chroma planes with the library's super-sampling.
void rgbToYcbcr420Interleaved(const uint8_t* rgb0, const uint8_t* rgb1, uint8_t* y0, uint8_t* y1, uint8_t* cb,
                              uint8_t* cr, int32_t width);
void rgbToYcbcr420InterleavedBaseline(const uint8_t* rgb0, const uint8_t* rgb1, uint8_t* y0, uint8_t* y1, uint8_t* cb,
                                      uint8_t* cr, int32_t width);

#if KELVOR_TOOL_AVX2
namespace avx2 {
void rgbToYcbcrInterleaved(const uint8_t* rgb, uint8_t* y, uint8_t* cb, uint8_t* cr, int32_t width);
void rgbToYcbcr420Interleaved(const uint8_t* rgb0, const uint8_t* rgb1, uint8_t* y0, uint8_t* y1, uint8_t* cb,
                              uint8_t* cr, int32_t width);
}  // namespace avx2
#endif
#if defined(__aarch64__)
namespace neon {
void rgbToYcbcrInterleaved(const uint8_t* rgb, uint8_t* y, uint8_t* cb, uint8_t* cr, int32_t width);
void rgbToYcbcr420Interleaved(const uint8_t* rgb0, const uint8_t* rgb1, uint8_t* y0, uint8_t* y1, uint8_t* cb,
                              uint8_t* cr, int32_t width);
}  // namespace neon
#endif

}  // namespace kelvor::tool
