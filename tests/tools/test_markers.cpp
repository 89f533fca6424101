// Marker segments: what each parser accepts and how it refuses the rest.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "common/tool_error.h"
#include "jpeg/jpeg_markers.h"

namespace {

using namespace kelvor::tool;

// Wraps the vector without copying, so the bytes must outlive the Segment. A temporary passed
// inside a parser call lasts until that full expression ends, which is enough here.
Segment seg(const std::vector<uint8_t>& b) { return Segment{b.data(), b.size()}; }

// Returns the message of the ToolError thrown by `f`, or an empty string if it returned normally;
// a search for an expected fragment then fails.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ToolError& e) {
        return e.what();
    }
    return "";
}

TEST(Markers, NextMarkerSkipsFillBytes) {
    // Two fill bytes, then the marker FF DB, then a length of 2, which counts only itself and so
    // means an empty payload. The final 0x12 is where the next marker would have to start.
    const std::vector<uint8_t> b = {0xFF, 0xFF, 0xFF, 0xDB, 0x00, 0x02, 0x12};
    MarkerReader m(b.data(), b.size());
    EXPECT_EQ(m.nextMarker(), 0xDB);
    const Segment s = m.readSegment("DQT");
    EXPECT_EQ(s.size, 0u);
    // Four bytes for fill and marker plus two for the length. The failing call below reports this
    // same offset, because byte 6 is not 0xFF.
    EXPECT_EQ(m.pos(), 6u);
    EXPECT_NE(errorOf([&] { m.nextMarker(); }).find("expected a marker at byte 6"), std::string::npos);
}

// `readSegment` starts at the length field, so these buffers have no marker in front.
TEST(Markers, SegmentLengthsAreChecked) {
    const std::vector<uint8_t> shortLen = {0x00, 0x01};
    MarkerReader a(shortLen.data(), shortLen.size());
    EXPECT_NE(errorOf([&] { a.readSegment("APP0"); }).find("length 1 is below 2"), std::string::npos);
    // Length 9 promises 7 payload bytes after the field, but 3 are there.
    const std::vector<uint8_t> past = {0x00, 0x09, 1, 2, 3};
    MarkerReader b(past.data(), past.size());
    EXPECT_NE(errorOf([&] { b.readSegment("APP0"); }).find("end inside the APP0"), std::string::npos);
    // Here the two-byte length field itself is cut.
    const std::vector<uint8_t> one = {0x00};
    MarkerReader c(one.data(), one.size());
    EXPECT_NE(errorOf([&] { c.readSegment("COM"); }).find("end inside the COM"), std::string::npos);
}

TEST(Markers, Names) {
    EXPECT_EQ(markerName(0xC0), "SOF0 (baseline)");
    EXPECT_EQ(markerName(0xC2), "SOF2 (progressive)");
    EXPECT_EQ(markerName(0xC9), "SOF9 (arithmetic extended sequential)");
    EXPECT_EQ(markerName(0xD5), "RST5");
    EXPECT_EQ(markerName(0xE1), "APP1");
    // A code without a name falls back to hexadecimal, so an error can still identify it.
    EXPECT_EQ(markerName(0x02), "marker 0x02");
}

TEST(Dqt, EightAndSixteenBitTables) {
    // The high half of this byte is the precision (0 for 8-bit), the low half the table number. A
    // second table follows in the same segment, so the parser must loop until the bytes run out.
    std::vector<uint8_t> b = {0x01};
    for (int k = 0; k < 64; ++k) b.push_back(static_cast<uint8_t>(k + 1));
    b.push_back(0x12);  // 16-bit, table 2
    // 16-bit steps are big-endian: entry k is 0x0100 + k, so entry 5 is 256 + 5 = 261.
    for (int k = 0; k < 64; ++k) {
        b.push_back(0x01);
        b.push_back(static_cast<uint8_t>(k));
    }
    DecoderTables t;
    parseDqt(seg(b), t);
    ASSERT_TRUE(t.quant[1].defined);
    EXPECT_FALSE(t.quant[1].wide);
    // The steps stay in file order, as the last byte written, 63 + 1, is at index 63.
    EXPECT_EQ(t.quant[1].zigzag[63], 64);
    ASSERT_TRUE(t.quant[2].defined);
    EXPECT_TRUE(t.quant[2].wide);
    EXPECT_EQ(t.quant[2].zigzag[5], 261);
    EXPECT_FALSE(t.quant[0].defined);
}

