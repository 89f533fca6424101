// PNG in and out: every sample kept for the kinds the tool holds (8-bit gray and colour, 16-bit
// gray), other maxvals scaled to the full range, damaged files refused. Files of other tools
// are checked in test_interop.cpp (Netpbm's pnmtopng and pngtopnm).
#include <gtest/gtest.h>

#include "common/tool_error.h"
#include "image/png_io.h"
#include "tool_test_support.h"

namespace {

using namespace kelvor::tool;

TEST(Png, RoundTripsKeepEverySample) {
    if (!pngSupported()) GTEST_SKIP() << "built without libpng";
    struct Case {
        int32_t w, h, channels, maxval;
    };
    const Case cases[] = {{1, 1, 1, 255}, {37, 21, 1, 255}, {33, 7, 3, 255}, {19, 23, 1, 65535}, {5, 300, 3, 255}};
    for (const Case& c : cases) {
        const Image im = tooltest::randomImage(c.w, c.h, c.channels, 7, c.maxval);
        std::vector<std::string> warnings;
        const std::vector<uint8_t> png = encodePng(im);
        ASSERT_TRUE(looksLikePng(png.data(), png.size()));
        const Image back = decodePng(png, "x.png", warnings);
        EXPECT_TRUE(warnings.empty());
        EXPECT_EQ(back.width, im.width);
        EXPECT_EQ(back.height, im.height);
        EXPECT_EQ(back.channels, im.channels);
        EXPECT_EQ(back.maxval, im.maxval);
        EXPECT_EQ(back.samples8, im.samples8);
        EXPECT_EQ(back.samples16, im.samples16);
    }
}

// PNG has no maxval: round(v * full / maxval), worked values at the ends and halves.
TEST(Png, OtherMaxvalsAreScaledToTheFullRange) {
    if (!pngSupported()) GTEST_SKIP() << "built without libpng";
    Image small;
    small.width = 4;
    small.height = 1;
    small.maxval = 2;
    small.samples8 = {0, 1, 2, 1};
    std::vector<std::string> w;
    EXPECT_EQ(decodePng(encodePng(small), "s.png", w).samples8, (std::vector<uint8_t>{0, 128, 255, 128}));
    Image wide;
    wide.width = 3;
    wide.height = 1;
    wide.maxval = 1000;
    wide.samples16 = {0, 1, 1000};
    const Image back = decodePng(encodePng(wide), "w.png", w);
    EXPECT_EQ(back.maxval, 65535);
    EXPECT_EQ(back.samples16, (std::vector<uint16_t>{0, 66, 65535}));  // 65.535 rounds to 66
}

TEST(Png, DamagedFilesAreRefused) {
    if (!pngSupported()) GTEST_SKIP() << "built without libpng";
    const std::vector<uint8_t> png = encodePng(tooltest::randomImage(40, 30, 3, 8));
    std::vector<std::string> w;
    for (size_t cut : {size_t{8}, size_t{20}, png.size() / 2, png.size() - 13}) {
        const std::vector<uint8_t> shortFile(png.begin(), png.begin() + static_cast<ptrdiff_t>(cut));
        EXPECT_THROW(decodePng(shortFile, "cut.png", w), ToolError) << cut;
    }
    std::vector<uint8_t> bad = png;
    bad[png.size() / 2] ^= 0x40;  // a CRC or the compressed data no longer match
    EXPECT_THROW(decodePng(bad, "bad.png", w), ToolError);
}

}  // namespace
