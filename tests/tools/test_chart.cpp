// The test chart: its bands and depths.
#include <gtest/gtest.h>

#include "image/test_chart.h"

namespace {

using kelvor::tool::makeTestChart;

TEST(TestChart, RampStepsAndZonePlate) {
    const auto im = makeTestChart(256, 256, 255, false);
    ASSERT_EQ(im.samples8.size(), 256u * 256u);
    // Top band: a ramp from 0 at the left to 255 at the right.
    EXPECT_EQ(im.samples8[0], 0);
    EXPECT_EQ(im.samples8[255], 255);
    for (int x = 1; x < 256; ++x) EXPECT_GE(im.samples8[x], im.samples8[x - 1]);
    // Second band: sixteen steps, 0 .. 255 by 17.
    const uint8_t* steps = im.samples8.data() + 40 * 256;
    for (int x = 0; x < 256; ++x) EXPECT_EQ(steps[x], (x / 16) * 17) << x;
    // The zone plate's centre is white, and its rim alternates quickly between light and dark.
    const int cy = 64 + (192 - 1) / 2;
    EXPECT_GE(im.samples8[cy * 256 + 127], 250);
    int swings = 0;
    for (int x = 60; x < 66; ++x)
        swings += std::abs(int(im.samples8[cy * 256 + x]) - int(im.samples8[cy * 256 + x + 1])) > 60;
    EXPECT_GE(swings, 3);
}

TEST(TestChart, DepthsAndTinySizes) {
    const auto wide = makeTestChart(7, 9, 4095, false);
    ASSERT_TRUE(wide.is16());
    ASSERT_EQ(wide.samples16.size(), 63u);
    for (uint16_t v : wide.samples16) EXPECT_LE(v, 4095);
    EXPECT_EQ(wide.samples16[6], 4095);  // right end of the ramp
    const auto colour = makeTestChart(1, 1, 255, true);
    EXPECT_EQ(colour.samples8.size(), 3u);
    const auto row = makeTestChart(5, 1, 255, true);
    EXPECT_EQ(row.samples8.size(), 15u);
}

TEST(TestChart, ColourBarsAreTheCornersOfTheCube) {
    const auto im = makeTestChart(80, 80, 255, true);
    const int y = 10 + 2;  // upper half of the second band (rows 10 .. 20)
    const uint8_t expected[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                    {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
    for (int bar = 0; bar < 8; ++bar)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(im.samples8[(y * 80 + bar * 10 + 5) * 3 + c], expected[bar][c]) << bar;
}

}  // namespace
