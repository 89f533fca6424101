// Netpbm PGM (P5, 8 or 16 bits) and PPM (P6, 8 bits) reading and writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image.h"

namespace kelvor::tool {

// Parses the first image of a P5 or P6 file. Throws ToolError with a message that names
// `source` and what is wrong; never reads outside [data, data + size).
Image parsePnm(const uint8_t* data, size_t size, const std::string& source);

// The size in bytes of the file whose first `size` bytes are `data` (header and raster of its
// first image), or 0 while those bytes end inside the header. Throws ToolError, naming `source`,
// as soon as the bytes cannot start a supported image or declare one above the tool's limits.
uint64_t pnmFileSize(const uint8_t* data, size_t size, const std::string& source);

// The header alone (the image without samples) and where the raster starts, for readers that
// take the raster in pieces; the same errors as parsePnm for the header.
Image parsePnmHeader(const uint8_t* data, size_t size, const std::string& source, size_t& rasterAt);
// Throws parsePnm's error for the first of `count` 8-bit samples above `maxval`.
void checkPnmSamples8(const uint8_t* samples, size_t count, int32_t maxval, const std::string& source);

// The same for a whole file that is no longer needed: 8-bit samples stay in the file's
// buffer (the header moved out of the way) instead of being copied.
Image parsePnm(std::vector<uint8_t>&& file, const std::string& source);

// The header of `image`'s file: P5 for one channel, P6 for three.
std::string pnmHeader(const Image& image);

// The file bytes of `image`: the header, then the samples (16-bit ones big-endian).
std::vector<uint8_t> encodePnm(const Image& image);

}  // namespace kelvor::tool
