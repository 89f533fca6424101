// Shared by the resize tests: the two exports behind one template, a source image that ends
// exactly at the end of its allocation (so AddressSanitizer sees any read past the image), and a
// runner that compares an export with the reference model byte for byte, canaries included.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "frame/generic_ops.h"
#include "resize_reference.h"
#include "support/guarded_image.h"

namespace resizetest {

template <typename T> struct Export;
template <> struct Export<uint8_t> {
    static Status resize(const uint8_t* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, uint8_t* dst,
                         int32_t dstStep, ImageSize dstRoiSize, double xFactor, double yFactor, Interpolation m) {
        return generic::Resize_8u_C1R(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoiSize, xFactor, yFactor, m);
    }
};
template <> struct Export<uint16_t> {
    static Status resize(const uint16_t* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, uint16_t* dst,
                         int32_t dstStep, ImageSize dstRoiSize, double xFactor, double yFactor, Interpolation m) {
        return generic::Resize_16u_C1R(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoiSize, xFactor, yFactor, m);
    }
};

// A whole source image of `size` pixels, rows `step` bytes apart (any step, odd or smaller than a
// row), in an allocation of `head` spare bytes plus exactly (height - 1) * step + width * e bytes.
template <typename T> class SourceImage {
public:
    SourceImage(ImageSize size, int32_t step, size_t head = 0)
        : size_(size), step_(step), head_(head),
          bytes_(head + size_t(size.height - 1) * size_t(step) + size_t(size.width) * sizeof(T)) {}

    const T* ptr() const { return reinterpret_cast<const T*>(bytes_.data() + head_); }
    ImageSize size() const { return size_; }
    int32_t step() const { return step_; }

    void fillRandom(std::mt19937& rng) {
        for (auto& b : bytes_) b = static_cast<unsigned char>(rng());
    }
    // Sets pixel (x, y) of the image as its byte step places it.
    void set(int32_t x, int32_t y, T v) {
        std::memcpy(bytes_.data() + head_ + size_t(y) * size_t(step_) + size_t(x) * sizeof(T), &v, sizeof v);
    }

    // Sets the element at a byte offset from the image's first pixel.
    void setAtByte(size_t offset, T v) { std::memcpy(bytes_.data() + head_ + offset, &v, sizeof v); }

private:
    ImageSize size_;
    int32_t step_;
    size_t head_;
    std::vector<unsigned char> bytes_;
};

// The bytes between destination rows that the engine moves by: 16u steps lose their odd byte.
template <typename T> int32_t rowPitch(int32_t dstStep) { return dstStep / int32_t(sizeof(T)) * int32_t(sizeof(T)); }

// Runs `call` through the export on a canary-guarded destination filled with random values and
// expects exactly the reference result: the produced pixels equal, every other byte unchanged.
template <typename T>
void expectMatchesReference(const resizeref::Call& call, std::mt19937& rng, size_t dstHead = 64) {
    testimg::GuardedImage<T> dst(call.dstRoiSize.width, call.dstRoiSize.height, rowPitch<T>(call.dstStep), dstHead);
    dst.fillRandom(rng);
    std::vector<unsigned char> expected = dst.snapshot();
    resizeref::resize<T>(call, expected.data() + dstHead);

    const Status status = Export<T>::resize(static_cast<const T*>(call.src), call.srcSize, call.srcStep, call.srcRoi,
                                            dst.ptr(), call.dstStep, call.dstRoiSize, call.xFactor, call.yFactor,
                                            call.interpolation);
    ASSERT_EQ(status, StatusOk);
    std::string where;
    EXPECT_TRUE(dst.canariesIntact(&where)) << where;
    const std::vector<unsigned char> got = dst.snapshot();
    for (size_t k = 0; k < got.size(); ++k) {
        if (got[k] != expected[k]) {
            const ptrdiff_t off = ptrdiff_t(k) - ptrdiff_t(dstHead);
            const ptrdiff_t pitch = rowPitch<T>(call.dstStep);
            ADD_FAILURE() << "first difference at destination byte " << off << " (row " << off / pitch
                          << ", element " << (off % pitch) / ptrdiff_t(sizeof(T)) << "): got " << int(got[k])
                          << ", expected " << int(expected[k]);
            return;
        }
    }
}

inline std::string exact(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// A readable description of a call, for failure messages.
inline std::string describe(const resizeref::Call& c) {
    return "src " + std::to_string(c.srcSize.width) + "x" + std::to_string(c.srcSize.height) + " step " +
           std::to_string(c.srcStep) + " roi (" + std::to_string(c.srcRoi.x) + "," + std::to_string(c.srcRoi.y) +
           " " + std::to_string(c.srcRoi.width) + "x" + std::to_string(c.srcRoi.height) + ") dst " +
           std::to_string(c.dstRoiSize.width) + "x" + std::to_string(c.dstRoiSize.height) + " step " +
           std::to_string(c.dstStep) + " factors " + exact(c.xFactor) + "," + exact(c.yFactor) +
           " method " + std::to_string(c.interpolation);
}

}  // namespace resizetest
