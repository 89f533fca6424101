// The encoder's one-pass conversion of interleaved RGB against splitting the channels and
// converting them with rgbToYcbcrRows, the plain code: on random pixels at every row length
// around the vector step (the last pixels of a row go through a copy), from an odd offset, with
// canaries after each destination row.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "jpeg/colour_convert.h"
#include "jpeg/colour_to_ycbcr.h"

namespace {

using namespace kelvor::tool;

TEST(ColourToYcbcr, InterleavedMatchesThePlanarConversion) {
    std::mt19937 random(31);
    constexpr int kCanary = 16;
    for (int width = 1; width <= 200; ++width) {
        for (int offset : {0, 1}) {
            std::vector<uint8_t> rgb(3 * static_cast<size_t>(width) + offset);
            for (uint8_t& v : rgb) v = static_cast<uint8_t>(random());
            // Every corner of the cube in the first pixels, where the sums reach their limits.
            for (int i = 0; i < 8 && i < width; ++i)
                for (int c = 0; c < 3; ++c) rgb[offset + 3 * i + c] = (i >> c & 1) ? 255 : 0;
            std::vector<uint8_t> r(width), g(width), b(width);
            for (int x = 0; x < width; ++x) {
                r[x] = rgb[offset + 3 * x];
                g[x] = rgb[offset + 3 * x + 1];
                b[x] = rgb[offset + 3 * x + 2];
            }
            rgbToYcbcrRows(r.data(), g.data(), b.data(), width);
            std::vector<uint8_t> out[3];
            for (auto& o : out) o.assign(static_cast<size_t>(width) + kCanary, 0xA5);
            rgbToYcbcrInterleaved(rgb.data() + offset, out[0].data(), out[1].data(), out[2].data(), width);
            std::vector<uint8_t> plain[3];
            for (auto& o : plain) o.assign(static_cast<size_t>(width) + kCanary, 0xA5);
            rgbToYcbcrInterleavedBaseline(rgb.data() + offset, plain[0].data(), plain[1].data(), plain[2].data(),
                                          width);
            const std::vector<uint8_t>* expected[3] = {&r, &g, &b};
            for (int c = 0; c < 3; ++c) {
                for (int x = 0; x < width; ++x) {
                    ASSERT_EQ(out[c][x], (*expected[c])[x]) << "width " << width << " channel " << c << " x " << x;
                    ASSERT_EQ(plain[c][x], (*expected[c])[x]) << "width " << width << " channel " << c << " x " << x;
                }
                for (int x = width; x < width + kCanary; ++x) {
                    ASSERT_EQ(out[c][x], 0xA5) << "width " << width << " channel " << c << " written at " << x;
                    ASSERT_EQ(plain[c][x], 0xA5) << "width " << width << " channel " << c << " written at " << x;
                }
            }
        }
    }
}

}  // namespace
