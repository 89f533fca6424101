// The factor rule of resize by size: for every source and wanted size up to a bound, and for
// sizes near the tool's largest, the library's size rule trunc(size * F + 1e-7) gives the size.
#include <gtest/gtest.h>

#include <cmath>

#include "sizing/resize_factor.h"

namespace {

TEST(ResizeFactor, LandsOnEverySizeUpToAThousand) {
    for (int32_t from = 1; from <= 1000; ++from)
        for (int32_t to = 1; to <= 1000; ++to)
            ASSERT_EQ(kelvorResizedSize(from, kelvorResizeFactor(from, to)), to) << from << " -> " << to;
    // The quotient lands on every one of these sizes, and it is the factor: the Python package's
    // factor_for_size is checked against the same quotients (tests/python/test_values.py).
    for (int32_t from = 1; from <= 1000; ++from)
        for (int32_t to = 1; to <= 1000; ++to)
            ASSERT_EQ(kelvorResizeFactor(from, to), double(to) / double(from)) << from << " -> " << to;
}

TEST(ResizeFactor, LandsNearTheLargestSizes) {
    const int32_t big = 1 << 24;
    for (const int32_t from : {1, 3, 1411, 99991, big - 1, big})
        for (int32_t to = big - 2000; to <= big; ++to)
            ASSERT_EQ(kelvorResizedSize(from, kelvorResizeFactor(from, to)), to) << from << " -> " << to;
    for (const int32_t from : {big - 1, big})
        for (int32_t to = 1; to <= 2000; ++to)
            ASSERT_EQ(kelvorResizedSize(from, kelvorResizeFactor(from, to)), to) << from << " -> " << to;
}

TEST(ResizeFactor, TheFactorIsTheQuotientAndOutOfRangeSizesGiveZero) {
    EXPECT_EQ(kelvorResizeFactor(1411, 1000), 1000.0 / 1411.0);
    EXPECT_EQ(kelvorResizeFactor(4, 2), 0.5);
    EXPECT_EQ(kelvorResizeFactor(0, 5), 0.0);
    EXPECT_EQ(kelvorResizeFactor(5, 0), 0.0);
    EXPECT_EQ(kelvorResizeFactor((1 << 24) + 1, 5), 0.0);
    // The size rule itself: 1e-7 lifts a product just below a whole number.
    EXPECT_EQ(kelvorResizedSize(1411, 0.7087), 999);
    EXPECT_EQ(kelvorResizedSize(10, 0.29999999), 2);
    EXPECT_EQ(kelvorResizedSize(10, 0.299999999999), 3);
    EXPECT_EQ(kelvorResizedSize(512, 1e9), -1);
    EXPECT_EQ(kelvorResizedSize(512, NAN), -1);
}

}  // namespace
