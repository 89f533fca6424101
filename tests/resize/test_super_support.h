// Shared by the super-sampling tests: one call described as data, run on canary images.
#pragma once

#include <cstdint>
#include <vector>

#include "kelvorfuncs.h"
#include "resize/super/super_sample_internal.h"
#include "support/guarded_image.h"

namespace supertest {

// The driver's entry for the pixel type.
inline Status superSample(const uint8_t* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, uint8_t* dst,
                          int32_t dstStep, ImageSize dstSize, double xFactor, double yFactor) {
    return kelvor::ResizeSuperSampling_8u(src, srcSize, srcStep, srcRoi, dst, dstStep, dstSize, xFactor, yFactor);
}
inline Status superSample(const uint16_t* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, uint16_t* dst,
                          int32_t dstStep, ImageSize dstSize, double xFactor, double yFactor) {
    return kelvor::ResizeSuperSampling_16u(src, srcSize, srcStep, srcRoi, dst, dstStep, dstSize, xFactor, yFactor);
}

// Everything of a call but the buffers.
struct SuperCall {
    ImageSize srcSize;
    ImageRect srcRoi;
    ImageSize dstSize;
    double xFactor;
    double yFactor;
};

// A source image of the call's size whose last region byte is the last byte of its allocation
// (tailGuard 0), so AddressSanitizer reports any read past it.
template <typename T> testimg::GuardedImage<T> sourceFor(const SuperCall& c, int32_t pad = 3) {
    return testimg::GuardedImage<T>(c.srcSize.width, c.srcSize.height,
                                    testimg::stepFor<T>(c.srcSize.width, pad), 64, 0);
}

template <typename T> Status runSuper(const SuperCall& c, const testimg::GuardedImage<T>& src,
                                      testimg::GuardedImage<T>& dst) {
    return superSample(src.ptr(), c.srcSize, src.step(), c.srcRoi, dst.ptr(), dst.step(), c.dstSize, c.xFactor,
                       c.yFactor);
}

// The destination region's pixels, row by row.
template <typename T> std::vector<T> pixels(const testimg::GuardedImage<T>& img) {
    std::vector<T> out;
    for (int32_t y = 0; y < img.height(); ++y)
        for (int32_t x = 0; x < img.width(); ++x) out.push_back(img.get(x, y));
    return out;
}

}  // namespace supertest
