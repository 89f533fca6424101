// Region shapes for the randomized comparisons: a fixed table of the shapes that matter
// (single pixel, block-sized and block-crossing widths, gapless images that take the one-run
// path, odd pads and odd start offsets that put 16- and 32-bit elements at odd addresses,
// steps smaller than a row, a step of 1) plus seeded random shapes. Each case prints itself,
// so a failure can be replayed from its seed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace cases {

struct Region {
    int32_t width, height;
    int32_t srcPad, dstPad;    // step = width x element size + pad, at least 1
    size_t srcHead, dstHead;   // offset of the origin in its allocation; odd = unaligned
    size_t dstTail;            // bytes after the destination (0: ASan sees any write beyond)
    uint32_t seed;             // seeds the pixel values
};

template <typename T> int32_t stepOf(int32_t width, int32_t pad) {
    return std::max<int32_t>(1, width * int32_t(sizeof(T)) + pad);
}

inline std::string describe(const Region& r) {
    return "width " + std::to_string(r.width) + " height " + std::to_string(r.height) + " srcPad " +
           std::to_string(r.srcPad) + " dstPad " + std::to_string(r.dstPad) + " srcHead " +
           std::to_string(r.srcHead) + " dstHead " + std::to_string(r.dstHead) + " dstTail " +
           std::to_string(r.dstTail) + " seed " + std::to_string(r.seed);
}

// The conversion blocks hold 64 elements, hence widths around 64 and 128.
inline const std::vector<Region>& fixedRegions() {
    static const std::vector<Region> regions = {
        {1, 1, 0, 0, 64, 64, 64, 1},         // one pixel, gapless
        {64, 3, 0, 0, 64, 64, 0, 2},         // exactly one block per row, gapless
        {65, 3, 0, 0, 64, 64, 64, 3},        // one element past a block
        {63, 5, 1, 3, 65, 67, 64, 4},        // odd pads, odd origins
        {129, 4, 7, 0, 64, 65, 0, 5},        // two blocks and one, only the destination gapless
        {200, 7, 0, 0, 67, 65, 64, 6},       // gapless, one run over several rows
        {3, 41, 0, 0, 64, 64, 0, 7},         // narrow gapless: the run crosses rows inside a block
        {5, 9, -3, 4, 64, 64, 64, 8},        // source rows overlap
        {17, 6, 2, -5, 64, 65, 64, 9},       // destination rows overlap: the lower row wins
        {1, 50, 5, 9, 65, 66, 0, 10},        // a column
        {1000, 2, 24, 1, 64, 64, 64, 11},    // wide rows, one odd step
        {4, 3, -1000, -1000, 64, 64, 64, 12} // step 1 for both images: every row one byte on
    };
    return regions;
}

// Seeded random shapes: widths up to 300, heights up to 12, pads gapless a third of the time.
inline std::vector<Region> randomRegions(uint32_t seed, int count) {
    std::mt19937 rng(seed);
    std::vector<Region> out;
    for (int i = 0; i < count; ++i) {
        Region r{};
        r.width = int32_t(1 + rng() % 300);
        r.height = int32_t(1 + rng() % 12);
        r.srcPad = rng() % 3 == 0 ? 0 : int32_t(rng() % 40) - 4;
        r.dstPad = rng() % 3 == 0 ? 0 : int32_t(rng() % 40) - 4;
        r.srcHead = 64 + rng() % 8;
        r.dstHead = 64 + rng() % 8;
        r.dstTail = rng() % 2 == 0 ? 0 : 64;
        r.seed = rng();
        out.push_back(r);
    }
    return out;
}

inline std::vector<Region> allRegions(uint32_t seed) {
    std::vector<Region> all = fixedRegions();
    const std::vector<Region> more = randomRegions(seed, 150);
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

}  // namespace cases
