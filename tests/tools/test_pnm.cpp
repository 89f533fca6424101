// Netpbm reading and writing: the header grammar, the depths, and every way a file can be
// malformed or short.
#include <gtest/gtest.h>

#include <string>

#include "common/tool_error.h"
#include "image/pnm.h"
#include "support/test_names.h"
#include "tool_test_support.h"

namespace {

using kelvor::tool::Image;
using kelvor::tool::parsePnm;
using kelvor::tool::ToolError;

// Uses the pointer-and-size overload on a local copy, so the returned image must own its samples.
// The name "in.pnm" is what the rejection tests expect at the start of errors.
Image parse(const std::string& text) {
    const std::vector<uint8_t> b = tooltest::bytesOf(text);
    return parsePnm(b.data(), b.size(), "in.pnm");
}

TEST(PnmRead, HeaderWithCommentsAndAnyWhitespace) {
    // Covers a comment directly after the magic, a whole comment line ended by CR LF, a tab
    // between the sizes and a comment before maxval.
    const Image im = parse(std::string("P5 # a comment\n# another\r\n 3\t2\n# before maxval\n255\n") + "abcdef");
    EXPECT_EQ(im.width, 3);
    EXPECT_EQ(im.height, 2);
    EXPECT_EQ(im.channels, 1);
    EXPECT_EQ(im.maxval, 255);
    EXPECT_EQ(std::string(im.samples8.begin(), im.samples8.end()), "abcdef");
}

TEST(PnmRead, ExactlyOneWhitespaceAfterMaxval) {
    // The raster starts right after the single byte following maxval, even if that raster
    // begins with bytes that look like whitespace.
    const Image im = parse(std::string("P5\n2 1\n255\n") + "\n\t");
    EXPECT_EQ(im.samples8[0], '\n');
    EXPECT_EQ(im.samples8[1], '\t');
}

TEST(PnmRead, SixteenBitSamplesAreBigEndian) {
    // A maxval above 255 means two bytes per sample. The explicit length of 4 takes the raster as
    // raw bytes, independent of any terminator.
    const Image im = parse(std::string("P5\n2 1\n65535\n") + std::string("\x12\x34\xff\xfe", 4));
    ASSERT_TRUE(im.is16());
    EXPECT_EQ(im.samples16[0], 0x1234);
    EXPECT_EQ(im.samples16[1], 0xfffe);
}

TEST(PnmRead, ColourImage) {
    const Image im = parse(std::string("P6\n1 2\n255\n") + "rgbRGB");
    EXPECT_EQ(im.channels, 3);
    EXPECT_EQ(im.sampleCount(), 6u);
}

TEST(PnmRead, TrailingDataAfterTheFirstImageIsIgnored) {
    // The raster is the single byte x; what follows is a second complete image, which must neither
    // be read as samples nor cause an error.
    const Image im = parse(std::string("P5\n1 1\n255\nxP5\n1 1\n255\ny"));
    EXPECT_EQ(im.samples8.size(), 1u);
    EXPECT_EQ(im.samples8[0], 'x');
}

struct BadCase {
    const char* what;
    // A std::string, so the input may contain zero bytes. Entries built from a plain literal would
    // stop at the first zero, so the one with a zero raster joins a counted string to
    // std::string(6, '\0').
    std::string bytes;
    const char* message;  // expected part of the error
};

class PnmReject : public ::testing::TestWithParam<BadCase> {};

TEST_P(PnmReject, ThrowsWithAClearMessage) {
    const BadCase& c = GetParam();
    try {
        parse(c.bytes);
        FAIL() << "accepted: " << c.what;
    } catch (const ToolError& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        // rfind with position 0 can match only at the start, so this tests that the message begins
        // with the file name.
        EXPECT_EQ(std::string(e.what()).rfind("in.pnm: ", 0), 0u) << "names the file: " << e.what();
    }
}

// Several entries sit on a boundary: 16777217 is one above the width limit, and 65536 x 65536
// passes the limit per side but not the one on pixels. Maxval 256 is the smallest that needs two
// bytes per sample, so one byte is half a sample. The bytes 03 E9 are 1001, one above their
// maxval.
const BadCase kBadCases[] = {
    {"empty file", "", "the file is empty"},
    {"one byte", "P", "not a Netpbm image"},
    {"PNG signature", "\x89PNG\r\n", "not a Netpbm image"},
    {"ASCII graymap", "P2\n1 1\n255\n0\n", "P2 is not supported"},
    {"bitmap", "P4\n8 1\n\x01", "P4 is not supported"},
    {"PAM", "P7\nWIDTH 1\n", "P7 (PAM) is not supported"},
    {"magic glued to width", "P51 1\n255\nx", "malformed header after the magic"},
    {"no width", "P5\n", "truncated header: no width"},
    {"comment runs to the end", "P5\n# only a comment", "truncated header: no width"},
    {"no maxval", "P5 1 1", "truncated header: no maxval"},
    {"letters for width", "P5\nab 1\n255\n", "width is not a number"},
    {"negative height", "P5\n1 -1\n255\n", "height is not a number"},
    {"zero width", "P5\n0 1\n255\n", "width is 0"},
    {"zero maxval", "P5\n1 1\n0\nx", "maxval is 0"},
    {"maxval 65536", "P5\n1 1\n65536\nxx", "maxval is larger than 65535"},
    {"width beyond the limit", "P5\n16777217 1\n255\n", "width is larger than 16777216"},
    {"many digits", "P5\n99999999999999999999999 1\n255\n", "width is larger than"},
    {"maxval then end", "P5\n1 1\n255", "no whitespace after maxval"},
    {"maxval glued to data", "P5\n1 1\n255x", "no whitespace after maxval"},
    {"too many pixels", "P5\n65536 65536\n255\n", "is more than the 1073741824 pixels"},
    {"raster short by one byte", "P5\n2 2\n255\nabc", "needs 4 bytes, the file has 3"},
    {"colour raster short", "P6\n2 1\n255\nabcde", "needs 6 bytes, the file has 5"},
    {"16-bit raster odd length", std::string("P5\n1 1\n256\n\x01", 12), "needs 2 bytes, the file has 1"},
    {"no raster at all for a huge image", "P5\n10000 10000\n255\n", "needs 100000000 bytes, the file has 0"},
    {"16-bit colour", std::string("P6\n1 1\n1000\n", 12) + std::string(6, '\0'), "16-bit PPM is not supported"},
    {"8-bit sample above maxval", "P5\n2 1\n100\n\x10\x65", "sample 101 exceeds maxval 100"},
    {"16-bit sample above maxval", std::string("P5\n1 1\n1000\n\x03\xe9", 14), "sample 1001 exceeds maxval 1000"},
};

// The test name comes from the entry's index in the table, so the generator must receive the same
// array as ValuesIn.
INSTANTIATE_TEST_SUITE_P(Pnm, PnmReject, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return testnames::ofCase(kBadCases, info.index); });