TEST(Dqt, Refusals) {
    // Builds a precision/number byte followed by `n` bytes of values: `first`, then sevens. `n`
    // includes `first`, which is why the total is 1 + n.
    const auto table = [](uint8_t pq, uint8_t first, size_t n) {
        std::vector<uint8_t> b = {pq, first};
        b.resize(1 + n, 7);
        return b;
    };
    DecoderTables t;
    EXPECT_NE(errorOf([&] { parseDqt(seg(table(0x00, 1, 63)), t); }).find("DQT segment too short"), std::string::npos);
    EXPECT_NE(errorOf([&] { parseDqt(seg(table(0x04, 1, 64)), t); }).find("table number 4"), std::string::npos);
    EXPECT_NE(errorOf([&] { parseDqt(seg(table(0x20, 1, 64)), t); }).find("precision 2"), std::string::npos);
    EXPECT_NE(errorOf([&] { parseDqt(seg(table(0x00, 0, 64)), t); }).find("zero step"), std::string::npos);
    // The first 16-bit step is 0x80 0x07 = 32775, above the largest accepted value of 32767.
    EXPECT_NE(errorOf([&] { parseDqt(seg(table(0x10, 0x80, 128)), t); }).find("above 32767"), std::string::npos);
    EXPECT_NE(errorOf([&] { parseDqt(seg({}), t); }).find("empty DQT"), std::string::npos);
}

TEST(Dht, RefusesBadClassesCountsAndShortSegments) {
    DecoderTables t;
    // 0x11 means class 1 (AC), table 1. Sixteen counts follow, one per code length; the resize to
    // 17 fills in the zeros. Two codes of length 2 call for the two symbols 5 and 6.
    std::vector<uint8_t> good = {0x11, 0, 2};
    good.resize(17, 0);
    good.push_back(5);
    good.push_back(6);
    parseDht(seg(good), t);
    EXPECT_TRUE(t.ac[1].defined);
    std::vector<uint8_t> bad = good;
    bad[0] = 0x21;
    EXPECT_NE(errorOf([&] { parseDht(seg(bad), t); }).find("class 2"), std::string::npos);
    bad = good;
    // One bit can form just two codes. The changed counts also ask for five symbols where two are
    // present, so the expected message requires the count check to come before the symbol length
    // check.
    bad[1] = 3;  // three codes of length 1
    EXPECT_NE(errorOf([&] { parseDht(seg(bad), t); }).find("more codes of length 1"), std::string::npos);
    bad = good;
    bad.pop_back();
    EXPECT_NE(errorOf([&] { parseDht(seg(bad), t); }).find("DHT segment too short"), std::string::npos);
}

// Builds a frame header payload: precision, height, width, component count, then id, sampling
// factors and quantization table per component. Height comes before width, as in the file. The
// casts keep the low byte of each value.
std::vector<uint8_t> sof(int precision, int height, int width, std::vector<std::array<int, 3>> comps) {
    std::vector<uint8_t> b = {uint8_t(precision), uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8),
                              uint8_t(width), uint8_t(comps.size())};
    for (auto& c : comps) {
        b.push_back(uint8_t(c[0]));
        b.push_back(uint8_t(c[1]));
        b.push_back(uint8_t(c[2]));
    }
    return b;
}

TEST(Sof, FrameOfThreeComponents) {
    // 0x22 packs horizontal factor 2 and vertical factor 2. `hMax` and `vMax` are the largest
    // factors over the components, here those of the first.
    const Frame f = parseSof(seg(sof(8, 480, 640, {{1, 0x22, 0}, {2, 0x11, 1}, {3, 0x11, 1}})), 0xC0);
    EXPECT_EQ(f.width, 640);
    EXPECT_EQ(f.height, 480);
    EXPECT_EQ(f.hMax, 2);
    EXPECT_EQ(f.vMax, 2);
    ASSERT_EQ(f.components.size(), 3u);
    EXPECT_EQ(f.components[2].quantTable, 1);
}

TEST(Sof, Refusals) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // The accepted factors are 1 to 4, so 0x51 and 0x10 fall on either side. With 0x31 and 0x21
    // each factor is allowed, but the ratio 3 / 2 is not whole. The last entry has 4 bytes where
    // the fixed part alone takes 6.
    const Case cases[] = {
        {sof(12, 8, 8, {{1, 0x11, 0}}), "12-bit samples"},
        {sof(8, 0, 8, {{1, 0x11, 0}}), "DNL"},
        {sof(8, 8, 0, {{1, 0x11, 0}}), "width 0"},
        {sof(8, 8, 8, {{1, 0x11, 0}, {2, 0x11, 0}}), "2 components"},
        {sof(8, 8, 8, {{1, 0x11, 0}, {2, 0x11, 0}, {3, 0x11, 0}, {4, 0x11, 0}}), "4 components"},
        {sof(8, 8, 8, {{1, 0x51, 0}}), "sampling factors 5x1"},
        {sof(8, 8, 8, {{1, 0x10, 0}}), "sampling factors 1x0"},
        {sof(8, 8, 8, {{1, 0x11, 4}}), "quantization table number 4"},
        {sof(8, 8, 8, {{1, 0x11, 0}, {1, 0x11, 0}, {3, 0x11, 0}}), "two components with id 1"},
        {sof(8, 8, 8, {{1, 0x31, 0}, {2, 0x21, 0}, {3, 0x11, 0}}), "not whole numbers"},
        {{8, 0, 8, 0}, "frame header too short"},
    };
    for (const Case& c : cases) {
        const std::string e = errorOf([&] { parseSof(seg(c.bytes), 0xC0); });
        EXPECT_NE(e.find(c.message), std::string::npos) << c.message << " / " << e;
    }
    // One component needs exactly 6 + 3 = 9 bytes; a tenth must be refused, not ignored.
    std::vector<uint8_t> extra = sof(8, 8, 8, {{1, 0x11, 0}});
    extra.push_back(0);
    EXPECT_NE(errorOf([&] { parseSof(seg(extra), 0xC0); }).find("does not match"), std::string::npos);
}

