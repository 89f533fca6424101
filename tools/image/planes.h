// Moving samples between the Netpbm layout and the library's one-channel planes. Channels are
// taken out of a three-channel image with the library's channel extraction; putting planes
// back together is the tool's own interleave (the library has no channel insertion).
#pragma once

#include <string>
#include <vector>

#include "image.h"

namespace kelvor::tool {

// Channel `channel` of an 8-bit image as a plane (nuqiCopy_8u_C3C1R, or nuqiCopy_8u_C1R for
// one channel).
Plane8 extractChannel(const Image& image, int32_t channel);

// An 8-bit image of planes.size() channels (1 or 3, all of one size) with the given maxval.
Image interleavePlanes(const std::vector<Plane8>& planes, int32_t maxval);

// The samples of a one-channel 16-bit image as a plane, and back.
Plane16 plane16(const Image& image);
Image imageFromPlane16(const Plane16& plane, int32_t maxval);

// Lowers every sample above the image's maxval to it (nuqiThreshold_GT_8u_C1IR over the packed
// rows for 8-bit images, the tool's own loop for 16-bit ones, which have no unsigned export):
// interpolation overshoots and rounding can pass the maxval, which the library, clamping to
// its type's range, does not know.
void clampToMaxval(Image& image);

// The largest sample of a 16-bit image and its position, for choosing how samples reach the
// signed 16-bit exports.
struct SampleAt {
    uint16_t value;
    int32_t x;
    int32_t y;
};
SampleAt largestSample(const Image& image);

}  // namespace kelvor::tool