TEST(PnmWrite, RoundTripsEveryDepth) {
    // The last argument is the maxval where given: 65535 and 1000 need 16-bit samples, while 15
    // stays at 8 bits and must come back as 15, not rescaled to 255.
    const Image shapes[] = {tooltest::randomImage(5, 3, 1, 1), tooltest::randomImage(4, 7, 3, 2),
                            tooltest::randomImage(3, 3, 1, 3, 65535), tooltest::randomImage(2, 5, 1, 4, 1000),
                            tooltest::randomImage(1, 1, 3, 5, 15)};
    for (const Image& im : shapes) {
        const std::vector<uint8_t> file = kelvor::tool::encodePnm(im);
        const Image back = parsePnm(file.data(), file.size(), "x");
        EXPECT_EQ(back.width, im.width);
        EXPECT_EQ(back.height, im.height);
        EXPECT_EQ(back.channels, im.channels);
        EXPECT_EQ(back.maxval, im.maxval);
        // Both sample vectors are compared whatever the depth, so data that ended up in the wrong
        // one would show.
        EXPECT_EQ(back.samples8, im.samples8);
        EXPECT_EQ(back.samples16, im.samples16);
    }
}

TEST(PnmRead, ParsingTheFileInPlaceGivesTheSameResult) {
    const Image shapes[] = {tooltest::randomImage(5, 3, 1, 11), tooltest::randomImage(4, 7, 3, 12),
                            tooltest::randomImage(3, 3, 1, 13, 65535), tooltest::randomImage(6, 2, 3, 14, 200)};
    for (const Image& im : shapes) {
        std::vector<uint8_t> file = kelvor::tool::encodePnm(im);
        // Must come before the next line, which gives the buffer away.
        const Image copied = parsePnm(file.data(), file.size(), "x");
        // Passing the vector as an rvalue selects the overload that may reuse its storage for the
        // samples.
        const Image moved = parsePnm(std::move(file), "x");
        EXPECT_EQ(moved.samples8, copied.samples8);
        EXPECT_EQ(moved.samples16, copied.samples16);
        // Guards against header bytes left in a reused buffer: the size must be the sample count,
        // not the file size.
        EXPECT_EQ(moved.samples8.size(), im.samples8.size());
    }
    // Both overloads must refuse malformed input with the same words. If neither threw, both
    // strings would stay empty and match; that these inputs are refused at all is tested by
    // PnmReject.
    for (const BadCase& c : kBadCases) {
        std::string a, b;
        try {
            parse(c.bytes);
        } catch (const ToolError& e) {
            a = e.what();
        }
        try {
            parsePnm(tooltest::bytesOf(c.bytes), "in.pnm");
        } catch (const ToolError& e) {
            b = e.what();
        }
        EXPECT_EQ(a, b) << c.what;
    }
}

TEST(PnmWrite, HeaderIsMinimal) {
    const Image im = tooltest::randomImage(3, 2, 3, 7);
    EXPECT_EQ(kelvor::tool::pnmHeader(im), "P6\n3 2\n255\n");
    // The header is 3 + 4 + 4 = 11 bytes and the raster 3 x 2 x 3 = 18.
    EXPECT_EQ(kelvor::tool::encodePnm(im).size(), 11u + 18u);
}

}  // namespace
