// Super-sampling results worked out by hand: block means, the half-up rounding, the 2.5-column
// footprint, uniform images in every mode, a single destination column, 16-bit extremes, and
// footprints larger than the 32-bit integer sums can hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "test_super_support.h"

namespace {

using supertest::SuperCall;
using testimg::GuardedImage;

template <typename T> std::vector<T> resizeRows(const std::vector<std::vector<int>>& rows, double xFactor,
                                                double yFactor, ImageSize dstSize) {
    const int32_t h = int32_t(rows.size()), w = int32_t(rows[0].size());
    const SuperCall call{{w, h}, {0, 0, w, h}, dstSize, xFactor, yFactor};
    auto src = supertest::sourceFor<T>(call);
    src.fill([&](int32_t x, int32_t y) { return T(rows[y][x]); });
    GuardedImage<T> dst(dstSize.width, dstSize.height, testimg::stepFor<T>(dstSize.width, 5));
    dst.fill([](int32_t, int32_t) { return T(77); });
    EXPECT_EQ(supertest::runSuper(call, src, dst), StatusOk);
    EXPECT_TRUE(dst.canariesIntact());
    return supertest::pixels(dst);
}

// Block sums 10, 1, 3, 1 times 0.25, plus 0.5, truncated.
TEST(SuperExamples, FourByFourBlock) {
    const std::vector<std::vector<int>> rows = {{1, 2, 0, 0}, {3, 4, 0, 1}, {1, 1, 0, 0}, {1, 0, 1, 0}};
    EXPECT_EQ(resizeRows<uint8_t>(rows, 0.5, 0.5, {2, 2}), (std::vector<uint8_t>{3, 0, 1, 0}));
    EXPECT_EQ(resizeRows<uint16_t>(rows, 0.5, 0.5, {2, 2}), (std::vector<uint16_t>{3, 0, 1, 0}));
}

// Means of 2x2 blocks rounded half up, up to the element maximum without wrapping.
TEST(SuperExamples, MeansRoundHalfUp) {
    struct Block {
        int a, b, c, d, mean;
    };
    const Block k8[] = {{0, 0, 0, 1, 0},         {0, 0, 1, 1, 1},         {1, 1, 1, 2, 1},
                        {1, 1, 2, 2, 2},         {254, 254, 254, 255, 254}, {254, 254, 255, 255, 255},
                        {254, 255, 255, 255, 255}, {255, 255, 255, 255, 255}};
    const Block k16[] = {{0, 0, 0, 1, 0},
                         {1, 1, 2, 2, 2},
                         {40000, 40001, 40000, 40001, 40001},
                         {65534, 65534, 65534, 65535, 65534},
                         {65534, 65534, 65535, 65535, 65535},
                         {65535, 65535, 65535, 65534, 65535},
                         {65535, 65535, 65535, 65535, 65535}};
    auto check = [](const auto& blocks, auto zero) {
        using T = decltype(zero);
        std::vector<std::vector<int>> rows(2);
        std::vector<T> expect;
        for (const Block& b : blocks) {
            rows[0].insert(rows[0].end(), {b.a, b.b});
            rows[1].insert(rows[1].end(), {b.c, b.d});
            expect.push_back(T(b.mean));
        }
        EXPECT_EQ(resizeRows<T>(rows, 0.5, 0.5, {int32_t(expect.size()), 1}), expect);
    };
    check(k8, uint8_t{0});
    check(k16, uint16_t{0});
}

// xFactor 0.4 (footprints of 2.5 columns, SuperWholeY), yFactor 0.2 (5 whole rows) on rows
// 0 10 .. 90: column 0 is (0 + 10 + 10) / 2.5 = 8, column 1 half of 20 plus 30 and 40, i.e. 80 / 2.5
// = 32, column 2 50 + 60 + half of 70 = 145 / 2.5 = 58, column 3 35 + 80 + 90 = 205 / 2.5 = 82.
TEST(SuperExamples, TwoAndAHalfColumnFootprints) {
    const std::vector<std::vector<int>> rows(5, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90});
    EXPECT_EQ(resizeRows<uint8_t>(rows, 0.4, 0.2, {4, 1}), (std::vector<uint8_t>{8, 32, 58, 82}));
    EXPECT_EQ(resizeRows<uint16_t>(rows, 0.4, 0.2, {4, 1}), (std::vector<uint16_t>{8, 32, 58, 82}));
}

