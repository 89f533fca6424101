// PNG files in and out, through libpng where the build has it (KELVOR_HAVE_PNG). The tool's
// images are gray (8 or 16 bits) or colour (8 bits): PNG files of those kinds are read and
// written exactly; palette and low-depth gray files are expanded to 8 bits; an alpha channel
// (or a transparency chunk) is dropped with a warning; 16-bit colour files are refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image.h"

namespace kelvor::tool {

// True when the build reads and writes PNG.
bool pngSupported();
// True when `bytes` start with the PNG signature (at least 8 bytes are needed).
bool looksLikePng(const uint8_t* bytes, size_t size);

// The image of a PNG file; `warnings` gets what was dropped. Throws ToolError ("name: ...").
Image decodePng(const std::vector<uint8_t>& bytes, const std::string& name, std::vector<std::string>& warnings);
// A PNG file of `image`: samples of a maxval other than 255 or 65535 are scaled to the full
// range of 8 or 16 bits (round(v * full / maxval)), as PNG has no maxval.
std::vector<uint8_t> encodePng(const Image& image);

}  // namespace kelvor::tool
