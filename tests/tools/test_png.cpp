// PNG in and out: every sample kept for the kinds the tool holds (8-bit gray and colour, 16-bit
// gray), other maxvals scaled to the full range, damaged files refused, rows read and written
// in bands giving what the whole image gives. Files of other tools are checked in
// test_interop.cpp (Netpbm's pnmtopng and pngtopnm).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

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

// A source that gives at most `most` bytes a call, as a pipe may, and counts what it gave.
struct TrickleSource {
    const std::vector<uint8_t>* bytes;
    size_t most;
    size_t at = 0;
    size_t operator()(uint8_t* to, size_t count) {
        const size_t n = std::min({count, most, bytes->size() - at});
        if (n) std::memcpy(to, bytes->data() + at, n);
        at += n;
        return n;
    }
};

// Rows read and written in bands of any height give the bytes of the whole image, both ways:
// the writer's stream does not depend on how its rows came (so files are the same as those
// written whole), and the reader's rows are the whole decode's.
TEST(Png, BandsGiveWhatTheWholeImageGives) {
    if (!pngSupported()) GTEST_SKIP() << "built without libpng";
    struct Case {
        int32_t w, h, channels, maxval;
    };
    const Case cases[] = {{1, 1, 1, 255}, {37, 29, 1, 255}, {33, 17, 3, 255}, {19, 23, 1, 65535}, {21, 13, 3, 100},
                          {11, 31, 1, 1000}};
    for (const Case& c : cases) {
        const Image im = tooltest::randomImage(c.w, c.h, c.channels, 11, c.maxval);
        const std::vector<uint8_t> whole = encodePng(im);
        const size_t rowBytes = static_cast<size_t>(c.w) * static_cast<size_t>(c.channels) * (im.is16() ? 2 : 1);
        const auto* samples = im.is16() ? reinterpret_cast<const uint8_t*>(im.samples16.data()) : im.samples8.data();
        for (int32_t band : {1, 2, 5, c.h}) {
            std::vector<uint8_t> banded;
            PngWriter writer(im, [&](const uint8_t* d, size_t n) { banded.insert(banded.end(), d, d + n); });
            for (int32_t y = 0; y < c.h; y += band)
                writer.writeRows(samples + static_cast<size_t>(y) * rowBytes, std::min(band, c.h - y));
            writer.finish();
            EXPECT_EQ(banded, whole) << c.w << "x" << c.h << " bands of " << band;

            TrickleSource source{&whole, 7};
            PngReader reader(std::ref(source), "x.png", UINT64_MAX);
            ASSERT_FALSE(reader.interlaced());
            EXPECT_EQ(reader.header().width, c.w);
            EXPECT_EQ(reader.header().height, c.h);
            EXPECT_EQ(reader.header().channels, c.channels);
            std::vector<uint8_t> rows(rowBytes * static_cast<size_t>(c.h) + 16, 0xA5);  // a canary after them
            for (int32_t y = 0; y < c.h; y += band)
                reader.readRows(rows.data() + static_cast<size_t>(y) * rowBytes, std::min(band, c.h - y));
            EXPECT_EQ(source.at, whole.size()) << "read to the end chunk";
            std::vector<std::string> warnings;
            const Image back = decodePng(whole, "x.png", warnings);
            const auto* expected =
                back.is16() ? reinterpret_cast<const uint8_t*>(back.samples16.data()) : back.samples8.data();
            EXPECT_EQ(std::memcmp(rows.data(), expected, rowBytes * static_cast<size_t>(c.h)), 0)
                << c.w << "x" << c.h << " bands of " << band;
            EXPECT_TRUE(std::all_of(rows.end() - 16, rows.end(), [](uint8_t v) { return v == 0xA5; }));
        }
    }
}

// The source's and the sink's own errors come out as they were thrown (a read error, a full
// disk), not as libpng's; a file longer than the limit is refused, and damage in the last row's
// data is found when that row is read.
TEST(Png, ErrorsOfTheStreamsAndTheLimitPassThrough) {
    if (!pngSupported()) GTEST_SKIP() << "built without libpng";
    const Image im = tooltest::randomImage(64, 40, 3, 5);
    const std::vector<uint8_t> png = encodePng(im);
    const auto messageOf = [](const auto& f) {
        try {
            f();
        } catch (const ToolError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    const std::string readFailure = messageOf([&] {
        size_t calls = 0;
        TrickleSource inner{&png, 100};
        PngReader reader(
            [&](uint8_t* to, size_t count) -> size_t {
                if (++calls == 20) throw ToolError("cannot read in.png: Input/output error");
                return inner(to, count);
            },
            "in.png", UINT64_MAX);
        std::vector<uint8_t> rows(64 * 3 * 40);
        reader.readRows(rows.data(), 40);
    });
    EXPECT_EQ(readFailure, "cannot read in.png: Input/output error");
    const std::string writeFailure = messageOf([&] {
        size_t written = 0;
        PngWriter writer(im, [&](const uint8_t*, size_t n) {
            written += n;
            if (written > 200) throw ToolError("cannot write out.png: No space left on device");
        });
        writer.writeRows(im.samples8.data(), 40);
        writer.finish();
    });
    EXPECT_EQ(writeFailure, "cannot write out.png: No space left on device");
    const std::string tooLong = messageOf([&] {
        TrickleSource source{&png, 4096};
        PngReader reader(std::ref(source), "in.png", png.size() - 1);
        std::vector<uint8_t> rows(64 * 3 * 40);
        reader.readRows(rows.data(), 40);
    });
    EXPECT_EQ(tooLong, "in.png: more than " + std::to_string(png.size() - 1) +
                           " bytes, the most the tool reads of a PNG file");
    // The end chunk's CRC damaged: every row decodes, the end does not.
    std::vector<uint8_t> badEnd = png;
    badEnd[badEnd.size() - 1] ^= 0x01;
    TrickleSource source{&badEnd, 4096};
    PngReader reader(std::ref(source), "end.png", UINT64_MAX);
    std::vector<uint8_t> rows(64 * 3 * 40);
    reader.readRows(rows.data(), 39);
    EXPECT_EQ(messageOf([&] { reader.readRows(rows.data() + 64 * 3 * 39, 1); }).rfind("end.png: corrupt PNG file: ", 0), 0u);
}

}  // namespace
