// The baseline versions of the row reductions (stats_kernel_table.h): the reductions of
// stats_vectors.h on 16-byte SSE2 vectors on x86, the plain block loops of row_reduce.h
// elsewhere, which the compiler vectorises for the processor's own vectors. Also the lane masks
// every version shares (kTailLanes).
#include <cstddef>
#include <cstdint>

#include "stats/row_reduce.h"
#include "stats/stats_kernel_table.h"
#include "stats/stats_rows.h"

#if KELVOR_X86
#include "common/simd/simd_sse2.h"
#include "stats/stats_vectors.h"
#endif

namespace kelvor {

alignas(64) constinit const unsigned char kTailLanes[64] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

namespace baseline {

#if KELVOR_X86

uint8_t minOfRow(const uint8_t* row, size_t n, uint8_t lo) { return vec::minOfRow<Sse2>(row, n, lo); }
uint8_t maxOfRow(const uint8_t* row, size_t n, uint8_t hi) { return vec::maxOfRow<Sse2>(row, n, hi); }
Extremes8u minMaxOfRow(const uint8_t* row, size_t n, Extremes8u e) { return vec::minMaxOfRow<Sse2>(row, n, e); }
uint32_t countInSpan8u(const uint8_t* row, size_t n, uint8_t base, uint8_t span) {
    return vec::countInSpan8u<Sse2>(row, n, base, span);
}
uint32_t countInSpan16s(const void* row, size_t n, int16_t base, uint16_t span) {
    return vec::countInSpan16s<Sse2>(row, n, base, span);
}

#else

uint8_t minOfRow(const uint8_t* row, size_t n, uint8_t lo) { return minOfRow_8u(row, ptrdiff_t(n), lo); }
uint8_t maxOfRow(const uint8_t* row, size_t n, uint8_t hi) { return maxOfRow_8u(row, ptrdiff_t(n), hi); }
Extremes8u minMaxOfRow(const uint8_t* row, size_t n, Extremes8u e) {
    minMaxOfRow_8u(row, ptrdiff_t(n), e.lo, e.hi);
    return e;
}
uint32_t countInSpan8u(const uint8_t* row, size_t n, uint8_t base, uint8_t span) {
    return countInSpanOfRow_8u(row, ptrdiff_t(n), base, span);
}
uint32_t countInSpan16s(const void* row, size_t n, int16_t base, uint16_t span) {
    return countInSpanOfRow_16s(row, ptrdiff_t(n), base, span);
}

#endif

}  // namespace baseline
}  // namespace kelvor
