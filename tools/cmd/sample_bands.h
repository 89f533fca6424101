// The point-wise commands over an image a band of rows at a time, so that what they hold is
// bounded by the width of the image, not by its size: the rows come from a row source (a
// Netpbm or PNG file read as it goes, or an image in memory) and the results leave band by
// band. 8-bit images (one or three channels) come from a RowSource, 16-bit ones (one channel)
// from a RowSource16; the band loop is the same for both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

#include "image/image.h"
#include "jpeg/jpeg_codec.h"

namespace kelvor::tool {

// The rows of a 16-bit image as RowSource gives those of an 8-bit one: rows(y0, count) gives
// `count` packed rows from row y0 on (width samples each, host order), valid until the next
// call, which asks for the rows after them. May throw ToolError (a short or bad input).
class RowSource16 {
public:
    virtual ~RowSource16() = default;
    virtual const uint16_t* rows(int32_t y0, int32_t count) = 0;
};

// The row source of samples of type T (uint8_t or uint16_t).
template <typename T>
using SampleRows = std::conditional_t<std::is_same_v<T, uint8_t>, RowSource, RowSource16>;

// A 16-bit image in memory as a row source.
class ImageRows16 : public RowSource16 {
public:
    explicit ImageRows16(const Image& image) : image_(image) {}
    const uint16_t* rows(int32_t y0, int32_t) override {
        return image_.samples16.data() + static_cast<size_t>(y0) * static_cast<size_t>(image_.width);
    }

private:
    const Image& image_;
};

// The rows of a 16-bit image scaled to 0..255 as they are asked for: round(v * 255 / maxval),
// halves up, in integers. `header` is the 16-bit image's.
class EightBitRows : public RowSource {
public:
    EightBitRows(const Image& header, RowSource16& rows) : width_(header.width), maxval_(header.maxval), rows_(rows) {}
    const uint8_t* rows(int32_t y0, int32_t count) override;

private:
    int32_t width_;
    int32_t maxval_;
    RowSource16& rows_;
    std::vector<uint8_t> band_;
};

// Rows per band for rows of `rowBytes` bytes: about 1 MiB of samples, at least one row.
int32_t bandRowsFor(size_t rowBytes);
// The same for `image`'s rows (width * channels samples of one or two bytes).
int32_t bandRowsFor(const Image& image);

// Clamps the samples of the image whose header is `header` (the rows from `rows`), bands of
// `bandRows` rows at a time: below `lt` raised to it, above `gt` lowered to it (-1 for none),
// and above the maxval lowered to it. Every band's packed samples (their count given) go to
// `out` in order.
void thresholdBands(const Image& header, RowSource& rows, int32_t bandRows, int64_t lt, int64_t gt,
                    const std::function<void(const uint8_t* samples, size_t size)>& out);
void thresholdBands(const Image& header, RowSource16& rows, int32_t bandRows, int64_t lt, int64_t gt,
                    const std::function<void(const uint16_t* samples, size_t count)>& out);

// What stats prints of one channel.
struct ChannelStats {
    int32_t lo = 0;
    int32_t hi = 0;
    int64_t inRange = -1;         // samples in [countLo, countHi]; -1 without a range
    std::vector<int64_t> counts;  // bin k: levels[k] <= v < levels[k + 1]
};

// The extremes, histogram over `levels` (two or more, increasing) and, with countLo >= 0, the
// count of samples in [countLo, countHi] of every channel of an image, its rows read in bands
// of `bandRows` rows.
std::vector<ChannelStats> statsBands(const Image& header, RowSource& rows, int32_t bandRows,
                                     const std::vector<int32_t>& levels, int64_t countLo, int64_t countHi);
std::vector<ChannelStats> statsBands(const Image& header, RowSource16& rows, int32_t bandRows,
                                     const std::vector<int32_t>& levels, int64_t countLo, int64_t countHi);

}  // namespace kelvor::tool
