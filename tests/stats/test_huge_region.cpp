// A region of more than 2^32 pixels of one value: rows one byte apart over a small buffer. The
// counts wrap modulo 2^32 instead of overflowing a signed counter. Too slow for the sanitizer
// build, so it runs in the plain build only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "frame/generic_ops.h"

namespace {

// 65543 x 65537 = 4295491591 pixels = 2^32 + 524295.
constexpr int32_t kWidth = 65543;
constexpr int32_t kHeight = 65537;
constexpr int64_t kPixels = int64_t{kWidth} * kHeight;
constexpr Nuqi32s kWrapped = Nuqi32s(kPixels - (int64_t{1} << 32));
static_assert(kPixels > (int64_t{1} << 32) && kWrapped == 524295);

#if defined(__SANITIZE_ADDRESS__)
#define SKIP_UNDER_SANITIZER() GTEST_SKIP() << "more than 2^32 pixels: plain build only"
#else
#define SKIP_UNDER_SANITIZER() (void)0
#endif

TEST(HugeRegion, RangeCountWraps) {
    SKIP_UNDER_SANITIZER();
    const std::vector<Nuqi8u> bytes(size_t(kWidth) + kHeight - 1, 42);
    Nuqi32s count = -1;
    ASSERT_EQ(generic::CountInRange_8u_C1R(bytes.data(), 1, {kWidth, kHeight}, &count, 42, 42), StatusOk);
    EXPECT_EQ(count, kWrapped);
}

// Both bytes 0x01: every 16-bit element is 257, at even and odd addresses alike.
class HugeHistogram : public ::testing::Test {
protected:
    Status run(const Nuqi32s* levels, int32_t levelCount, Nuqi32s* hist) {
        return generic::HistogramRange_16s_C1R(reinterpret_cast<const Nuqi16s*>(bytes_.data()), 1, {kWidth, kHeight},
                                               hist, levels, levelCount);
    }
    std::vector<unsigned char> bytes_ = std::vector<unsigned char>(2 * size_t(kWidth) + kHeight - 1, 0x01);
};

// Three levels that do not rise take the direct comparison at any pixel count.
TEST_F(HugeHistogram, DirectComparisonWraps) {
    SKIP_UNDER_SANITIZER();
    const Nuqi32s levels[3] = {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 257};
    Nuqi32s hist[2] = {-1, -1};
    ASSERT_EQ(run(levels, 3, hist), StatusOk);
    EXPECT_EQ(hist[0], kWrapped);
    EXPECT_EQ(hist[1], 0);
}

// Seven rising levels take the lookup table here: its counter and its running totals wrap.
TEST_F(HugeHistogram, LookupTableWraps) {
    SKIP_UNDER_SANITIZER();
    const Nuqi32s levels[7] = {-32768, 0, 100, 257, 258, 1000, 32767};
    Nuqi32s hist[6] = {-1, -1, -1, -1, -1, -1};
    ASSERT_EQ(run(levels, 7, hist), StatusOk);
    const Nuqi32s want[6] = {0, 0, 0, kWrapped, 0, 0};
    EXPECT_TRUE(std::equal(hist, hist + 6, want)) << ::testing::PrintToString(hist);
}

}  // namespace
