// PNG files in and out, through libpng where the build has it (KELVOR_HAVE_PNG). The tool's
// images are gray (8 or 16 bits) or colour (8 bits): PNG files of those kinds are read and
// written exactly; palette and low-depth gray files are expanded to 8 bits; an alpha channel
// (or a transparency chunk) is dropped with a warning; 16-bit colour files are refused.
//
// Both directions go row by row: a reader takes the file's bytes as it needs them and a writer
// hands its bytes on as libpng makes them, so neither holds the file, and the rows held are
// the caller's. Only an interlaced file comes whole: its passes revisit every row.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "image.h"

namespace kelvor::tool {

// True when the build reads and writes PNG.
bool pngSupported();
// True when `bytes` start with the PNG signature (at least 8 bytes are needed).
bool looksLikePng(const uint8_t* bytes, size_t size);

// Where a reader's bytes come from: up to `count` bytes to `to`, how many came returned (none
// only at the end; fewer are asked for again, as a pipe gives them). May throw ToolError (a read error), which the reader passes on as it is.
using PngByteSource = std::function<size_t(uint8_t* to, size_t count)>;
// Where a writer's bytes go. May throw ToolError, which the writer passes on as it is.
using PngByteSink = std::function<void(const uint8_t* data, size_t size)>;

// A PNG file read row by row. Errors are ToolError ("name: ..."); after one the reader is done.
class PngReader {
public:
    // Reads up to the image data: the header, checked against the tool's limits. At most
    // `maxBytes` of the file are read: more is refused ("name: more than N bytes, ...").
    PngReader(PngByteSource source, const std::string& name, uint64_t maxBytes);
    ~PngReader();
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    // The size, channels and maxval (255 or 65535) of the image; no samples.
    const Image& header() const;
    // True for an interlaced file, whose rows come only all at once (readImage).
    bool interlaced() const;
    // The next `count` rows, packed, to `to` (16-bit samples in host order). With the last row
    // the file is read to its end chunk, whose damage is an error too. Not for interlaced files.
    void readRows(void* to, int32_t count);
    // Every row (of any file, interlaced too) in an image, and the file to its end chunk.
    Image readImage();
    // What was dropped ("its transparency (alpha) is dropped"); complete once every row is read.
    const std::vector<std::string>& warnings() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

// A PNG file written row by row: the header goes out at construction, the rows as they come,
// the end chunk with finish(). Errors are ToolError.
class PngWriter {
public:
    // For images of `header`'s size, channels and maxval (its samples are not read).
    PngWriter(const Image& header, PngByteSink sink);
    ~PngWriter();
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    // The next `count` rows, packed: uint8_t samples, or uint16_t in host order for a 16-bit
    // image. Samples of a maxval other than 255 or 65535 are scaled to the full range of 8 or
    // 16 bits (round(v * full / maxval)), as PNG has no maxval; they must not exceed the maxval.
    void writeRows(const void* rows, int32_t count);
    // After the last row: the end of the file.
    void finish();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// The image of a PNG file in memory; `warnings` gets what was dropped. Throws ToolError
// ("name: ...").
Image decodePng(const std::vector<uint8_t>& bytes, const std::string& name, std::vector<std::string>& warnings);
// A PNG file of `image`, in memory (the bytes a PngWriter gives).
std::vector<uint8_t> encodePng(const Image& image);

}  // namespace kelvor::tool
