// The AVX2 version of the YCbCr to RGB row: colour_to_rgb_vectors.h over the library's Avx2
// wrapper, chosen by ycbcrToRgbRow on processors that have AVX2. The template is compiled for
// AVX2 by the region around its header and instantiated here only with the AVX2 wrapper; every
// other header comes first, outside the region (common/kernel_versions.h says why). Builds
// without the AVX2 versions (other processors, KELVOR_AVX2=OFF) compile nothing here.
#include "common/kernel_versions.h"

#if KELVOR_AVX2_BUILT
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "colour_to_rgb.h"

KELVOR_BEGIN_AVX2
#include "common/simd/simd_avx2.h"
#include "colour_to_rgb_vectors.h"

namespace kelvor::tool::avx2 {

ptrdiff_t ycbcrToRgbBlocks(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb, ptrdiff_t width) {
    const ptrdiff_t n = width / Avx2::kBytes * Avx2::kBytes;
    vec::InverseColour<Avx2>::rows(y, cb, cr, rgb, n);
    return n;
}

}  // namespace kelvor::tool::avx2
KELVOR_END_ISA
#endif