TEST(Sos, ComponentsTablesAndCoefficientRange) {
    const Frame f = parseSof(seg(sof(8, 16, 16, {{1, 0x22, 0}, {2, 0x11, 1}, {3, 0x11, 1}})), 0xC0);
    // The payload is a count, then an id and a table byte per component, then first coefficient,
    // last coefficient and approximation bits.
    const ScanHeader s = parseSos(seg({3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}), f);
    ASSERT_EQ(s.components.size(), 3u);
    EXPECT_EQ(s.components[1].frameIndex, 1);
    EXPECT_EQ(s.components[2].acTable, 1);
    // Id 3 is the third component of the frame, so `frameIndex` is 2 although it is first in this
    // scan. In 0x23 the high half selects DC table 2, the low half AC table 3.
    const ScanHeader one = parseSos(seg({1, 3, 0x23, 0, 63, 0}), f);
    EXPECT_EQ(one.components[0].frameIndex, 2);
    EXPECT_EQ(one.components[0].dcTable, 2);
    struct Case {
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // Sequential frames must code coefficients 0 to 63 in one pass, so a changed start, end or
    // approximation byte is refused. The last entry declares two components, which needs 1 + 4 + 3
    // = 8 bytes, but has 6.
    const Case cases[] = {
        {{1, 9, 0x00, 0, 63, 0}, "component 9, which the frame does not have"},
        {{2, 1, 0x00, 1, 0x00, 0, 63, 0}, "component 1 twice"},
        {{1, 1, 0x40, 0, 63, 0}, "table number above 3"},
        {{1, 1, 0x00, 1, 63, 0}, "only progressive frames have bands"},
        {{1, 1, 0x00, 0, 5, 0}, "only progressive frames have bands"},
        {{1, 1, 0x00, 0, 63, 0x10}, "only progressive frames have bands"},
        {{0, 0, 63, 0}, "scan with 0 components"},
        {{2, 1, 0x00, 0, 63, 0}, "does not match"},
    };
    for (const Case& c : cases) {
        const std::string e = errorOf([&] { parseSos(seg(c.bytes), f); });
        EXPECT_NE(e.find(c.message), std::string::npos) << c.message << " / " << e;
    }
}

TEST(Sos, AtMostTenBlocksPerMcu) {
    // 0x44 gives the first component 4 x 4 = 16 blocks per MCU. The frame itself is accepted; the
    // block limit applies to a scan, because it depends on which components are interleaved.
    const Frame f = parseSof(seg(sof(8, 64, 64, {{1, 0x44, 0}, {2, 0x11, 1}, {3, 0x11, 1}})), 0xC0);
    // 16 + 1 + 1 blocks in one MCU.
    EXPECT_NE(errorOf([&] { parseSos(seg({3, 1, 0, 2, 0x11, 3, 0x11, 0, 63, 0}), f); }).find("10 blocks"),
              std::string::npos);
    // The same component alone is fine: a one-component scan has one block per MCU.
    EXPECT_NO_THROW(parseSos(seg({1, 1, 0, 0, 63, 0}), f));
}

TEST(Dri, AndAdobe) {
    EXPECT_EQ(parseDri(seg({0x01, 0x02})), 258);
    EXPECT_NE(errorOf([&] { parseDri(seg({1})); }).find("DRI"), std::string::npos);
    const std::vector<uint8_t> adobe = {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 0};
    // The transform is the twelfth and last byte. Zero is a real value, distinct from -1, which
    // stands for no usable segment: too short in the next check, a different identifier in the one
    // after.
    EXPECT_EQ(parseAdobeTransform(seg(adobe)), 0);
    EXPECT_EQ(parseAdobeTransform(seg({'A', 'd', 'o', 'b', 'e'})), -1);
    EXPECT_EQ(parseAdobeTransform(seg({'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1})), -1);
}

}  // namespace
