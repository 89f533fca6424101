// Chroma up-sampling against bilinear interpolation at the JFIF sample positions. The
// reference finds each position as (x + 0.5) / r - 0.5 in floating point, turns its fraction
// into the exact weight k / 2r, and rounds the exact weighted sum half up.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "jpeg/chroma_upsample.h"

namespace {

using namespace kelvor::tool;

// Value at output (x, y) for ratios rx, ry: the source coordinate (x + 0.5) / r - 0.5, clamped
// neighbours, bilinear weights.
int reference(const Plane8& src, int sw, int sh, int rx, int ry, int x, int y) {
    // Neighbours and the weight of the second one, in units of 1 / 2r.
    const auto axis = [](int i, int r, int n, int& i0, int& i1, int& w1) {
        const double c = (i + 0.5) / r - 0.5;
        const double f = std::floor(c + 1e-9);
        w1 = static_cast<int>(std::lround((c - f) * 2 * r));
        i0 = std::clamp(static_cast<int>(f), 0, n - 1);
        i1 = std::clamp(static_cast<int>(f) + 1, 0, n - 1);
    };
    int x0, x1, y0, y1, wx, wy;
    axis(x, rx, sw, x0, x1, wx);
    axis(y, ry, sh, y0, y1, wy);
    const auto s = [&](int xx, int yy) { return int(src.row(yy)[xx]); };
    const int ux = 2 * rx, uy = 2 * ry;
    const int sum = (uy - wy) * ((ux - wx) * s(x0, y0) + wx * s(x1, y0)) + wy * ((ux - wx) * s(x0, y1) + wx * s(x1, y1));
    const int denominator = ux * uy;
    return (2 * sum + denominator) / (2 * denominator);
}

TEST(Upsample, MatchesBilinearAtCentredPositions) {
    std::mt19937 rng(5);
    struct Case {
        int sw, sh, rx, ry, w, h;
    };
    const Case cases[] = {
        {5, 4, 2, 2, 10, 8},  {5, 4, 2, 2, 9, 7},  {1, 1, 2, 2, 2, 2},  {1, 1, 2, 2, 1, 1},
        {7, 3, 2, 1, 13, 3},  {7, 3, 1, 2, 7, 6},  {4, 4, 4, 1, 15, 4}, {3, 5, 3, 3, 9, 14},
        {6, 2, 4, 4, 21, 8},  {2, 9, 1, 4, 2, 33}, {17, 1, 2, 1, 33, 1},
        // Rows wide enough for the ratio-2 rows' sixteen-at-a-time loop, with every remainder.
        {40, 3, 2, 2, 80, 6}, {41, 3, 2, 2, 81, 5}, {33, 2, 2, 1, 66, 2}, {26, 4, 2, 2, 51, 7}, {9, 2, 2, 2, 18, 4},
        {10, 2, 2, 1, 19, 2},
    };
    for (const Case& c : cases) {
        Plane8 src = makePlane<uint8_t>(c.sw, c.sh);
        for (int y = 0; y < c.sh; ++y)
            for (int x = 0; x < c.sw; ++x) src.row(y)[x] = static_cast<uint8_t>(rng() % 256);
        const Plane8 out = upsampleCentred(src, c.sw, c.sh, c.rx, c.ry, c.w, c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                ASSERT_EQ(out.row(y)[x], reference(src, c.sw, c.sh, c.rx, c.ry, x, y))
                    << c.sw << "x" << c.sh << " ratio " << c.rx << "x" << c.ry << " at " << x << "," << y;
    }
}

TEST(Upsample, RatioTwoWeights) {
    // One row 0, 64, 128: outputs at -0.25, 0.25, 0.75, 1.25, 1.75, 2.25.
    Plane8 src = makePlane<uint8_t>(3, 1);
    src.row(0)[0] = 0;
    src.row(0)[1] = 64;
    src.row(0)[2] = 128;
    const Plane8 out = upsampleCentred(src, 3, 1, 2, 1, 6, 1);
    EXPECT_EQ(std::vector<uint8_t>(out.row(0), out.row(0) + 6), (std::vector<uint8_t>{0, 16, 48, 80, 112, 128}));
}

}  // namespace
