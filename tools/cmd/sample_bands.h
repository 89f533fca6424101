// The point-wise commands over an 8-bit image a band of rows at a time, so that what they hold
// is bounded by the width of the image, not by its size: the rows come from a RowSource (a
// Netpbm file read as it goes, or an image in memory) and the results leave band by band.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "image/image.h"
#include "jpeg/jpeg_codec.h"

namespace kelvor::tool {

// Rows per band for rows of `rowBytes` bytes: about 1 MiB of samples, at least one row.
int32_t bandRowsFor(size_t rowBytes);

// Clamps the samples of the 8-bit image whose header is `header` (the rows from `rows`), bands
// of `bandRows` rows at a time: below `lt` raised to it, above `gt` lowered to it (-1 for none),
// and above the maxval lowered to it. Every band's packed samples go to `out` in order.
void thresholdBands(const Image& header, RowSource& rows, int32_t bandRows, int64_t lt, int64_t gt,
                    const std::function<void(const uint8_t* samples, size_t size)>& out);

// What stats prints of one channel.
struct ChannelStats {
    int32_t lo = 0;
    int32_t hi = 0;
    int64_t inRange = -1;         // samples in [countLo, countHi]; -1 without a range
    std::vector<int64_t> counts;  // bin k: levels[k] <= v < levels[k + 1]
};

// The extremes, histogram over `levels` (two or more, increasing) and, with countLo >= 0, the
// count of samples in [countLo, countHi] of every channel of an 8-bit image, its rows read in
// bands of `bandRows` rows.
std::vector<ChannelStats> statsBands(const Image& header, RowSource& rows, int32_t bandRows,
                                     const std::vector<int32_t>& levels, int64_t countLo, int64_t countHi);

}  // namespace kelvor::tool
