// The choice of the histogram counting method. The lookup table costs a fixed amount per call
// (clearing and summing 65536 counters) and little per pixel; the other methods cost nothing
// per call and more per pixel, growing with the number of levels. The crossover tables give,
// for each band of pixel counts, the level count above which the table pays off.
//
// The tables are kept exactly as they stand (tests/stats/test_histogram_method.cpp pins every
// band edge); the method never changes a count, only the time. The benchmark that measures
// them is bench/stats bench_stats BM_HistogramMethod: one method forced on a 1920x1080 16-bit
// image with strictly rising levels, so only the last band. On an AMD EPYC (x86-64, AVX2),
// minimum of 24 runs, it does not reproduce that band's limit of 6 levels: linear search took
// 0.65 ms at 16 levels and 1.09 ms at 26, direct comparison 0.66 ms at 16, the lookup table
// 1.08 ms at 16 and at 1024, so there the table only pays off from about 26 levels. Binary
// search took 8.1 ms at 16 levels and 19.1 ms at 256, slower than the lookup table at every
// level count measured. No other band is measured.
#include "stats/histogram_method.h"

#include <cstddef>
#include <iterator>

namespace kelvor {
namespace {

// Lower ends of the pixel-count bands: band i starts at entry i - 1 (band 0 is below the first
// entry). Each entry is a square, 112^2 .. 352^2 and 32^2 .. 288^2.
constexpr int64_t kRisingPixelBands[] = {12544, 16384, 20736, 25600, 30976, 43264, 50176, 65536, 123904};
constexpr int64_t kOtherPixelBands[] = {1024, 2304, 4096, 6400, 9216, 12544, 16384, 20736, 30976, 36864,
                                        50176, 82944};

// Level count that band i must exceed for the lookup table; band 0 never takes it.
constexpr int32_t kNever = 2147483647;
constexpr int32_t kRisingLevelLimits[] = {kNever, 214, 74, 38, 34, 22, 18, 14, 10, 6};
constexpr int32_t kOtherLevelLimits[] = {kNever, 442, 202, 114, 74, 54, 42, 30, 22, 18, 14, 10, 6};

static_assert(std::size(kRisingLevelLimits) == std::size(kRisingPixelBands) + 1);
static_assert(std::size(kOtherLevelLimits) == std::size(kOtherPixelBands) + 1);

// Number of band starts at or below pixelCount: the index of pixelCount's band.
template <size_t N> size_t bandOf(const int64_t (&starts)[N], int64_t pixelCount) {
    size_t i = 0;
    while (i < N && starts[i] <= pixelCount) ++i;
    return i;
}

// Above this many levels the binary search beats the linear scan (kept as it stands; on the
// machine above, BM_HistogramMethod has linear search at 1.09 ms for 26 levels against binary
// search at 8.1 ms for 16).
constexpr int32_t kLinearSearchMaxLevels = 26;

}  // namespace

bool levelsRiseStrictly(const int32_t* levels, int32_t levelCount) {
    for (int32_t k = 0; k + 1 < levelCount; ++k)
        if (!(levels[k] < levels[k + 1])) return false;
    return true;
}

HistogramMethod chooseHistogramMethod(int64_t pixelCount, int32_t levelCount, bool strictlyRising) {
    if (strictlyRising) {
        if (levelCount > kRisingLevelLimits[bandOf(kRisingPixelBands, pixelCount)])
            return HistogramMethod::LookupTable;
        return levelCount > kLinearSearchMaxLevels ? HistogramMethod::BinarySearch
                                                   : HistogramMethod::LinearSearch;
    }
    if (levelCount > kOtherLevelLimits[bandOf(kOtherPixelBands, pixelCount)]) return HistogramMethod::LookupTable;
    return HistogramMethod::DirectComparison;
}

}  // namespace kelvor
