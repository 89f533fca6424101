// The encoder's one-pass conversions of interleaved RGB against splitting the channels and
// converting them with rgbToYcbcrRows, the plain code (and for 4:2:0 halving the chroma by hand,
// (sum of 2 x 2 + 2) >> 2): on random pixels at every row length around the vector step (the
// last pixels of a row go through a copy), from an odd offset, with canaries after each
// destination row.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "jpeg/colour_convert.h"
#include "jpeg/colour_to_ycbcr.h"

namespace {

using namespace kelvor::tool;

// The planar result serves as the reference for two functions on the same input:
// rgbToYcbcrInterleaved and its Baseline twin. Both must match it exactly, with no tolerance, at
// widths 1 to 200, so each possible remainder after a vector step of up to 200 pixels turns up.
TEST(ColourToYcbcr, InterleavedMatchesThePlanarConversion) {
    // The fixed seed makes mt19937 produce the same bytes on each run, so a failing width and x
    // can be reproduced.
    std::mt19937 random(31);
    constexpr int kCanary = 16;
    for (int width = 1; width <= 200; ++width) {
        for (int offset : {0, 1}) {
            // The source has no padding: its last pixel ends at the vector's last byte. With
            // offset 1 the pixels start one byte in, so the row begins at an odd distance from the
            // allocation.
            std::vector<uint8_t> rgb(3 * static_cast<size_t>(width) + offset);
            for (uint8_t& v : rgb) v = static_cast<uint8_t>(random());
            // Every corner of the cube in the first pixels, where the sums reach their limits.
            for (int i = 0; i < 8 && i < width; ++i)
                for (int c = 0; c < 3; ++c) rgb[offset + 3 * i + c] = (i >> c & 1) ? 255 : 0;
            // The channels are copied out first because rgbToYcbcrRows overwrites its arguments,
            // while rgb must stay intact for the two interleaved calls.
            std::vector<uint8_t> r(width), g(width), b(width);
            for (int x = 0; x < width; ++x) {
                r[x] = rgb[offset + 3 * x];
                g[x] = rgb[offset + 3 * x + 1];
                b[x] = rgb[offset + 3 * x + 2];
            }
            // Converts in place: from here on r holds Y, g holds Cb and b holds Cr.
            rgbToYcbcrRows(r.data(), g.data(), b.data(), width);
            std::vector<uint8_t> out[3];
            for (auto& o : out) o.assign(static_cast<size_t>(width) + kCanary, 0xA5);
            rgbToYcbcrInterleaved(rgb.data() + offset, out[0].data(), out[1].data(), out[2].data(), width);
            std::vector<uint8_t> plain[3];
            for (auto& o : plain) o.assign(static_cast<size_t>(width) + kCanary, 0xA5);
            rgbToYcbcrInterleavedBaseline(rgb.data() + offset, plain[0].data(), plain[1].data(), plain[2].data(),
                                          width);
            // Same order as the destination arguments, so index c picks matching channels in out,
            // plain and the reference.
            const std::vector<uint8_t>* expected[3] = {&r, &g, &b};
            for (int c = 0; c < 3; ++c) {
                for (int x = 0; x < width; ++x) {
                    ASSERT_EQ(out[c][x], (*expected[c])[x]) << "width " << width << " channel " << c << " x " << x;
                    ASSERT_EQ(plain[c][x], (*expected[c])[x]) << "width " << width << " channel " << c << " x " << x;
                }
                // Bytes from width on still have to hold the 0xA5 fill.
                for (int x = width; x < width + kCanary; ++x) {
                    ASSERT_EQ(out[c][x], 0xA5) << "width " << width << " channel " << c << " written at " << x;
                    ASSERT_EQ(plain[c][x], 0xA5) << "width " << width << " channel " << c << " written at " << x;
                }
            }
        }
    }
}

// Width moves in steps of 2 because each chroma sample covers two columns and two rows; an odd
// width would leave half a pair.
TEST(ColourToYcbcr, TwoRowsWithHalvedChromaMatchThePlanarConversion) {
    std::mt19937 random(420);
    constexpr int kCanary = 16;
    for (int width = 2; width <= 200; width += 2) {
        for (int offset : {0, 1}) {
            std::vector<uint8_t> rgb[2];
            std::vector<uint8_t> planes[2][3];
            for (int row = 0; row < 2; ++row) {
                rgb[row].resize(3 * static_cast<size_t>(width) + offset);
                // The corner written below is i + row, so the second row is one corner ahead. The
                // first 2 x 2 block is then black, red over red, green, which mixes different
                // chroma values in one sum.
                for (uint8_t& v : rgb[row]) v = static_cast<uint8_t>(random());
                // Saturated corners of the cube now and then, where clamped chroma is summed.
                for (int i = 0; i < 8 && i < width; ++i)
                    for (int c = 0; c < 3; ++c) rgb[row][offset + 3 * i + c] = ((i + row) >> c & 1) ? 255 : 0;
                for (auto& p : planes[row]) p.resize(width);
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < 3; ++c) planes[row][c][x] = rgb[row][offset + 3 * x + c];
                // Both rows have to be converted before any chroma is summed, since the expected
                // average is taken over the rounded 8-bit Cb and Cr, not over RGB.
                rgbToYcbcrRows(planes[row][0].data(), planes[row][1].data(), planes[row][2].data(), width);
            }
            using Fn = void (*)(const uint8_t*, const uint8_t*, uint8_t*, uint8_t*, uint8_t*, uint8_t*, int32_t);
            // The shared pointer type lets one loop body check both functions, each with freshly
            // filled destinations.
            for (Fn fn : {Fn{rgbToYcbcr420Interleaved}, Fn{rgbToYcbcr420InterleavedBaseline}}) {
                std::vector<uint8_t> y[2], chroma[2];
                for (auto& o : y) o.assign(static_cast<size_t>(width) + kCanary, 0xA5);
                for (auto& o : chroma) o.assign(static_cast<size_t>(width / 2) + kCanary, 0xA5);
                fn(rgb[0].data() + offset, rgb[1].data() + offset, y[0].data(), y[1].data(), chroma[0].data(),
                   chroma[1].data(), width);
                // Used only in the failure messages, to tell which of the two functions was
                // running.
                const bool vector = fn == Fn{rgbToYcbcr420Interleaved};
                for (int row = 0; row < 2; ++row) {
                    for (int x = 0; x < width; ++x)
                        ASSERT_EQ(y[row][x], planes[row][0][x]) << "vector " << vector << " width " << width << " x " << x;
                    for (int x = width; x < width + kCanary; ++x) ASSERT_EQ(y[row][x], 0xA5) << "width " << width;
                }
                for (int c = 0; c < 2; ++c) {
                    for (int x = 0; x < width / 2; ++x) {
                        // Index c + 1 skips the Y plane. Halves round up: 10, 10, 11, 11 sum to
                        // 42, and (42 + 2) >> 2 is 11, while 10, 10, 10, 11 give 43 >> 2, which is
                        // 10. Four times 255 gives 1022 >> 2 = 255, so the result fits a byte.
                        const int sum = planes[0][c + 1][2 * x] + planes[0][c + 1][2 * x + 1] + planes[1][c + 1][2 * x] +
                                        planes[1][c + 1][2 * x + 1];
                        ASSERT_EQ(chroma[c][x], (sum + 2) >> 2)
                            << "vector " << vector << " width " << width << " chroma " << c << " x " << x;
                    }
                    // Chroma rows are half as long, so their canaries start at width / 2.
                    for (int x = width / 2; x < width / 2 + kCanary; ++x)
                        ASSERT_EQ(chroma[c][x], 0xA5) << "width " << width << " chroma " << c << " written at " << x;
                }
            }
        }
    }
}

}  // namespace
