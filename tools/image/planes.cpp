// Plane conversions. The library's region operations take any step, so planes keep their rows
// 32-byte aligned, while images keep the packed rows of the file.
#include "planes.h"

#include <cstring>
#include <string>

#include "common/tool_error.h"
#include "kelvorfuncs.h"

namespace kelvor::tool {

// Converts between packed images and planes with stepped rows, and finds or limits large samples.
// 8-bit channels are taken out one at a time by extractChannel and merged again by
// interleavePlanes, while 16-bit gray samples go through plane16 and back through
// imageFromPlane16. The conversions return new objects and leave their input alone; clampToMaxval
// is the one that changes its image in place. No state is kept between calls.
Plane8 extractChannel(const Image& image, int32_t channel) {
    Plane8 plane = makePlane<uint8_t>(image.width, image.height);
    const ImageSize size{image.width, image.height};
    const int32_t srcStep = image.width * image.channels;
    if (image.channels == 1) {
        checkStatus(nuqiCopy_8u_C1R(image.samples8.data(), srcStep, plane.data(), plane.step, size), "nuqiCopy_8u_C1R");
    } else {
        // The export reads every third byte starting where `src` points: channel c of pixel 0.
        checkStatus(nuqiCopy_8u_C3C1R(image.samples8.data() + channel, srcStep, plane.data(), plane.step, size),
                    "nuqiCopy_8u_C3C1R");
    }
    return plane;
}

Image interleavePlanes(const std::vector<Plane8>& planes, int32_t maxval) {
    Image image;
    // The first plane sets the size for all, so the list must not be empty and no other plane may
    // be smaller.
    image.width = planes.front().width;
    image.height = planes.front().height;
    image.channels = static_cast<int32_t>(planes.size());
    image.maxval = maxval;
    image.samples8.resize(image.sampleCount());
    const size_t n = planes.size();
    for (int32_t y = 0; y < image.height; ++y) {
        uint8_t* out = image.samples8.data() + static_cast<size_t>(y) * image.width * n;
        for (size_t c = 0; c < n; ++c) {
            const uint8_t* in = planes[c].row(y);
            // Sample c of pixel x sits at x * n + c: with three planes, pixel 2 of plane 1 lands
            // at out[7].
            for (int32_t x = 0; x < image.width; ++x) out[x * n + c] = in[x];
        }
    }
    return image;
}

Plane16 plane16(const Image& image) {
    Plane16 plane = makePlane<uint16_t>(image.width, image.height);
    // Copied row by row because the plane's step may be longer than a packed row; a single copy
    // would then misplace the rows after the first.
    for (int32_t y = 0; y < image.height; ++y)
        std::memcpy(plane.row(y), image.samples16.data() + static_cast<size_t>(y) * image.width,
                    static_cast<size_t>(image.width) * 2);
    return plane;
}

Image imageFromPlane16(const Plane16& plane, int32_t maxval) {
    Image image;
    image.width = plane.width;
    image.height = plane.height;
    image.channels = 1;
    image.maxval = maxval;
    image.samples16.resize(image.sampleCount());
    for (int32_t y = 0; y < image.height; ++y)
        std::memcpy(image.samples16.data() + static_cast<size_t>(y) * image.width, plane.row(y),
                    static_cast<size_t>(image.width) * 2);
    return image;
}

void clampToMaxval(Image& image) {
    if (image.is16()) {
        if (image.maxval >= 65535) return;
        const uint16_t top = static_cast<uint16_t>(image.maxval);
        for (uint16_t& v : image.samples16) v = v > top ? top : v;
        return;
    }
    // At 255 no byte can be too large, and an empty image has no region to pass to the library.
    if (image.maxval >= 255 || image.samples8.empty()) return;
    // One region of width * channels samples a row: the threshold treats every sample alike.
    const int32_t rowSamples = image.width * image.channels;
    checkStatus(nuqiThreshold_GT_8u_C1IR(image.samples8.data(), rowSamples, {rowSamples, image.height},
                                         static_cast<uint8_t>(image.maxval)),
                "nuqiThreshold_GT_8u_C1IR");
}

// The comparison is strict, so the first of equal samples in row order wins, and an empty or
// all-zero image gives value 0 at (0, 0). The index arithmetic assumes one channel: with width 4,
// index 6 is x = 2, y = 1.
SampleAt largestSample(const Image& image) {
    SampleAt best{0, 0, 0};
    for (size_t i = 0; i < image.samples16.size(); ++i) {
        if (image.samples16[i] > best.value) {
            best.value = image.samples16[i];
            best.x = static_cast<int32_t>(i % static_cast<size_t>(image.width));
            best.y = static_cast<int32_t>(i / static_cast<size_t>(image.width));
        }
    }
    return best;
}

}  // namespace kelvor::tool
