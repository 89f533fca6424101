// Worked examples of the resize exports: which source columns nearest neighbour copies, how many
// destination columns are produced, trimming, method fallback, the 16u element step, and the
// exact values of the linear and cubic edge cases.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "resize_harness.h"

namespace {

using resizetest::SourceImage;

template <typename T> constexpr T kUntouched = sizeof(T) == 1 ? T(201) : T(54321);

template <typename T> using Rows = std::vector<std::vector<T>>;

// Resizes an image whose pixel (x, y) is pixel(x, y) into a destination prefilled with
// kUntouched, and returns the whole destination region.
template <typename T>
Rows<T> resizeOf(ImageSize srcSize, const std::function<int32_t(int32_t, int32_t)>& pixel, ImageRect roi,
                 ImageSize dstSize, double xFactor, double yFactor, Interpolation method) {
    SourceImage<T> src(srcSize, srcSize.width * int32_t(sizeof(T)) + 3);
    for (int32_t y = 0; y < srcSize.height; ++y)
        for (int32_t x = 0; x < srcSize.width; ++x) src.set(x, y, T(pixel(x, y)));
    testimg::GuardedImage<T> dst(dstSize.width, dstSize.height, (dstSize.width + 1) * int32_t(sizeof(T)));
    dst.fill([](int32_t, int32_t) { return kUntouched<T>; });
    EXPECT_EQ(resizetest::Export<T>::resize(src.ptr(), srcSize, src.step(), roi, dst.ptr(), dst.step(), dstSize,
                                            xFactor, yFactor, method),
              StatusOk);
    EXPECT_TRUE(dst.canariesIntact());
    Rows<T> rows(dstSize.height, std::vector<T>(dstSize.width));
    for (int32_t y = 0; y < dstSize.height; ++y)
        for (int32_t x = 0; x < dstSize.width; ++x) rows[y][x] = dst.get(x, y);
    return rows;
}

// The expected row: `written` values, then untouched pixels up to the region's width.
std::vector<uint8_t> rowOf(std::vector<int> written, int32_t width) {
    std::vector<uint8_t> row(written.begin(), written.end());
    row.resize(width, kUntouched<uint8_t>);
    return row;
}

struct ColumnCase {
    const char* what;
    int32_t imageWidth;  // of a source image two rows high
    ImageRect roi;
    double xFactor;
    int32_t dstWidth;
    std::vector<int> columns;  // source columns copied into the produced destination columns
};

const ColumnCase kNearestColumns[] = {
    // The running sum of 1/3 is 1.9999999999999998 at column 6; the slack makes it 2.
    {"whole factor 3.0", 4, {0, 0, 4, 2}, 3.0, 12, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3}},
    {"whole factor 2.0", 4, {0, 0, 4, 2}, 2.0, 8, {0, 0, 1, 1, 2, 2, 3, 3}},
    {"whole reciprocal 4", 16, {0, 0, 16, 2}, 0.25, 4, {0, 4, 8, 12}},
    {"whole reciprocal 2", 8, {0, 0, 8, 2}, 0.5, 4, {0, 2, 4, 6}},
    {"1.5: corner-aligned plus half", 10, {0, 0, 10, 2}, 1.5, 15, {0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 6, 7, 8, 8, 9}},
    {"0.3: reciprocal not whole", 10, {0, 0, 10, 2}, 0.3, 3, {0, 5, 9}},
    {"1.0 into a narrower region", 10, {0, 0, 10, 2}, 1.0, 8, {0, 1, 2, 3, 4, 5, 6, 7}},
    {"P = 0.5 still gives one column", 10, {0, 0, 10, 2}, 0.05, 4, {0}},
    {"2.0 into a wider region", 10, {0, 0, 10, 2}, 2.0, 30, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9}},
    {"one-column region", 6, {3, 0, 1, 2}, 3.0, 5, {3, 3, 3}},
    {"region past the edge trimmed to 5", 100, {95, 0, 10, 2}, 2.0, 16, {95, 95, 96, 96, 97, 97, 98, 98, 99, 99}},
};

