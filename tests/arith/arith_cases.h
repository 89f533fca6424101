// Inputs of the randomized comparisons: region shapes, scale factors and pixel values.
// Shapes: a fixed table of the ones that matter (one pixel; widths around the 64-element block
// of the kernels; odd pads and odd origins that put 16- and 32-bit elements at odd addresses;
// steps smaller than a row, down to 1 byte) plus seeded random ones. Scale factors: -40..40 and
// the extremes. Values: uniform bits mixed with the operands that reach saturation and ties.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/guarded_image.h"

namespace cases {

// Image k (0, 1: sources or source and destination; 2: a third image) of a call.
struct Shape {
    int32_t width, height;
    int32_t pad[3];   // step = width x element size + pad, at least 1
    size_t head[3];   // offset of the origin in its allocation; odd = unaligned elements
    size_t tail[3];   // bytes after the last row (0: ASan sees any access beyond it)
};

template <typename T> int32_t stepOf(const Shape& s, int k) {
    return std::max<int32_t>(1, s.width * int32_t(sizeof(T)) + s.pad[k]);
}

template <typename T> testimg::GuardedImage<T> imageOf(const Shape& s, int k) {
    return testimg::GuardedImage<T>(s.width, s.height, stepOf<T>(s, k), s.head[k], s.tail[k]);
}

inline std::string describe(const Shape& s) {
    std::string out = "width " + std::to_string(s.width) + " height " + std::to_string(s.height);
    for (int k = 0; k < 3; ++k)
        out += " | image " + std::to_string(k) + " pad " + std::to_string(s.pad[k]) + " head " +
               std::to_string(s.head[k]) + " tail " + std::to_string(s.tail[k]);
    return out;
}

inline std::vector<Shape> shapes(uint32_t seed) {
    std::vector<Shape> out = {
        {1, 1, {0, 0, 0}, {64, 64, 64}, {0, 16, 16}},          // one pixel
        {64, 2, {0, 0, 0}, {64, 64, 64}, {0, 0, 0}},           // exactly one block, gapless
        {65, 3, {1, 3, 5}, {65, 67, 64}, {0, 16, 0}},          // a block and one, odd everything
        {63, 4, {7, 0, 2}, {64, 65, 66}, {16, 0, 16}},         // one short of a block
        {131, 3, {0, 9, 1}, {67, 64, 65}, {0, 16, 0}},         // two blocks and three
        {5, 6, {-3, 4, -1}, {64, 64, 64}, {0, 16, 16}},        // overlapping rows
        {4, 5, {-1000, -1000, -1000}, {65, 64, 64}, {0, 0, 16}},  // step 1: rows one byte apart
        {1, 9, {5, 1, 3}, {64, 65, 64}, {0, 16, 0}},           // a column
    };
    std::mt19937 rng(seed);
    for (int i = 0; i < 6; ++i) {
        Shape s{};
        s.width = 1 + int32_t(rng() % 200);
        s.height = 1 + int32_t(rng() % 5);
        for (int k = 0; k < 3; ++k) {
            s.pad[k] = rng() % 3 == 0 ? 0 : int32_t(rng() % 19);
            s.head[k] = 64 + rng() % 4;
            s.tail[k] = rng() % 2 ? 0 : 16;
        }
        out.push_back(s);
    }
    return out;
}

inline std::vector<int32_t> scaleFactors() {
    std::vector<int32_t> out;
    for (int32_t sf = -40; sf <= 40; ++sf) out.push_back(sf);
    const int32_t kMin = std::numeric_limits<int32_t>::min();
    const int32_t kMax = std::numeric_limits<int32_t>::max();
    for (int32_t sf : {kMin, kMin + 1, -2000, 2000, kMax - 1, kMax}) out.push_back(sf);
    return out;
}

// Uniform 16-bit values, a third of the time one of the operands at the edges: saturation
// bounds, small values whose sums and products make ties, powers of two.
inline int16_t value16s(std::mt19937& rng) {
    static const int16_t kSpecial[] = {0,   1,   -1,   2,    -2,    3,     -3,    5,     -5,    7,
                                       127, 128, 181,  -181, 255,   256,   16384, -16384, 32767, -32768,
                                       32766, -32767, 1024, -1024};
    if (rng() % 3 == 0) return kSpecial[rng() % std::size(kSpecial)];
    return int16_t(uint16_t(rng()));
}

inline uint8_t value8u(std::mt19937& rng) {
    static const uint8_t kSpecial[] = {0, 1, 2, 3, 4, 5, 15, 16, 127, 128, 129, 255, 254};
    if (rng() % 3 == 0) return kSpecial[rng() % std::size(kSpecial)];
    return uint8_t(rng());
}

}  // namespace cases
