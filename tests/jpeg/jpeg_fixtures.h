// Shared pieces of the JPEG block tests: 8x8 sample blocks, uniform tables, seeded random
// blocks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <random>

namespace jpegtest {

using Samples = std::array<uint8_t, 64>;  // natural order, 8r + c
using Table = std::array<uint16_t, 64>;

inline Samples samplesOf(const std::function<int(int r, int c)>& f) {
    Samples s{};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) s[8 * r + c] = uint8_t(f(r, c));
    return s;
}
inline Samples flat(int v) { return samplesOf([v](int, int) { return v; }); }
inline Table uniformTable(uint16_t v) {
    Table t{};
    t.fill(v);
    return t;
}

// The block whose second forward pass drives 5681 * e4 to 2,532,362,560: every row constant,
// the rows from the top 255, 0, 255, 255, 0, 0, 255, 0.
inline Samples oddPartOverflowBlock() {
    constexpr int rows[8] = {255, 0, 255, 255, 0, 0, 255, 0};
    return samplesOf([&](int r, int) { return rows[r]; });
}

// Random samples; every third block only 0 and 255, the extremes that drive the fixed-point
// sums to their largest values.
inline Samples randomSamples(std::mt19937& rng, int index) {
    Samples s{};
    for (auto& v : s) v = index % 3 == 2 ? uint8_t((rng() & 1) * 255) : uint8_t(rng());
    return s;
}

}  // namespace jpegtest
