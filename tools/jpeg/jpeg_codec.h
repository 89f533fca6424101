// The tool's JPEG codec. Encoding: quality-scaled Annex K tables through the library's table
// exports, the library's forward block step for every 8x8 block; baseline sequential files with
// the Annex K Huffman tables or optimised ones, or progressive files (the standard scan script);
// grayscale, or colour as YCbCr at 4:4:4, 4:2:2, 4:4:0, 4:2:0 or 4:1:1. Decoding: baseline,
// 8-bit extended sequential and progressive Huffman files, grayscale or three components with
// any whole sampling ratios, restart markers; the library's inverse block step for every block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/image.h"
#include "jpeg/byte_source.h"

namespace kelvor::tool {

struct EncodeOptions {
    int32_t quality = 75;          // 1..100
    int32_t restartInterval = 0;   // MCUs between restart markers; 0 for none
    bool subsampleChroma = false;  // colour: 4:2:0 instead of 4:4:4
    // Colour: the luma sampling factors against chroma's 1x1 (2x2 is 4:2:0, 2x1 4:2:2, 1x2
    // 4:4:0, 4x1 4:1:1); 0 takes them from subsampleChroma.
    int32_t lumaH = 0;
    int32_t lumaV = 0;
    bool grayscale = false;   // colour input written as one luma component
    bool optimize = false;    // Huffman tables made for the image instead of the typical ones
    bool progressive = false; // the standard progressive scan script (its tables optimised)
};

// A JPEG file of an 8-bit image (one or three channels): baseline sequential, or progressive.
// Throws ToolError for images that JPEG cannot hold (larger than 65535 in either direction).
std::vector<uint8_t> encodeJpeg(const Image& image, const EncodeOptions& options);

// The rows of an image handed to the encoder as it needs them: rows(y0, count) gives `count`
// packed rows from row y0 on (width * channels 8-bit samples each), valid until the next call,
// which asks for the rows after them. May throw ToolError (a short or bad input).
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual const uint8_t* rows(int32_t y0, int32_t count) = 0;
};

// An image in memory as a row source.
class ImageRows : public RowSource {
public:
    explicit ImageRows(const Image& image) : image_(image) {}
    const uint8_t* rows(int32_t y0, int32_t) override {
        return image_.samples8.data() +
               static_cast<size_t>(y0) * static_cast<size_t>(image_.width) * static_cast<size_t>(image_.channels);
    }

private:
    const Image& image_;
};

// The same from rows read as they are needed (a band of MCU rows is held at a time, unless the
// tables are optimised or the file progressive, which keep every coefficient); `image` gives
// the size, channels and maxval, its samples are not read.
// With a `sink`, the file's bytes go there as they are made (a sequential file in pieces of
// about 1 MiB, a row of MCUs at a time) and the returned vector is empty.
using ByteSink = std::function<void(const uint8_t* data, size_t size)>;
std::vector<uint8_t> encodeJpeg(const Image& image, RowSource& rows, const EncodeOptions& options,
                                const ByteSink& sink = {});

struct DecodeLimits {
    int64_t maxPixels = kMaxPixels;
    // Progressive files keep every coefficient (two bytes each, 64 per block of whole MCUs) until
    // their last scan: 2 GiB holds a 2^30-pixel grayscale or a 3.5 * 10^8-pixel 4:4:4 image.
    int64_t maxCoefficientBytes = int64_t{1} << 31;
    // Scans of a file. A progressive file needs at most a few dozen (one per band and bit of
    // each component); thousands of scans that each revisit every block of a large image take
    // minutes, so more than this is refused unless the caller raises it.
    int64_t maxScans = kDefaultMaxScans;
    static constexpr int64_t kDefaultMaxScans = 1000;
};

struct DecodedJpeg {
    Image image;
    std::string layout;  // "grayscale", "YCbCr 4:2:0", ...
    int32_t restartInterval = 0;
    // What was tolerated (a missing end marker, trailing data) and what was lost.
    std::vector<std::string> warnings;
    // Part of the image was lost to damaged data (truncated, garbled, a wrong restart marker)
    // and filled: mid gray where no coefficients came (see scan_walk.h).
    bool damaged = false;
};

// Where decoded rows go when the caller does not keep the image: start() once the size is
// known (before the first row; it may throw to refuse the image), then row() for every row in
// order, width * channels samples interleaved.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void start(int32_t width, int32_t height, int32_t channels) = 0;
    virtual void row(const uint8_t* samples) = 0;
};

// Decodes a JPEG file as it is read from `source`, reading nothing after the end-of-image
// marker but one byte to see whether anything follows. Throws ToolError for files that are
// malformed before their first scan, for coding processes other than sequential or progressive
// Huffman with 8-bit samples, and for files above `limits`; damage after the first scan header
// gives the image decoded so far with `damaged` set. Never reads outside the source's window.
// With a `sink`, the rows go there as soon as they are decoded (a single-scan sequential file
// then needs a few rows of MCUs of memory, not the image) and the result's image has its size
// but no samples.
DecodedJpeg decodeJpeg(ByteSource& source, const DecodeLimits& limits = {}, RowSink* sink = nullptr);
// The same for a file in memory.
DecodedJpeg decodeJpeg(const uint8_t* data, size_t size, const DecodeLimits& limits = {});

}  // namespace kelvor::tool
