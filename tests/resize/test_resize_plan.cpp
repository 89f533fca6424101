// The general engine's planners on their own: the plan of a call (method, trimmed region, axes),
// the byte layout of the column block, and the tables built from a plan, on small cases worked
// by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "resize/general/resize_general_internal.h"

namespace {

using kelvor::ColumnBlock;
using kelvor::GeneralPlan;
using kelvor::ResizeMethod;

template <typename T> std::vector<T> entries(const kelvor::ScratchBuffer& block, int32_t n) {
    const T* p = block.as<T>();
    return std::vector<T>(p, p + n);
}

TEST(ResizePlan, MethodRegionAndAxes) {
    // A 10 x 6 image, region from (7, 2) of 5 x 9, trimmed to 3 x 4; linear at 2 x 1.5.
    const GeneralPlan p = kelvor::planGeneral({10, 6}, {7, 2, 5, 9}, {100, 100}, 2.0, 1.5,
                                              InterpolationLinear);
    EXPECT_EQ(p.method, ResizeMethod::Linear);
    EXPECT_EQ(p.roiWidth, 3);
    EXPECT_EQ(p.roiHeight, 4);
    EXPECT_EQ(p.lastCol, 2);  // image column 9, from region column 7
    EXPECT_EQ(p.lastRow, 3);
    EXPECT_EQ(p.x.count, 6);  // 3 * 2
    EXPECT_EQ(p.x.scale, 2.0 * (1.0 / 5.0));  // (roiWidth - 1) / (P - 1), reciprocal first
    EXPECT_EQ(p.y.count, 6);  // 4 * 1.5
    EXPECT_EQ(p.y.scale, 3.0 * (1.0 / 5.0));
    EXPECT_EQ(p.x.start, 0.0);

    // Cubic falls back on the whole image, not the region: linear below 4 pixels, nearest below 2.
    EXPECT_EQ(kelvor::planGeneral({3, 9}, {0, 0, 3, 9}, {9, 9}, 2.0, 1.0, InterpolationCubic).method,
              ResizeMethod::Linear);
    EXPECT_EQ(kelvor::planGeneral({9, 1}, {0, 0, 9, 1}, {9, 9}, 1.0, 2.0, InterpolationCubic).method,
              ResizeMethod::Nearest);
    EXPECT_EQ(kelvor::planGeneral({9, 9}, {5, 5, 2, 2}, {9, 9}, 2.0, 2.0, InterpolationCubic).method,
              ResizeMethod::Cubic);
    // The destination region caps the count; nearest samples half a pixel in.
    const GeneralPlan n = kelvor::planGeneral({5, 5}, {0, 0, 5, 5}, {2, 9}, 0.6, 0.6,
                                              InterpolationNearest);
    EXPECT_EQ(n.x.count, 2);
    EXPECT_EQ(n.y.count, 3);
    EXPECT_EQ(n.x.start, 0.5);
}

TEST(ResizePlan, ColumnBlockLayouts) {
    struct Case {
        const char* what;
        ColumnBlock block;
        ColumnBlock expect;  // bytes, lanes, extraOffset, extraStride, lanePlanOffset
    };
    // 20 columns: scalar entries of 80 bytes, the extras from byte 96. A lane plan is 36 bytes a
    // group (two 16-byte controls and a window start); groups of 8 (8u) or 4 (16u) columns, and
    // nearest plans room for its half-lane layout (8 or 4 columns a group).
    const Case kCases[] = {
        {"nearest 8u", kelvor::planNearestColumns(20, 1, true), {96 + 2 * 36, true, 96, 0, 96}},
        {"nearest 16u", kelvor::planNearestColumns(20, 2, true), {96 + 5 * 36, true, 96, 0, 96}},
        {"linear 8u: right weights (40 bytes, 64 with padding)", kelvor::planLinearColumns(20, 1, true),
         {160 + 2 * 36, true, 96, 64, 160}},
        {"linear 16u", kelvor::planLinearColumns(20, 2, true), {160 + 5 * 36, true, 96, 64, 160}},
        {"cubic: three factor arrays of 160 bytes", kelvor::planCubicColumns(20, true),
         {96 + 3 * 160 + 5 * 36, true, 96, 160, 576}},
        {"nearest without lane plans", kelvor::planNearestColumns(20, 1, false), {80, false, 80, 0, 80}},
        {"linear without lane plans", kelvor::planLinearColumns(20, 2, false), {80, false, 80, 0, 80}},
        {"cubic without lane plans", kelvor::planCubicColumns(20, false), {80, false, 80, 0, 80}},
        {"too wide for lane plans", kelvor::planLinearColumns(kelvor::kVectorColumnLimit + 1, 1, true),
         {4 * (int64_t{kelvor::kVectorColumnLimit} + 1), false, 4 * (int64_t{kelvor::kVectorColumnLimit} + 1), 0,
          4 * (int64_t{kelvor::kVectorColumnLimit} + 1)}},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(c.block.bytes, c.expect.bytes) << c.what;
        EXPECT_EQ(c.block.lanes, c.expect.lanes) << c.what;
        if (!c.expect.lanes) continue;
        EXPECT_EQ(c.block.extraOffset, c.expect.extraOffset) << c.what;
        EXPECT_EQ(c.block.extraStride, c.expect.extraStride) << c.what;
        EXPECT_EQ(c.block.lanePlanOffset, c.expect.lanePlanOffset) << c.what;
    }
}

TEST(ResizeTables, NearestFromAPlan) {
    // Columns: 5 pixels at 0.6 (no whole reciprocal) give 3, corner-aligned step 4 / 2 = 2 from 0.5:
    // coordinates 0.5, 2.5, 4.5 copy pixels 0, 2, 4. Rows: 3 pixels at 2 replicate each row twice.
    const GeneralPlan p = kelvor::planGeneral({5, 3}, {0, 0, 5, 3}, {9, 9}, 0.6, 2.0,
                                              InterpolationNearest);
    kelvor::NearestTables t;
    ASSERT_EQ(kelvor::buildNearestTables(p, 1, false, t), StatusOk);
    EXPECT_EQ(entries<int32_t>(t.colIndices, 3), (std::vector<int32_t>{0, 2, 4}));
    EXPECT_EQ(entries<int32_t>(t.rowOffsets, 6), (std::vector<int32_t>{0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(t.passes.lanes.groups, 0);
}

TEST(ResizeTables, LinearFromAPlan) {
    // Columns: 4 pixels at 1.75 give 7, step 3 / 6 = 0.5: coordinates 0, 0.5, .. 3. A whole
    // coordinate has weight 0 on the next pixel, a half 8192; the last pixel (3) is blended from
    // pixels 2 and 3 with all weight on 3.
    // Rows: 2 pixels at 2 give 4, step 1 / 3: weights trunc(16384 / 3 + 1e-7) = 5461 and
    // trunc(2 * 16384 / 3) = 10922 (0.6666666666666666 * 16384 = 10922.666...), then the last row.
    const GeneralPlan p = kelvor::planGeneral({4, 2}, {0, 0, 4, 2}, {9, 9}, 1.75, 2.0,
                                              InterpolationLinear);
    kelvor::LinearTables t;
    ASSERT_EQ(kelvor::buildLinearTables(p, 1, false, t), StatusOk);
    EXPECT_EQ(entries<int32_t>(t.colIndices, 7), (std::vector<int32_t>{0, 0, 1, 1, 2, 2, 2}));
    EXPECT_EQ(entries<int16_t>(t.colWeights, 14),
              (std::vector<int16_t>{16384, 0, 8192, 8192, 16384, 0, 8192, 8192, 16384, 0, 8192, 8192, 0, 16384}));
    EXPECT_EQ(entries<int32_t>(t.rowOffsets, 4), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(entries<int16_t>(t.rowWeights, 4), (std::vector<int16_t>{0, 5461, 10922, 16384}));
    EXPECT_EQ(t.passes.rightWeights, nullptr);

    // With lane plans (20 columns of a 20-pixel row, plain copies), the 8u right weights are the
    // doubled ones and sit behind the pairs; the plan has 20 / 8 = 2 groups.
    const GeneralPlan wide = kelvor::planGeneral({20, 2}, {0, 0, 20, 2}, {20, 4}, 1.0, 2.0,
                                                 InterpolationLinear);
    kelvor::LinearTables v;
    ASSERT_EQ(kelvor::buildLinearTables(wide, 1, true, v), StatusOk);
    EXPECT_EQ(v.passes.rightWeights, reinterpret_cast<const int16_t*>(v.colWeights.as<unsigned char>() + 96));
    EXPECT_EQ(v.passes.lanes.groups, 2);
    EXPECT_EQ(v.passes.rightWeights[19], 32767);  // the last pixel: 2 * 16384 does not fit
    EXPECT_EQ(v.passes.rightWeights[0], 0);
}

TEST(ResizeTables, CubicFromAPlan) {
    // 8 pixels kept at 1.0: coordinates 0 .. 7. Centres shift inward at the borders (pixel 0 uses
    // 0..3 around centre 1, t = -1; the last two use 4..7 around centre 5).
    const GeneralPlan p = kelvor::planGeneral({8, 8}, {0, 0, 8, 8}, {8, 8}, 1.0, 1.0, InterpolationCubic);
    kelvor::CubicTables t;
    ASSERT_EQ(kelvor::buildCubicTables(p, 2, true, t), StatusOk);
    EXPECT_EQ(entries<int32_t>(t.colIndices, 8), (std::vector<int32_t>{1, 1, 2, 3, 4, 5, 5, 5}));
    EXPECT_EQ(entries<float>(t.colFractions, 8), (std::vector<float>{-1, 0, 0, 0, 0, 0, 1, 2}));
    EXPECT_EQ(entries<int32_t>(t.rowOffsets, 8), entries<int32_t>(t.colIndices, 8));
    // The column factors behind the fractions: s = t + 1 and q = s t / 2 per column.
    ASSERT_NE(t.passes.s, nullptr);
    EXPECT_EQ(t.passes.s, reinterpret_cast<const double*>(t.colFractions.as<unsigned char>() + 32));
    EXPECT_EQ(t.passes.q, t.passes.s + 64 / 8);  // each array 8 * 8 bytes
    EXPECT_EQ(t.passes.s[0], 0.0);
    EXPECT_EQ(t.passes.s[7], 3.0);
    EXPECT_EQ(t.passes.q[7], 3.0);
    // A row of 16 bytes cannot hold a 16-byte window for each of the four taps: no lane plan.
    EXPECT_EQ(t.passes.lanes.groups, 0);
}

TEST(ResizeTables, RegionsShortOfTheImageEdgeReadOnlyInsideTheImage) {
    // Regions that stop before the image's right or bottom edge (or are one pixel wide on its
    // left edge): the linear tables may read the pixels around the region, never outside the
    // image. The scalar rows read image columns roiX + X and roiX + X + 1 for every table entry X
    // (rows alike), so both must lie in 0 .. image - 1; the last image pixel counted from the
    // region is the image's, not the region's.
    struct Case {
        const char* what;
        ImageSize image;
        ImageRect roi;
        double factor;
    };
    const Case kCases[] = {
        {"one column at x = 0 of a wider image", {9, 7}, {0, 0, 1, 7}, 3.0},
        {"one row at y = 0 of a taller image", {7, 9}, {0, 0, 7, 1}, 3.0},
        {"ends two columns and rows before the edges", {12, 10}, {3, 2, 7, 6}, 1.7},
        {"ends one before the edges, shrinking", {12, 10}, {0, 0, 11, 9}, 0.4},
        {"one pixel in the middle", {6, 6}, {2, 3, 1, 1}, 4.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const GeneralPlan p = kelvor::planGeneral(c.image, c.roi, {64, 64}, c.factor, c.factor, InterpolationLinear);
        ASSERT_EQ(p.method, ResizeMethod::Linear);
        EXPECT_EQ(p.lastCol, c.image.width - 1 - c.roi.x);
        EXPECT_EQ(p.lastRow, c.image.height - 1 - c.roi.y);
        for (bool lanes : {false, true}) {
            kelvor::LinearTables t;
            ASSERT_EQ(kelvor::buildLinearTables(p, 1, lanes, t), StatusOk);
            for (int32_t j = 0; j < p.x.count; ++j) {
                const int32_t x = c.roi.x + t.colIndices.as<int32_t>()[j];
                EXPECT_GE(x, 0) << "column " << j;
                EXPECT_LE(x + 1, c.image.width - 1) << "column " << j;
            }
            for (int32_t i = 0; i < p.y.count; ++i) {
                const int32_t y = c.roi.y + t.rowOffsets.as<int32_t>()[i];
                EXPECT_GE(y, 0) << "row " << i;
                EXPECT_LE(y + 1, c.image.height - 1) << "row " << i;
            }
        }
    }
}

}  // namespace
