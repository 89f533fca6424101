// The histogram's method choice on the crossover examples and at pixel counts beyond 32 bits,
// and the strict-rise test.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "stats/histogram_method.h"

namespace {

using kelvor::HistogramMethod;

// One call of the chooser and the answer it must give. No image or level array is built, so pixel
// counts far too large to allocate can be tested too.
struct ChoiceCase {
    const char* what;
    int64_t pixels;
    // Counts boundaries, not bins: n levels enclose n - 1 bins.
    int32_t levelCount;
    bool rising;
    HistogramMethod expect;
};

// Held in 64 bits so that its square in the table, 4611686014132420609, is computed without
// overflow.
constexpr int64_t kMaxInt32 = std::numeric_limits<int32_t>::max();

// Many neighbouring rows sit one level or one pixel apart across a crossover. 112 * 112 is 12544
// pixels: 215 rising levels take the lookup table there and 214 do not, while 111 * 113, one pixel
// fewer, keeps 215 levels on binary search. A threshold moved in the chooser needs the rows on
// both sides of it changed.
const ChoiceCase kChoices[] = {
    {"112x112, 215 rising", 112 * 112, 215, true, HistogramMethod::LookupTable},
    {"112x112, 214 rising", 112 * 112, 214, true, HistogramMethod::BinarySearch},
    {"112x112, 27 rising", 112 * 112, 27, true, HistogramMethod::BinarySearch},
    {"112x112, 26 rising", 112 * 112, 26, true, HistogramMethod::LinearSearch},
    {"111x113, 215 rising", 111 * 113, 215, true, HistogramMethod::BinarySearch},
    {"32x32, 443 not rising", 32 * 32, 443, false, HistogramMethod::LookupTable},
    {"32x32, 442 not rising", 32 * 32, 442, false, HistogramMethod::DirectComparison},
    {"1023 pixels, a million levels not rising", 1023, 1000000, false, HistogramMethod::DirectComparison},
    {"12543 pixels, a million levels rising", 12543, 1000000, true, HistogramMethod::BinarySearch},
    {"1 pixel, 2 levels rising", 1, 2, true, HistogramMethod::LinearSearch},
    {"last rising band, 7 levels", 352 * 352, 7, true, HistogramMethod::LookupTable},
    {"last rising band, 6 levels", 352 * 352, 6, true, HistogramMethod::LinearSearch},
    {"just below the last rising band, 7 levels", 352 * 352 - 1, 7, true, HistogramMethod::LinearSearch},
    {"last other band, 7 levels", 288 * 288, 7, false, HistogramMethod::LookupTable},
    {"just below the last other band, 7 levels", 288 * 288 - 1, 7, false, HistogramMethod::DirectComparison},
    {"1920x1080, 16 rising", 1920 * 1080, 16, true, HistogramMethod::LookupTable},
    // Products a 32-bit multiplication would wrap, to negative values or to small ones: they
    // lie in the last band.
    {"46341x46341, 7 rising", 46341LL * 46341, 7, true, HistogramMethod::LookupTable},
    {"65536x65536, 7 not rising", 65536LL * 65536, 7, false, HistogramMethod::LookupTable},
    {"65536x65537, 6 not rising", 65536LL * 65537, 6, false, HistogramMethod::DirectComparison},
    {"largest region, 6 rising", kMaxInt32 * kMaxInt32, 6, true, HistogramMethod::LinearSearch},
    {"largest region, 7 rising", kMaxInt32 * kMaxInt32, 7, true, HistogramMethod::LookupTable},
};

TEST(HistogramMethod, CrossoverExamples) {
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the label names
    // the row that failed.
    for (const ChoiceCase& c : kChoices)
        EXPECT_EQ(kelvor::chooseHistogramMethod(c.pixels, c.levelCount, c.rising), c.expect) << c.what;
}

struct RiseCase {
    std::vector<int32_t> levels;
    bool rising;
};

TEST(HistogramMethod, StrictRise) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // {0, 20, 10, 30} falls only in the middle and {0, 1, 2, 3, 3} repeats only at the end, so a
    // check of the first and last levels, or one that stops a pair early, fails here. From kMin to
    // kMaxInt32 is 4294967295, too much for a 32-bit subtraction.
    const RiseCase cases[] = {
        {{0, 1}, true},
        {{kMin, kMaxInt32}, true},
        {{-5, 0, 7, 100000}, true},
        {{0, 0}, false},
        {{1, 0}, false},
        {{0, 10, 10, 20}, false},
        {{0, 20, 10, 30}, false},
        {{0, 1, 2, 3, 3}, false},
    };
    for (const RiseCase& c : cases)
        EXPECT_EQ(kelvor::levelsRiseStrictly(c.levels.data(), int32_t(c.levels.size())), c.rising)
            << ::testing::PrintToString(c.levels);
}

}  // namespace
