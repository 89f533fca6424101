// The tool's baseline JPEG codec. Encoding: quality-scaled Annex K tables through the
// library's table exports, the library's forward block step for every 8x8 block, the Annex K
// Huffman tables; grayscale, or colour as YCbCr 4:4:4 (or 4:2:0, chroma shrunk by the
// library's super-sampling resize). Decoding: baseline, 8-bit extended sequential and
// progressive Huffman files, grayscale or three components with any whole sampling ratios,
// restart markers; the library's inverse block step for every block.
#pragma once

#include <cstddef>
#include <cstdint>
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

// Decodes a JPEG file as it is read from `source`, reading nothing after the end-of-image
// marker but one byte to see whether anything follows. Throws ToolError for files that are
// malformed before their first scan, for coding processes other than sequential or progressive
// Huffman with 8-bit samples, and for files above `limits`; damage after the first scan header
// gives the image decoded so far with `damaged` set. Never reads outside the source's window.
DecodedJpeg decodeJpeg(ByteSource& source, const DecodeLimits& limits = {});
// The same for a file in memory.
DecodedJpeg decodeJpeg(const uint8_t* data, size_t size, const DecodeLimits& limits = {});

}  // namespace kelvor::tool
