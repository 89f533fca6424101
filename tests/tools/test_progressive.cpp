// Progressive decoding: the same quantized coefficients written as one sequential scan and as
// progressive scans of every kind (DC first and refinement, interleaved or not; AC bands first
// and refined, with end-of-band runs, zero runs and correction bits), with and without restart
// markers and with a new AC table for every scan, must decode to the same pixels; the
// sequential decoder is the reference. Then the refusals of malformed progressive streams.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "coefficient_writer.h"
#include "common/tool_error.h"
#include "jpeg/jpeg_codec.h"
#include "kelvorfuncs.h"

namespace {

using kelvor::tool::decodeJpeg;
using tooltest::CoefficientImage;
using tooltest::CoefficientWriter;
using tooltest::ScanScript;

// Random coefficients in the shape of real ones: small and sparse toward high frequencies,
// some blocks with no AC coefficient at all (so end-of-band runs cross blocks), some with long
// zero runs. Blocks of the MCU padding outside a component get DC values only.
void fill(CoefficientImage& im, uint32_t seed) {
    std::mt19937 rng(seed);
    for (auto& c : im.components)
        for (int by = 0; by < c.blocksHigh; ++by)
            for (int bx = 0; bx < c.blocksWide; ++bx) {
                int16_t* b = c.block(bx, by);
                b[0] = int16_t(int(rng() % 2001) - 1000);
                if (bx >= c.scanBlocksWide || by >= c.scanBlocksHigh || rng() % 10 < 3) continue;
                const bool sparse = rng() % 4 == 0;
                for (int k = 1; k < 64; ++k) {
                    const uint32_t odds = sparse ? 40 : 2 + k / 3;
                    if (rng() % odds != 0) continue;
                    const int magnitude = 1 + int(rng() % (k < 6 ? 600 : 40));
                    b[kelvor::tool::kZigzagToNatural[k]] = int16_t(rng() % 2 ? magnitude : -magnitude);
                }
            }
}

std::vector<ScanScript> script(int kind, size_t components) {
    std::vector<int> all;
    for (size_t i = 0; i < components; ++i) all.push_back(int(i));
    std::vector<ScanScript> s;
    switch (kind) {
    case 0:  // spectral selection only
        s.push_back({all, 0, 0, 0, 0});
        for (int i : all) {
            s.push_back({{i}, 1, 5, 0, 0});
            s.push_back({{i}, 6, 63, 0, 0});
        }
        break;
    case 1:  // successive approximation of DC and AC, components in a changed order
        s.push_back({all, 0, 0, 0, 1});
        for (int i = int(components) - 1; i >= 0; --i) s.push_back({{i}, 1, 5, 0, 2});
        for (int i : all) s.push_back({{i}, 6, 63, 0, 2});
        for (int i : all) s.push_back({{i}, 1, 63, 2, 1});
        s.push_back({all, 0, 0, 1, 0});
        for (int i : all) s.push_back({{i}, 1, 63, 1, 0});
        break;
    default:  // DC per component, deep refinement of single coefficients and of a long band
        for (int i : all) s.push_back({{i}, 0, 0, 0, 3});
        for (int i : all) {
            s.push_back({{i}, 1, 1, 0, 4});
            s.push_back({{i}, 2, 63, 0, 5});
        }
        for (int al = 2; al >= 0; --al)
            for (int i : all) s.push_back({{i}, 0, 0, al + 1, al});
        for (int al = 3; al >= 0; --al)
            for (int i : all) s.push_back({{i}, 1, 1, al + 1, al});
        for (int al = 4; al >= 0; --al)
            for (int i : all) s.push_back({{i}, 2, 63, al + 1, al});
        break;
    }
    return s;
}

struct Layout {
    const char* name;
    int width, height;
    std::vector<std::array<int, 3>> components;  // id, h, v
};

TEST(Progressive, DecodesLikeTheSequentialFileOfTheSameCoefficients) {
    const Layout layouts[] = {
        {"grayscale", 37, 21, {{1, 1, 1}}},
        {"YCbCr 4:4:4", 19, 26, {{1, 1, 1}, {2, 1, 1}, {3, 1, 1}}},
        {"YCbCr 4:2:0", 45, 23, {{1, 2, 2}, {2, 1, 1}, {3, 1, 1}}},
        {"YCbCr 4:2:2", 17, 9, {{1, 2, 1}, {2, 1, 1}, {3, 1, 1}}},
    };
    uint32_t seed = 1;
    for (const Layout& l : layouts) {
        CoefficientImage im(l.width, l.height, l.components);
        fill(im, seed++);
        CoefficientWriter w(im);
        for (int restart : {0, 1, 3}) {
            const std::vector<uint8_t> sequential = w.write({}, restart);
            const kelvor::tool::DecodedJpeg reference = decodeJpeg(sequential.data(), sequential.size());
            ASSERT_EQ(reference.layout, l.name);
            for (int kind = 0; kind < 3; ++kind) {
                const std::vector<uint8_t> file = w.write(script(kind, l.components.size()), restart);
                const kelvor::tool::DecodedJpeg d = decodeJpeg(file.data(), file.size());
                EXPECT_EQ(d.layout, std::string("progressive ") + l.name);
                EXPECT_TRUE(d.warnings.empty());
                EXPECT_EQ(d.image.width, l.width);
                EXPECT_EQ(d.image.height, l.height);
                EXPECT_EQ(d.image.samples8, reference.image.samples8)
                    << l.name << ", script " << kind << ", restart interval " << restart;
            }
        }
    }
}

std::string decodeError(const std::vector<uint8_t>& f, const kelvor::tool::DecodeLimits& limits = {}) {
    try {
        // Damage after the first scan's data began gives an image and the losses as warnings.
        const auto d = decodeJpeg(f.data(), f.size(), limits);
        if (d.damaged) {
            std::string all = "damaged:";
            for (const std::string& w : d.warnings) all += " " + w;
            return all;
        }
    } catch (const kelvor::tool::ToolError& e) {
        return e.what();
    }
    return "";
}

TEST(Progressive, MalformedStreamsAreRefused) {
    CoefficientImage im(40, 24, {{1, 2, 2}, {2, 1, 1}, {3, 1, 1}});
    fill(im, 9);
    CoefficientWriter w(im);
    const std::vector<ScanScript> good = script(1, 3);
    struct Case {
        std::vector<ScanScript> scans;
        const char* message;
    };
    const Case cases[] = {
        {{{{0}, 1, 63, 0, 0}}, "component 1 has a scan before its first DC scan"},
        {{{{0, 1, 2}, 0, 0, 1, 0}}, "has a scan before its first DC scan"},
        {{{{0, 1, 2}, 0, 5, 0, 0}}, "a scan of the DC coefficient with AC coefficients"},
        {{{{0, 1, 2}, 0, 0, 0, 0}, {{0, 1}, 1, 5, 0, 0}}, "an AC scan of several components"},
        {{{{0, 1, 2}, 0, 0, 0, 0}, {{0}, 7, 5, 0, 0}}, "scan of coefficients 7..5"},
        {{{{0, 1, 2}, 0, 0, 0, 14}}, "successive approximation bit position above 13"},
    };
    for (const Case& c : cases) {
        const std::string e = decodeError(w.write(c.scans, 0));
        EXPECT_NE(e.find(c.message), std::string::npos) << c.message << " / " << e;
    }
    // Cut inside the scans: truncated, whatever the scan.
    const std::vector<uint8_t> file = w.write(good, 2);
    for (size_t cut = file.size() / 4; cut < file.size() - 2; cut += file.size() / 7) {
        const std::string e = decodeError(std::vector<uint8_t>(file.begin(), file.begin() + ptrdiff_t(cut)));
        EXPECT_NE(e.find("corrupt JPEG"), std::string::npos) << cut << ": " << e;
    }
    // The coefficients of the whole image count toward a limit: 40x24 in 4:2:0 is 3x2 MCUs of
    // 4 + 1 + 1 blocks, 36 blocks of 128 bytes.
    kelvor::tool::DecodeLimits small;
    small.maxCoefficientBytes = 4096;
    EXPECT_NE(decodeError(file, small).find("needs 4608 bytes of coefficients, above the limit of 4096"),
              std::string::npos)
        << decodeError(file, small);
    EXPECT_EQ(decodeError(file), "");
    // A cap on the scans, raised by the caller: this file has one scan per entry of its script.
    kelvor::tool::DecodeLimits fewScans;
    fewScans.maxScans = static_cast<int64_t>(good.size()) - 1;
    EXPECT_EQ(decodeError(file, fewScans),
              "more than " + std::to_string(good.size() - 1) + " scans, the most the tool decodes unless --max-scans raises it");
    fewScans.maxScans = static_cast<int64_t>(good.size());
    EXPECT_EQ(decodeError(file, fewScans), "");
    // A small file that claims a large image is refused before its coefficients are allocated.
    std::vector<uint8_t> claims = file;
    size_t sof = 0;
    while (!(claims[sof] == 0xFF && claims[sof + 1] == 0xC2)) ++sof;
    claims[sof + 5] = 0x3E;  // height 16000
    claims[sof + 6] = 0x80;
    claims[sof + 7] = 0x3E;  // width 16000
    claims[sof + 8] = 0x80;
    EXPECT_NE(decodeError(claims).find("the scan data are too short for a 16000x16000 image"), std::string::npos)
        << decodeError(claims);
}

TEST(Progressive, TwelveBitArithmeticAndCmykAreRefusedClearly) {
    CoefficientImage im(8, 8, {{1, 1, 1}});
    CoefficientWriter w(im);
    std::vector<uint8_t> f = w.write(script(0, 1), 0);
    // The frame header is the segment after the SOF2 marker: precision first.
    size_t sof = 0;
    while (!(f[sof] == 0xFF && f[sof + 1] == 0xC2)) ++sof;
    std::vector<uint8_t> twelve = f;
    twelve[sof + 4] = 12;
    EXPECT_NE(decodeError(twelve).find("unsupported JPEG: 12-bit samples"), std::string::npos);
    std::vector<uint8_t> arithmetic = f;
    arithmetic[sof + 1] = 0xCA;
    EXPECT_NE(decodeError(arithmetic).find("SOF10 (arithmetic progressive) coding"), std::string::npos);
    std::vector<uint8_t> cmyk = {0xFF, 0xD8, 0xFF, 0xC2, 0, 20, 8, 0, 8, 0, 8, 4};
    for (uint8_t id = 1; id <= 4; ++id) cmyk.insert(cmyk.end(), {id, 0x11, 0});
    EXPECT_NE(decodeError(cmyk).find("4 components (CMYK or YCCK"), std::string::npos) << decodeError(cmyk);
}

}  // namespace

