// Plainly written models of the statistics operations, one pixel at a time, for exact
// comparison with the library. Counts are 64-bit here; the library's are the same modulo 2^32.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "support/guarded_image.h"

namespace statsref {

struct Extremes {
    uint8_t min, max;
};

inline Extremes extremes(const testimg::GuardedImage<uint8_t>& img) {
    Extremes e{255, 0};
    for (int32_t y = 0; y < img.height(); ++y)
        for (int32_t x = 0; x < img.width(); ++x) {
            e.min = std::min(e.min, img.get(x, y));
            e.max = std::max(e.max, img.get(x, y));
        }
    return e;
}

inline int64_t countInRange(const testimg::GuardedImage<uint8_t>& img, uint8_t lower, uint8_t upper) {
    int64_t n = 0;
    for (int32_t y = 0; y < img.height(); ++y)
        for (int32_t x = 0; x < img.width(); ++x) n += lower <= img.get(x, y) && img.get(x, y) <= upper;
    return n;
}

// Every bin tests every pixel against its own two boundaries.
inline std::vector<int64_t> histogram(const testimg::GuardedImage<int16_t>& img, const std::vector<int32_t>& levels) {
    std::vector<int64_t> bins(levels.size() - 1, 0);
    for (int32_t y = 0; y < img.height(); ++y)
        for (int32_t x = 0; x < img.width(); ++x) {
            const int32_t v = img.get(x, y);
            for (size_t k = 0; k + 1 < levels.size(); ++k) bins[k] += levels[k] <= v && v < levels[k + 1];
        }
    return bins;
}

}  // namespace statsref
