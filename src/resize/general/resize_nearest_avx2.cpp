// AVX2 nearest-neighbour gather: two lane groups per step, each a window load and a byte shuffle
// that copies every sample whole into its place (a plain byte move: the results are the scalar
// gather's). Half-lane layouts fill the low half of each lane, which the 64-bit permutation
// joins into 16 bytes.
#include "common/kernel_versions.h"

#if KELVOR_AVX2_BUILT
#include <immintrin.h>

#include <cstddef>

#include "common/image_access.h"
#include "resize/general/resize_kernel_table.h"
#include "resize/general/resize_lanes.h"

KELVOR_BEGIN_AVX2

namespace kelvor::avx2 {
namespace {

#include "resize/general/resize_lanes_avx2.h"

// The template flags settle the load form and the store width at compile time, so the loop itself
// doesn't branch on them. Each step writes exactly pairBytes bytes, so steps abut and none writes
// past the last pair.
template <bool Wide, bool Contiguous, bool Half>
void nearestRowLanes(const unsigned char* srcRow, unsigned char* dstRow, ptrdiff_t pairs, ptrdiff_t pairBytes,
                     const LanePlan& lanes) {
    const LaneCursor plan(lanes);
    for (ptrdiff_t p = 0; p < pairs; ++p) {
        const ptrdiff_t g = 2 * p;
        const __m256i v = gatherLanePair<Wide, Contiguous>(srcRow, plan, g, laneControls<Wide>(plan, g), 0);
        unsigned char* out = dstRow + p * pairBytes;
        // Control 0x08 picks quadwords 0 and 2, the filled low half of each lane. Only 16 bytes
        // are stored, because a full store would overrun the pair's share of the row.
        if constexpr (Half)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(_mm256_permute4x64_epi64(v, 0x08)));
        else
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
    }
}

template <bool Wide, bool Contiguous>
void nearestRowForm(const unsigned char* in, unsigned char* out, ptrdiff_t pairs, ptrdiff_t pairBytes,
                    const LanePlan& lanes) {
    // Both full layouts give 32 bytes a pair (2 x 16 x 1 or 2 x 8 x 2), both half layouts 16.
    if (pairBytes < 32)
        nearestRowLanes<Wide, Contiguous, true>(in, out, pairs, pairBytes, lanes);
    else
        nearestRowLanes<Wide, Contiguous, false>(in, out, pairs, pairBytes, lanes);
}

template <typename T>
void nearestRowVector(const T* srcRow, T* dstRow, int32_t dstCols, const int32_t* colIndices, const LanePlan& lanes) {
    // An odd last group is left to the scalar loop: 5 groups of 16 columns make 2 pairs, and that
    // loop starts at column 64.
    const ptrdiff_t pairs = lanes.groups / 2;
    const ptrdiff_t pairBytes = 2 * ptrdiff_t{lanes.columns} * ptrdiff_t(sizeof(T));
    const auto* in = reinterpret_cast<const unsigned char*>(srcRow);
    auto* out = reinterpret_cast<unsigned char*>(dstRow);
    switch (laneForm(lanes)) {
        case LaneForm::Narrow: nearestRowForm<false, false>(in, out, pairs, pairBytes, lanes); break;
        case LaneForm::NarrowPairs: nearestRowForm<false, true>(in, out, pairs, pairBytes, lanes); break;
        case LaneForm::Wide: nearestRowForm<true, false>(in, out, pairs, pairBytes, lanes); break;
        case LaneForm::WidePairs: nearestRowForm<true, true>(in, out, pairs, pairBytes, lanes); break;
    }
    // With fewer than two groups this loop gathers the whole row.
    for (ptrdiff_t j = pairs * 2 * lanes.columns; j < dstCols; ++j)
        storeElem<T>(out, j, loadElem<T>(in, colIndices[j]));
}

}  // namespace

// The plan must be built from these same colIndices: the vector steps take positions from the
// plan, the tail from colIndices.
void NearestLanes_8u(const uint8_t* srcRow, uint8_t* dstRow, int32_t dstCols, const int32_t* colIndices,
                     const NearestVector& vector) {
    nearestRowVector(srcRow, dstRow, dstCols, colIndices, vector.lanes);
}
void NearestLanes_16u(const uint16_t* srcRow, uint16_t* dstRow, int32_t dstCols, const int32_t* colIndices,
                      const NearestVector& vector) {
    nearestRowVector(srcRow, dstRow, dstCols, colIndices, vector.lanes);
}

}  // namespace kelvor::avx2

KELVOR_END_ISA

#endif
