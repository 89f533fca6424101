// Calls at the limits: indices that the mapping would push past the image (both cases are
// clamped, and AddressSanitizer watches a source that ends where its allocation ends), factors
// so large or small that no integer holds P or a reciprocal, regions whose extent overflows
// 32 bits, and rows more than 2 GiB apart.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/mman.h>
#endif

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "resize_harness.h"

namespace {

using resizeref::Call;
using resizetest::SourceImage;

// A whole factor above 10^7: x_j = j / F reaches 1 - 1/F, which the 1e-7 slack lifts to 1, one
// pixel past a one-pixel-wide image. 2^24 makes the running sum exact.
template <typename T> void wholeFactorOnOnePixel(bool alongY) {
    const int32_t n = 1 << 24;
    const double f = double(n);
    const double lastCoordinate = double(n - 1) / f;
    ASSERT_EQ(std::trunc(lastCoordinate + 1e-7), 1.0) << "the unclamped index would be past the image";

    SourceImage<T> src({1, 1}, int32_t(sizeof(T)));  // one pixel: the allocation ends right after it
    src.set(0, 0, T(173));
    const ImageSize dstSize = alongY ? ImageSize{1, n} : ImageSize{n, 1};
    testimg::GuardedImage<T> dst(dstSize.width, dstSize.height, alongY ? int32_t(sizeof(T)) : n * int32_t(sizeof(T)));
    // Linear is asked for; a one-pixel image runs as nearest.
    ASSERT_EQ(resizetest::Export<T>::resize(src.ptr(), {1, 1}, int32_t(sizeof(T)), {0, 0, 1, 1}, dst.ptr(),
                                            dst.step(), dstSize, alongY ? 1.0 : f, alongY ? f : 1.0,
                                            InterpolationLinear),
              StatusOk);
    for (int32_t k = 0; k < n; ++k) {
        const T v = alongY ? dst.get(0, k) : dst.get(k, 0);
        if (v != 173) FAIL() << "position " << k << " holds " << int(v);
    }
    EXPECT_TRUE(dst.canariesIntact());
}

TEST(ResizeBounds, WholeFactorAboveTenMillionStaysInTheImage) {
    wholeFactorOnOnePixel<uint8_t>(false);
    wholeFactorOnOnePixel<uint8_t>(true);
    wholeFactorOnOnePixel<uint16_t>(false);
}

// trunc(P + 1e-7) = 2 for P = 2 - 8e-8: the second position maps to (L - 1) / (1 - 8e-8), about
// 1.3 pixels past the last one of a 2^24 + 1 pixel image. Rows are one element apart, so a tall
// image is small; either axis is tested.
template <typename T> void countAboveP(Interpolation method, bool alongY) {
    const int32_t length = (1 << 24) + 1;
    const double factor = (2.0 - 8e-8) / double(length);
    const double p = double(length) * factor;
    ASSERT_LT(p, 2.0);
    ASSERT_EQ(std::trunc(p + 1e-7), 2.0);
    const double start = method == InterpolationNearest ? 0.5 : 0.0;
    const double lastCoordinate = start + double(length - 1) * (1.0 / (p - 1.0));
    ASSERT_GT(std::trunc(lastCoordinate + 1e-7), double(length - 1)) << "the unclamped index would be past the image";

    const ImageSize srcSize = alongY ? ImageSize{4, length} : ImageSize{length, 4};
    SourceImage<T> src(srcSize, int32_t(sizeof(T)));
    std::mt19937 rng(method * 2 + alongY);
    src.fillRandom(rng);
    Call c{src.ptr(), srcSize, int32_t(sizeof(T)), {0, 0, srcSize.width, srcSize.height}, 0, {}, 1.0, 1.0, method};
    (alongY ? c.yFactor : c.xFactor) = factor;
    c.dstRoiSize = alongY ? ImageSize{4, 2} : ImageSize{2, 4};
    c.dstStep = c.dstRoiSize.width * int32_t(sizeof(T));
    SCOPED_TRACE(resizetest::describe(c));
    resizetest::expectMatchesReference<T>(c, rng);
}

TEST(ResizeBounds, CountAbovePStaysInTheImage) {
    for (Interpolation m : {InterpolationNearest, InterpolationLinear, InterpolationCubic}) {
        for (bool alongY : {false, true}) {
            countAboveP<uint8_t>(m, alongY);
            countAboveP<uint16_t>(m, alongY);
        }
    }
}

// The same pixels through the reference: with these factors no integer conversion may overflow.
template <typename T> void extremeFactors(double xFactor, double yFactor) {
    std::mt19937 rng(3);
    SourceImage<T> src({6, 5}, 6 * int32_t(sizeof(T)) + 1);
    src.fillRandom(rng);
    for (Interpolation m : {InterpolationNearest, InterpolationLinear, InterpolationCubic}) {
        const Call c{src.ptr(), {6, 5}, src.step(), {1, 0, 5, 5}, 9 * int32_t(sizeof(T)), {9, 4}, xFactor, yFactor, m};
        SCOPED_TRACE(resizetest::describe(c));
        resizetest::expectMatchesReference<T>(c, rng);
    }
}

TEST(ResizeBounds, FactorsBeyondAnyInteger) {
    const double inf = std::numeric_limits<double>::infinity();
    const double kFactors[][2] = {
        {1e300, 1.0}, {inf, inf}, {std::numeric_limits<double>::max(), 3.0}, {0x1p40, 0x1p33},
        {1e-300, 1.0}, {std::numeric_limits<double>::denorm_min(), 0.5}, {1e-12, inf},
    };
    for (const auto& f : kFactors) {
        extremeFactors<uint8_t>(f[0], f[1]);
        extremeFactors<uint16_t>(f[0], f[1]);
    }
}

TEST(ResizeBounds, RegionExtentBeyond32Bits) {
    std::mt19937 rng(4);
    SourceImage<uint8_t> src({10, 6}, 13);
    src.fillRandom(rng);
    const int32_t big = std::numeric_limits<int32_t>::max();
    for (const ImageRect roi : {ImageRect{5, 2, big, big}, ImageRect{9, 5, big, 1}}) {
        for (Interpolation m : {InterpolationNearest, InterpolationLinear, InterpolationCubic}) {
            const Call c{src.ptr(), {10, 6}, 13, roi, 17, {12, 9}, 2.5, 2.0, m};
            SCOPED_TRACE(resizetest::describe(c));
            resizetest::expectMatchesReference<uint8_t>(c, rng);
        }
    }
}

// Four rows of 8u (or 16u) pixels 2^31 - 1 bytes apart, in a sparse mapping: row offsets pass
// 32 bits from the second row on.
TEST(ResizeBounds, RowsMoreThanTwoGigabytesApart) {
#ifdef _WIN32
    GTEST_SKIP() << "the sparse mapping is a POSIX facility";
#else
    // Three gaps of 2^31 - 1 bytes do not fit in a 32-bit address space (nor in its size_t).
    if (sizeof(void*) < 8) GTEST_SKIP() << "needs a 64-bit address space";
    const int32_t step = std::numeric_limits<int32_t>::max();
    const size_t bytes = size_t(3) * size_t(step) + 64;
    void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (map == MAP_FAILED) GTEST_SKIP() << "no room for a sparse 6.4 GB mapping";
    auto* base = static_cast<unsigned char*>(map);
    std::mt19937 rng(6);
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t b = 0; b < 8; ++b) base[size_t(r) * size_t(step) + size_t(b)] = static_cast<unsigned char>(rng());
    for (Interpolation m : {InterpolationNearest, InterpolationLinear, InterpolationCubic}) {
        const Call c8{base, {4, 4}, step, {0, 0, 4, 4}, 5, {5, 4}, 1.25, 1.0, m};
        SCOPED_TRACE(resizetest::describe(c8));
        resizetest::expectMatchesReference<uint8_t>(c8, rng);
        // 16u rows move by 2^31 - 2 bytes: element step 2^30 - 1.
        const Call c16{base, {3, 4}, step, {0, 0, 3, 4}, 8, {4, 4}, 1.25, 1.0, m};
        resizetest::expectMatchesReference<uint16_t>(c16, rng);
    }
    munmap(map, bytes);
#endif
}

}  // namespace
