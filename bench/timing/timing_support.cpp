/*
 * Builds images with a chosen row step and border, and fills them with reproducible values. The
 * constructor lays out border, region and padding in one zeroed block; each fill then starts a new
 * generator from its seed and walks border and region together. Hashing reads back the region
 * alone, whereas copying moves raw bytes, so two images need the same layout for a copy to keep
 * pixels in place.
 */
#include "timing_support.h"

#include <cstdio>
#include <cstdlib>

namespace timing {

Image::Image(int32_t width, int32_t height, int32_t elementBytes, int32_t stepPadding, int32_t margin)
    : width_(width), height_(height), elementBytes_(elementBytes), margin_(margin) {
    // The border counts on both sides, the padding once: width 1920, 2-byte elements and margin 1
    // give 3844 bytes.
    step_ = (width + 2 * margin) * elementBytes + stepPadding;
    blockBytes_ = size_t(step_) * size_t(height + 2 * margin);
    // One row of the block's byte length: the allocator's own step is not used.
    int32_t ignoredStep = 0;
    // The length is passed as a 32-bit integer, so a block has to stay below 2^31 bytes.
    block_ = nuqiMalloc_8u_C1(int32_t(blockBytes_), 1, &ignoredStep);
    if (!block_) {
        std::fprintf(stderr, "kelvor_timing: cannot allocate %zu bytes\n", blockBytes_);
        std::exit(2);
    }
    std::memset(block_, 0, blockBytes_);
    // Skips the top border rows, then the left border elements, so negative coordinates down to
    // -margin stay inside the block.
    origin_ = block_ + ptrdiff_t(margin) * step_ + ptrdiff_t(margin) * elementBytes;
}

Image::~Image() { nuqiFree(block_); }

void Image::hashInto(Hash& h) const {
    for (int32_t y = 0; y < height_; ++y) h.bytes(row(y), size_t(width_) * size_t(elementBytes_));
}

void Image::copyFrom(const Image& other) {
    std::memcpy(block_, other.block_, blockBytes_ < other.blockBytes_ ? blockBytes_ : other.blockBytes_);
}

namespace {

// Every element of the region and its border, in row order.
template <typename Put> void forEachElement(Image& image, Put put) {
    // Border elements consume draws too, so the same seed with another margin gives different
    // pixels in the region.
    const int32_t m = image.margin();
    for (int32_t y = -m; y < image.height() + m; ++y)
        for (int32_t x = -m; x < image.width() + m; ++x) put(x, y);
}

}  // namespace

void fill8u(Image& image, uint32_t seed, int lo, int hi) {
    Random r(seed);
    forEachElement(image, [&](int32_t x, int32_t y) { *image.element(x, y) = uint8_t(r.in(lo, hi)); });
}

void fill16(Image& image, uint32_t seed, int32_t lo, int32_t hi) {
    Random r(seed);
    forEachElement(image, [&](int32_t x, int32_t y) { put16(image, x, y, int32_t(r.in(lo, hi))); });
}

void fill32f(Image& image, uint32_t seed, int32_t lo, int32_t hi, float scale) {
    Random r(seed);
    forEachElement(image, [&](int32_t x, int32_t y) { put32f(image, x, y, float(r.in(lo, hi)) * scale); });
}

void put16(Image& image, int32_t x, int32_t y, int32_t value) {
    // Keeps the low 16 bits, so -1 becomes 0xFFFF. The bytes are then copied with memcpy because
    // an odd step can put the element at an odd address.
    const uint16_t bits = uint16_t(uint32_t(value));
    std::memcpy(image.element(x, y), &bits, 2);
}

void put32f(Image& image, int32_t x, int32_t y, float value) { std::memcpy(image.element(x, y), &value, 4); }

void put32fBits(Image& image, int32_t x, int32_t y, uint32_t bits) { std::memcpy(image.element(x, y), &bits, 4); }

}  // namespace timing
