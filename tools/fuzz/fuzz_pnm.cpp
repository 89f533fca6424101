// libFuzzer target of the Netpbm reader. Invariants: bad input only ever raises ToolError; an
// accepted image has exactly its samples, none above maxval, and writing it out and reading it
// back gives the same image.
#include <cstddef>
#include <cstdint>

#include "common/tool_error.h"
#include "image/pnm.h"

namespace {

using kelvor::tool::Image;

bool sameImage(const Image& a, const Image& b) {
    return a.width == b.width && a.height == b.height && a.channels == b.channels && a.maxval == b.maxval &&
           a.samples8 == b.samples8 && a.samples16 == b.samples16;
}

bool consistent(const Image& im) {
    const size_t n = im.sampleCount();
    if (im.is16() ? im.samples16.size() != n || !im.samples8.empty() : im.samples8.size() != n || !im.samples16.empty())
        return false;
    for (uint8_t v : im.samples8)
        if (v > im.maxval) return false;
    for (uint16_t v : im.samples16)
        if (v > im.maxval) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Image image;
    try {
        image = kelvor::tool::parsePnm(data, size, "input");
    } catch (const kelvor::tool::ToolError&) {
        return 0;
    }
    if (!consistent(image)) __builtin_trap();
    const std::vector<uint8_t> again = kelvor::tool::encodePnm(image);
    try {
        if (!sameImage(image, kelvor::tool::parsePnm(again.data(), again.size(), "again"))) __builtin_trap();
    } catch (const kelvor::tool::ToolError&) {
        __builtin_trap();  // the writer produced a file the reader refuses
    }
    return 0;
}
