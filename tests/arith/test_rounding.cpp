// The rounding helpers and the region fill: roundShiftEven (also used by the JPEG quantization),
// roundEvenSat16s with its documented quirk, setRegion_8u / setRegion_16s.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "arith/arith_reference.h"
#include "arith/round_even_sat.h"
#include "arith/round_shift_even.h"
#include "arith/set_region.h"
#include "support/guarded_image.h"

namespace {

// One input of roundShiftEven: x divided by 2^s must come out as expected, rounded to the nearest
// integer with ties going to the even neighbour.
struct ShiftCase {
    int32_t x, s, expected;
};
// With s = 2, 6 is 1.5 and 10 is 2.5, and both ties land on 2. For {-1, 5} a plain arithmetic
// shift would give -1, but the nearest integer is 0. At s = 30, 1 << 29 is exactly one half and
// gives 0, while one more gives 1.
const ShiftCase kShiftCases[] = {
    {3, 1, 2},   {5, 1, 2},    {-3, 1, -2},   {-5, 1, -2},   {1, 1, 0},    {-1, 1, 0},
    {6, 2, 2},   {10, 2, 2},   {7, 2, 2},     {9, 2, 2},     {-6, 2, -2},  {-10, 2, -2},
    {2, 2, 0},   {-2, 2, 0},   {14, 2, 4},    {-14, 2, -4},  {0, 5, 0},    {-1, 5, 0},
    {1 << 30, 30, 1},   {1 << 30, 16, 16384},  {-(1 << 30), 30, -1},   {(1 << 29), 30, 0},
    {(1 << 29) + 1, 30, 1},  {3 << 28, 30, 1},  {-(3 << 28), 30, -1},  {65535, 16, 1},  {-65536, 16, -1},
};

TEST(RoundShiftEven, WorkedValues) {
    for (const ShiftCase& c : kShiftCases)
        EXPECT_EQ(kelvor::roundShiftEven(c.x, c.s), c.expected) << c.x << " >> " << c.s;
}

// Against exact rounding for every shift the exports use, on random values and on every value
// next to a multiple of half a step (where ties and their neighbours sit).
TEST(RoundShiftEven, MatchesExactRounding) {
    std::mt19937 rng(99);
    for (int32_t s = 1; s <= 30; ++s) {
        for (int i = 0; i < 2000; ++i) {
            // The remainder can be 2^31, which int32_t cannot hold, so the subtraction is done in
            // 64 bits before narrowing.
            int32_t x = int32_t(int64_t(rng() % ((2u << 30) + 1u)) - (int64_t{1} << 30));  // [-2^30, 2^30]
            if (i % 2) {
                const int32_t half = int32_t{1} << (s - 1);
                // The division truncates, leaving a multiple of half; odd multiples are ties. With
                // s = 3, half is 4 and x = 13 becomes 11, 12 or 13, which must round to 1, 2 (the
                // tie 1.5) and 2.
                x = (x / half) * half + int32_t(rng() % 3) - 1;  // a multiple of the half, or one off
            }
            ASSERT_EQ(kelvor::roundShiftEven(x, s), ref::scaleExact(x, s)) << x << " >> " << s;
        }
    }
}

struct RoundCase {
    double y;
    int32_t expected;
};
// Adding 0.5 to 0.49999999999999994 in double precision gives exactly 1.0, hence the expected 1
// rather than the nearest integer 0. Results beyond 16 bits saturate: 32767.5 stays at 32767.
const RoundCase kRoundCases[] = {
    {0.0, 0},        {-0.0, 0},       {0.5, 0},          {-0.5, 0},        {1.5, 2},
    {2.5, 2},        {-1.5, -2},      {-2.5, -2},        {3.5, 4},         {-3.5, -4},
    {0.49999999999999994, 1},         {-0.49999999999999994, -1},          // half added away from zero
    {2.5000000000000004, 3},          {2.4999999999999996, 2},              {1.4999999999999998, 1},
    {32766.5, 32766}, {32766.49, 32766}, {32766.51, 32767}, {32767.0, 32767}, {32767.5, 32767},
    {40000.0, 32767}, {-32767.5, -32768}, {-32768.0, -32768}, {-32768.5, -32768}, {-1e9, -32768},
    {1e9, 32767},    {2147483646.0, 32767}, {-2147483646.0, -32768}, {1e-300, 0}, {-4.9e-324, 0},
};

TEST(RoundEvenSat16s, WorkedValues) {
    for (const RoundCase& c : kRoundCases) {
        EXPECT_EQ(kelvor::roundEvenSat16s(c.y), c.expected) << c.y;
        // The model is held to the same table because the random test below uses it as its
        // reference.
        EXPECT_EQ(ref::roundEvenSat16s(c.y), c.expected) << "model, " << c.y;
    }
}

// The branch-free form against the documented steps, on halves, their neighbours one ulp away,
// and random values, throughout the range the constant division produces (|y| < 2^31 - 1).
TEST(RoundEvenSat16s, MatchesTheSteps) {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> wide(-70000.0, 70000.0);
    std::uniform_real_distribution<double> huge(-2147483646.0, 2147483646.0);
    for (int i = 0; i < 200000; ++i) {
        double y;
        switch (i % 4) {
            // Spans -35000 to 35000 in steps of one half, so it passes both saturation limits.
            case 0: y = double(int64_t(rng() % 140001) - 70000) / 2.0; break;  // integers and halves
            // Stepping down from 0.5 yields 0.49999999999999994, the input where the rounding
            // quirk shows.
            case 1: y = std::nextafter(double(int64_t(rng() % 140001) - 70000) / 2.0, (rng() & 1) ? 1e9 : -1e9); break;
            case 2: y = wide(rng); break;
            default: y = huge(rng); break;
        }
        // Hexfloat keeps neighbouring doubles distinguishable in a failure message.
        ASSERT_EQ(kelvor::roundEvenSat16s(y), ref::roundEvenSat16s(y)) << std::hexfloat << y;
    }
}

// Null is reported before a bad size, and size before a bad step: the first call violates all
// three, the second only the last two. The sums of 10 check that rejected calls wrote nothing.
TEST(SetRegion, ChecksInTheExportsOrder) {
    Nuqi16s px[4] = {1, 2, 3, 4};
    Nuqi8u bytes[4] = {1, 2, 3, 4};
    EXPECT_EQ(kelvor::setRegion_16s(0, nullptr, 0, {0, 0}), StatusNullPointerError);
    EXPECT_EQ(kelvor::setRegion_16s(0, px, 0, {0, 1}), StatusSizeError);
    EXPECT_EQ(kelvor::setRegion_16s(0, px, 0, {2, 1}), StatusStepError);
    EXPECT_EQ(kelvor::setRegion_8u(0, nullptr, 0, {0, 0}), StatusNullPointerError);
    EXPECT_EQ(kelvor::setRegion_8u(0, bytes, 4, {4, -1}), StatusSizeError);
    EXPECT_EQ(kelvor::setRegion_8u(0, bytes, -4, {4, 1}), StatusStepError);
    EXPECT_EQ(px[0] + px[1] + px[2] + px[3], 10);
    EXPECT_EQ(bytes[0] + bytes[1] + bytes[2] + bytes[3], 10);
}

TEST(SetRegion, FillsOnlyTheRegion) {
    for (int32_t width : {1, 63, 64, 65, 200}) {
        // The step is odd, so successive rows alternate between odd and even addresses.
        testimg::GuardedImage<Nuqi16s> img16(width, 3, width * 2 + 5, 65);
        EXPECT_EQ(kelvor::setRegion_16s(-2, img16.ptr(), img16.step(), {width, 3}), StatusOk);
        testimg::GuardedImage<Nuqi8u> img8(width, 3, width + 3);
        EXPECT_EQ(kelvor::setRegion_8u(7, img8.ptr(), img8.step(), {width, 3}), StatusOk);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < width; ++x) {
                // As 16 bits, -2 is 0xFFFE, whose two bytes differ, so a fill repeating a single
                // byte would fail here.
                ASSERT_EQ(img16.get(x, y), -2);
                ASSERT_EQ(img8.get(x, y), 7);
            }
        std::string where;
        // The pixel loop covers only the region; the canaries reveal writes outside it.
        EXPECT_TRUE(img16.canariesIntact(&where)) << where;
        EXPECT_TRUE(img8.canariesIntact(&where)) << where;
    }
}

}  // namespace
