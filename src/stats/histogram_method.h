// How the range histogram counts: four methods that give the same counts at different costs,
// and the choice among them from the pixel count, the level count and the shape of the levels.
#pragma once

#include <cstdint>

namespace kelvor {

enum class HistogramMethod {
    DirectComparison,  // every bin tests every pixel; any levels
    LinearSearch,      // strictly rising levels: the bin found by a scan of the boundaries
    BinarySearch,      // strictly rising levels: the bin found by halving the boundaries
    LookupTable,       // one counter per 16-bit value, summed per bin afterwards
};

// True when levels[k] < levels[k + 1] for every k; stops at the first pair that does not rise.
bool levelsRiseStrictly(const int32_t* levels, int32_t levelCount);

// The method for a region of pixelCount pixels (width x height, exact in 64 bits) and
// levelCount >= 2 levels. A pure function of its arguments.
HistogramMethod chooseHistogramMethod(int64_t pixelCount, int32_t levelCount, bool strictlyRising);

}  // namespace kelvor
