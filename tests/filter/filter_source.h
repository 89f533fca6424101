// Source images for filter tests: exactly the pixels the kernel windows of a region touch, in
// one allocation with no slack at either end (GuardedImage with guards 0), so AddressSanitizer
// reports any read before the first or after the last pixel a window may use. Row padding (a
// step longer than the block's row) holds canary bytes, which a stray read turns into a wrong
// result that the reference comparison reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

#include "kelvorfuncs.h"
#include "support/guarded_image.h"

namespace filtertest {

// The block of source pixels the windows of a roi-sized region touch: columns ax - (kW - 1) ..
// W - 1 + ax and rows ay - (kH - 1) .. H - 1 + ay, relative to the region's origin.
struct Margins {
    int32_t left, top;  // column and row of the block's top-left pixel relative to src
    int32_t width, height;
};
inline Margins marginsFor(ImageSize roi, ImageSize k, ImagePoint anchor) {
    return {anchor.x - (k.width - 1), anchor.y - (k.height - 1), roi.width + k.width - 1,
            roi.height + k.height - 1};
}

template <typename T> class FilterSource {
public:
    // blockStep is the distance in bytes between the block's rows as stored.
    FilterSource(ImageSize roi, ImageSize kernelSize, ImagePoint anchor, int32_t blockStep, size_t headGuard = 0)
        : m_(marginsFor(roi, kernelSize, anchor)), img_(m_.width, m_.height, blockStep, headGuard, 0) {}

    // The pointer handed to the filter: the region's top-left pixel. It may lie outside the
    // block (an anchor outside the kernel), so it is formed by integer arithmetic.
    const T* origin() const {
        const intptr_t base = reinterpret_cast<intptr_t>(img_.ptr());
        return reinterpret_cast<const T*>(base - intptr_t(m_.left) * intptr_t(sizeof(T)) -
                                          intptr_t(m_.top) * intptr_t(img_.step()));
    }
    // Pixel u columns right of and v rows below the region's origin.
    T at(int64_t u, int64_t v) const { return img_.get(int32_t(u - m_.left), int32_t(v - m_.top)); }
    void set(int64_t u, int64_t v, T value) { img_.set(int32_t(u - m_.left), int32_t(v - m_.top), value); }
    testimg::GuardedImage<T>& image() { return img_; }
    const testimg::GuardedImage<T>& image() const { return img_; }

private:
    Margins m_;
    testimg::GuardedImage<T> img_;
};

}  // namespace filtertest
