// Every version of every filter row function the kernel table can hold on this processor,
// called directly and compared with the shared walk (filter_window.h), the portable definition
// of the results: random and extreme pixels, kernels of every shape class the versions treat
// differently (odd and even widths, coefficients within and beyond 16 bits, exact and inexact
// 16-bit kernels, coefficients with 24 significant bits), odd widths around the run lengths, and
// odd byte steps. Sources end at the last byte a window may read (AddressSanitizer sees any read
// past it); destinations carry canaries. The AVX2+FMA double sums are compared like the others,
// which is the proof by test that their fused products round as the separate operations do.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "filter/filter_kernel_table.h"
#include "filter_reference.h"
#include "support/best_kernels.h"
#include "support/guarded_image.h"

KELVOR_TEST_INSTALLS_BEST_KERNELS(kelvor::installFilterKernels)

namespace {

using kelvor::Filter8uRowFn;
using testimg::GuardedImage;

constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();

// The widths cover no run, one run and a remainder for runs of 16 and 32, and long rows.
const int32_t kWidths[] = {1, 3, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 100, 161};

// Pixels: uniform, the extremes only, or runs of one extreme (the largest sums).
enum class Pixels { Random, Extremes, AllMax, AllMin };

template <typename T>
T pixel(std::mt19937& rng, Pixels kind) {
    constexpr T lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
    switch (kind) {
        case Pixels::Random:
            return T(rng());
        case Pixels::Extremes:
            return rng() % 2 ? lo : hi;
        case Pixels::AllMax:
            return hi;
        case Pixels::AllMin:
            return lo;
    }
    return 0;
}

// The window block of `rows` destination rows: kH + rows - 1 rows of width + kW - 1 pixels,
// `step` bytes apart (odd for 8-bit pixels, and an odd start offset for 16-bit ones, so no load
// is aligned by luck).
template <typename T>
struct Block {
    GuardedImage<T> image;
    Block(int32_t width, const kelvor::FilterWindow& w, int32_t pad, size_t head, int32_t rows = 1)
        : image(width + int32_t(w.kW) - 1, int32_t(w.kH) + rows - 1,
                testimg::stepFor<T>(width + int32_t(w.kW) - 1, pad), head, 0) {}
    const unsigned char* window(int32_t row = 0) const {
        return reinterpret_cast<const unsigned char*>(image.ptr()) + ptrdiff_t(row) * image.step();
    }
};

struct Case8u {
    int32_t kW, kH;
    int coefficients;  // 0: small, 1: filling 16 bits, 2: some beyond 16 bits, 3: the 32-bit extremes,
                       // 4: 128 and -128 (the largest kernel whose sums fit 16 bits), 5: 129 and -128,
                       // 6: all 64, 7: all -64 (byte pairs at the 16-bit bound, a group each),
                       // 8: all 21 (groups of three pairs), 9: -128 .. 127 (few kernels with byte pairs),
                       // 10: 127 and -128 (byte pairs whose sums fit 16 bits, at the bound),
                       // 11: all 14, 12: all -14 (3x3: 255 * 126 = 32130, sums of nine byte products
                       // near the 16-bit bound)
    int32_t divisor;
};
const Case8u kCases8u[] = {
    {3, 3, 0, 16},      {3, 3, 0, 1},      {3, 3, 1, 9},      {7, 7, 0, 729}, {7, 7, 1, 224}, {5, 5, 2, 25},
    {2, 3, 1, 2},       {4, 1, 1, 6},      {1, 4, 0, 3},      {6, 2, 2, 1},   {1, 1, 3, 1},   {2, 2, 3, -1},
    {3, 1, 1, 1 << 30}, {3, 2, 3, kMin32}, {9, 2, 1, kMax32}, {2, 1, 1, -7},  {8, 3, 0, 4},
    // Widths 5 and 7 whose height the runs read at run time (the square ones have both fixed).
    {5, 3, 1, 15},      {7, 2, 0, 8},
    // At the bound of the 16-bit sums of the eight-register targets (255 * 128 = 32640, T + 1 and
    // the largest shifts there), and one past it.
    {3, 3, 4, 1},       {3, 3, 4, 1 << 15}, {3, 3, 4, 1 << 16}, {5, 5, 4, 2}, {3, 3, 5, 1}, {3, 3, 5, 4},
    // The byte products' groups (AVX2): at the bound of a pair, of a group, and mixed signs.
    {7, 7, 6, 729},     {7, 7, 7, 1},       {5, 5, 6, 1},       {7, 7, 8, 1000}, {3, 3, 8, 1},  {9, 4, 8, 7},
    {7, 7, 9, 729},     {2, 2, 9, 1},       {1, 3, 7, -5},
    // Byte-pair kernels whose sums fit 16 bits, finished from the 16-bit sums (AVX2): divisor 1,
    // the largest shift there (15), the first shift that keeps the 32-bit sums (16).
    {3, 3, 10, 1},      {3, 3, 10, 1 << 15}, {3, 3, 10, 1 << 16}, {5, 5, 10, 2}, {7, 7, 10, 4}, {4, 3, 10, 8},
    {3, 3, 11, 1},      {3, 3, 11, 2},       {3, 3, 11, 1 << 15}, {3, 3, 12, 1}, {3, 3, 12, 16},
};

std::vector<int32_t> kernel8u(std::mt19937& rng, int64_t n, int kind) {
    std::uniform_int_distribution<int32_t> small(-9, 9), half(-32768, 32767), beyond(-3000000, 3000000);
    const int32_t extremes[] = {kMin32, kMax32, -32769, 32768, -32768, 32767};
    std::vector<int32_t> k;
    for (int64_t i = 0; i < n; ++i)
        k.push_back(kind == 0   ? small(rng)
                    : kind == 1 ? half(rng)
                    : kind == 2 ? (i % 3 ? half(rng) : beyond(rng))
                    : kind == 3 ? extremes[rng() % 6]
                    : kind == 6 ? 64
                    : kind == 7 ? -64
                    : kind == 8 ? 21
                    : kind == 9 ? int32_t(rng() % 256) - 128
                    : kind == 10 ? (i == 0 ? 127 : i == n - 1 ? -128 : 0)
                    : kind == 11 ? 14
                    : kind == 12 ? -14
                                : (i == 0 ? (kind == 4 ? 128 : 129) : i == n - 1 ? -128 : 0));
    return k;
}

template <typename Finish>
void walk8u(const Block<uint8_t>& b, const kelvor::FilterWindow& w, const int32_t* k, int32_t width,
            GuardedImage<uint8_t>& out, Finish finish) {
    kelvor::filterRow<Nuqi8u, 16>(b.window(), w, k, reinterpret_cast<unsigned char*>(out.ptr()), width,
                                  finish);
}

TEST(FilterVersions, Rows8uAgreeWithTheWalk) {
    for (const auto& column : testisa::columnsOnThisProcessor()) {
        SCOPED_TRACE(column.name);
        const kelvor::FilterKernels version = kelvor::filterKernelsFor(column.isa);
        std::mt19937 rng(811);
        kelvor::Filter8uLanePlan lanes;
        for (const Case8u& c : kCases8u) {
            for (const int32_t width : kWidths) {
                for (const Pixels kind : {Pixels::Random, Pixels::Extremes, Pixels::AllMax}) {
                    const kelvor::FilterWindow w{c.kW, c.kH, 0};
                    Block<uint8_t> block(width, w, int32_t(rng() % 4) * 2 + 1, 0);
                    const kelvor::FilterWindow ws{c.kW, c.kH, block.image.step()};
                    block.image.fill([&](int32_t, int32_t) { return pixel<uint8_t>(rng, kind); });
                    const std::vector<int32_t> k = kernel8u(rng, int64_t{c.kW} * c.kH, c.coefficients);
                    const kelvor::FilterDivisorPlan plan = kelvor::filterDivisorPlan(c.divisor);
                    kelvor::filter8uLanePlan(k.data(), c.kW, c.kH, lanes);
                    GuardedImage<uint8_t> expected(width, 1, width), got(width, 1, width);
                    Filter8uRowFn* row = nullptr;
                    switch (plan.divisorClass) {
                        case kelvor::DivisorOne:
                            walk8u(block, ws, k.data(), width, expected, kelvor::FinishOne{});
                            row = version.rows8uOne;
                            break;
                        case kelvor::DivisorShift:
                            walk8u(block, ws, k.data(), width, expected,
                                   kelvor::FinishShift{plan.shift, plan.roundAdd});
                            row = version.rows8uShift;
                            break;
                        case kelvor::DivisorReciprocal:
                            walk8u(block, ws, k.data(), width, expected,
                                   kelvor::FinishReciprocal{double(plan.reciprocal)});
                            row = version.rows8uReciprocal;
                            break;
                    }
                    row(block.window(), ws, k.data(), reinterpret_cast<unsigned char*>(got.ptr()), width,
                        plan, lanes);
                    const std::string what = std::to_string(c.kW) + "x" + std::to_string(c.kH) + " divisor " +
                                             std::to_string(c.divisor) + " width " + std::to_string(width);
                    for (int32_t x = 0; x < width; ++x)
                        ASSERT_EQ(got.get(x, 0), expected.get(x, 0)) << what << " x " << x;
                    ASSERT_TRUE(got.canariesIntact()) << what;
                }
            }
        }
    }
}

// 16-bit kernels: integer coefficients and a divisor, scaled as the export scales them.
struct Case16s {
    const char* what;
    int32_t kW, kH;
    int coefficients;  // 0: small, 1: filling 16 bits, 2: the binomial row squared, 3: extremes,
                       // 4: small even, 5: 1 3 6 7 6 3 1 squared, 6: ones
    int32_t divisor;
};
const Case16s kCases16s[] = {
    {"binomial over 16 (exact)", 3, 3, 2, 16},
    {"binomial over 4096 (exact)", 7, 7, 2, 4096},
    {"small integers (exact, emin 0)", 5, 3, 0, 1},
    {"even integers over 1 (exact, emin 1)", 4, 2, 4, 1},
    {"over 224 (double sums, 24-bit coefficients)", 7, 7, 5, 224},
    {"over 729", 7, 7, 5, 729},
    {"over 3", 3, 3, 0, 3},
    {"5x5 box over 25 (no corrections)", 5, 5, 6, 25},
    {"3 wide, 4 high, over 6 (last column paired across rows)", 3, 4, 0, 6},
    {"7 wide, 2 high, over 1 (exact, the height read at run time)", 7, 2, 0, 1},
    {"16-bit coefficients over 7", 5, 5, 1, 7},
    {"extremes over 1", 2, 3, 3, 1},
    {"extremes over -3", 3, 2, 3, -3},
    {"16-bit coefficients over 1 (too large for the exact form)", 6, 1, 1, 1},
    {"one column, over 10", 1, 5, 0, 10},
    {"wide, over 99", 9, 2, 1, 99},
    {"33 x 17 over 5 (more coefficients than the double sums convert)", 33, 17, 0, 5},
    {"65 x 2 over 3 (wider than the double sums convert)", 65, 2, 0, 3},
};

std::vector<int32_t> kernel16s(std::mt19937& rng, int32_t kW, int32_t kH, int kind) {
    std::uniform_int_distribution<int32_t> small(-9, 9), half(-32768, 32767);
    const int32_t extremes[] = {kMin32, kMax32, 16777217, -16777215, 1, -1};
    const int32_t binomial[] = {1, 6, 15, 20, 15, 6, 1}, binomial3[] = {1, 2, 1},
                  smooth[] = {1, 3, 6, 7, 6, 3, 1};
    std::vector<int32_t> k;
    for (int32_t i = 0; i < kH; ++i)
        for (int32_t j = 0; j < kW; ++j) {
            switch (kind) {
                case 0:
                    k.push_back(small(rng));
                    break;
                case 1:
                    k.push_back(half(rng));
                    break;
                case 2:
                    k.push_back(kW == 3 ? binomial3[i] * binomial3[j] : binomial[i] * binomial[j]);
                    break;
                case 3:
                    k.push_back(extremes[rng() % 6]);
                    break;
                case 4:
                    k.push_back(2 * small(rng));
                    break;
                case 6:
                    k.push_back(1);
                    break;
                default:
                    k.push_back(smooth[i] * smooth[j]);
                    break;
            }
        }
    return k;
}

// Three destination rows (a pair and a single row for the double sums), each path whose plan
// the kernel has (the integer form, the integer kernel plus correction) and the double sums,
// which serve every kernel.
TEST(FilterVersions, Rows16sAgreeWithTheWalk) {
    constexpr int32_t kRows = 3;
    for (const auto& column : testisa::columnsOnThisProcessor()) {
        SCOPED_TRACE(column.name);
        const kelvor::FilterKernels version = kelvor::filterKernelsFor(column.isa);
        std::mt19937 rng(1617);
        for (const Case16s& c : kCases16s) {
            const std::vector<int32_t> k = kernel16s(rng, c.kW, c.kH, c.coefficients);
            const std::vector<float> scaled = filtertest::scaledKernel(k, c.divisor);
            kelvor::FilterExactPlan exact;
            kelvor::FilterSplitPlan split;
            const bool hasExact = kelvor::filterExactPlan(scaled.data(), c.kW, c.kH, exact);
            const bool hasSplit = kelvor::filterSplitPlan(k.data(), scaled.data(), c.kW, c.kH,
                                                          float(1.0 / double(c.divisor)), split);
            for (const int32_t width : kWidths) {
                for (const Pixels kind : {Pixels::Random, Pixels::Extremes, Pixels::AllMax, Pixels::AllMin}) {
                    const kelvor::FilterWindow w{c.kW, c.kH, 0};
                    Block<int16_t> block(width, w, 2 * int32_t(rng() % 3), 1, kRows);
                    const kelvor::FilterWindow ws{c.kW, c.kH, block.image.step()};
                    block.image.fill([&](int32_t, int32_t) { return pixel<int16_t>(rng, kind); });
                    const int32_t step = 2 * width + 2 * int32_t(rng() % 3);
                    GuardedImage<int16_t> expected(width, kRows, step);
                    for (int32_t y = 0; y < kRows; ++y)
                        kelvor::filterRow<Nuqi16s, 8>(
                            block.window(y), ws, scaled.data(),
                            reinterpret_cast<unsigned char*>(expected.ptr()) + y * step, width,
                            kelvor::FinishRoundSat16s{});
                    const auto check = [&](const char* path, const GuardedImage<int16_t>& got) {
                        const std::string what =
                            std::string(c.what) + " via " + path + ", width " + std::to_string(width);
                        for (int32_t y = 0; y < kRows; ++y)
                            for (int32_t x = 0; x < width; ++x)
                                ASSERT_EQ(got.get(x, y), expected.get(x, y))
                                    << what << " at " << x << "," << y;
                        ASSERT_TRUE(got.canariesIntact()) << what;
                    };
                    GuardedImage<int16_t> viaDouble(width, kRows, step, 1);
                    version.rows16sDouble(block.window(), ws, scaled.data(),
                                          reinterpret_cast<unsigned char*>(viaDouble.ptr()), step, width,
                                          kRows);
                    check("double sums", viaDouble);
                    if (hasExact) {
                        GuardedImage<int16_t> got(width, kRows, step, 1);
                        for (int32_t y = 0; y < kRows; ++y)
                            version.rows16sExact(block.window(y), ws, scaled.data(), exact,
                                                 reinterpret_cast<unsigned char*>(got.ptr()) + y * step,
                                                 width);
                        check("integer form", got);
                    }
                    if (hasSplit) {
                        GuardedImage<int16_t> got(width, kRows, step, 1);
                        for (int32_t y = 0; y < kRows; ++y)
                            version.rows16sSplit(block.window(y), ws, scaled.data(), split,
                                                 reinterpret_cast<unsigned char*>(got.ptr()) + y * step,
                                                 width);
                        check("kernel plus correction", got);
                    }
                }
            }
        }
    }
}

// Which 8-bit kernels get which coefficient lanes (a missing form only costs speed, which the
// comparisons above cannot see): the pair lanes need every coefficient within int16_t and at
// most 1024 lanes, the 16-bit sums at most 1024 coefficients whose window sums fit int16_t.
TEST(FilterVersions, LanePlansOf8uKernels) {
    struct Case {
        const char* what;
        int32_t kW, kH;
        int32_t first, last, rest;  // the first and the last coefficient, and every other one
        bool pairs, narrow, bytes;
    };
    const Case cases[] = {
        {"3x3 binomial", 3, 3, 1, 1, 2, true, true, true},
        {"7x7 of 4 (sums to 255 * 196)", 7, 7, 4, 4, 4, true, false, true},
        {"128 and -128 (sums at the 16-bit bound)", 3, 3, 128, -128, 0, true, true, false},
        {"129 (past it)", 3, 3, 129, -128, 0, true, false, false},
        {"127 and -128 (byte pairs, sums at the bound)", 3, 3, 127, -128, 0, true, true, true},
        {"3x3 of 14 (sums to 255 * 126)", 3, 3, 14, 14, 14, true, true, true},
        {"3x3 of 15 (sums to 255 * 135)", 3, 3, 15, 15, 15, true, false, true},
        {"127 and 1 in one pair (255 * 128)", 2, 1, 127, 1, 0, true, true, true},
        {"127 and 2 in one pair (past it)", 2, 1, 127, 2, 0, true, false, false},
        {"-128 and 0 in one pair", 2, 1, -128, 0, 0, true, true, true},
        {"-128 and -1 in one pair (past it)", 2, 1, -128, -1, 0, true, false, false},
        {"-32768 .. 32767", 2, 2, -32768, 32767, 0, true, false, false},
        {"a coefficient of 32768", 2, 2, 32768, 0, 0, false, false, false},
        {"1024 zeros in one row", 1024, 1, 0, 0, 0, true, true, true},
        {"1025 zeros", 1025, 1, 0, 0, 0, true, false, true},
        {"2049 zeros (1025 lanes)", 2049, 1, 0, 0, 0, false, false, false},
    };
    kelvor::Filter8uLanePlan plan;
    for (const Case& c : cases) {
        std::vector<int32_t> k(size_t(c.kW) * size_t(c.kH), c.rest);
        k.front() = c.first;
        k.back() = c.last;
        kelvor::filter8uLanePlan(k.data(), c.kW, c.kH, plan);
        EXPECT_EQ(plan.pairs, c.pairs) << c.what;
        EXPECT_EQ(plan.narrow, c.narrow) << c.what;
        EXPECT_EQ(plan.bytes, c.bytes) << c.what;
    }
    // The groups of the byte pairs, worked by hand: a 4 x 2 kernel of 30 and -50 makes the pairs
    // (30, 30) and (-50, -50) in each window row; a group ends before 255 * (its positive
    // coefficients) passes 32767 (more than 128) or 255 * (its negative ones) passes -32768.
    const std::vector<int32_t> k{-50, -50, 30, 30, -50, -50, 30, 30};  // mirrored: 30, 30 first
    kelvor::filter8uLanePlan(k.data(), 4, 2, plan);
    ASSERT_TRUE(plan.bytes);
    // Lanes (30, 30), (-50, -50), (30, 30), (-50, -50): positive 60, 60, 120, negative 0, -100,
    // -100, then -200 would pass: the first group ends after the third lane.
    const uint8_t ends[] = {0, 0, 1, 1};
    for (int j = 0; j < 4; ++j) EXPECT_EQ(plan.groupEnd[j], ends[j]) << j;
    EXPECT_EQ(uint32_t(plan.bytePair[0]), 0x1E1E1E1Eu);
    EXPECT_EQ(uint32_t(plan.bytePair[1]), 0xCECECECEu);
}

// Which kernels have which faster form: the ones the speed cases use, and the limits.
TEST(FilterVersions, PlansOfTheSpeedCases) {
    struct Case {
        const char* what;
        std::vector<int32_t> k;
        int32_t divisor;
        bool exact, split;
    };
    const std::vector<int32_t> smooth{1, 3, 6, 7, 6, 3, 1}, binomial{1, 6, 15, 20, 15, 6, 1};
    const auto square = [](const std::vector<int32_t>& r) {
        std::vector<int32_t> k;
        for (int32_t a : r)
            for (int32_t b : r) k.push_back(a * b);
        return k;
    };
    const Case cases[] = {
        {"7x7 over 224", square(smooth), 224, false, true},
        {"7x7 over 729", square(smooth), 729, false, true},
        {"7x7 binomial over 4096", square(binomial), 4096, true, true},
        {"3x3 box over 9", std::vector<int32_t>(9, 1), 9, false, true},
        {"a coefficient beyond 16 bits", {40000, 1}, 3, false, false},
        {"16-bit coefficients whose sum passes 2^16", {32767, 32767, 2}, 5, false, false},
        {"divisor -2^31", {3, 5}, std::numeric_limits<int32_t>::min(), true, true},
    };
    for (const Case& c : cases) {
        const std::vector<float> scaled = filtertest::scaledKernel(c.k, c.divisor);
        kelvor::FilterExactPlan exact;
        kelvor::FilterSplitPlan split;
        EXPECT_EQ(kelvor::filterExactPlan(scaled.data(), int64_t(scaled.size()), 1, exact), c.exact)
            << c.what;
        EXPECT_EQ(kelvor::filterSplitPlan(c.k.data(), scaled.data(), int64_t(scaled.size()), 1,
                                          float(1.0 / double(c.divisor)), split),
                  c.split)
            << c.what;
    }
    // Over 224: 2^q is the last bit of single(1 / 224), 2^-31; R is its significand.
    const std::vector<int32_t> k = square(smooth);
    const std::vector<float> scaled = filtertest::scaledKernel(k, 224);
    kelvor::FilterSplitPlan split;
    ASSERT_TRUE(kelvor::filterSplitPlan(k.data(), scaled.data(), 7, 7, float(1.0 / 224.0), split));
    EXPECT_EQ(split.unitExponent, -31);
    EXPECT_EQ(split.scale, std::ldexp(double(float(1.0 / 224.0)), 31));
    for (int i = 0; i < 49; ++i)
        EXPECT_EQ(std::ldexp(split.scale * k[size_t(i)] + split.residue[i], -31), double(scaled[size_t(i)]))
            << i;
}

// Double sums whose additions round at every step: values of every magnitude against
// coefficients with 24 significant bits at exponents 2^-39 .. 2^-9 and of mixed signs, so partial
// sums cancel and grow again (and stay below saturation).
TEST(FilterVersions, DoubleSumsRoundAsTheWalk) {
    for (const auto& column : testisa::columnsOnThisProcessor()) {
        SCOPED_TRACE(column.name);
        const kelvor::FilterKernels version = kelvor::filterKernelsFor(column.isa);
        std::mt19937 rng(2424);
        for (int round = 0; round < 300; ++round) {
            const int32_t kW = int32_t(rng() % 9) + 1, kH = int32_t(rng() % 4) + 1,
                          width = 64 + int32_t(rng() % 40);
            std::vector<float> k;
            for (int32_t i = 0; i < kW * kH; ++i) {
                // An odd 24-bit significand at a random exponent and sign.
                const float m = float((rng() & 0x7FFFFF) | 0x800001);
                k.push_back(std::ldexp(rng() % 2 ? m : -m, int(rng() % 30) - 62));
            }
            const kelvor::FilterWindow w{kW, kH, 0};
            Block<int16_t> block(width, w, 2, 1);
            const kelvor::FilterWindow ws{kW, kH, block.image.step()};
            block.image.fill([&](int32_t, int32_t) {
                return int16_t(rng() % 4 ? int32_t(rng() % 65536) - 32768 : (rng() % 2 ? 32767 : -32768));
            });
            GuardedImage<int16_t> expected(width, 1, 2 * width), got(width, 1, 2 * width);
            kelvor::filterRow<Nuqi16s, 8>(block.window(), ws, k.data(),
                                          reinterpret_cast<unsigned char*>(expected.ptr()), width,
                                          kelvor::FinishRoundSat16s{});
            version.rows16sDouble(block.window(), ws, k.data(), reinterpret_cast<unsigned char*>(got.ptr()),
                                  2 * width, width, 1);
            for (int32_t x = 0; x < width; ++x)
                ASSERT_EQ(got.get(x, 0), expected.get(x, 0)) << "round " << round << " x " << x;
        }
    }
}

// Where the rounding of one addition decides the pixel. Window 16384, 1, -1 (left to right)
// against coefficients 1, 0.5 and 2^-40 in the window order: 16384 + 0.5 is exact, and
// 16384.5 - 2^-40 rounds back to 16384.5 (the spacing of doubles there is 2^-38), which rounds
// half away to 16385; the exact sum would give 16384. Every version must give 16385.
TEST(FilterVersions, OneRoundedAdditionDecidesThePixel) {
    const int32_t width = 96;
    const kelvor::FilterWindow w{3, 1, 0};
    Block<int16_t> block(width, w, 0, 1);
    const kelvor::FilterWindow ws{3, 1, block.image.step()};
    const int16_t pattern[3] = {16384, 1, -1};
    block.image.fill([&](int32_t x, int32_t) { return pattern[x % 3]; });
    // Stored mirrored: the window's first column meets the last coefficient.
    const std::vector<float> k{std::ldexp(1.0f, -40), 0.5f, 1.0f};
    for (const auto& column : testisa::columnsOnThisProcessor()) {
        SCOPED_TRACE(column.name);
        GuardedImage<int16_t> got(width, 1, 2 * width);
        kelvor::filterKernelsFor(column.isa)
            .rows16sDouble(block.window(), ws, k.data(), reinterpret_cast<unsigned char*>(got.ptr()),
                           2 * width, width, 1);
        for (int32_t x = 0; x < width; x += 3) ASSERT_EQ(got.get(x, 0), 16385) << "x " << x;
    }
}

// Destination rows closer than a row's length overlap, and a byte of two rows keeps the value of
// the later row (the rows are written in order). Every version of the double sums must leave the
// same bytes as the walk row after row, whatever it does with rows apart.
TEST(FilterVersions, DoubleSumsOnOverlappingDestinationRows) {
    const int32_t width = 129, rows = 4;
    const kelvor::FilterWindow w{4, 3, 0};
    Block<int16_t> block(width, w, 2, 1, rows);
    const kelvor::FilterWindow ws{4, 3, block.image.step()};
    std::mt19937 rng(77);
    block.image.fill([&](int32_t, int32_t) { return int16_t(rng()); });
    std::vector<float> k;
    for (int i = 0; i < 12; ++i) k.push_back(float(int32_t(rng() % 2001) - 1000) * 0.37f);
    for (const ptrdiff_t outStep : {ptrdiff_t{2}, ptrdiff_t{34}, ptrdiff_t{234}, ptrdiff_t{2 * width - 2}}) {
        const size_t bytes = size_t(outStep) * (rows - 1) + 2 * width;
        std::vector<unsigned char> expected(bytes, 0xA5);
        for (int32_t y = 0; y < rows; ++y)
            kelvor::filterRow<Nuqi16s, 8>(block.window(y), ws, k.data(), expected.data() + y * outStep, width,
                                          kelvor::FinishRoundSat16s{});
        for (const auto& column : testisa::columnsOnThisProcessor()) {
            SCOPED_TRACE(column.name);
            std::vector<unsigned char> got(bytes, 0xA5);
            kelvor::filterKernelsFor(column.isa)
                .rows16sDouble(block.window(), ws, k.data(), got.data(), outStep, width, rows);
            EXPECT_EQ(got, expected) << "destination step " << outStep;
        }
    }
}

// The choice of the double sums per column, a pure function tested on every machine: the AVX2
// column, which processors without FMA run, must hold the AVX2 version and only the FMA column
// the fused one. Both give the same bytes, so no comparison of results would see a fused version
// in the AVX2 column; a processor without FMA would fault on it.
TEST(FilterVersions, EachColumnTakesTheDoubleSumsItMayRun) {
    struct Expected {
        const char* column;
        kelvor::Filter16sRowsFn* rows16sDouble;
    };
    const Expected expected[] = {
        {"baseline", &kelvor::baseline::rows16sDouble},
#if KELVOR_AVX2_BUILT
        {"avx2", &kelvor::avx2::rows16sDouble},
        {"avx2fma", &kelvor::avx2fma::rows16sDouble},
#endif
#if KELVOR_NEON_BUILT
        {"neon", &kelvor::neon::rows16sDouble},
#endif
    };
    for (const Expected& e : expected) {
        for (const kelvor::IsaColumn& c : kelvor::kIsaColumns) {
            if (std::string(c.name) == e.column) {
                EXPECT_EQ(kelvor::filterKernelsFor(c.needs).rows16sDouble, e.rows16sDouble) << e.column;
            }
        }
    }
}

}  // namespace
