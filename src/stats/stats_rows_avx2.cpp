// The AVX2 versions of the row reductions (stats_kernel_table.h): the reductions of
// stats_vectors.h on 32-byte vectors, four of them (128 bytes) per step.
//
// The templates are compiled for AVX2 by the region around their header and instantiated here
// only with the AVX2 wrapper; every other header comes first, outside the region
// (common/kernel_versions.h says why).
#include "common/kernel_versions.h"

#if KELVOR_AVX2_BUILT
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "stats/row_reduce.h"
#include "stats/stats_kernel_table.h"
#include "stats/stats_rows.h"

KELVOR_BEGIN_AVX2
#include "common/simd/simd_avx2.h"
#include "stats/stats_vectors.h"

namespace kelvor::avx2 {

uint8_t minOfRow(const uint8_t* row, size_t n, uint8_t lo) { return vec::minOfRow<Avx2>(row, n, lo); }
uint8_t maxOfRow(const uint8_t* row, size_t n, uint8_t hi) { return vec::maxOfRow<Avx2>(row, n, hi); }
Extremes8u minMaxOfRow(const uint8_t* row, size_t n, Extremes8u e) { return vec::minMaxOfRow<Avx2>(row, n, e); }
uint32_t countInSpan8u(const uint8_t* row, size_t n, uint8_t base, uint8_t span) {
    return vec::countInSpan8u<Avx2>(row, n, base, span);
}
uint32_t countInSpan16s(const void* row, size_t n, int16_t base, uint16_t span) {
    return vec::countInSpan16s<Avx2>(row, n, base, span);
}

}  // namespace kelvor::avx2

KELVOR_END_ISA
#endif
