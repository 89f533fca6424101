// SSSE3 nearest-neighbour gather: one lane group per step, a window load and a byte shuffle that
// copies every sample whole into its place (a plain byte move: the results are the scalar
// gather's). Half-lane layouts fill the low 8 bytes of the register, which are stored alone.
#include "common/kernel_versions.h"

#if KELVOR_X86
#include <tmmintrin.h>

#include <cstddef>

#include "common/image_access.h"
#include "resize/general/resize_kernel_table.h"
#include "resize/general/resize_lanes.h"

KELVOR_BEGIN_SSSE3

namespace kelvor::ssse3 {
namespace {

#include "resize/general/resize_lanes_ssse3.h"

template <bool Wide, bool Half>
void nearestRowLanes(const unsigned char* srcRow, unsigned char* dstRow, ptrdiff_t groups, ptrdiff_t groupBytes,
                     const LanePlan& lanes) {
    const LaneCursor plan(lanes);
    for (ptrdiff_t g = 0; g < groups; ++g) {
        const __m128i v = gatherLane<Wide>(srcRow, plan, g, 0);
        unsigned char* out = dstRow + g * groupBytes;
        if constexpr (Half)
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), v);
        else
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
    }
}

template <typename T>
void nearestRowVector(const T* srcRow, T* dstRow, int32_t dstCols, const int32_t* colIndices, const LanePlan& lanes) {
    const ptrdiff_t groups = lanes.groups;
    const ptrdiff_t groupBytes = ptrdiff_t{lanes.columns} * ptrdiff_t(sizeof(T));
    const auto* in = reinterpret_cast<const unsigned char*>(srcRow);
    auto* out = reinterpret_cast<unsigned char*>(dstRow);
    const bool wide = lanes.window > kLaneBytes;
    if (groupBytes < 16) {
        if (wide)
            nearestRowLanes<true, true>(in, out, groups, groupBytes, lanes);
        else
            nearestRowLanes<false, true>(in, out, groups, groupBytes, lanes);
    } else {
        if (wide)
            nearestRowLanes<true, false>(in, out, groups, groupBytes, lanes);
        else
            nearestRowLanes<false, false>(in, out, groups, groupBytes, lanes);
    }
    for (ptrdiff_t j = groups * lanes.columns; j < dstCols; ++j) storeElem<T>(out, j, loadElem<T>(in, colIndices[j]));
}

}  // namespace

void NearestLanes_8u(const uint8_t* srcRow, uint8_t* dstRow, int32_t dstCols, const int32_t* colIndices,
                     const NearestVector& vector) {
    nearestRowVector(srcRow, dstRow, dstCols, colIndices, vector.lanes);
}
void NearestLanes_16u(const uint16_t* srcRow, uint16_t* dstRow, int32_t dstCols, const int32_t* colIndices,
                      const NearestVector& vector) {
    nearestRowVector(srcRow, dstRow, dstCols, colIndices, vector.lanes);
}

}  // namespace kelvor::ssse3

KELVOR_END_ISA

#endif