TEST(ResizeExamples, NearestCopiesTheseColumns) {
    for (const ColumnCase& c : kNearestColumns) {
        SCOPED_TRACE(c.what);
        const ImageSize srcSize{c.imageWidth, 2};
        const Rows<uint8_t> rows = resizeOf<uint8_t>(
            srcSize, [](int32_t x, int32_t y) { return x + 100 * y; }, c.roi, {c.dstWidth, 2}, c.xFactor, 1.0,
            InterpolationNearest);
        EXPECT_EQ(rows[0], rowOf(c.columns, c.dstWidth));
        std::vector<int> second = c.columns;
        for (int& v : second) v += 100;
        EXPECT_EQ(rows[1], rowOf(second, c.dstWidth));
    }
}

// Every method produces max(1, trunc(P + 1e-7)) columns, capped by the destination region;
// the rest of the region keeps its values. Rows are all alike, so the values are exact.
TEST(ResizeExamples, ProducedColumnsPerMethod) {
    struct Case {
        double xFactor;
        int32_t dstWidth;
        int32_t produced;
    };
    const Case kCases[] = {{0.05, 3, 1}, {2.0, 30, 20}, {2.0, 12, 12}, {0.5, 9, 5}};
    for (Interpolation m : {InterpolationNearest, InterpolationLinear, InterpolationCubic}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE("method " + std::to_string(m) + " factor " + std::to_string(c.xFactor));
            const Rows<uint8_t> rows = resizeOf<uint8_t>(
                {10, 4}, [](int32_t x, int32_t) { return 10 * x + 5; }, {0, 0, 10, 4}, {c.dstWidth, 4}, c.xFactor,
                1.0, m);
            for (const auto& row : rows) {
                EXPECT_EQ(row[0], 5);
                EXPECT_NE(row[c.produced - 1], kUntouched<uint8_t>);
                for (int32_t x = c.produced; x < c.dstWidth; ++x) EXPECT_EQ(row[x], kUntouched<uint8_t>) << x;
            }
        }
    }
}

TEST(ResizeExamples, LinearAndCubicOnOnePixelHighImageRunAsNearest) {
    const auto pixel = [](int32_t x, int32_t) { return (x * 37) % 251; };
    const auto run = [&](Interpolation m) {
        return resizeOf<uint8_t>({9, 1}, pixel, {0, 0, 9, 1}, {20, 3}, 1.7, 2.5, m);
    };
    const Rows<uint8_t> nearest = run(InterpolationNearest);
    EXPECT_EQ(run(InterpolationLinear), nearest);
    EXPECT_EQ(run(InterpolationCubic), nearest);
    // And it is nearest neighbour, not a blend: 1.7 is not whole, so the half-pixel mapping applies.
    EXPECT_EQ(nearest[0][1], pixel(1, 0));  // 0.5 + 8/14.3 = 1.06
}

TEST(ResizeExamples, CubicOnThreePixelWideImageRunsAsLinear) {
    const auto pixel = [](int32_t x, int32_t y) { return (x * 91 + y * 53) % 256; };
    const auto run = [&](Interpolation m) {
        return resizeOf<uint16_t>({3, 7}, pixel, {0, 1, 3, 5}, {8, 9}, 2.3, 1.6, m);
    };
    EXPECT_EQ(run(InterpolationCubic), run(InterpolationLinear));
}

// A 16u source step of 201 bytes moves between rows by 100 elements (200 bytes); the region's
// origin still moves by whole byte steps.
TEST(ResizeExamples, SixteenBitOddStepMovesByItsEvenPart) {
    const ImageSize srcSize{100, 4};
    SourceImage<uint16_t> src(srcSize, 201);
    for (int32_t r = 0; r < srcSize.height; ++r)
        for (int32_t x = 0; x < srcSize.width; ++x) src.setAtByte(size_t(r) * 200 + 2 * size_t(x), uint16_t(1000 * r + x));
    for (Interpolation m : {InterpolationNearest, InterpolationLinear}) {
        testimg::GuardedImage<uint16_t> dst(100, 4, 200);
        ASSERT_EQ(generic::Resize_16u_C1R(src.ptr(), srcSize, 201, {0, 0, 100, 4}, dst.ptr(), 201, {100, 4}, 1.0,
                                          1.0, m),
                  StatusOk);
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t x = 0; x < 100; ++x) ASSERT_EQ(dst.get(x, r), 1000 * r + x) << "method " << m;
        EXPECT_TRUE(dst.canariesIntact());
    }
    // Region row 1 starts 201 bytes in (odd, so between two elements), then moves by 200 bytes.
    SourceImage<uint16_t> shifted({100, 4}, 201);
    for (size_t b = 0; b + 1 < 3 * 201 + 200; b += 2) shifted.setAtByte(b, uint16_t(b));
    testimg::GuardedImage<uint16_t> dst(3, 2, 6);
    ASSERT_EQ(generic::Resize_16u_C1R(shifted.ptr(), {100, 4}, 201, {1, 1, 3, 2}, dst.ptr(), 6, {3, 2}, 1.0, 1.0,
                                      InterpolationNearest),
              StatusOk);
    // Element at byte 201 + 2 = 203 spans the stored values 202 and 204: little-endian bytes
    // 202 >> 8 | (204 & 0xFF) << 8.
    const auto spanning = [](size_t b) { return uint16_t(((b - 1) >> 8 & 0xFF) | ((b + 1) & 0xFF) << 8); };
    EXPECT_EQ(dst.get(0, 0), spanning(203));
    EXPECT_EQ(dst.get(2, 1), spanning(203 + 200 + 4));
}

