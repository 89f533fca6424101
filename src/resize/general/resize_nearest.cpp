// Nearest-neighbour rows: one gather per destination row through the column table, or a copy of
// the previous destination row where both take the same source row. The baseline's gathers are
// the scalar ones.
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
void nearestRow(const T* srcRow, T* dstRow, int32_t from, int32_t dstCols, const int32_t* colIndices) {
    if constexpr (sizeof(T) == 1) {
        for (int32_t j = from; j < dstCols; ++j) dstRow[j] = srcRow[colIndices[j]];
    } else {
        auto* out = reinterpret_cast<unsigned char*>(dstRow) + 2 * ptrdiff_t{from};  // any address
        blockedRow(reinterpret_cast<T*>(out), dstCols - from,
                   [=](ptrdiff_t m) { return loadElem<T>(srcRow, colIndices[from + m]); });
    }
}

// A destination row that takes the same source row as the one before it gets the same samples,
// so it is copied from that row, which is complete by then. Rows may overlap (a step below the
// row length, or 0 for a 16u step of one byte), hence memmove: the copy leaves in the new row
// exactly what gathering it would have left.
template <typename T>
void resizeNearest(const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols, int32_t dstRows,
                   const int32_t* rowOffsets, const int32_t* colIndices, const NearestPlan& plan,
                   NearestRowFn<T>* row) {
    for (int32_t i = 0; i < dstRows; ++i) {
        T* dstRow = elementRow(dst, i, dstStep);
        if (i > 0 && rowOffsets[i] == rowOffsets[i - 1])
            std::memmove(dstRow, elementRow(dst, i - 1, dstStep), size_t(dstCols) * sizeof(T));
        else
            row(elementRow(src, rowOffsets[i], srcStep), dstRow, dstCols, colIndices, plan);
    }
}

}  // namespace

void nearestRowTail(const uint8_t* srcRow, uint8_t* dstRow, int32_t from, int32_t dstCols, const int32_t* colIndices) {
    nearestRow(srcRow, dstRow, from, dstCols, colIndices);
}
void nearestRowTail(const uint16_t* srcRow, uint16_t* dstRow, int32_t from, int32_t dstCols,
                    const int32_t* colIndices) {
    nearestRow(srcRow, dstRow, from, dstCols, colIndices);
}

void baseline::nearestRow8u(const uint8_t* srcRow, uint8_t* dstRow, int32_t dstCols, const int32_t* colIndices,
                            const NearestPlan&) {
    nearestRow(srcRow, dstRow, 0, dstCols, colIndices);
}
void baseline::nearestRow16u(const uint16_t* srcRow, uint16_t* dstRow, int32_t dstCols, const int32_t* colIndices,
                             const NearestPlan&) {
    nearestRow(srcRow, dstRow, 0, dstCols, colIndices);
}

void ResizeNearest_8u(const uint8_t* src, uint8_t* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols,
                      int32_t dstRows, const int32_t* rowOffsets, const int32_t* colIndices, const NearestPlan& plan,
                      NearestRowFn<uint8_t>* row) {
    resizeNearest(src, dst, srcStep, dstStep, dstCols, dstRows, rowOffsets, colIndices, plan, row);
}
void ResizeNearest_16u(const uint16_t* src, uint16_t* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols,
                       int32_t dstRows, const int32_t* rowOffsets, const int32_t* colIndices, const NearestPlan& plan,
                       NearestRowFn<uint16_t>* row) {
    resizeNearest(src, dst, srcStep, dstStep, dstCols, dstRows, rowOffsets, colIndices, plan, row);
}

}  // namespace kelvor
