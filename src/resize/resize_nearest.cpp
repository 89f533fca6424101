// Nearest-neighbour rows: one gather per destination row through the column table.
#include "resize_nearest.h"

#include "frame/image_access.h"
#include "resize_blocks.h"
#include "resize_pixel.h"

namespace kelvor {
namespace {

// Both exports share one row loop, which locates each source and destination row and hands the
// pair to a gather that copies one sample per destination column. No index is checked here, so
// both tables must already lie inside the source.
template <typename T>
void nearestRow(const T* srcRow, T* dstRow, int32_t dstCols, const int32_t* colIndices) {
    blockedRow(dstRow, dstCols, [=](ptrdiff_t j) { return loadElem<T>(srcRow, colIndices[j]); });
}

template <typename T>
void resizeNearest(const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols, int32_t dstRows,
                   const int32_t* rowOffsets, const int32_t* colIndices) {
    // Each row is located from the origin, so offsets may repeat or skip: 0, 0, 2 copies row 0
    // twice and passes over row 1.
    for (int32_t i = 0; i < dstRows; ++i)
        nearestRow(elementRow(src, rowOffsets[i], srcStep), elementRow(dst, i, dstStep), dstCols, colIndices);
}

}  // namespace

void ResizeNearest_8u(const uint8_t* src, uint8_t* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols,
                      int32_t dstRows, const int32_t* rowOffsets, const int32_t* colIndices) {
    resizeNearest(src, dst, srcStep, dstStep, dstCols, dstRows, rowOffsets, colIndices);
}
// Steps count 16-bit elements: with srcStep 100, source row 2 starts 400 bytes past src.
void ResizeNearest_16u(const uint16_t* src, uint16_t* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols,
                       int32_t dstRows, const int32_t* rowOffsets, const int32_t* colIndices) {
    resizeNearest(src, dst, srcStep, dstStep, dstCols, dstRows, rowOffsets, colIndices);
}

}  // namespace kelvor
