// The range histogram's counting methods. Bins are half-open: levels[k] <= x < levels[k + 1].
// Levels are 32-bit and may lie outside the 16-bit range; where a method works in the pixel
// domain, boundaries are first clamped to -32768 .. 32768, which keeps every bin's set of
// 16-bit values (below -32768 no value is excluded, from 32768 up no value is included).
#include "stats/histogram_kernels.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "common/image_access.h"
#include "stats/stats_kernel_table.h"

namespace kelvor {
namespace {

constexpr int32_t kLowestBoundary = -32768;
constexpr int32_t kHighestBoundary = 32768;  // one past the largest value

int32_t clampBoundary(int32_t level) { return std::clamp(level, kLowestBoundary, kHighestBoundary); }

// 1 when x lies in [first, last), the span of all bins of strictly rising levels, else 0.
uint32_t insideLevels(int32_t x, int32_t first, int32_t last) {
    return uint32_t(first <= x) & uint32_t(x < last);
}

// Counter index of value x: x + 32768, i.e. the 16 bits of x with the sign bit flipped.
uint32_t counterIndex(int16_t x) { return uint32_t(uint16_t(x) ^ 0x8000u); }

}  // namespace

// Loops interchanged against "for each pixel, for each bin": for each row, each bin counts the
// row's pixels in its interval with one vector reduction (the kernel table's countInSpan16s),
// so a row is read from the first-level cache once per bin. An empty bin (lower boundary not below the upper one) is skipped. After
// clamping a < b implies a <= 32767, and b - 1 - a lies in 0 .. 65535.
void HistogramDirect_16s(const int16_t* src, int32_t step, ImageSize roi, const int32_t* levels,
                         int32_t levelCount, uint32_t* hist) {
    CountInSpan16sFn* const countInSpan = statsKernels.countInSpan16s;
    for (int32_t y = 0; y < roi.height; ++y) {
        const int16_t* row = rowAt(src, y, step);
        for (int32_t k = 0; k + 1 < levelCount; ++k) {
            const int32_t a = clampBoundary(levels[k]);
            const int32_t b = clampBoundary(levels[k + 1]);
            if (a < b) hist[k] += countInSpan(row, size_t(roi.width), int16_t(a), uint16_t(b - 1 - a));
        }
    }
}

// With strictly rising levels the bin of an x inside [levels[0], levels[last]) is the smallest
// k with x < levels[k + 1], which is the number of inner boundaries levels[1 .. last - 1] at or
// below x. Summed over a row, the pixels whose bin is k or more are the x inside the levels
// with x >= levels[k] (for k = 0: all x inside). So the scan runs boundary by boundary over the
// whole row rather than pixel by pixel: atLeast(k), the number of x with levels[k] <= x <
// levels[last], is one vector count of the row (the kernel table's countInSpan16s, with the
// boundaries clamped as in the direct comparison), and bin k receives atLeast(k) -
// atLeast(k + 1), with atLeast(last) = 0. An x outside the levels is in no atLeast and adds 0.
// The differences are taken per row, where atLeast falls with k, and added modulo 2^32.
void HistogramLinear_16s(const int16_t* src, int32_t step, ImageSize roi, const int32_t* levels,
                         int32_t levelCount, uint32_t* hist) {
    CountInSpan16sFn* const countInSpan = statsKernels.countInSpan16s;
    const int32_t last = levelCount - 1;
    const int32_t end = clampBoundary(levels[last]);
    for (int32_t y = 0; y < roi.height; ++y) {
        const int16_t* row = rowAt(src, y, step);
        auto atLeast = [&](int32_t k) {
            const int32_t a = clampBoundary(levels[k]);
            return a < end ? countInSpan(row, size_t(roi.width), int16_t(a), uint16_t(end - 1 - a)) : 0u;
        };
        uint32_t above = atLeast(0);
        for (int32_t k = 0; k < last; ++k) {
            const uint32_t next = k + 1 < last ? atLeast(k + 1) : 0u;
            hist[k] += above - next;
            above = next;
        }
    }
}

// Halving search over the bins [base, base + span), which always hold x's bin when x lies
// inside the levels: the part from base + half up starts at levels[base + half], so x below it
// keeps the lower part, otherwise the upper one. The lower part is taken as span - half bins
// (at least half, still holding x's bin), so the span runs through the same values for every x
// and the loop's trip count is predictable; only base depends on x, through a selection.
// base + span never exceeds levelCount - 1, so every level read lies inside the array and the
// final base is a valid bin; as in the linear scan, an x outside the levels adds 0.
void HistogramBinary_16s(const int16_t* src, int32_t step, ImageSize roi, const int32_t* levels,
                         int32_t levelCount, uint32_t* hist) {
    const int32_t last = levelCount - 1;
    for (int32_t y = 0; y < roi.height; ++y) {
        const int16_t* row = rowAt(src, y, step);
        for (int32_t i = 0; i < roi.width; ++i) {
            const int32_t x = loadElem<int16_t>(row, i);
            int32_t base = 0;
            for (int32_t span = last; span > 1; span -= span / 2) {
                const int32_t half = span / 2;
                base = x < levels[base + half] ? base : base + half;
            }
            hist[base] += insideLevels(x, levels[0], levels[last]);
        }
    }
}

// One counter per value, then the counters turned into running totals: counters[i] becomes
// the number of pixels with a value up to i - 32768. A bin [a, b) then holds
// below(b) - below(a), where below(t) counts the values under t. All sums wrap modulo 2^32,
// and so does the difference, which therefore equals the bin's count modulo 2^32 however many
// pixels there are; the cost per bin is constant, even for bins that overlap.
void HistogramLookup_16s(const int16_t* src, int32_t step, ImageSize roi, const int32_t* levels,
                         int32_t levelCount, uint32_t* hist, uint32_t* counters) {
    std::memset(counters, 0, size_t(kHistogramValueCount) * sizeof(uint32_t));
    for (int32_t y = 0; y < roi.height; ++y) {
        const int16_t* row = rowAt(src, y, step);
        for (int32_t i = 0; i < roi.width; ++i) ++counters[counterIndex(loadElem<int16_t>(row, i))];
    }
    for (int32_t v = 1; v < kHistogramValueCount; ++v) counters[v] += counters[v - 1];

    // Values under t: the running total through t - 1, whose counter is t - 1 + 32768.
    auto below = [counters](int32_t t) { return t == kLowestBoundary ? 0u : counters[t + 32767]; };
    for (int32_t k = 0; k + 1 < levelCount; ++k) {
        const int32_t a = clampBoundary(levels[k]);
        const int32_t b = clampBoundary(levels[k + 1]);
        if (a < b) hist[k] += below(b) - below(a);
    }
}

}  // namespace kelvor
