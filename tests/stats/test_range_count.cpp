// The range count: its own check order (step before size), the untouched cell on failure, and
// exact agreement with a plain count over random images and ranges.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "frame/generic_ops.h"
#include "stats/reference.h"
#include "support/guarded_image.h"

namespace {

using testimg::GuardedImage;

// No count is negative here, so a cell still holding this value was not written.
constexpr Nuqi32s kSentinel = -12345;

struct CheckCase {
    const char* what;
    bool nullSrc, nullCount;
    ImageSize roi;
    int32_t step;
    // Both bounds are inclusive: lower equal to upper is a valid range of one value, and only
    // lower above upper is an error.
    Nuqi8u lower, upper;
    Status expect;
};

// Rows with several faults fix the order null, step, size, range. A zero step with zero width
// reports the step here, while the range histogram reports the size first, so the two exports
// cannot share one check routine unchanged.
const CheckCase kChecks[] = {
    {"null src beats everything", true, false, {0, 0}, 0, 200, 100, StatusNullPointerError},
    {"null count beats zero step", false, true, {4, 3}, 0, 0, 255, StatusNullPointerError},
    {"zero step beats zero width", false, false, {0, 3}, 0, 0, 255, StatusStepError},
    {"zero step beats zero height", false, false, {4, 0}, 0, 0, 255, StatusStepError},
    {"negative step", false, false, {4, 3}, -1, 0, 255, StatusStepError},
    {"zero width", false, false, {0, 3}, 8, 0, 255, StatusSizeError},
    {"size beats range", false, false, {4, -2}, 8, 200, 100, StatusSizeError},
    {"lower above upper", false, false, {4, 3}, 8, 200, 100, StatusRangeError},
    {"lower one above upper", false, false, {4, 3}, 8, 101, 100, StatusRangeError},
};

TEST(CountInRange, ChecksLeaveTheCell) {
    // The 4 x 3 region at a step of 8 reaches 2 * 8 + 4 = 20 bytes, within these 32.
    const Nuqi8u img[32] = {};
    for (const CheckCase& c : kChecks) {
        Nuqi32s count = kSentinel;
        const Status s = generic::CountInRange_8u_C1R(c.nullSrc ? nullptr : img, c.step, c.roi,
                                                      c.nullCount ? nullptr : &count, c.lower, c.upper);
        EXPECT_EQ(s, c.expect) << c.what;
        EXPECT_EQ(count, kSentinel) << c.what;
    }
}

TEST(CountInRange, OnePixel) {
    for (int v : {0, 1, 77, 254, 255}) {
        // The image is this single byte, and its value also serves as both bounds, so it must be
        // counted.
        const Nuqi8u px = Nuqi8u(v);
        Nuqi32s count = kSentinel;
        ASSERT_EQ(generic::CountInRange_8u_C1R(&px, 1, {1, 1}, &count, px, px), StatusOk);
        EXPECT_EQ(count, 1) << v;
        for (int other : {v - 1, v + 1}) {
            // -1 and 256 do not fit a byte and would wrap to 255 and 0, which are not neighbours
            // of the pixel.
            if (other < 0 || other > 255) continue;
            // The cell still holds the 1 from the matching call, so the expected 0 has to be
            // written, not just left alone.
            ASSERT_EQ(generic::CountInRange_8u_C1R(&px, 1, {1, 1}, &count, Nuqi8u(other), Nuqi8u(other)), StatusOk);
            EXPECT_EQ(count, 0) << v << " against " << other;
        }
    }
}

TEST(CountInRange, FullRangeCountsEveryPixel) {
    std::mt19937 rng(5201);
    GuardedImage<uint8_t> img(333, 17, 341, 64, 0);
    img.fillRandom(rng);
    Nuqi32s count = kSentinel;
    ASSERT_EQ(generic::CountInRange_8u_C1R(img.ptr(), img.step(), {333, 17}, &count, 0, 255), StatusOk);
    // 5661 pixels; the 8 bytes between one row's end and the next row's start must not be counted.
    EXPECT_EQ(count, 333 * 17);
}

// Ranges at both ends of the value scale, single values, and wide and narrow ones, over widths
// around the vector (16) and block (192) lengths with padded, odd and overlapping steps.
TEST(CountInRange, MatchesPlainCount) {
    std::mt19937 rng(5202);
    const int32_t widths[] = {1, 3, 16, 17, 191, 192, 193, 400, 1000};
    const int32_t heights[] = {1, 4};
    const int32_t pads[] = {0, 1, 13};
    // 0..127 and 128..255 meet where the top bit of a byte changes, so a comparison that treats
    // bytes as signed would fail on them.
    const int ranges[][2] = {{0, 0}, {255, 255}, {0, 255}, {0, 127}, {128, 255}, {1, 254},
                             {100, 100}, {37, 201}, {254, 255}, {0, 1}};
    for (int32_t w : widths)
        for (int32_t h : heights)
            for (int32_t pad : pads) {
                // The pad is added to each row's step, so 0 packs the rows together.
                GuardedImage<uint8_t> img(w, h, testimg::stepFor<uint8_t>(w, pad), 64, 0);
                img.fillRandom(rng);
                for (const auto& r : ranges) {
                    const Nuqi8u lo = Nuqi8u(r[0]), hi = Nuqi8u(r[1]);
                    // Reset for each range, so a result left over from the previous one cannot
                    // pass.
                    Nuqi32s count = kSentinel;
                    ASSERT_EQ(generic::CountInRange_8u_C1R(img.ptr(), img.step(), {w, h}, &count, lo, hi), StatusOk);
                    EXPECT_EQ(count, statsref::countInRange(img, lo, hi))
                        << "w" << w << " h" << h << " pad" << pad << " range " << r[0] << ".." << r[1];
                }
            }
    // 30 rows of 500 pixels, 3 bytes apart, cover only 29 * 3 + 500 = 587 bytes but make 15000
    // pixels; a shared byte counts once for each row it lies in.
    GuardedImage<uint8_t> overlap(500, 30, 3, 64, 0);
    overlap.fillRandom(rng);
    Nuqi32s count = kSentinel;
    ASSERT_EQ(generic::CountInRange_8u_C1R(overlap.ptr(), 3, {500, 30}, &count, 50, 150), StatusOk);
    EXPECT_EQ(count, statsref::countInRange(overlap, 50, 150));
}

}  // namespace
