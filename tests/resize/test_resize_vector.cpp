// The vector passes of the general engine. The lane plan builder is checked on its own by
// emulating the byte shuffles (so on any processor): every window stays within the bytes the
// scalar pass reads, and every slot receives exactly the sample bytes the scalar pass would read.
// Then whole calls on images wide enough for many vector steps, with factors that give narrow,
// wide and half-lane plans, rows ending in partial steps, regions on the image's right edge and
// regions starting on its last column, compared exactly with the reference model. They run the
// kernel versions the library would install on this processor (test_resize_versions.cpp installs
// them for the whole program and compares every other column entry by entry).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "resize/general/resize_cubic.h"
#include "resize/general/resize_lanes.h"
#include "resize/general/resize_linear.h"
#include "resize/general/resize_general_internal.h"
#include "resize/general/resize_nearest.h"
#include "resize_harness.h"

namespace {

using kelvor::LaneLayout;
using kelvor::LanePlan;
using resizeref::Call;
using resizetest::SourceImage;

struct LayoutCase {
    const char* name;
    LaneLayout layout;
    int32_t elementBytes;
};
const LayoutCase kLayouts[] = {
    {"linear 8u", kelvor::kLinearLanes8u, 1},       {"linear 16u", kelvor::kLinearLanes16u, 2},
    {"cubic 8u", kelvor::kCubicLanes, 1},           {"cubic 16u", kelvor::kCubicLanes, 2},
    {"nearest 8u", kelvor::kNearestLanes8u, 1},     {"nearest half 8u", kelvor::kNearestHalfLanes8u, 1},
    {"nearest 16u", kelvor::kNearestLanes16u, 2},   {"nearest half 16u", kelvor::kNearestHalfLanes16u, 2},
};

// The source byte position (from the row's column 0) that lane byte b of group g receives from
// the window of tap `tap`, or -1 for a zero, as the shuffles would produce it. Fails the test if
// both halves of a 32-byte window write the same byte.
int64_t shuffledPosition(const LanePlan& plan, int32_t g, int32_t b, int64_t tapBytes) {
    const uint8_t lo = plan.first[size_t(g) * 16 + size_t(b)];
    const uint8_t hi = plan.window > 16 ? plan.second[size_t(g) * 16 + size_t(b)] : uint8_t{0x80};
    EXPECT_TRUE((lo & 0x80) || (hi & 0x80)) << "both halves fill lane byte " << b;
    const int64_t start = int64_t{plan.base[g]} + tapBytes;
    if (!(lo & 0x80)) return start + (lo & 15);
    if (!(hi & 0x80)) return start + 16 + (hi & 15);
    return -1;
}

// Checks a plan against the scalar pass's reads of the same column table.
void checkPlan(const LanePlan& plan, const std::vector<int32_t>& indices, const LayoutCase& lc) {
    const LaneLayout& l = lc.layout;
    const int64_t e = lc.elementBytes;
    ASSERT_EQ(plan.groups, int32_t(indices.size()) / l.columns);
    ASSERT_TRUE(plan.window == 16 || plan.window == 32);
    int64_t lo = indices[0], hi = indices[0];
    for (int32_t x : indices) lo = std::min<int64_t>(lo, x), hi = std::max<int64_t>(hi, x);
    const int64_t rowFirst = (lo + l.firstTap) * e;
    const int64_t rowLast = (hi + l.firstTap + l.taps) * e - 1;
    if (plan.contiguous) {  // the pair's windows as one load: 16 bytes apart
        for (int32_t g = 0; g + 1 < plan.groups; g += 2) ASSERT_EQ(plan.base[g + 1], plan.base[g] + 16) << g;
    }
    const int32_t windows = l.packed ? 1 : l.taps;
    const int32_t packedTaps = l.packed ? l.taps : 1;
    for (int32_t g = 0; g < plan.groups; ++g) {
        for (int32_t w = 0; w < windows; ++w) {
            const int64_t tapBytes = l.packed ? 0 : (l.firstTap + w) * e;
            const int64_t start = int64_t{plan.base[g]} + tapBytes;
            ASSERT_GE(start, rowFirst) << "group " << g;
            ASSERT_LE(start + plan.window - 1, rowLast) << "group " << g;
            for (int32_t b = 0; b < 16; ++b) {
                const int32_t k = b / l.slotBytes;  // column of the group
                const int32_t inSlot = b % l.slotBytes;
                const int32_t tapSlot = l.slotBytes / packedTaps;
                const int32_t t = inSlot / tapSlot;  // packed tap
                const int32_t byte = inSlot % tapSlot;
                int64_t expected = -1;
                if (k < l.columns && byte < e) {
                    const int64_t x = indices[size_t(g) * size_t(l.columns) + size_t(k)];
                    const int64_t sample = l.packed ? x + l.firstTap + t : x + l.firstTap + w;
                    expected = sample * e + byte;
                }
                ASSERT_EQ(shuffledPosition(plan, g, b, tapBytes), expected) << "group " << g << " byte " << b;
            }
        }
    }
}

// Column tables of the engine's own builders, for a region of roi columns starting at `origin`
// in an image `image` wide.
std::vector<int32_t> columnTable(const LaneLayout& layout, int32_t roi, int32_t origin, int32_t image, double factor,
                                 int32_t dstLength) {
    const bool cubic = layout.firstTap == -1;
    const bool linear = !cubic && layout.taps == 2;
    const auto method = cubic ? kelvor::ResizeMethod::Cubic
                        : linear ? kelvor::ResizeMethod::Linear
                                 : kelvor::ResizeMethod::Nearest;
    const kelvor::AxisPlan plan = kelvor::planAxis(method, roi, factor, dstLength);
    std::vector<int32_t> indices(size_t(plan.count));
    std::vector<int16_t> pairs(2 * size_t(plan.count));
    std::vector<float> fractions(size_t(plan.count));
    if (cubic)
        kelvor::fillCubicTable(plan, origin, image, indices.data(), fractions.data());
    else if (linear)
        kelvor::fillLinearCols(plan, image - 1 - origin, indices.data(), pairs.data());
    else
        kelvor::fillNearestTable(plan, roi, indices.data());
    return indices;
}

TEST(ResizeLanePlans, ShufflesReadWhatTheScalarPassReads) {
    struct Region {
        int32_t roi, origin, image;
    };
    const Region regions[] = {{300, 0, 300}, {200, 50, 300}, {61, 239, 300}, {1, 299, 300}, {9, 0, 9}, {20, 3, 40}};
    const double factors[] = {0.5, 2.0, 0.37, 1.0, 1.5, 0.25, 1.0 / 3.0, 0.3, 0.2, 0.13, 3.7, 4.0, 0.75, 0.55, 8.0};
    int32_t planned = 0;
    for (const LayoutCase& lc : kLayouts)
        for (const Region& r : regions)
            for (double f : factors) {
                const std::vector<int32_t> indices = columnTable(lc.layout, r.roi, r.origin, r.image, f, 1 << 20);
                std::vector<unsigned char> storage(
                    size_t(kelvor::lanePlanBytes(int32_t(indices.size()), lc.layout)) + 16);
                const LanePlan plan = kelvor::buildLanePlan(storage.data(), indices.data(), int32_t(indices.size()),
                                                            lc.elementBytes, lc.layout);
                SCOPED_TRACE(std::string(lc.name) + " roi " + std::to_string(r.roi) + " at " +
                             std::to_string(r.origin) + " factor " + resizetest::exact(f));
                if (plan.groups > 0) {
                    ++planned;
                    checkPlan(plan, indices, lc);
                }
            }
    EXPECT_GT(planned, 300);
}

// The factors the benchmarks use get plans, with the window sizes the kernels are tuned for, and
// halving pairs its windows.
TEST(ResizeLanePlans, CommonFactorsArePlanned) {
    struct Case {
        LayoutCase lc;
        double factor;
        int32_t window;  // 0: no plan
        bool contiguous;
    };
    const Case cases[] = {
        {kLayouts[0], 0.5, 16, true},   {kLayouts[0], 2.0, 16, false}, {kLayouts[0], 0.37, 32, true},
        {kLayouts[1], 0.5, 16, true},   {kLayouts[1], 2.0, 16, false}, {kLayouts[2], 0.5, 16, false},
        {kLayouts[2], 0.37, 16, false}, {kLayouts[3], 0.37, 32, true}, {kLayouts[4], 0.5, 32, false},
        {kLayouts[4], 2.0, 16, false},  {kLayouts[4], 0.37, 0, false},  {kLayouts[5], 0.37, 32, true},
        {kLayouts[0], 0.125, 0, false},
    };
    for (const Case& c : cases) {
        const std::vector<int32_t> indices = columnTable(c.lc.layout, 1920, 0, 1920, c.factor, 1 << 20);
        std::vector<unsigned char> storage(size_t(kelvor::lanePlanBytes(int32_t(indices.size()), c.lc.layout)));
        const LanePlan plan = kelvor::buildLanePlan(storage.data(), indices.data(), int32_t(indices.size()),
                                                    c.lc.elementBytes, c.lc.layout);
        EXPECT_EQ(plan.groups > 0 ? plan.window : 0, c.window) << c.lc.name << " x" << c.factor;
        EXPECT_EQ(plan.groups > 0 && plan.contiguous, c.contiguous) << c.lc.name << " x" << c.factor;
    }
}

// Fewer columns than one group, or a row narrower than the windows: no plan.
TEST(ResizeLanePlans, NarrowRowsGetNoPlan) {
    std::vector<unsigned char> storage(4096);
    const std::vector<int32_t> three{0, 1, 2};
    EXPECT_EQ(kelvor::buildLanePlan(storage.data(), three.data(), 3, 1, kelvor::kLinearLanes16u).groups, 0);
    const std::vector<int32_t> repeated(64, 5);  // one column read 64 times: 2 bytes per row
    EXPECT_EQ(kelvor::buildLanePlan(storage.data(), repeated.data(), 64, 1, kelvor::kLinearLanes8u).groups, 0);
    EXPECT_EQ(kelvor::buildLanePlan(storage.data(), repeated.data(), 64, 2, kelvor::kCubicLanes).groups, 0);
}

// ---- Whole calls ----

template <typename T> void runWide(Interpolation method, const ImageRect& roi, double xFactor, double yFactor,
                                   int32_t srcPad, int32_t dstPad, std::mt19937& rng) {
    const int32_t e = sizeof(T);
    const ImageSize srcSize{301, 23};
    SourceImage<T> src(srcSize, srcSize.width * e + srcPad, size_t(srcPad % 2));  // 16u rows at odd addresses too
    src.fillRandom(rng);
    Call c{src.ptr(), srcSize, src.step(), roi, 0, {1 << 20, 1 << 20}, xFactor, yFactor, method};
    c.dstRoiSize = resizeref::producedSize(c);
    c.dstStep = c.dstRoiSize.width * e + dstPad;
    SCOPED_TRACE(resizetest::describe(c));
    resizetest::expectMatchesReference<T>(c, rng, dstPad % 2 ? 63 : 64);
}

template <typename T> void sweepWide(Interpolation method) {
    std::mt19937 rng(404);
    const ImageRect regions[] = {
        {0, 0, 301, 23},   // the whole image
        {7, 2, 280, 19},   // inside: reads the column before and after the region
        {250, 5, 51, 18},  // reaching the right edge: the last columns are shifted inward
        {300, 0, 1, 23},   // on the last column: index -1, the column before, weight 0
    };
    const double xFactors[] = {0.5, 2.0, 0.37, 1.0, 1.5, 0.25, 1.0 / 3.0, 0.3, 0.2, 3.7, 0.13};
    const double yFactors[] = {0.5, 2.0, 0.37};
    for (const ImageRect& roi : regions)
        for (double xf : xFactors)
            for (double yf : yFactors) {
                runWide<T>(method, roi, xf, yf, 3, 5, rng);
                if (::testing::Test::HasFailure()) return;
            }
}

TEST(ResizeVector, NearestWideImages8u) { sweepWide<uint8_t>(InterpolationNearest); }
TEST(ResizeVector, NearestWideImages16u) { sweepWide<uint16_t>(InterpolationNearest); }
TEST(ResizeVector, LinearWideImages8u) { sweepWide<uint8_t>(InterpolationLinear); }
TEST(ResizeVector, LinearWideImages16u) { sweepWide<uint16_t>(InterpolationLinear); }
TEST(ResizeVector, CubicWideImages8u) { sweepWide<uint8_t>(InterpolationCubic); }
TEST(ResizeVector, CubicWideImages16u) { sweepWide<uint16_t>(InterpolationCubic); }

// Extreme samples through the vector arithmetic: 16u values at and around 32768 and 65535 (the
// top-bit flips of the pair multiply-adds), 8u values 0 and 255 side by side (the largest
// differences of the rounding high multiply), alternating so that cubic rows overshoot.
template <typename T> void runExtremes(Interpolation method) {
    const int32_t e = sizeof(T);
    const ImageSize srcSize{203, 9};
    SourceImage<T> src(srcSize, srcSize.width * e + 1);
    const T high = T(~T(0));
    const T values[] = {0, high, T(high / 2 + 1), T(high / 2), high, 0, 0, high, T(1), T(high - 1)};
    for (int32_t y = 0; y < srcSize.height; ++y)
        for (int32_t x = 0; x < srcSize.width; ++x) src.set(x, y, values[(x * 3 + y * 7 + x / 5) % 10]);
    std::mt19937 rng(5);
    for (double f : {0.5, 2.0, 0.37, 1.7, 0.6}) {
        Call c{src.ptr(), srcSize, src.step(), {0, 0, 203, 9}, 0, {1 << 20, 1 << 20}, f, 1.4, method};
        c.dstRoiSize = resizeref::producedSize(c);
        c.dstStep = c.dstRoiSize.width * e;
        SCOPED_TRACE(resizetest::describe(c));
        resizetest::expectMatchesReference<T>(c, rng);
    }
}

TEST(ResizeVector, ExtremeSamples) {
    for (Interpolation m : {InterpolationNearest, InterpolationLinear, InterpolationCubic}) {
        runExtremes<uint8_t>(m);
        runExtremes<uint16_t>(m);
    }
}

}  // namespace
