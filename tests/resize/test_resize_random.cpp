// Seeded random calls of both exports with all three methods, compared exactly with the per-pixel
// reference model: random image and region sizes (regions overhanging the image included), odd
// and padded steps, odd start addresses, and factors that are whole, whole reciprocals or
// fractional, independently per axis. Set KELVOR_RESIZE_SEED to replay one case.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>

#include "resize_harness.h"

namespace {

using resizeref::Call;
using resizetest::SourceImage;

constexpr uint32_t kCases = 4000;

double pickFactor(std::mt19937& rng) {
    static const double kWhole[] = {1.0, 2.0, 3.0, 4.0, 7.0};
    static const double kReciprocal[] = {1.0 / 2, 1.0 / 3, 1.0 / 4, 1.0 / 5, 1.0 / 8};
    switch (rng() % 3) {
        case 0: return kWhole[rng() % 5];
        case 1: return kReciprocal[rng() % 5];
        default: return std::uniform_real_distribution<double>(0.12, 3.7)(rng);
    }
}

int32_t pickLength(std::mt19937& rng, int32_t wide) {
    return rng() % 4 == 0 ? int32_t(1 + rng() % 6) : int32_t(1 + rng() % wide);
}

// Steps: tight, padded (odd pads too), a single byte, or smaller than a row.
int32_t pickStep(std::mt19937& rng, int32_t rowBytes, int32_t element) {
    switch (rng() % 6) {
        case 0: return rowBytes;
        case 1: return rowBytes + 1;
        case 2: return rowBytes + 3;
        case 3: return rowBytes + 32;
        case 4: return rng() % 2 ? 1 : element;
        default: return rowBytes > element ? rowBytes - element * int32_t(1 + rng() % 2) : rowBytes;
    }
}

template <typename T> void runCase(uint32_t seed) {
    std::mt19937 rng(seed);
    const int32_t e = sizeof(T);
    const ImageSize srcSize{pickLength(rng, 130), pickLength(rng, 18)};
    const int32_t srcStep = std::max(1, pickStep(rng, srcSize.width * e, e));
    SourceImage<T> src(srcSize, srcStep, rng() % 2);
    src.fillRandom(rng);

    Call c{};
    c.src = src.ptr();
    c.srcSize = srcSize;
    c.srcStep = srcStep;
    c.srcRoi.x = int32_t(rng() % srcSize.width);
    c.srcRoi.y = int32_t(rng() % srcSize.height);
    c.srcRoi.width = int32_t(1 + rng() % (srcSize.width - c.srcRoi.x + 3));
    c.srcRoi.height = int32_t(1 + rng() % (srcSize.height - c.srcRoi.y + 3));
    static const Interpolation kMethods[] = {InterpolationNearest, InterpolationLinear, InterpolationCubic};
    c.interpolation = kMethods[rng() % 3];
    c.xFactor = pickFactor(rng);
    c.yFactor = pickFactor(rng);
    // A destination region about the produced size: sometimes smaller, sometimes larger.
    c.dstRoiSize = {1 << 20, 1 << 20};
    const ImageSize produced = resizeref::producedSize(c);
    c.dstRoiSize.width = std::max(1, produced.width + int32_t(rng() % 5) - 2);
    c.dstRoiSize.height = std::max(1, produced.height + int32_t(rng() % 3) - 1);
    c.dstStep = std::max(1, pickStep(rng, c.dstRoiSize.width * e, e));  // 16u step 1: every row on row 0

    SCOPED_TRACE("seed " + std::to_string(seed) + ": " + resizetest::describe(c));
    resizetest::expectMatchesReference<T>(c, rng, rng() % 2 ? 64 : 63);
}

template <typename T> void runSweep(uint32_t firstSeed) {
    if (const char* one = std::getenv("KELVOR_RESIZE_SEED")) {
        runCase<T>(uint32_t(std::strtoul(one, nullptr, 10)));
        return;
    }
    for (uint32_t k = 0; k < kCases && !::testing::Test::HasFailure(); ++k) runCase<T>(firstSeed + k);
}

TEST(ResizeRandom, EightBitMatchesReference) { runSweep<uint8_t>(1000000); }
TEST(ResizeRandom, SixteenBitMatchesReference) { runSweep<uint16_t>(2000000); }

// The row-buffer reuse paths on purpose, on images wide enough for whole vector blocks: linear
// rows shared by 3 or 4 destination rows (3.0), one row down (1.0, 1.5), rows passed over (0.4);
// cubic windows that advance by 0, 1, 2, 3 and 4 or more rows (3.0, 1.0, 0.5, 0.37, 0.2).
struct ReuseCase {
    Interpolation method;
    double yFactor;
};
const ReuseCase kReuseCases[] = {
    {InterpolationLinear, 3.0},  {InterpolationLinear, 1.0},  {InterpolationLinear, 1.5},
    {InterpolationLinear, 0.4},  {InterpolationCubic, 3.0},   {InterpolationCubic, 1.0},
    {InterpolationCubic, 0.5},   {InterpolationCubic, 0.37},  {InterpolationCubic, 0.2},
    {InterpolationNearest, 0.4}, {InterpolationNearest, 3.0},
};

template <typename T> void runReuse(const ReuseCase& r) {
    std::mt19937 rng(77);
    const int32_t e = sizeof(T);
    const ImageSize srcSize{150, 40};
    SourceImage<T> src(srcSize, srcSize.width * e + 5);
    src.fillRandom(rng);
    for (const ImageRect roi : {ImageRect{0, 0, 150, 40}, ImageRect{7, 3, 130, 30}}) {
        Call c{src.ptr(), srcSize, src.step(), roi, 0, {1 << 20, 1 << 20}, 1.3, r.yFactor, r.method};
        c.dstRoiSize = resizeref::producedSize(c);
        c.dstStep = c.dstRoiSize.width * e + 3;
        SCOPED_TRACE(resizetest::describe(c));
        resizetest::expectMatchesReference<T>(c, rng);
    }
}

TEST(ResizeReuse, EightBitRowWindowsMatchReference) {
    for (const ReuseCase& r : kReuseCases) runReuse<uint8_t>(r);
}
TEST(ResizeReuse, SixteenBitRowWindowsMatchReference) {
    for (const ReuseCase& r : kReuseCases) runReuse<uint16_t>(r);
}

}  // namespace
