// Netpbm output: the minimal header "P5\n<w> <h>\n<maxval>\n", then the raster as stored.
#include <string>

#include "pnm.h"

namespace kelvor::tool {

// The header's final newline is the single whitespace byte that parsePnm expects before the
// raster; a 2x2 gray image with maxval 255 takes 11 header bytes and 4 samples.
std::string pnmHeader(const Image& image) {
    return std::string(image.channels == 1 ? "P5\n" : "P6\n") + std::to_string(image.width) + " " +
           std::to_string(image.height) + "\n" + std::to_string(image.maxval) + "\n";
}

std::vector<uint8_t> encodePnm(const Image& image) {
    const std::string header = pnmHeader(image);
    std::vector<uint8_t> out(header.begin(), header.end());
    if (!image.is16()) {
        out.insert(out.end(), image.samples8.begin(), image.samples8.end());
    } else {
        out.reserve(out.size() + 2 * image.samples16.size());
        // Shifting makes the order independent of the host: 4095 becomes 0x0F, 0xFF.
        for (uint16_t v : image.samples16) {
            out.push_back(static_cast<uint8_t>(v >> 8));
            out.push_back(static_cast<uint8_t>(v & 0xFF));
        }
    }
    return out;
}

}  // namespace kelvor::tool
