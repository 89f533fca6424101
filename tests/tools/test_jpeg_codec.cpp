// The codec: exact results where the transform is exact (flat blocks at steps of 1), quality
// of round trips, the stream structure the encoder writes, and the decoder's handling of every
// frame and scan layout, built with the flat-block writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>

#include "common/tool_error.h"
#include "jpeg/colour_convert.h"
#include "jpeg/huffman_code.h"
#include "jpeg/huffman_optimal.h"
#include "jpeg/jpeg_codec.h"
#include "jpeg/jpeg_tables.h"
#include "jpeg_builder.h"
#include "tool_test_support.h"

namespace {

using namespace kelvor::tool;
using tooltest::BuilderComponent;
using tooltest::JpegBuilder;

// Fills the interleaved samples by cycling through `value`: sample i gets value[i % size]. One
// value with three channels gives a gray picture, three values give a single colour. The list must
// not be empty, since its size is the divisor.
Image flat(int32_t w, int32_t h, int32_t channels, std::initializer_list<uint8_t> value) {
    Image im;
    im.width = w;
    im.height = h;
    im.channels = channels;
    im.samples8.resize(im.sampleCount());
    for (size_t i = 0; i < im.samples8.size(); ++i) im.samples8[i] = value.begin()[i % value.size()];
    return im;
}

// Encodes and decodes in memory. `file` dies on return, so the result must not refer to the
// encoded bytes. In the options, `o` gives quality, restart interval and chroma subsampling in
// that order.
DecodedJpeg roundTrip(const Image& im, const EncodeOptions& o) {
    const std::vector<uint8_t> file = encodeJpeg(im, o);
    return decodeJpeg(file.data(), file.size());
}

TEST(Codec, FlatGrayImagesAreExactAtQuality100) {
    // Flat blocks transform exactly (DC = 8 (v - 128), no AC), and quality 100 makes every step 1.
    for (int v = 0; v < 256; ++v) {
        // 11x9 is not a multiple of 8, so the image takes 2x2 blocks and three of them are partly
        // padding. The result is exact only if the padding repeats the edge value; anything else
        // would add AC terms. DC runs from -1024 at v = 0 to 1016 at v = 255.
        const Image im = flat(11, 9, 1, {static_cast<uint8_t>(v)});
        const DecodedJpeg d = roundTrip(im, {100, 0, false});
        ASSERT_EQ(d.image.samples8, im.samples8) << v;
        EXPECT_EQ(d.layout, "grayscale");
    }
}

// Equal R, G and B give Y = v and neutral chroma of 128, so neither the colour conversion nor
// averaging chroma for 4:2:0 loses anything.
TEST(Codec, GrayColoursAreExactInEveryLayout) {
    for (bool sub : {false, true})
        for (int v : {0, 1, 77, 128, 254, 255}) {
            // 21x17 is 3x3 = 9 MCUs at 4:4:4 and 2x2 = 4 MCUs of 16x16 at 4:2:0. With an interval
            // of 3 both layouts therefore contain at least one restart marker.
            const Image im = flat(21, 17, 3, {static_cast<uint8_t>(v)});
            const DecodedJpeg d = roundTrip(im, {100, 3, sub});
            ASSERT_EQ(d.image.samples8, im.samples8) << v << (sub ? " 4:2:0" : " 4:4:4");
            EXPECT_EQ(d.layout, sub ? "YCbCr 4:2:0" : "YCbCr 4:4:4");
            EXPECT_EQ(d.restartInterval, 3);
        }
}

TEST(Codec, RoundTripQualityAndSizes) {
    struct Case {
        int w, h, channels;
        EncodeOptions o;
        // Lower bound in decibels. These round trips are lossy, so closeness is tested instead of
        // equality.
        double minPsnr;
    };
    // The sizes cover an image smaller than one block (1x1), one past and one short of a 16-pixel
    // MCU (17x15), and a larger odd size (333x251). Floors drop with quality and with subsampling:
    // 333x251 colour at quality 75 needs 36 without subsampling and 35 with it.
    const Case cases[] = {
        {1, 1, 1, {75, 0, false}, 40},    {1, 1, 3, {75, 0, true}, 35},     {7, 9, 1, {90, 0, false}, 38},
        {17, 15, 3, {90, 1, false}, 36},  {17, 15, 3, {90, 2, true}, 33},   {333, 251, 1, {75, 0, false}, 38},
        {333, 251, 3, {75, 7, false}, 36}, {333, 251, 3, {75, 0, true}, 35}, {64, 48, 3, {100, 0, false}, 45},
        {64, 48, 1, {10, 0, false}, 25},
    };
    for (const Case& c : cases) {
        const Image im = tooltest::smoothImage(c.w, c.h, c.channels);
        const DecodedJpeg d = roundTrip(im, c.o);
        // The shape is asserted first because the difference below pairs samples of the two
        // images.
        ASSERT_EQ(d.image.width, c.w);
        ASSERT_EQ(d.image.height, c.h);
        ASSERT_EQ(d.image.channels, c.channels);
        const auto diff = tooltest::difference(im, d.image);
        EXPECT_GE(diff.psnr, c.minPsnr) << c.w << "x" << c.h << "x" << c.channels << " q" << c.o.quality;
    }
}

// A restart resets the DC prediction and aligns the stream to a byte, which changes the entropy
// coding but not the coefficients. The pixels must therefore equal those of the file without
// restarts, bit for bit.
TEST(Codec, RestartMarkersChangeNothingDecoded) {
    const Image im = tooltest::randomImage(45, 37, 3, 9);
    for (bool sub : {false, true}) {
        const DecodedJpeg plain = roundTrip(im, {80, 0, sub});
        // 45x37 is 6x5 = 30 MCUs at 4:4:4 and 3x3 = 9 at 4:2:0. Interval 1 at 4:4:4 needs 29
        // markers, so their numbers wrap after RST7; interval 1000 is longer than either scan, so
        // no marker falls inside it.
        for (int interval : {1, 2, 5, 13, 1000}) {
            const DecodedJpeg r = roundTrip(im, {80, interval, sub});
            EXPECT_EQ(r.image.samples8, plain.image.samples8) << interval;
        }
    }
}

TEST(Codec, MaxvalOtherThan255IsRescaled) {
    Image im = flat(8, 8, 1, {50});
    // Set after filling, so the stored samples stay 50 and now mean half of full scale.
    im.maxval = 100;
    const DecodedJpeg d = roundTrip(im, {100, 0, false});
    EXPECT_EQ(d.image.samples8[0], 128);  // 50 * 255 / 100 = 127.5, rounded half up
    EXPECT_EQ(d.image.maxval, 255);
}

// A JPEG frame header stores each side in 16 bits, so 65535 is the largest width and 65536 is the
// first that cannot be written.
TEST(Codec, TooLargeForJpeg) {
    Image im;
    im.width = 65536;
    im.height = 1;
    im.samples8.resize(65536);
    EXPECT_THROW(encodeJpeg(im, {}), ToolError);
}

// Offset of the first segment with `marker` in a file, or npos.
size_t findSegment(const std::vector<uint8_t>& f, uint8_t marker) {
    // Starts at 2 to step over the start-of-image marker, which has no length field. The bound i +
    // 3 keeps both length bytes readable.
    for (size_t i = 2; i + 3 < f.size();) {
        if (f[i] != 0xFF) return std::string::npos;
        if (f[i + 1] == marker) return i;
        // Entropy-coded data follow the scan header and have no length to step by, so the walk
        // ends here. The match is tested first, so searching for 0xDA itself still works.
        if (f[i + 1] == 0xDA) return std::string::npos;
        // The stored length counts its own two bytes but not the marker. A DRI segment of length 4
        // thus moves i by 6.
        i += 2 + (f[i + 2] << 8 | f[i + 3]);
    }
    return std::string::npos;
}

TEST(Encoder, StreamStructureAndQuantizationTables) {
    const std::vector<uint8_t> f = encodeJpeg(tooltest::smoothImage(40, 30, 3), {60, 4, false});
    // Needed before indexing from the end: with fewer than two bytes f.size() - 2 would wrap
    // around.
    ASSERT_GE(f.size(), 4u);
    EXPECT_EQ(f[0], 0xFF);
    EXPECT_EQ(f[1], 0xD8);
    EXPECT_EQ(f[f.size() - 2], 0xFF);
    EXPECT_EQ(f[f.size() - 1], 0xD9);
    ASSERT_EQ(findSegment(f, 0xE0), 2u);
    // The APP0 segment starts at 2, and its marker and length take four bytes, so the identifier
    // begins at 6. The explicit length of 5 keeps the terminating zero in the expected string.
    EXPECT_EQ(std::string(f.begin() + 6, f.begin() + 11), std::string("JFIF\0", 5));

    // From the marker, the length is at +2, the sample precision at +4, then height, width (both
    // big-endian) and the component count at +9.
    const size_t sof = findSegment(f, 0xC0);
    ASSERT_NE(sof, std::string::npos);
    EXPECT_EQ(f[sof + 5] << 8 | f[sof + 6], 30);   // height
    EXPECT_EQ(f[sof + 7] << 8 | f[sof + 8], 40);   // width
    EXPECT_EQ(f[sof + 9], 3);
    const size_t dri = findSegment(f, 0xDD);
    ASSERT_NE(dri, std::string::npos);
    EXPECT_EQ(f[dri + 5], 4);

    // DQT: the Annex K tables in zigzag order, scaled for quality 60 (scale 200 - 2 * 60 = 80).
    const size_t dqt = findSegment(f, 0xDB);
    ASSERT_NE(dqt, std::string::npos);
    // Both tables share one segment. The first precision/number byte is at +4 with its 64 steps
    // from +5; the second is at 4 + 65 = +69 with its steps from +70.
    EXPECT_EQ(f[dqt + 4], 0x00);
    EXPECT_EQ(f[dqt + 4 + 65], 0x01);
    for (int k = 0; k < 64; ++k) {
        // Integer percent scaling with rounding: a step of 16 becomes (1280 + 50) / 100 = 13, and
        // 99 becomes 79. The clamp keeps a step from reaching zero and lets it fit in one byte.
        const auto scaled = [](int q) { return std::clamp((q * 80 + 50) / 100, 1, 255); };
        EXPECT_EQ(f[dqt + 5 + k], scaled(kLuminanceQuantNatural[kZigzagToNatural[k]])) << k;
        EXPECT_EQ(f[dqt + 70 + k], scaled(kChrominanceQuantNatural[kZigzagToNatural[k]])) << k;
    }
}

// --- Decoder layouts, from flat-block files ---

Image decodeBuilt(const JpegBuilder& b) { return decodeJpeg(b.out.data(), b.out.size()).image; }

TEST(Decoder, SeparateScansPerComponentAndRgbIds) {
    // Component ids R, G, B: no colour transform; each in its own (non-interleaved) scan.
    JpegBuilder b;
    b.soi();
    b.dqtOnes(false);
    b.dhtSimple();
    // A component is given as id, horizontal and vertical sampling factor, and flat value. `scan`
    // takes positions in this list, not ids.
    b.sof(19, 11, {{'R', 1, 1, 10}, {'G', 1, 1, 200}, {'B', 1, 1, 99}});
    // The scans come in the order B, R, G, so a decoder that filled the planes in order of arrival
    // would swap the colours.
    b.scan({2});
    b.scan({0});
    b.scan({1});
    b.eoi();
    EXPECT_EQ(decodeBuilt(b).samples8, flat(19, 11, 3, {10, 200, 99}).samples8);
}

TEST(Decoder, SixteenBitTablesInAnExtendedFrame) {
    JpegBuilder b;
    b.soi();
    // `true` asks for 16-bit steps. Baseline frames allow only 8-bit tables, hence the extended
    // sequential marker 0xC1 below.
    b.dqtOnes(true);
    b.dhtSimple();
    b.sof(9, 9, {{1, 1, 1, 33}}, 0xC1);
    b.scan({0});
    b.eoi();
    EXPECT_EQ(decodeBuilt(b).samples8, flat(9, 9, 1, {33}).samples8);
}

// Flat planes make the expected picture independent of the upsampling method, so a mismatch points
// to block placement, plane sizes or the layout name.
TEST(Decoder, SubsampledLayoutsInterleavedAndNot) {
    struct Layout {
        int h0, v0, h1, v1;
        const char* name;
    };
    // Names follow the ratio of luma to chroma factors: 2x2 with 2x1 has ratios 1 and 2, the same
    // as 1x2 with 1x1, so both are 4:4:0. Ratios without a usual name are spelled out as factors.
    // The last layout gives chroma more rows than luma.
    const Layout layouts[] = {{2, 2, 1, 1, "YCbCr 4:2:0"}, {2, 1, 1, 1, "YCbCr 4:2:2"}, {1, 2, 1, 1, "YCbCr 4:4:0"},
                              {1, 1, 1, 1, "YCbCr 4:4:4"}, {4, 1, 1, 1, "YCbCr sampling 4x1 1x1 1x1"},
                              {2, 2, 2, 1, "YCbCr 4:4:0"}, {1, 1, 1, 2, "YCbCr sampling 1x1 1x2 1x2"}};
    // Y 90, Cb 150, Cr 100 everywhere; the expected colour through the tool's conversion.
    uint8_t y = 90, cb = 150, cr = 100, rgb[3];
    // Converting one pixel with the tool's own routine gives the expected colour with the same
    // rounding as the decoder.
    ycbcrToRgbRow(&y, &cb, &cr, rgb, 1);
    for (const Layout& l : layouts) {
        // The two scan kinds hold different block counts. For 37x21 at 4:2:0 an interleaved scan
        // has 3x2 MCUs, hence 6x4 = 24 luma blocks including padding, while luma alone has just
        // the 5x3 = 15 blocks that cover the image.
        for (bool separate : {false, true}) {
            JpegBuilder b;
            b.soi();
            b.dqtOnes(false);
            b.dhtSimple();
            b.sof(37, 21, {{1, l.h0, l.v0, 90}, {2, l.h1, l.v1, 150}, {3, l.h1, l.v1, 100}});
            if (separate) {
                b.scan({0});
                b.scan({1});
                b.scan({2});
            } else {
                b.scan({0, 1, 2});
            }
            b.eoi();
            const DecodedJpeg d = decodeJpeg(b.out.data(), b.out.size());
            EXPECT_EQ(d.layout, l.name);
            EXPECT_EQ(d.image.samples8, flat(37, 21, 3, {rgb[0], rgb[1], rgb[2]}).samples8) << l.name;
        }
    }
}

TEST(Decoder, RestartIntervalsInBothScanKinds) {
    for (int interval : {1, 3, 7}) {
        JpegBuilder b;
        b.soi();
        b.dqtOnes(false);
        b.dhtSimple();
        b.dri(interval);
        // 2x2 luma makes 16x16 MCUs, so 40x24 has 3x2 = 6. Interval 1 puts five restarts inside
        // the scan, 3 puts one, and 7 puts none.
        b.sof(40, 24, {{'R', 2, 2, 10}, {'G', 1, 1, 20}, {'B', 1, 1, 30}});
        b.scan({0, 1, 2});
        b.eoi();
        EXPECT_EQ(decodeBuilt(b).samples8, flat(40, 24, 3, {10, 20, 30}).samples8) << interval;
        JpegBuilder g;
        g.soi();
        g.dqtOnes(false);
        g.dhtSimple();
        g.dri(interval);
        // In a one-component scan an MCU is a single block, giving 5x3 = 15. Interval 1 then needs
        // 14 restarts and runs past RST7, while interval 7 restarts after blocks 7 and 14.
        g.sof(40, 24, {{1, 1, 1, 77}});
        g.scan({0});
        g.eoi();
        EXPECT_EQ(decodeBuilt(g).samples8, flat(40, 24, 1, {77}).samples8) << interval;
    }
}

TEST(Decoder, MissingEndOfImageIsAcceptedOnceEverythingIsDecoded) {
    JpegBuilder b;
    b.soi();
    b.dqtOnes(false);
    b.dhtSimple();
    b.sof(8, 8, {{1, 1, 1, 5}});
    b.scan({0});
    EXPECT_EQ(decodeBuilt(b).samples8, flat(8, 8, 1, {5}).samples8);
}

std::string decodeError(const std::vector<uint8_t>& f) {
    try {
        // Damage after the first scan's data began gives an image and the losses as warnings.
        const auto d = decodeJpeg(f.data(), f.size());
        if (d.damaged) {
            std::string all = "damaged:";
            for (const std::string& w : d.warnings) all += " " + w;
            return all;
        }
    } catch (const ToolError& e) {
        return e.what();
    }
    return "";
}

TEST(Decoder, StructuralErrors) {
    struct Case {
        const char* what;
        std::function<void(JpegBuilder&)> build;
        const char* message;
    };
    const auto header = [](JpegBuilder& b) {
        b.soi();
        b.dqtOnes(false);
        b.dhtSimple();
    };
    const Case cases[] = {
        {"no tables", [](JpegBuilder& b) { b.soi(); b.sof(8, 8, {{1, 1, 1, 5}}); b.scan({0}); b.eoi(); },
         "quantization table 0 is not defined"},
        {"no Huffman tables",
         [](JpegBuilder& b) { b.soi(); b.dqtOnes(false); b.sof(8, 8, {{1, 1, 1, 5}}); b.scan({0}); b.eoi(); },
         "Huffman table not defined"},
        {"scan before frame", [&](JpegBuilder& b) { header(b); b.segment(0xDA, {1, 1, 0, 0, 63, 0}); },
         "scan before the frame header"},
        {"component without scan",
         [&](JpegBuilder& b) { header(b); b.sof(8, 8, {{1, 1, 1, 5}, {2, 1, 1, 5}, {3, 1, 1, 5}}); b.scan({0}); b.eoi(); },
         "component 2 has no scan"},
        {"component in two scans",
         [&](JpegBuilder& b) { header(b); b.sof(8, 8, {{1, 1, 1, 5}}); b.scan({0}); b.scan({0}); b.eoi(); },
         "in two scans"},
        {"two frames", [&](JpegBuilder& b) { header(b); b.sof(8, 8, {{1, 1, 1, 5}}); b.sof(8, 8, {{1, 1, 1, 5}}); },
         "two frame headers"},
        {"arithmetic progressive", [&](JpegBuilder& b) { header(b); b.sof(8, 8, {{1, 1, 1, 5}}, 0xCA); },
         "SOF10 (arithmetic progressive) coding"},
        {"arithmetic", [&](JpegBuilder& b) { header(b); b.sof(8, 8, {{1, 1, 1, 5}}, 0xC9); }, "SOF9"},
        {"lossless", [&](JpegBuilder& b) { header(b); b.sof(8, 8, {{1, 1, 1, 5}}, 0xC3); }, "SOF3 (lossless)"},
        {"DNL", [&](JpegBuilder& b) { header(b); b.segment(0xDC, {0, 8}); }, "DNL"},
        {"no frame", [&](JpegBuilder& b) { header(b); b.eoi(); }, "no frame header"},
        {"ends in the headers", [&](JpegBuilder& b) { header(b); }, "end before the end-of-image"},
        {"too few blocks", [&](JpegBuilder& b) { header(b); b.sof(64, 64, {{1, 1, 1, 5}}); b.scan({0}, 40); b.eoi(); },
         "end early"},
        {"wrong restart number",
         [&](JpegBuilder& b) {
             header(b);
             b.dri(2);
             b.sof(64, 8, {{1, 1, 1, 5}});
             b.scan({0}, -1, [](int n) { return uint8_t(n == 1 ? 0xD5 : 0xD0 + n); });
             b.eoi();
         },
         "damaged: restart marker RST5 where RST1 was expected; taken as that one"},
        {"restart marker missing",
         [&](JpegBuilder& b) {
             header(b);
             b.dri(2);
             b.sof(64, 8, {{1, 1, 1, 5}});
             b.scan({0}, -1, [](int) { return uint8_t(0xD9); });
         },
         "expected restart marker RST0, found EOI"},
    };
    for (const Case& c : cases) {
        JpegBuilder b;
        c.build(b);
        const std::string e = decodeError(b.out);
        EXPECT_NE(e.find(c.message), std::string::npos) << c.what << ": " << e;
    }
    EXPECT_EQ(decodeError({}), "the file is empty (not a JPEG file)");
    EXPECT_EQ(decodeError({0xFF, 0xD9}), "not a JPEG file (no start-of-image marker)");
}

TEST(Decoder, CorruptEntropyData) {
    // Hand-made entropy data after the headers of a 8x8 gray image with the simple tables.
    const auto file = [](std::initializer_list<uint8_t> data) {
        JpegBuilder b;
        b.soi();
        b.dqtOnes(false);
        b.dhtSimple();
        b.sof(8, 8, {{1, 1, 1, 5}});
        // The scan header is written by hand: one component with id 1, DC and AC table 0,
        // coefficients 0 to 63. This bypasses the builder's own block writer, so `data` becomes
        // the entire entropy stream.
        b.segment(0xDA, {1, 1, 0x00, 0, 63, 0});
        b.raw(data);
        b.eoi();
        return b.out;
    };
    // Code 1100 is no category; more data follow, so the data are garbled, not cut short.
    EXPECT_NE(decodeError(file({0xC0, 0x12, 0x34, 0x56})).find("bad DC code"), std::string::npos);
    // Category 0, then AC "1": not a code of the AC table (it has only "0").
    EXPECT_NE(decodeError(file({0x08, 0x12, 0x34, 0x56})).find("bad AC code"), std::string::npos);
    // The same failures in the last bits of the data: a truncated file.
    EXPECT_NE(decodeError(file({0xC0})).find("end early"), std::string::npos);
    EXPECT_EQ(decodeError(file({0x07})), "");  // 0000 0 111: DC 0, end of block, padding
}

TEST(Decoder, RefusesHugeFramesBeforeAllocating) {
    JpegBuilder b;
    b.soi();
    b.dqtOnes(false);
    b.dhtSimple();
    // This frame needs 3750 x 3750 = 14,062,500 blocks. A Huffman-coded block takes at least two
    // bits, one for DC and one for AC, so a scan of ten blocks can be refused by file size alone.
    b.sof(30000, 30000, {{1, 1, 1, 5}});
    b.scan({0}, 10);
    b.eoi();
    EXPECT_NE(decodeError(b.out).find("too short for a 30000x30000 image"), std::string::npos);
    DecodeLimits small;
    small.maxPixels = 100;
    JpegBuilder c;
    c.soi();
    // 11x10 is 110 pixels, just above the limit of 100. The file stops after the frame header, so
    // the expected message appears only if the limit is checked there and not when the scan
    // begins.
    c.sof(11, 10, {{1, 1, 1, 5}});
    try {
        decodeJpeg(c.out.data(), c.out.size(), small);
        FAIL();
    } catch (const ToolError& e) {
        EXPECT_NE(std::string(e.what()).find("above the limit of 100"), std::string::npos) << e.what();
    }
}

}  // namespace

