// Chroma up-sampling of the decoder: a component stored at 1/rx of the width and 1/ry of the
// height is interpolated linearly back to full size, with JFIF's sample siting (a chroma
// sample sits at the centre of the rx x ry luma samples it covers). Samples past the source's
// last row or column repeat it.
#pragma once

#include <vector>

#include "image/image.h"

namespace kelvor::tool {

class CentredUpsampler {
public:
    // From srcWidth x srcHeight samples to width x height, whole ratios rx, ry of 1..4.
    CentredUpsampler(int32_t srcWidth, int32_t srcHeight, int32_t rx, int32_t ry, int32_t width, int32_t height);

    // The two source rows that output row y reads (the same one at the edges and for ratio 1).
    int32_t firstSourceRow(int32_t y) const { return rows_[y].i0; }
    int32_t lastSourceRow(int32_t y) const { return rows_[y].i1; }

    // Output row y (width samples) from the source plane.
    void row(const Plane8& src, int32_t y, uint8_t* out) { row(src.row(firstSourceRow(y)), src.row(lastSourceRow(y)), y, out); }
    // The same from its two source rows, firstSourceRow(y) and lastSourceRow(y).
    void row(const uint8_t* first, const uint8_t* last, int32_t y, uint8_t* out) const;

    struct Tap {
        int32_t i0, i1;  // neighbours, clamped to the source
        int32_t w0, w1;  // weights out of 2r
    };

private:
    int32_t srcWidth_, width_, rx_, ry_;
    std::vector<Tap> cols_, rows_;
    mutable std::vector<uint16_t> mixed_;
};

// A whole plane up-sampled (for tests and simple callers).
Plane8 upsampleCentred(const Plane8& src, int32_t srcWidth, int32_t srcHeight, int32_t rx, int32_t ry,
                       int32_t width, int32_t height);

}  // namespace kelvor::tool