TEST(ResizeExamples, LinearHalfwayRoundsUp) {
    // x = 0.5 between 0 and the maximum: 8u rows hold 127.5 * 64, the blend gives 128; 16u 32768.
    const Rows<uint8_t> a = resizeOf<uint8_t>(
        {2, 2}, [](int32_t x, int32_t) { return x * 255; }, {0, 0, 2, 2}, {3, 2}, 1.5, 1.0, InterpolationLinear);
    EXPECT_EQ(a[0], (std::vector<uint8_t>{0, 128, 255}));
    EXPECT_EQ(a[1], a[0]);
    const Rows<uint16_t> b = resizeOf<uint16_t>(
        {2, 2}, [](int32_t x, int32_t) { return x * 65535; }, {0, 0, 2, 2}, {3, 2}, 1.5, 1.0, InterpolationLinear);
    EXPECT_EQ(b[0], (std::vector<uint16_t>{0, 32768, 65535}));
}

TEST(ResizeExamples, LinearFactorOneCopiesTheRegion) {
    const auto pixel = [](int32_t x, int32_t y) { return (x * 97 + y * 31) % 256; };
    const Rows<uint8_t> rows =
        resizeOf<uint8_t>({9, 7}, pixel, {2, 1, 6, 5}, {6, 5}, 1.0, 1.0, InterpolationLinear);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(rows[y][x], pixel(x + 2, y + 1));
}

// Column 19 of a 2.0 enlargement of 10 columns samples coordinate 9 exactly: inside the image it
// blends column 9 with the column after the region at weight 0.
TEST(ResizeExamples, LinearLastRegionColumnReadsTheNextAtWeightZero) {
    const auto pixel = [](int32_t x, int32_t) { return x < 10 ? 10 * x : 250; };
    const Rows<uint8_t> rows =
        resizeOf<uint8_t>({12, 2}, pixel, {0, 0, 10, 2}, {20, 2}, 2.0, 1.0, InterpolationLinear);
    EXPECT_EQ(rows[0][19], 90);
    EXPECT_EQ(rows[0][0], 0);
}

// A region one row high on the last image row blends row -1 at weight 0 with itself.
TEST(ResizeExamples, LinearRegionOnTheLastImageRow) {
    const auto pixel = [](int32_t x, int32_t y) { return y == 2 ? 40 + 7 * x : 255; };
    const Rows<uint8_t> rows =
        resizeOf<uint8_t>({5, 3}, pixel, {0, 2, 5, 1}, {5, 3}, 1.0, 3.0, InterpolationLinear);
    for (const auto& row : rows) EXPECT_EQ(row, (std::vector<uint8_t>{40, 47, 54, 61, 68}));
}

// At t = 2.0 the cubic term weighs 3 * CubicThird = 1.0000000298023224: the last column of
// 3, 0, 3, 1 comes out as the float 0.99999964, which truncates to 0.
TEST(ResizeExamples, CubicLastColumnTruncatesBelowOne) {
    const int kRow[] = {3, 0, 3, 1};
    const Rows<uint8_t> rows = resizeOf<uint8_t>(
        {4, 4}, [&](int32_t x, int32_t) { return kRow[x]; }, {0, 0, 4, 4}, {4, 4}, 1.0, 1.0, InterpolationCubic);
    for (const auto& row : rows) EXPECT_EQ(row, (std::vector<uint8_t>{3, 0, 3, 0}));
}

}  // namespace
