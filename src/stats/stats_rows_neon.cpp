// The NEON versions of the row reductions (stats_kernel_table.h): the reductions of
// stats_vectors.h on 16-byte vectors, four of them (64 bytes) per step; the folds across the
// lanes are single across-vector instructions (simd_neon.h).
#include "common/kernel_versions.h"

#if KELVOR_NEON_BUILT
#include <cstddef>
#include <cstdint>

#include "common/simd/simd_neon.h"
#include "stats/row_reduce.h"
#include "stats/stats_kernel_table.h"
#include "stats/stats_rows.h"
#include "stats/stats_vectors.h"

namespace kelvor::neon {

uint8_t minOfRow(const uint8_t* row, size_t n, uint8_t lo) { return vec::minOfRow<Neon>(row, n, lo); }
uint8_t maxOfRow(const uint8_t* row, size_t n, uint8_t hi) { return vec::maxOfRow<Neon>(row, n, hi); }
Extremes8u minMaxOfRow(const uint8_t* row, size_t n, Extremes8u e) { return vec::minMaxOfRow<Neon>(row, n, e); }
uint32_t countInSpan8u(const uint8_t* row, size_t n, uint8_t base, uint8_t span) {
    return vec::countInSpan8u<Neon>(row, n, base, span);
}
uint32_t countInSpan16s(const void* row, size_t n, int16_t base, uint16_t span) {
    return vec::countInSpan16s<Neon>(row, n, base, span);
}

}  // namespace kelvor::neon
#endif
