// Copy of a region into a larger destination whose border repeats the region's edge pixels,
// for 8-bit and 16-bit elements. The writes come in three passes, in this order: the middle rows
// (left border, the source row, right border), then the bottom border rows, each a copy of the
// last middle row, then the top border rows, each a copy of the first middle row. With
// overlapping buffers (a destination step smaller than its row, or a destination over the
// source) that order and the forward copies decide the result, so both are kept exactly.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frame/generic_ops.h"
#include "common/image_access.h"
#include "memory/movement_kernels.h"
#include "memory/row_ops.h"

namespace kelvor {

namespace {

// Destination row = `left` copies of source element 0, the `width` source elements, `right`
// copies of source element width - 1.
template <typename T>
void ReplicateMiddleRow(const unsigned char* srcRow, unsigned char* dstRow, size_t left, size_t width, size_t right) {
    const size_t dstCount = left + width + right;
    if (bytesDisjoint(srcRow, width * sizeof(T), dstRow, dstCount * sizeof(T))) {
        FillElems<T>(dstRow, left, loadElem<T>(srcRow, 0));
        std::memcpy(dstRow + left * sizeof(T), srcRow, width * sizeof(T));
        FillElems<T>(dstRow + (left + width) * sizeof(T), right, loadElem<T>(srcRow, ptrdiff_t(width) - 1));
        return;
    }
    // The row overlaps its source: element by element from the left, destination column c taking
    // source element clamp(c - left, 0, width - 1) as it is at that moment.
    const ptrdiff_t last = ptrdiff_t(width) - 1;
    for (ptrdiff_t c = 0; c < ptrdiff_t(dstCount); ++c) {
        const ptrdiff_t from = std::min(std::max(c - ptrdiff_t(left), ptrdiff_t{0}), last);
        storeElem<T>(dstRow, c, loadElem<T>(srcRow, from));
    }
}

template <typename T>
void ReplicateBorderRows(const unsigned char* src, int32_t srcStep, ImageSize srcSize, unsigned char* dst,
                         int32_t dstStep, ImageSize dstSize, int32_t borderTop, int32_t borderLeft) {
    const size_t left = size_t(borderLeft);
    const size_t width = size_t(srcSize.width);
    const size_t right = size_t(int64_t{dstSize.width} - srcSize.width - borderLeft);
    const size_t dstWidth = size_t(dstSize.width);
    const ptrdiff_t top = borderTop;
    const ptrdiff_t firstBelow = top + srcSize.height;  // first bottom-border row

    for (ptrdiff_t i = 0; i < srcSize.height; ++i)
        ReplicateMiddleRow<T>(rowAt(src, i, srcStep), rowAt(dst, top + i, dstStep), left, width, right);
    for (ptrdiff_t r = firstBelow; r < dstSize.height; ++r)
        CopyElemsForward<T>(rowAt(dst, firstBelow - 1, dstStep), rowAt(dst, r, dstStep), dstWidth);
    for (ptrdiff_t r = 0; r < top; ++r)
        CopyElemsForward<T>(rowAt(dst, top, dstStep), rowAt(dst, r, dstStep), dstWidth);
}

}  // namespace

void ReplicateBorder_8u(const uint8_t* src, int32_t srcStep, ImageSize srcSize, uint8_t* dst, int32_t dstStep,
                        ImageSize dstSize, int32_t borderTop, int32_t borderLeft) {
    ReplicateBorderRows<uint8_t>(reinterpret_cast<const unsigned char*>(src), srcStep, srcSize,
                                 reinterpret_cast<unsigned char*>(dst), dstStep, dstSize, borderTop, borderLeft);
}

void ReplicateBorder_16s(const int16_t* src, int32_t srcStep, ImageSize srcSize, int16_t* dst, int32_t dstStep,
                         ImageSize dstSize, int32_t borderTop, int32_t borderLeft) {
    ReplicateBorderRows<int16_t>(reinterpret_cast<const unsigned char*>(src), srcStep, srcSize,
                                 reinterpret_cast<unsigned char*>(dst), dstStep, dstSize, borderTop, borderLeft);
}

}  // namespace kelvor

namespace generic {

namespace {

// Steps come before sizes here. The extents are compared in 64 bits: borderLeft + srcSize.width
// can pass the 32-bit range, and a wrapped sum would let a huge border through to the writes.
Status checkReplicateBorder(const void* src, int32_t srcStep, ImageSize srcSize, const void* dst, int32_t dstStep,
                            ImageSize dstSize, int32_t borderTop, int32_t borderLeft) {
    if (!src || !dst)                                                 return StatusNullPointerError;
    if (srcStep < 1 || dstStep < 1)                                   return StatusStepError;
    if (srcSize.width < 1 || srcSize.height < 1)                      return StatusSizeError;
    if (dstSize.width < 1 || dstSize.height < 1)                      return StatusSizeError;
    if (borderTop < 0 || borderLeft < 0)                              return StatusSizeError;
    if (int64_t{dstSize.width} < int64_t{borderLeft} + srcSize.width) return StatusSizeError;
    if (int64_t{dstSize.height} < int64_t{borderTop} + srcSize.height) return StatusSizeError;
    return StatusOk;
}

}  // namespace

Status CopyReplicateBorder_8u_C1R(const Nuqi8u* src, int32_t srcStep, ImageSize srcSize, Nuqi8u* dst,
                                  int32_t dstStep, ImageSize dstSize, int32_t borderTop, int32_t borderLeft) {
    if (Status s = checkReplicateBorder(src, srcStep, srcSize, dst, dstStep, dstSize, borderTop, borderLeft);
        s != StatusOk)
        return s;
    kelvor::ReplicateBorder_8u(src, srcStep, srcSize, dst, dstStep, dstSize, borderTop, borderLeft);
    return StatusOk;
}

// Elements are 16-bit at any byte address (steps may be odd); the byte steps are used unchanged.
Status CopyReplicateBorder_16s_C1R(const Nuqi16s* src, int32_t srcStep, ImageSize srcSize, Nuqi16s* dst,
                                   int32_t dstStep, ImageSize dstSize, int32_t borderTop, int32_t borderLeft) {
    if (Status s = checkReplicateBorder(src, srcStep, srcSize, dst, dstStep, dstSize, borderTop, borderLeft);
        s != StatusOk)
        return s;
    kelvor::ReplicateBorder_16s(src, srcStep, srcSize, dst, dstStep, dstSize, borderTop, borderLeft);
    return StatusOk;
}

}  // namespace generic