// A region 5 columns wide at 0.3 fills one column (t = 1.5): its footprint is columns 0..2 and a
// third of column 3, 0 + 30 + 60 + 30 = 120 per row, mean 120 / 3.333 = 36. The other destination
// columns keep their contents.
TEST(SuperExamples, SingleDestinationColumn) {
    const std::vector<std::vector<int>> rows(2, {0, 30, 60, 90, 120});
    EXPECT_EQ(resizeRows<uint8_t>(rows, 0.3, 0.5, {4, 1}), (std::vector<uint8_t>{36, 77, 77, 77}));
}

// A uniform image stays uniform in every mode and for both element types, including factors given
// as single-precision values widened to double (the single nearest 1/3 leaves a left share below
// 1e-7 for column 1) and footprints that reach past the region (replicated edge).
TEST(SuperExamples, UniformImagesStayUniform) {
    const double factors[] = {0.5, 0.25, 1.0 / 3.0, 0.2, double(1.0f / 3.0f), double(0.2f), 0.3, 0.37, 0.4, 0.7,
                              0.999};
    auto check = [&](auto value, int32_t pad) {
        using T = decltype(value);
        for (double xf : factors)
            for (double yf : factors) {
                const SuperCall call{{29, 21}, {2, 1, 23, 19}, {40, 40}, xf, yf};
                auto src = supertest::sourceFor<T>(call, pad);
                src.fill([&](int32_t, int32_t) { return value; });
                GuardedImage<T> dst(40, 40, testimg::stepFor<T>(40, pad));
                dst.fill([](int32_t, int32_t) { return T(3); });
                ASSERT_EQ(supertest::runSuper(call, src, dst), StatusOk);
                const int32_t cols = int32_t(23 * xf + 1e-7), rows = int32_t(19 * yf + 1e-7);
                for (int32_t y = 0; y < 40; ++y)
                    for (int32_t x = 0; x < 40; ++x) {
                        const bool written = x < (cols > 0 ? cols : 1) && y < (rows > 0 ? rows : 1);
                        ASSERT_EQ(dst.get(x, y), written ? value : T(3))
                            << "factors " << xf << ", " << yf << " at " << x << "," << y;
                    }
                ASSERT_TRUE(dst.canariesIntact());
            }
    };
    for (int v : {1, 128, 255}) check(uint8_t(v), 1);
    for (int v : {1, 40000, 65535}) check(uint16_t(v), 3);
}

// A bottom or right share of 1e-7 or less is dropped and its pixel not read. With a reciprocal of
// 2 + 3e-8, destination row (column) 1 takes 1 - 3e-8 of source row 2, row 3 whole, and would
// take 6e-8 of row 4: the values put its mean 1.5e-5 below 1000.5, so reading the 65535 of row 4
// even at that weight would round the result up to 1001.
TEST(SuperExamples, TinyEdgeSharesAreNotRead) {
    const double f = 1.0 / (2.0 + 3e-8);
    const std::vector<int> line = {0, 0, 1000, 1001, 65535, 0, 0, 0};
    std::vector<std::vector<int>> rows;
    for (int v : line) rows.push_back({v, v});
    EXPECT_EQ(resizeRows<uint16_t>(rows, 0.5, f, {1, 3})[1], 1000);
    const std::vector<std::vector<int>> columns = {line, line};
    EXPECT_EQ(resizeRows<uint16_t>(columns, f, 0.5, {3, 1})[1], 1000);
}

