// Gapless regions: when every image of an operation stores its rows without gaps, the region's
// rows form one long row, and a row kernel can take the whole region in one call. That saves the
// per-row set-up on narrow images and changes no result: element i of the long row is the
// element of the same row and column as before, and consecutive rows do not overlap.
//
// The one rule, for every subsystem: the rows form one run when each image's step equals the
// byte length of its row (width x element size, computed in 64 bits, since it can pass 32 bits
// and a wrapped product must not match a small step), and the run's byte count, the longest row
// times the height, fits ptrdiff_t, the count type of the row kernels (those that count in
// size_t take it too). The byte count only fails to fit on 32-bit hosts, where no image in
// memory is that large.
//
// Plain inline functions: a file of instruction-set versions includes this header before its
// region (common/kernel_versions.h), so there is only ever the baseline copy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kelvorfuncs.h"

namespace kelvor {

// One image of a region: its byte step and the byte length of one of its rows.
struct ImageRows {
    int32_t step;
    int64_t rowBytes;
};

// The byte length of a row of width elements of elemSize bytes, in 64 bits.
inline int64_t rowByteLength(int32_t width, int64_t elemSize) { return int64_t{width} * elemSize; }

// Whether height rows of every image form one run (the rule above).
inline bool rowsFormOneRun(int32_t height, ImageRows image) {
    return height >= 1 && image.rowBytes >= 0 && int64_t{image.step} == image.rowBytes &&
           image.rowBytes <= int64_t(PTRDIFF_MAX) / height;
}
template <typename... More>
inline bool rowsFormOneRun(int32_t height, ImageRows first, ImageRows second, More... more) {
    return rowsFormOneRun(height, first) && rowsFormOneRun(height, second, more...);
}

// The element count of the run of a region of one image (width x height), 0 when its rows do
// not form one.
inline int64_t gaplessRun(ImageSize roi, int32_t step, int64_t elemSize) {
    return rowsFormOneRun(roi.height, ImageRows{step, rowByteLength(roi.width, elemSize)})
               ? int64_t{roi.width} * roi.height
               : 0;
}

// The same for a region of a source and a destination image whose elements may differ in size.
inline int64_t gaplessRun(ImageSize roi, int32_t srcStep, int64_t srcElemSize, int32_t dstStep, int64_t dstElemSize) {
    return rowsFormOneRun(roi.height, ImageRows{srcStep, rowByteLength(roi.width, srcElemSize)},
                          ImageRows{dstStep, rowByteLength(roi.width, dstElemSize)})
               ? int64_t{roi.width} * roi.height
               : 0;
}

}  // namespace kelvor
