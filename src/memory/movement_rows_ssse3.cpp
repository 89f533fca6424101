// The SSSE3 versions of the extraction rows (memory_kernel_table.h): the extraction of
// movement_vectors.h on 16-byte vectors. SSE2 has no byte shuffle, and the baseline's shifts and
// masks of 64-bit words reach about a quarter of the AVX2 speed; the fill has nothing to gain
// from the shuffle.
//
// Every header comes before the region (common/kernel_versions.h), simd_sse2.h too: the SSSE3
// wrapper inherits the SSE2 operations, whose inline functions must keep the baseline's code.
#include "common/kernel_versions.h"

#if KELVOR_X86
#include <emmintrin.h>
#include <tmmintrin.h>

#include <cstddef>
#include <cstdint>

#include "common/simd/simd_sse2.h"
#include "memory/memory_kernel_table.h"
#include "memory/movement_rows.h"
#include "memory/row_ops.h"

KELVOR_BEGIN_SSSE3
#include "common/simd/simd_ssse3.h"
#include "memory/movement_vectors.h"

namespace kelvor::ssse3 {

void extractRow(const unsigned char* src, unsigned char* dst, size_t width) {
    vec::extractRow<Ssse3>(src, dst, width);
}
void extractRowStreaming(const unsigned char* src, unsigned char* dst, size_t width) {
    vec::extractRowStreaming<Ssse3>(src, dst, width);
}

}  // namespace kelvor::ssse3

KELVOR_END_ISA
#endif
