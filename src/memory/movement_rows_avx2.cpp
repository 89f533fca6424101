// The AVX2 versions of the extraction and fill rows (memory_kernel_table.h): those of
// movement_vectors.h on 32-byte vectors.
//
// The templates are compiled for AVX2 by the region around their header and instantiated here
// only with the AVX2 wrapper; every other header comes first, outside the region
// (common/kernel_versions.h says why).
#include "common/kernel_versions.h"

#if KELVOR_AVX2_BUILT
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "memory/memory_kernel_table.h"
#include "memory/movement_rows.h"
#include "memory/row_ops.h"

KELVOR_BEGIN_AVX2
#include "common/simd/simd_avx2.h"
#include "memory/movement_vectors.h"

namespace kelvor::avx2 {

void extractRow(const unsigned char* src, unsigned char* dst, size_t width) { vec::extractRow<Avx2>(src, dst, width); }
void extractRowStreaming(const unsigned char* src, unsigned char* dst, size_t width) {
    vec::extractRowStreaming<Avx2>(src, dst, width);
}
void fillRun(unsigned char* dst, size_t count, uint32_t bits) { vec::fillRun<Avx2>(dst, count, bits); }
void fillLargeRun(unsigned char* dst, size_t count, uint32_t bits) { vec::fillLargeRun<Avx2>(dst, count, bits); }

}  // namespace kelvor::avx2

KELVOR_END_ISA
#endif