namespace {

// The encoder's controls. Optimised tables and progressive scans code the same coefficients
// as the baseline file of the same sampling, so the decode is the same to the byte; every
// sampling decodes to the image's size with its layout named.
TEST(EncoderControls, EveryCombinationCodesTheBaselineCoefficients) {
    struct Sampling {
        int32_t h, v;
        const char* layout;
    };
    const Sampling samplings[] = {{1, 1, "YCbCr 4:4:4"}, {2, 1, "YCbCr 4:2:2"}, {1, 2, "YCbCr 4:4:0"},
                                  {2, 2, "YCbCr 4:2:0"}, {4, 1, "YCbCr sampling 4x1 1x1 1x1"}};
    struct Variant {
        bool optimize, progressive;
        int32_t restart;
    };
    const Variant variants[] = {{true, false, 0}, {false, true, 0}, {true, false, 3}, {false, true, 5}, {true, true, 1}};
    for (const Image& im : {tooltest::randomImage(37, 21, 3, 40), tooltest::smoothImage(70, 43, 3)}) {
        for (const Sampling& s : samplings) {
            EncodeOptions base;
            base.quality = 80;
            base.lumaH = s.h;
            base.lumaV = s.v;
            const DecodedJpeg reference = roundTrip(im, base);
            EXPECT_EQ(reference.layout, s.layout);
            ASSERT_EQ(reference.image.width, im.width);
            for (const Variant& v : variants) {
                EncodeOptions o = base;
                o.optimize = v.optimize;
                o.progressive = v.progressive;
                o.restartInterval = v.restart;
                const DecodedJpeg d = roundTrip(im, o);
                const std::string what = std::string(s.layout) + (v.optimize ? " optimize" : "") +
                                         (v.progressive ? " progressive" : "") + " restart " + std::to_string(v.restart);
                EXPECT_TRUE(d.warnings.empty()) << what;
                EXPECT_EQ(d.layout, (v.progressive ? "progressive " : "") + std::string(s.layout)) << what;
                EXPECT_EQ(d.image.samples8, reference.image.samples8) << what;
            }
        }
    }
    // --subsample is 4:2:0.
    const Image im = tooltest::smoothImage(33, 17, 3);
    EncodeOptions o420;
    o420.lumaH = o420.lumaV = 2;
    EXPECT_EQ(encodeJpeg(im, {75, 0, true}), encodeJpeg(im, o420));
}

// Blocks made of a few cosines of random frequency and amplitude each: sparse blocks whose
// coefficients sit anywhere in the zigzag order, so the progressive scans code runs of sixteen
// zeros before new coefficients with correction bits on the way, refinements of blocks that get
// no new coefficient, and every magnitude from 1 to the largest. Plus a gray image of one
// repeated block with one large coefficient, more than 32767 blocks (the longest end-of-band
// run) whose higher band is empty and which refinement scans pass with correction bits alone. The
// progressive and optimised files hold the baseline file's coefficients, so they decode to it.
TEST(EncoderControls, SparseBlocksAndLongEndOfBandRunsCodeTheBaselineCoefficients) {
    const auto cosines = [](int32_t width, int32_t height, int32_t channels, uint32_t seed) {
        Image im;
        im.width = width;
        im.height = height;
        im.channels = channels;
        im.samples8.resize(im.sampleCount());
        std::mt19937 rng(seed);
        const int32_t blocksWide = (width + 7) / 8, blocksHigh = (height + 7) / 8;
        for (int32_t c = 0; c < channels; ++c)
            for (int32_t by = 0; by < blocksHigh; ++by)
                for (int32_t bx = 0; bx < blocksWide; ++bx) {
                    double block[64] = {};
                    for (int term = static_cast<int>(rng() % 4); term > 0; --term) {
                        const int u = static_cast<int>(rng() % 8), v = static_cast<int>(rng() % 8);
                        const double amplitude =
                            (static_cast<int>(rng() % 121) - 60) * (rng() % 3 ? 0.2 : 1.0);
                        for (int y = 0; y < 8; ++y)
                            for (int x = 0; x < 8; ++x)
                                block[8 * y + x] += amplitude *
                                                    std::cos((2 * x + 1) * u * std::numbers::pi / 16) *
                                                    std::cos((2 * y + 1) * v * std::numbers::pi / 16);
                    }
                    for (int y = 0; y < 8 && by * 8 + y < height; ++y)
                        for (int x = 0; x < 8 && bx * 8 + x < width; ++x)
                            im.samples8[(size_t(by * 8 + y) * width + size_t(bx * 8 + x)) * channels + c] =
                                static_cast<uint8_t>(
                                    std::clamp<long>(std::lround(128 + block[8 * y + x]), 0, 255));
                }
        return im;
    };
    Image repeated;
    repeated.width = 1472;  // 184 x 180 blocks
    repeated.height = 1440;
    repeated.channels = 1;
    for (int32_t y = 0; y < repeated.height; ++y)
        for (int32_t x = 0; x < repeated.width; ++x)
            repeated.samples8.push_back(static_cast<uint8_t>(
                std::lround(128 + 40 * std::cos((2 * (x % 8) + 1) * std::numbers::pi / 16))));
    struct Case {
        Image image;
        int32_t quality, h, v;
    };
    const Case cases[] = {{cosines(203, 97, 3, 7), 100, 1, 1},
                          {cosines(203, 97, 3, 8), 90, 2, 2},
                          {cosines(125, 61, 3, 9), 60, 2, 1},
                          {cosines(99, 131, 1, 10), 95, 1, 1},
                          {repeated, 50, 1, 1},
                          {repeated, 95, 1, 1}};
    for (const Case& c : cases) {
        EncodeOptions base;
        base.quality = c.quality;
        base.lumaH = c.h;
        base.lumaV = c.v;
        const DecodedJpeg reference = roundTrip(c.image, base);
        ASSERT_EQ(reference.image.width, c.image.width);
        for (const int32_t restart : {0, 7}) {
            for (const bool progressive : {false, true}) {
                EncodeOptions o = base;
                o.restartInterval = restart;
                o.progressive = progressive;
                o.optimize = !progressive;
                const DecodedJpeg d = roundTrip(c.image, o);
                const std::string what =
                    std::to_string(c.image.width) + "x" + std::to_string(c.image.height) + " quality " +
                    std::to_string(c.quality) + (progressive ? " progressive" : " optimize") + " restart " +
                    std::to_string(restart);
                EXPECT_TRUE(d.warnings.empty()) << what;
                EXPECT_EQ(d.image.samples8, reference.image.samples8) << what;
            }
        }
    }
}

// A file of one sequential scan is decoded through planes that keep only the last few rows of
// MCUs, its output rows made as the rows they read arrive. Images many MCU rows high in every
// sampling, clean, with restart intervals and truncated: what reaches a row sink, and what the
// decode into an image gives, equal the progressive file of the same coefficients, whose
// planes hold the whole image.
TEST(Decoder, RowsFromRingPlanesEqualWholePlanes) {
    struct Collect : RowSink {
        int32_t width = 0, height = 0, channels = 0, starts = 0;
        std::vector<uint8_t> samples;
        void start(int32_t w, int32_t h, int32_t c) override {
            width = w;
            height = h;
            channels = c;
            ++starts;
        }
        void row(const uint8_t* r) override { samples.insert(samples.end(), r, r + width * channels); }
    };
    struct Sampling {
        int32_t h, v, channels;
    };
    const Sampling samplings[] = {{1, 1, 3}, {2, 1, 3}, {1, 2, 3}, {2, 2, 3}, {4, 1, 3}, {1, 1, 1}};
    for (const Image& im : {tooltest::smoothImage(45, 211, 3), tooltest::randomImage(19, 140, 3, 43)}) {
        for (const Sampling& s : samplings) {
            for (const int32_t restart : {0, 2}) {
                EncodeOptions o;
                o.quality = 85;
                o.lumaH = s.h;
                o.lumaV = s.v;
                o.grayscale = s.channels == 1;
                o.restartInterval = restart;
                const std::vector<uint8_t> file = encodeJpeg(im, o);
                o.progressive = true;
                const std::vector<uint8_t> progressive = encodeJpeg(im, o);
                const DecodedJpeg reference = decodeJpeg(progressive.data(), progressive.size());
                const std::string what = std::to_string(im.width) + "x" + std::to_string(im.height) + " sampling " +
                                         std::to_string(s.h) + "x" + std::to_string(s.v) + " channels " +
                                         std::to_string(s.channels) + " restart " + std::to_string(restart);
                ASSERT_EQ(reference.image.samples8.size(), size_t(im.width) * im.height * s.channels) << what;
                const DecodedJpeg whole = decodeJpeg(file.data(), file.size());
                EXPECT_EQ(whole.image.samples8, reference.image.samples8) << what;
                ByteSource source(file.data(), file.size());
                Collect rows;
                const DecodedJpeg streamed = decodeJpeg(source, {}, &rows);
                EXPECT_EQ(rows.starts, 1) << what;
                EXPECT_EQ(rows.channels, s.channels) << what;
                EXPECT_TRUE(streamed.image.samples8.empty()) << what;
                EXPECT_EQ(streamed.image.height, im.height) << what;
                EXPECT_EQ(rows.samples, reference.image.samples8) << what;
                // Cut in the middle: the rows after the cut are filled, in the sink as in the image.
                const size_t cut = file.size() / 2;
                const DecodedJpeg cutWhole = decodeJpeg(file.data(), cut);
                EXPECT_TRUE(cutWhole.damaged) << what;
                ByteSource cutSource(file.data(), cut);
                Collect cutRows;
                const DecodedJpeg cutStreamed = decodeJpeg(cutSource, {}, &cutRows);
                EXPECT_TRUE(cutStreamed.damaged) << what;
                EXPECT_EQ(cutRows.samples, cutWhole.image.samples8) << what;
                // The rows before the damage are the clean file's.
                EXPECT_TRUE(std::equal(cutRows.samples.begin(), cutRows.samples.begin() + im.width * s.channels * 8,
                                       reference.image.samples8.begin()))
                    << what;
            }
        }
    }
}

// The encoder asks a row source for consecutive bands; rows handed out in a buffer of their
// own (overwritten at each call) give the file of the image in memory, in every sampling and
// for the encoders that keep every coefficient too.
TEST(Encoder, RowsFromASourceGiveTheSameFile) {
    struct Bands : RowSource {
        const Image& image;
        int32_t next = 0;
        std::vector<uint8_t> band;
        explicit Bands(const Image& im) : image(im) {}
        const uint8_t* rows(int32_t y0, int32_t count) override {
            EXPECT_EQ(y0, next);
            EXPECT_LE(y0 + count, image.height);
            next = y0 + count;
            const size_t rowBytes = size_t(image.width) * image.channels;
            band.assign(size_t(count) * rowBytes, 0xA5);
            std::copy_n(image.samples8.begin() + ptrdiff_t(y0 * rowBytes), band.size(), band.begin());
            return band.data();
        }
    };
    struct Variant {
        int32_t h, v;
        bool grayscale, optimize, progressive;
    };
    const Variant variants[] = {{1, 1, false, false, false}, {2, 2, false, false, false}, {2, 1, false, true, false},
                                {1, 2, false, false, true},  {4, 1, false, false, false}, {1, 1, true, false, false}};
    for (const Image& im : {tooltest::smoothImage(53, 77, 3), tooltest::randomImage(30, 41, 1, 44, 200)}) {
        for (const Variant& v : variants) {
            EncodeOptions o;
            o.lumaH = v.h;
            o.lumaV = v.v;
            o.grayscale = v.grayscale;
            o.optimize = v.optimize;
            o.progressive = v.progressive;
            o.restartInterval = 3;
            Bands bands(im);
            Image header = im;
            header.samples8.clear();
            EXPECT_EQ(encodeJpeg(header, bands, o), encodeJpeg(im, o))
                << im.channels << " channels, sampling " << v.h << "x" << v.v;
            EXPECT_EQ(bands.next, im.height);
        }
    }
}

// Grayscale from colour: the luma of the colour conversion, coded as a gray image.
TEST(EncoderControls, GrayscaleKeepsTheLuma) {
    const Image colour = tooltest::randomImage(29, 19, 3, 41);
    Image luma;
    luma.width = colour.width;
    luma.height = colour.height;
    luma.channels = 1;
    for (size_t i = 0; i < colour.samples8.size(); i += 3) {
        uint8_t r = colour.samples8[i], g = colour.samples8[i + 1], b = colour.samples8[i + 2];
        rgbToYcbcrRows(&r, &g, &b, 1);
        luma.samples8.push_back(r);
    }
    for (bool progressive : {false, true}) {
        EncodeOptions o;
        o.grayscale = true;
        o.progressive = progressive;
        EncodeOptions g;
        g.progressive = progressive;
        EXPECT_EQ(encodeJpeg(colour, o), encodeJpeg(luma, g)) << progressive;
    }
}

// Optimised tables: a valid code (lengths up to 16, none all 1 bits) for skewed and flat counts.
TEST(EncoderControls, OptimalTablesAreValidCodes) {
    std::mt19937 rng(5);
    for (int round = 0; round < 40; ++round) {
        uint32_t freq[256] = {};
        const int used = 1 + static_cast<int>(rng() % 256);
        for (int i = 0; i < used; ++i)
            freq[rng() % 256] = round % 2 ? 1u << (rng() % 30) : 1 + rng() % 5;  // skewed: codes past 16 bits
        const OwnedHuffmanTable t = optimalHuffmanTable(freq);
        int symbols = 0;
        for (uint32_t f : freq) symbols += f != 0;
        EXPECT_EQ(t.symbolCount, symbols);
        EXPECT_EQ(checkHuffmanCounts(t.counts), "") << round;
        // Kraft sum below 1: some code (the reserved one) is left unused.
        double kraft = 0;
        for (int l = 0; l < 16; ++l) kraft += t.counts[l] / double(2 << l);
        EXPECT_LT(kraft, 1.0) << round;
    }
}

}  // namespace
