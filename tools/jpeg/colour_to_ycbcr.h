// Interleaved RGB straight to planar YCbCr, the encoder's first step for colour images: the
// same bytes as splitting the channels and calling rgbToYcbcrRows, in one pass over the pixels,
// with vector code where the processor has it (AVX2, chosen once at run time).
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

#if KELVOR_TOOL_AVX2
namespace avx2 {
void rgbToYcbcrInterleaved(const uint8_t* rgb, uint8_t* y, uint8_t* cb, uint8_t* cr, int32_t width);
}
#endif

}  // namespace kelvor::tool