// Blocks without AC coefficients reuse the samples of an earlier block with the same DC value;
// every block must still decode to exactly what the library's transform gives for its own
// coefficients: DC values 512 apart (which share a slot of the decoder's table), flat blocks
// right after blocks with AC coefficients (nothing of those may be left over), in sequential
// and progressive files. Components R, G, B are output as they are, sample for sample.
TEST(Progressive, FlatBlocksDecodeAsTheirOwnTransform) {
    CoefficientImage im(83, 45, {{{'R', 1, 1}}, {{'G', 1, 1}}, {{'B', 1, 1}}});
    std::mt19937 rng(7);
    const int16_t levels[] = {-1000, -488, 24, 536, -1000, 24, 1000, -24, 488, -536};
    for (auto& c : im.components)
        for (int by = 0; by < c.blocksHigh; ++by)
            for (int bx = 0; bx < c.blocksWide; ++bx) {
                int16_t* b = c.block(bx, by);
                b[0] = levels[rng() % 10];
                if (rng() % 3 == 0) b[kelvor::tool::kZigzagToNatural[1 + rng() % 63]] = int16_t(int(rng() % 61) - 30);
                if (rng() % 9 == 0) b[kelvor::tool::kZigzagToNatural[40 + rng() % 24]] = int16_t(int(rng() % 11) - 5);
            }
    // The expected samples: each block through the library's transform (the writer's steps are 1).
    uint8_t raw[64];
    std::fill_n(raw, 64, uint8_t{1});
    uint16_t inv[64];
    ASSERT_EQ(nuqiQuantInvTableInit_JPEG_8u16u(raw, inv), StatusOk);
    CoefficientWriter w(im);
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "sequential");
        const std::vector<uint8_t> file = w.write(progressive ? script(1, 3) : std::vector<ScanScript>{}, 0);
        const kelvor::tool::DecodedJpeg d = decodeJpeg(file.data(), file.size());
        ASSERT_EQ(d.image.width, 83);
        ASSERT_EQ(d.image.channels, 3);
        int failures = 0;
        for (size_t i = 0; i < 3; ++i) {
            auto& c = im.components[i];
            for (int by = 0; by * 8 < 45; ++by)
                for (int bx = 0; bx * 8 < 83; ++bx) {
                    uint8_t samples[64];
                    ASSERT_EQ(nuqiDCTQuantInv8x8LS_JPEG_16s8u_C1R(c.block(bx, by), samples, 8, inv), StatusOk);
                    for (int y = by * 8; y < std::min(45, by * 8 + 8); ++y)
                        for (int x = bx * 8; x < std::min(83, bx * 8 + 8); ++x)
                            if (d.image.samples8[(size_t(y) * 83 + x) * 3 + i] != samples[(y - by * 8) * 8 + x - bx * 8] &&
                                ++failures < 5)
                                ADD_FAILURE() << "component " << i << " block " << bx << "," << by;
                }
        }
        EXPECT_EQ(failures, 0);
    }
}
