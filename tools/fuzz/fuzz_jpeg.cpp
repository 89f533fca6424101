// libFuzzer target of the JPEG decoder (marker layer, Huffman decoding of sequential and
// progressive scans, restart handling, up-sampling, colour conversion, and the library's
// inverse block step). Invariants: bad input
// only ever raises ToolError, and an accepted file gives an image of exactly its size. The pixel
// and coefficient limits keep each input's memory small; the decoder's own check of scan length
// against the data keeps short inputs from claiming large images below them.
#include <cstddef>
#include <cstdint>

#include "common/tool_error.h"
#include "jpeg/jpeg_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kelvor::tool::DecodeLimits limits;
    limits.maxPixels = int64_t{1} << 22;
    limits.maxCoefficientBytes = int64_t{1} << 25;
    try {
        const kelvor::tool::DecodedJpeg d = kelvor::tool::decodeJpeg(data, size, limits);
        const kelvor::tool::Image& im = d.image;
        if (im.width < 1 || im.height < 1 || (im.channels != 1 && im.channels != 3) ||
            im.samples8.size() != im.sampleCount())
            __builtin_trap();
    } catch (const kelvor::tool::ToolError&) {
    }
    return 0;
}
