// The super-sampling kernels against a direct reference: each destination pixel integrates its
// footprint by its weights (whole pixels weight 1, cut pixels their share, shares of
// 1e-7 or less dropped, the first column and row taking xFrac and yFrac whatever their size), with
// the kernels' arithmetic (integer sums for two whole reciprocals, otherwise column sums stored
// in single precision, then the row's footprint sum in double stored in single). Parts of a
// footprint past the region take the region's nearest row or column; a run of k such rows or
// columns is one term of weight k. Compared exactly, with canaries, odd steps, unaligned 16-bit
// rows and every source region ending at the end of its allocation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "resize/super/super_sample_passes.h"
#include "resize/super/super_sample_internal.h"
#include "test_super_support.h"

namespace {

using supertest::SuperCall;
using testimg::GuardedImage;

// ---- Reference ----

struct Term {
    int64_t index;  // inside the region
    double weight;  // share of a cut pixel, 1 for a whole one, k for k replicated ones
};
using Footprint = std::vector<Term>;

int64_t wholeCount(double v) { return v >= 0x1p61 ? int64_t{1} << 61 : int64_t(v); }

struct AxisTerms {
    int64_t available;  // pixels of the region along this axis
    Footprint* fp;

    void share(int64_t index, double weight) const { fp->push_back({std::min(index, available - 1), weight}); }
    // count whole pixels from first; count is a whole number, possibly beyond any integer type.
    void run(int64_t first, double count) const {
        int64_t inside = 0;
        for (int64_t j = first; j < available && double(j - first) < count; ++j, ++inside) fp->push_back({j, 1.0});
        if (count > double(inside)) fp->push_back({available - 1, count - double(inside)});
    }
};

std::vector<Footprint> footprints(int32_t count, double recip, bool whole, int64_t available) {
    std::vector<Footprint> out(static_cast<size_t>(count));
    const double wholePart = std::floor(recip);
    const int64_t w = wholeCount(wholePart);
    if (whole) {
        for (int32_t o = 0; o < count; ++o) AxisTerms{available, &out[o]}.run(int64_t(o) * w, wholePart);
        return out;
    }
    const double frac = recip - wholePart;
    AxisTerms{available, &out[0]}.run(0, wholePart);
    AxisTerms{available, &out[0]}.share(w, frac);
    int64_t p = w;
    double carry = frac;
    for (int32_t o = 1; o < count; ++o) {
        const AxisTerms axis{available, &out[o]};
        const double left = 1.0 - carry;
        const double r = recip - left;
        const int64_t n = std::max<int64_t>(wholeCount(std::floor(r + 1e-7)), 0);
        const double next = r - double(n);
        if (left > 1e-7) axis.share(p, left);
        axis.run(p + 1, double(n));
        if (next > 1e-7) axis.share(p + n + 1, next);
        p += n + 1;
        carry = next;
    }
    return out;
}

template <typename T> T meanOf(double sum, double area) {
    double d = sum * area + 0.5;
    d = std::clamp(d, 0.0, double(T(~T(0))));
    return T(int64_t(d));
}

// The expected destination region after the call, given its contents before.
template <typename T>
std::vector<T> reference(const GuardedImage<T>& src, const SuperCall& c, std::vector<T> dst) {
    const int32_t roiW = std::min(c.srcRoi.width, c.srcSize.width - c.srcRoi.x);
    const int32_t roiH = std::min(c.srcRoi.height, c.srcSize.height - c.srcRoi.y);
    auto produced = [](int32_t len, double f, int32_t dstLen) {
        const double t = len * f + 1e-7;
        return t >= dstLen ? dstLen : (t < 1.0 ? 1 : int32_t(t));
    };
    const int32_t cols = produced(roiW, c.xFactor, c.dstSize.width);
    const int32_t rows = produced(roiH, c.yFactor, c.dstSize.height);
    const double xr = 1.0 / c.xFactor, yr = 1.0 / c.yFactor, area = c.xFactor * c.yFactor;
    const bool xWhole = xr == std::trunc(xr), yWhole = yr == std::trunc(yr);
    const auto colFp = footprints(cols, xr, xWhole, roiW);
    const auto rowFp = footprints(rows, yr, yWhole, roiH);
    auto v = [&](int64_t x, int64_t y) { return double(src.get(int32_t(c.srcRoi.x + x), int32_t(c.srcRoi.y + y))); };

    // Integer sums while the largest footprint sum fits 64 bits, as the kernel holds them.
    const double maxSum = std::floor(xr) * std::floor(yr) * double(T(~T(0)));
    const bool integer = xWhole && yWhole && maxSum < 0x1p64;

    for (int32_t i = 0; i < rows; ++i)
        for (int32_t o = 0; o < cols; ++o) {
            T out;
            if (integer) {
                uint64_t sum = 0;
                for (const Term& r : rowFp[i])
                    for (const Term& k : colFp[o])
                        sum += uint64_t(v(k.index, r.index)) * uint64_t(r.weight) * uint64_t(k.weight);
                out = meanOf<T>(double(sum), area);
            } else {
                double s = 0.0;
                for (const Term& k : colFp[o]) {
                    float column = 0.0f;
                    for (const Term& r : rowFp[i]) column = float(double(column) + v(k.index, r.index) * r.weight);
                    s = s + double(column) * k.weight;
                }
                out = meanOf<T>(double(float(s)), area);
            }
            dst[size_t(i) * size_t(c.dstSize.width) + size_t(o)] = out;
        }
    return dst;
}

// ---- Comparison ----

template <typename T> void compareWithReference(const SuperCall& c, int32_t srcPad, int32_t dstPad, std::mt19937& rng) {
    auto src = supertest::sourceFor<T>(c, srcPad);
    src.fillRandom(rng);
    GuardedImage<T> dst(c.dstSize.width, c.dstSize.height, testimg::stepFor<T>(c.dstSize.width, dstPad), 33, 17);
    dst.fillRandom(rng);
    const std::vector<T> expect = reference(src, c, supertest::pixels(dst));
    ASSERT_EQ(supertest::runSuper(c, src, dst), StatusOk);
    ASSERT_EQ(supertest::pixels(dst), expect);
    ASSERT_TRUE(dst.canariesIntact());
}

const double kFactors[] = {0.5,  0.25, 1.0 / 3.0, 0.2,  0.1, 0.125, double(1.0f / 3.0f), double(0.2f),
                           0.3,  0.37, 0.4,       0.45, 0.6, 0.7,   0.9,                 0.999,
                           0.29999999, 0.0499999999};

template <typename T> void randomSweep(uint32_t seeds) {
    for (uint32_t seed = 0; seed < seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
        auto factor = [&] {
            const int32_t k = pick(0, int32_t(std::size(kFactors)));
            return k < int32_t(std::size(kFactors)) ? kFactors[k]
                                                    : std::uniform_real_distribution<double>(0.04, 1.0)(rng);
        };
        SuperCall c;
        c.srcSize = {pick(1, 60), pick(1, 60)};
        c.srcRoi.x = pick(0, c.srcSize.width - 1);
        c.srcRoi.y = pick(0, c.srcSize.height - 1);
        c.srcRoi.width = pick(1, c.srcSize.width - c.srcRoi.x + 4);    // may reach past the image
        c.srcRoi.height = pick(1, c.srcSize.height - c.srcRoi.y + 4);  // and be cut back
        c.dstSize = {pick(1, 30), pick(1, 30)};
        c.xFactor = factor();
        c.yFactor = factor();
        compareWithReference<T>(c, pick(0, 7), pick(0, 5), rng);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(SuperReference, Random8u) { randomSweep<uint8_t>(3000); }
TEST(SuperReference, Random16u) { randomSweep<uint16_t>(3000); }

// Larger images, where footprints and carries run over many columns and rows.
TEST(SuperReference, LargerImages) {
    std::mt19937 rng(7);
    for (double xf : {0.37, double(1.0f / 3.0f), 0.125, 0.999})
        for (double yf : {0.37, 0.5, 0.0499999999}) {
            SCOPED_TRACE(std::to_string(xf) + " by " + std::to_string(yf));
            compareWithReference<uint8_t>({{301, 257}, {3, 2, 298, 255}, {400, 400}, xf, yf}, 1, 3, rng);
            compareWithReference<uint16_t>({{301, 257}, {3, 2, 298, 255}, {400, 400}, xf, yf}, 1, 3, rng);
        }
    // Whole footprints of 512 x 512, 600 x 200 and 2 x 65536 random 16-bit pixels: their sums pass
    // 2^32, and column sums of that many rows would round in single precision. The reference sums
    // them exactly.
    compareWithReference<uint16_t>({{1024, 1024}, {0, 0, 1024, 1024}, {3, 3}, 0x1p-9, 0x1p-9}, 0, 1, rng);
    compareWithReference<uint16_t>({{1200, 401}, {0, 1, 1200, 400}, {3, 3}, 1.0 / 600.0, 1.0 / 200.0}, 0, 1, rng);
    compareWithReference<uint16_t>({{64, 65536}, {0, 0, 64, 65536}, {32, 1}, 0.5, 0x1p-16}, 0, 1, rng);
}

// Halving both axes (2 x 2 footprints, area 0.25) on rows wide enough for many vector steps and a
// partial one: whole and offset regions (16u rows at odd addresses through odd pads), a
// destination narrower or lower than the region could fill, and one larger than it.
TEST(SuperReference, HalvesOnWideImages) {
    const SuperCall cases[] = {
        {{257, 21}, {0, 0, 257, 21}, {128, 10}, 0.5, 0.5},
        {{257, 21}, {3, 1, 200, 17}, {100, 8}, 0.5, 0.5},
        {{257, 21}, {1, 0, 256, 21}, {70, 5}, 0.5, 0.5},
        {{257, 21}, {0, 2, 257, 19}, {140, 12}, 0.5, 0.5},
        {{96, 4}, {0, 0, 96, 4}, {48, 2}, 0.5, 0.5},
    };
    std::mt19937 rng(21);
    for (const SuperCall& c : cases) {
        SCOPED_TRACE(std::to_string(c.srcRoi.x) + "," + std::to_string(c.srcRoi.y) + " " +
                     std::to_string(c.srcRoi.width) + "x" + std::to_string(c.srcRoi.height));
        compareWithReference<uint8_t>(c, 0, 1, rng);
        compareWithReference<uint8_t>(c, 5, 3, rng);
        compareWithReference<uint16_t>(c, 0, 1, rng);
        compareWithReference<uint16_t>(c, 3, 0, rng);
    }
}

// Regions smaller than one footprint, or whose last footprint reaches a fraction of a pixel past
// the last column and row (10 x 0.29999999 gives 3 footprints ending at 10.0000003). Each region
// ends at the end of its allocation, so under AddressSanitizer a read past it aborts; the
// comparison shows that the missing parts replicate the region's edge.
TEST(SuperReference, FootprintsReachingPastTheRegion) {
    const SuperCall cases[] = {
        {{3, 3}, {0, 0, 3, 3}, {4, 4}, 0.25, 0.25},
        {{2, 2}, {0, 0, 2, 2}, {4, 4}, 0.3, 0.3},
        {{1, 1}, {0, 0, 1, 1}, {1, 1}, 0.5, 0.5},
        {{3, 1}, {0, 0, 3, 1}, {2, 2}, double(0.2f), 0.37},
        {{10, 10}, {7, 7, 3, 3}, {4, 4}, 0.2, 0.2},
        {{10, 10}, {0, 0, 10, 10}, {9, 9}, 0.29999999, 0.29999999},
        {{12, 11}, {2, 1, 10, 10}, {9, 9}, 0.29999999, 0.25},
        {{4, 4}, {0, 0, 4, 4}, {3, 3}, 1e-9, 3e-9},
        {{5, 2}, {0, 0, 5, 2}, {3, 3}, 0x1p-20, 0.45},
        {{6, 5}, {1, 1, 9, 9}, {3, 3}, 0x1p-30, 0x1p-31},
        {{4, 3}, {0, 0, 4, 3}, {3, 3}, 0x1p-62, 0.3},
        {{4, 3}, {0, 0, 4, 3}, {3, 3}, 0.45, 1e-25},
    };
    std::mt19937 rng(11);
    for (const SuperCall& c : cases) {
        SCOPED_TRACE(std::to_string(c.xFactor) + " by " + std::to_string(c.yFactor));
        compareWithReference<uint8_t>(c, 0, 1, rng);
        compareWithReference<uint16_t>(c, 0, 1, rng);
        compareWithReference<uint16_t>(c, 3, 0, rng);
    }
}

// ---- Horizontal passes on their own ----

// The horizontal passes read rowSums only up to element srcCols - 1, also where the last footprint
// reaches past it: here the row is a vector of exactly srcCols elements, so AddressSanitizer
// reports any read beyond (in the kernels the aligned block's slack would hide it). The footprint
// sums are compared with the reference terms.
TEST(SuperHorizontal, PassesReadOnlyTheColumnsOfTheRow) {
    struct Case {
        int32_t roiWidth;
        double xFactor;
        int32_t dstWidth;
    };
    const Case cases[] = {{10, 0.29999999, 9},  {10, 0.3, 9},   {3, 0.25, 4},          {2, 0.3, 4},
                          {1, 0.5, 1},          {7, 0.5, 9},    {9, 0.25, 9},          {200, 0.37, 200},
                          {200, 0.37, 10},      {64, 1.0 / 3.0, 99}, {65, double(1.0f / 3.0f), 99},
                          {1000, 0.0049999999, 9}, {4000, 1.0 / 1000.0, 9}, {50, 1e-12, 3}, {50, 0.1, 9}};
    // Planned rows, then rows given directly whose last footprints lie partly or wholly past the end.
    std::vector<kelvor::SuperSamplePlan> plans;
    for (const Case& k : cases)
        plans.push_back(kelvor::planSuperSampling({k.roiWidth, 1}, {0, 0, k.roiWidth, 1}, {k.dstWidth, 1}, k.xFactor,
                                                  0.5));
    struct Direct {
        int32_t srcCols, dstCols;
        double xRecip;
    };
    for (const Direct d : {Direct{7, 4, 2.0}, Direct{10, 4, 3.0}, Direct{9, 3, 4.0}, Direct{5, 5, 3.0},
                           Direct{10, 4, 3.3}, Direct{5, 5, 2.5}}) {
        kelvor::SuperSamplePlan p{};
        p.srcCols = d.srcCols;
        p.dstCols = d.dstCols;
        p.xRecip = d.xRecip;
        plans.push_back(p);
    }
    std::mt19937 rng(3);
    for (const kelvor::SuperSamplePlan& plan : plans) {
        SCOPED_TRACE(std::to_string(plan.srcCols) + " columns, reciprocal " + std::to_string(plan.xRecip));
        const bool whole = plan.xRecip == std::trunc(plan.xRecip);
        const auto fp = footprints(plan.dstCols, plan.xRecip, whole, plan.srcCols);
        std::vector<float> columns(static_cast<size_t>(plan.srcCols));
        for (float& c : columns) c = float(rng() % 5000);
        std::vector<float> expect(static_cast<size_t>(plan.dstCols));
        for (int32_t o = 0; o < plan.dstCols; ++o) {
            double sum = 0.0;
            for (const Term& t : fp[o]) sum = sum + double(columns[t.index]) * t.weight;
            expect[o] = float(sum);
        }
        const double xWhole = std::floor(plan.xRecip);
        std::vector<float> sums = columns;
        if (whole)
            kelvor::sumColumnRuns<float, double>(sums.data(), plan.srcCols, plan.dstCols, xWhole);
        else
            kelvor::walkColumns(sums.data(), plan.srcCols, plan.dstCols, plan.xRecip, xWhole,
                                plan.xRecip - std::floor(plan.xRecip));
        EXPECT_EQ(std::vector<float>(sums.begin(), sums.begin() + plan.dstCols), expect);
        if (!whole) {  // the walk planned once, then applied: the same sums
            const double xFrac = plan.xRecip - xWhole;
            std::vector<kelvor::WalkColumn> table(static_cast<size_t>(plan.dstCols));
            const kelvor::WalkPlan walk =
                kelvor::planWalk(table.data(), plan.srcCols, plan.dstCols, plan.xRecip, xWhole, xFrac);
            sums = columns;
            kelvor::walkPlannedColumns(sums.data(), plan.srcCols, plan.dstCols, plan.xRecip, xWhole, xFrac, walk);
            EXPECT_EQ(std::vector<float>(sums.begin(), sums.begin() + plan.dstCols), expect) << "planned";
        }
        if (whole && xWhole < 100000.0) {  // integer runs below 2^32 for these column sums
            std::vector<uint32_t> ints(columns.begin(), columns.end());
            kelvor::sumColumnRuns<uint32_t, uint32_t>(ints.data(), plan.srcCols, plan.dstCols, xWhole);
            for (int32_t o = 0; o < plan.dstCols; ++o) EXPECT_EQ(float(ints[o]), expect[o]) << o;
        }
    }
}

// ---- AccumulateRows ----

TEST(SuperAccumulate, AddsRowsZeroExtendedAndWraps) {
    GuardedImage<uint8_t> src8(5, 3, 7, 64, 0);
    src8.fill([](int32_t x, int32_t y) { return uint8_t(250 + x - y); });
    std::vector<uint32_t> sums = {0, 1, 0xFFFFFFFFu, 0xFFFFFF00u, 7, 99};
    kelvor::AccumulateRows_8u(src8.ptr(), src8.step(), 5, 3, sums.data());
    // Column x adds 250 + x, 249 + x and 248 + x; the sixth sum is outside the columns.
    EXPECT_EQ(sums, (std::vector<uint32_t>{747, 751, 752, 0xFFFFFF00u + 756, 766, 99}));

    GuardedImage<uint16_t> src16(3, 2, 9, 65, 0);  // odd step and odd start: unaligned elements
    src16.fill([](int32_t x, int32_t y) { return uint16_t(65535 - x - 10 * y); });
    std::vector<uint32_t> sums16 = {0xFFFFFFFFu, 0, 5};
    kelvor::AccumulateRows_16u(src16.ptr(), src16.step(), 3, 2, sums16.data());
    EXPECT_EQ(sums16, (std::vector<uint32_t>{65535u + 65525u - 1u, 65534u + 65524u, 5u + 65533u + 65523u}));

    kelvor::AccumulateRows_16u(src16.ptr(), src16.step(), 3, 0, sums16.data());
    EXPECT_EQ(sums16[1], 65534u + 65524u);
}

}  // namespace
