// Nearest-neighbour rows: one gather per destination row through the column table, or a copy of
// the previous destination row where both take the same source row.
#include "resize/general/resize_nearest.h"

#include <cstring>

#include "common/image_access.h"
#include "resize/general/resize_general_internal.h"
#include "resize/general/resize_kernel_table.h"

namespace kelvor {
namespace {

// A gather has nothing to vectorise at the baseline. 16-bit samples are staged in blocks and
// copied out in wide stores; bytes go straight to the destination instead, since a block of byte
// stores read back as wide loads waits for every store to reach the cache first.
template <typename T>
void nearestRow(const T* srcRow, T* dstRow, int32_t dstCols, const int32_t* colIndices) {
    if constexpr (sizeof(T) == 1) {
        for (int32_t j = 0; j < dstCols; ++j) dstRow[j] = srcRow[colIndices[j]];
    } else {
        blockedRow(dstRow, dstCols, [=](ptrdiff_t j) { return loadElem<T>(srcRow, colIndices[j]); });
    }
}

void rowPass(const uint8_t* srcRow, uint8_t* dstRow, int32_t dstCols, const int32_t* colIndices,
             const NearestVector& vector) {
    if (vector.lanes.groups > 0) return resizeKernels.nearestLanes8u(srcRow, dstRow, dstCols, colIndices, vector);
    nearestRow(srcRow, dstRow, dstCols, colIndices);
}
void rowPass(const uint16_t* srcRow, uint16_t* dstRow, int32_t dstCols, const int32_t* colIndices,
             const NearestVector& vector) {
    if (vector.lanes.groups > 0) return resizeKernels.nearestLanes16u(srcRow, dstRow, dstCols, colIndices, vector);
    nearestRow(srcRow, dstRow, dstCols, colIndices);
}

// A destination row that takes the same source row as the one before it gets the same samples,
// so it is copied from that row, which is complete by then. Rows may overlap (a step below the
// row length, or 0 for a 16u step of one byte), hence memmove: the copy leaves in the new row
// exactly what gathering it would have left.
template <typename T>
void resizeNearest(const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols, int32_t dstRows,
                   const int32_t* rowOffsets, const int32_t* colIndices, const NearestVector& vector) {
    for (int32_t i = 0; i < dstRows; ++i) {
        T* dstRow = elementRow(dst, i, dstStep);
        if (i > 0 && rowOffsets[i] == rowOffsets[i - 1])
            std::memmove(dstRow, elementRow(dst, i - 1, dstStep), size_t(dstCols) * sizeof(T));
        else
            rowPass(elementRow(src, rowOffsets[i], srcStep), dstRow, dstCols, colIndices, vector);
    }
}

}  // namespace

void NearestRow_8u(const uint8_t* srcRow, uint8_t* dstRow, int32_t dstCols, const int32_t* colIndices) {
    nearestRow(srcRow, dstRow, dstCols, colIndices);
}
void NearestRow_16u(const uint16_t* srcRow, uint16_t* dstRow, int32_t dstCols, const int32_t* colIndices) {
    nearestRow(srcRow, dstRow, dstCols, colIndices);
}

// The baseline has no byte shuffle: its gather through a plan is the scalar one.
void baseline::NearestLanes_8u(const uint8_t* srcRow, uint8_t* dstRow, int32_t dstCols, const int32_t* colIndices,
                               const NearestVector&) {
    nearestRow(srcRow, dstRow, dstCols, colIndices);
}
void baseline::NearestLanes_16u(const uint16_t* srcRow, uint16_t* dstRow, int32_t dstCols, const int32_t* colIndices,
                                const NearestVector&) {
    nearestRow(srcRow, dstRow, dstCols, colIndices);
}

void ResizeNearest_8u(const uint8_t* src, uint8_t* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols,
                      int32_t dstRows, const int32_t* rowOffsets, const int32_t* colIndices,
                      const NearestVector& vector) {
    resizeNearest(src, dst, srcStep, dstStep, dstCols, dstRows, rowOffsets, colIndices, vector);
}
void ResizeNearest_16u(const uint16_t* src, uint16_t* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols,
                       int32_t dstRows, const int32_t* rowOffsets, const int32_t* colIndices,
                       const NearestVector& vector) {
    resizeNearest(src, dst, srcStep, dstStep, dstCols, dstRows, rowOffsets, colIndices, vector);
}

}  // namespace kelvor