// The first destination row and column take yFrac and xFrac whatever their size: with the same
// reciprocal, 3e-8 of the 65535 in source row (column) 2 lifts a mean 1.5e-5 below 1000.5 to
// just above it.
TEST(SuperExamples, FirstFootprintTakesAnyFraction) {
    const double f = 1.0 / (2.0 + 3e-8);
    const std::vector<int> line = {1000, 1001, 65535, 0, 0, 0};
    std::vector<std::vector<int>> rows;
    for (int v : line) rows.push_back({v, v});
    EXPECT_EQ(resizeRows<uint16_t>(rows, 0.5, f, {1, 2})[0], 1001);
    const std::vector<std::vector<int>> columns = {line, line};
    EXPECT_EQ(resizeRows<uint16_t>(columns, f, 0.5, {2, 1})[0], 1001);
}

// Column sums of many 16-bit rows pass 2^24 and round in single precision, which can lift the
// value past the maximum: here 700 rows of 65535 give d >= 65536, whose low 16 bits would be 0.
// The mean is clamped to the element's range instead.
TEST(SuperExamples, SinglePrecisionOvershootDoesNotWrap) {
    const std::vector<std::vector<int>> rows(700, std::vector<int>{65535, 65535});
    EXPECT_EQ(resizeRows<uint16_t>(rows, 0.5, 0.0015717905329720029, {1, 1}), (std::vector<uint16_t>{65535}));
}

// Footprints whose sum cannot be held in 32 bits: 257 x 257 pixels of 65535 already pass 2^32.
// The sums are then held in 64 bits (and, beyond even that, in floats), so the mean is right
// instead of wrapping. Tiny regions with tiny factors keep their value too, up to footprints far
// beyond any integer count, as long as the sums stay within single precision.
TEST(SuperExamples, FootprintsBeyondThirtyTwoBitSums) {
    {
        // 256 x 256 pixels of 65535 are the largest 16-bit footprint the 32-bit sums hold
        // (4294901760, above 2^31).
        const SuperCall call{{256, 256}, {0, 0, 256, 256}, {1, 1}, 0x1p-8, 0x1p-8};
        auto src = supertest::sourceFor<uint16_t>(call, 0);
        src.fill([](int32_t, int32_t) { return uint16_t(65535); });
        GuardedImage<uint16_t> dst(1, 1, 2);
        ASSERT_EQ(supertest::runSuper(call, src, dst), StatusOk);
        EXPECT_EQ(dst.get(0, 0), 65535);
    }
    {
        const SuperCall call{{1024, 1024}, {0, 0, 1024, 1024}, {2, 2}, 0x1p-9, 0x1p-9};
        auto src = supertest::sourceFor<uint16_t>(call, 0);
        src.fill([](int32_t x, int32_t) { return uint16_t(x < 512 ? 65535 : 65534); });
        GuardedImage<uint16_t> dst(2, 2, 4);
        ASSERT_EQ(supertest::runSuper(call, src, dst), StatusOk);
        EXPECT_EQ(supertest::pixels(dst), (std::vector<uint16_t>{65535, 65534, 65535, 65534}));
    }
    struct Tiny {
        double xFactor, yFactor;
        int value;
    };
    // A 3 x 3 region: every footprint is mostly replicated edge.
    for (const Tiny t : {Tiny{0x1p-9, 0x1p-9, 65535}, Tiny{0x1p-13, 0x1p-12, 255}, Tiny{0x1p-40, 0x1p-40, 200},
                         Tiny{0x1p-40, 0x1p-40, 65535}, Tiny{1e-12, 0.4, 65535}, Tiny{0.3, 1e-15, 65535},
                         Tiny{0x1p-62, 0.5, 1}, Tiny{1e-30, 0.5, 200}, Tiny{0.5, 1e-25, 200},
                         Tiny{1e-20, 1e-15, 3}}) {
        const SuperCall call{{3, 3}, {0, 0, 3, 3}, {2, 2}, t.xFactor, t.yFactor};
        auto src = supertest::sourceFor<uint16_t>(call);
        src.fill([&](int32_t, int32_t) { return uint16_t(t.value); });
        GuardedImage<uint16_t> dst(2, 2, 4);
        ASSERT_EQ(supertest::runSuper(call, src, dst), StatusOk);
        EXPECT_EQ(dst.get(0, 0), t.value) << t.xFactor << " by " << t.yFactor;
        EXPECT_EQ(testimg::kCanary * 0x101, dst.get(1, 1)) << "only one pixel is produced";
    }
}

}  // namespace
