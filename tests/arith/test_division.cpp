// The two divisions: worked values, substitutes and the warning of the float division, the
// scale-factor extremes of the constant division, and both against their models on random
// images.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "arith/arith_cases.h"
#include "arith/arith_reference.h"
#include "arith/compare_bytes.h"
#include "frame/generic_ops.h"

namespace {

using testimg::GuardedImage;

constexpr float kInf = std::numeric_limits<float>::infinity();
// The smallest int32_t has no positive counterpart in 32 bits, so a scale factor of this value
// cannot simply be negated in that type.
constexpr int32_t kMinSf = std::numeric_limits<int32_t>::min();
constexpr int32_t kMaxSf = std::numeric_limits<int32_t>::max();
// Comparing bits tells -0 from +0 and makes NaN results comparable, neither of which == on floats
// can do.
uint32_t bitsOf(float f) { return std::bit_cast<uint32_t>(f); }

// --- float division ------------------------------------------------------------------------------

TEST(Div32f, ZeroDivisorsGetSubstitutesAndWarn) {
    const float divisor[4] = {0.0f, -0.0f, 2.0f, std::numeric_limits<float>::quiet_NaN()};
    float srcDst[4] = {3.0f, -3.0f, 3.0f, 1.0f};
    EXPECT_EQ(generic::Div_32f_C1IR(divisor, 16, srcDst, 16, {4, 1}), StatusDivideByZeroWarning);
    // Only the sign of the dividend picks the infinity. IEEE division would give +infinity for -3
    // / -0 and NaN for 1 / NaN, so both of those results come from the substitution.
    EXPECT_EQ(srcDst[0], kInf);
    EXPECT_EQ(srcDst[1], -kInf);  // the sign of the zero divisor plays no part
    EXPECT_EQ(srcDst[2], 1.5f);
    EXPECT_EQ(srcDst[3], kInf);  // a NaN divisor counts as zero
}

TEST(Div32f, ZeroOrNaNOverZeroIsTheNegativeQuietNaN) {
    const float divisor[3] = {0.0f, -0.0f, 0.0f};
    float srcDst[3] = {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN()};
    EXPECT_EQ(generic::Div_32f_C1IR(divisor, 12, srcDst, 12, {3, 1}), StatusDivideByZeroWarning);
    // A zero or NaN dividend is neither above nor below 0, which leaves the third substitute. The
    // NaN dividend does not keep its own bits here, unlike over an ordinary divisor.
    for (float v : srcDst) EXPECT_EQ(bitsOf(v), ref::kZeroOverZeroBits);
}

TEST(Div32f, NoZeroDivisorNoWarning) {
    // 1e-45f becomes the smallest subnormal, which is not zero: 1e30 over it overflows to
    // infinity, yet the status stays StatusOk. An infinite result alone is therefore no sign of a
    // warning.
    const float divisor[3] = {4.0f, -kInf, 1e-45f};
    float srcDst[3] = {1.0f, 5.0f, 1e30f};
    EXPECT_EQ(generic::Div_32f_C1IR(divisor, 12, srcDst, 12, {3, 1}), StatusOk);
    EXPECT_EQ(srcDst[0], 0.25f);
    EXPECT_EQ(bitsOf(srcDst[1]), 0x80000000u);  // 5 / -inf = -0
    EXPECT_EQ(srcDst[2], kInf);                  // overflow
}

// The warning comes from the first row; every later row is still divided.
TEST(Div32f, WarningFromTheFirstRowAfterAllRows) {
    GuardedImage<float> divisor(5, 4, 23), srcDst(5, 4, 21);  // odd steps: unaligned floats
    // The only zero divisor is in row 0, so the warning has to survive three later rows that have
    // none.
    divisor.fill([](int32_t x, int32_t y) { return x == 2 && y == 0 ? 0.0f : 2.0f; });
    srcDst.fill([](int32_t x, int32_t y) { return float(x + 10 * y); });
    EXPECT_EQ(generic::Div_32f_C1IR(divisor.ptr(), divisor.step(), srcDst.ptr(), srcDst.step(), {5, 4}),
              StatusDivideByZeroWarning);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(srcDst.get(x, y), x == 2 && y == 0 ? kInf : float(x + 10 * y) / 2.0f) << x << "," << y;
    EXPECT_TRUE(srcDst.canariesIntact());
}

// The divisor image passed again as srcDst: every element over itself.
TEST(Div32f, SameBufferAsBothOperands) {
    // Each quotient overwrites its own divisor, so an element's divisor must be read and tested
    // before the result is stored. The two zeros cause the warning; infinity over infinity does
    // not.
    float px[5] = {3.0f, -0.0f, kInf, -7.5f, 0.0f};
    EXPECT_EQ(generic::Div_32f_C1IR(px, 20, px, 20, {5, 1}), StatusDivideByZeroWarning);
    EXPECT_EQ(px[0], 1.0f);
    EXPECT_EQ(bitsOf(px[1]), ref::kZeroOverZeroBits);
    EXPECT_TRUE(std::isnan(px[2]));  // inf / inf
    EXPECT_EQ(px[3], 1.0f);
    EXPECT_EQ(bitsOf(px[4]), ref::kZeroOverZeroBits);
}

// A quarter of the values come from the special list, a quarter are arbitrary bit patterns (NaNs,
// infinities and subnormals among them), and half are ordinary quotients from -10000 to 10000.
float anyFloat(std::mt19937& rng) {
    static const float kSpecial[] = {0.0f, -0.0f, 1.0f, -1.0f, 2.0f, 3.0f, -3.0f, 0.1f, kInf, -kInf,
                                     std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min(),
                                     std::numeric_limits<float>::min(), std::numeric_limits<float>::max(), 1e-30f,
                                     -1e30f};
    switch (rng() % 4) {
        case 0: return kSpecial[rng() % std::size(kSpecial)];
        case 1: return std::bit_cast<float>(uint32_t(rng()));
        default: return float(int32_t(rng() % 20001) - 10000) / float(1 + rng() % 64);
    }
}

TEST(Div32f, MatchesModelOnRandomImages) {
    // A fixed seed gives the same sequence on every platform, so a failing round can be repeated.
    std::mt19937 rng(2024);
    for (int round = 0; round < 20; ++round) {
        for (const cases::Shape& s : cases::shapes(uint32_t(round) * 17u + 1u)) {
            SCOPED_TRACE(cases::describe(s));
            auto divisor = cases::imageOf<float>(s, 0);
            auto srcDst = cases::imageOf<float>(s, 1);
            divisor.fill([&](int32_t, int32_t) { return anyFloat(rng); });
            srcDst.fill([&](int32_t, int32_t) { return anyFloat(rng); });
            const auto divisorBefore = divisor.snapshot();
            // The model works in place on a copy of the whole allocation. Bytes outside the region
            // keep their old values in it, so a stray write by the export shows up as a
            // difference.
            auto expected = srcDst.snapshot();
            const ref::View<float> d{divisor.elemAddr(0, 0), divisor.step()};
            // The copy lives at another address, so the origin is carried over as the byte offset
            // of element (0, 0) within the allocation.
            const ref::View<float> out{expected.data() + (srcDst.elemAddr(0, 0) - srcDst.bytes()), srcDst.step()};
            bool anyZero = false;
            for (int32_t y = 0; y < s.height; ++y)
                for (int32_t x = 0; x < s.width; ++x) {
                    const float dv = d.get(x, y);
                    // Must stay the same condition as the one for substitutes in ref::div32f.
                    // Images without such a divisor have to return StatusOk, so a needless warning
                    // fails as well.
                    anyZero |= dv == 0.0f || std::isnan(dv);
                    out.set(x, y, ref::div32f(out.get(x, y), dv));
                }
            ASSERT_EQ(generic::Div_32f_C1IR(divisor.ptr(), divisor.step(), srcDst.ptr(), srcDst.step(),
                                            {s.width, s.height}),
                      anyZero ? StatusDivideByZeroWarning : StatusOk);
            ASSERT_TRUE(divisor.snapshot() == divisorBefore);
            // Bit for bit, NaN quotients too: a NaN dividend keeps its payload through the double
            // model as through the float division, and inf / inf gives the default NaN in both.
            ASSERT_TRUE(testimg::sameBytes(srcDst.snapshot(), expected, size_t(srcDst.elemAddr(0, 0) - srcDst.bytes())));
        }
    }
}

// --- division by a constant ---------------------------------------------------------------------

struct DivCCase {
    const char* what;
    // The divisor comes first and the pixel second, the reverse of the order in the descriptions.
    int16_t value, pixel;
    int32_t sf;
    int16_t expected;
};
// Ties go to even: 5 / 2 is 2.5, which the model moves to 3, finds odd and exactly a half away,
// and takes back to 2. For 7 / 2, 3.5 moves to 4, which is even and stays.
const DivCCase kDivCCases[] = {
    {"5 / 2", 2, 5, 0, 2},
    {"7 / 2", 2, 7, 0, 4},
    {"-5 / 2", 2, -5, 0, -2},
    {"-32768 / -1 saturates", -1, -32768, 0, 32767},
    {"-32768 / 1", 1, -32768, 0, -32768},
    {"-499 / -998: product 0.49999999999999994 gives 1", -998, -499, 0, 1},
    {"525 / 210: product 2.5000000000000004 gives 3", 210, 525, 0, 3},
    {"16384 * 2 saturates", 1, 16384, -1, 32767},
    {"-32768 * 2 saturates", 1, -32768, -1, -32768},
    {"3 * 2", 1, 3, -1, 6},
    {"3 / 2 to even", 1, 3, 1, 2},
    {"5 / 2 to even", 1, 5, 1, 2},
    {"-3 / 2 to even", 1, -3, 1, -2},
    {"-32768 / -1 / 2^16 is exactly 1/2", -1, -32768, 16, 0},
    {"32767 / 1 / 2^15 rounds to 1", 1, 32767, 15, 1},
    {"-32768 / 1 / 2^15 is -1", 1, -32768, 15, -1},
    {"1 / 32767 * 2^40", 32767, 1, -40, 32767},
    {"-1 / 32767 * 2^40", 32767, -1, -40, -32768},
    {"0 / 32767 * 2^40", 32767, 0, -40, 0},
    {"1 / -32768 * 2^30: 32768 saturates", -32768, 1, -30, -32768},
    {"1 / -32768 * 2^29", -32768, 1, -29, -16384},
    {"3 / 32767 * 2^30 saturates through the pixel limit", 32767, 3, -30, 32767},
    {"1 / 3 * 2^16 = 21845.33", 3, 1, -16, 21845},
    {"-2 / 3 * 2^15 = -21845.33", 3, -2, -15, -21845},
    {"1 / 1 / 2^-14", 1, 1, -14, 16384},
};

TEST(DivC16s, WorkedValues) {
    for (const DivCCase& c : kDivCCases) {
        Nuqi16s px = c.pixel;
        EXPECT_EQ(generic::DivC_16s_C1IRSfs(c.value, &px, 2, {1, 1}, c.sf), StatusOk) << c.what;
        EXPECT_EQ(px, c.expected) << c.what;
        // Holding the model to the same written-out values keeps the random comparisons below from
        // resting on a model that is wrong in the same way as the library.
        EXPECT_EQ(ref::divC(c.pixel, c.value, c.sf), c.expected) << "model: " << c.what;
    }
}

// The paths that never form the power of two, and the ones right next to them, with a 0 pixel
// among the others: 0 stays 0 however large the scale.
TEST(DivC16s, ScaleFactorExtremes) {
    // Holds both ends of the range and the smallest nonzero magnitudes, which are the pixels that
    // decide where a scale factor starts to send everything to 0 or to the limits.
    const Nuqi16s pixels[6] = {1, -1, 0, 32767, -32768, 5};
    struct Expect {
        int32_t sf;
        int16_t value;
        Nuqi16s out[6];
    };
    // The largest quotient is 32768, and 32768 / 2^16 is a tie that goes to 0, so from 16 upwards
    // every pixel becomes 0; at 15 it still gives 1. The smallest nonzero quotient is 1 / 32768,
    // and times 2^30 that is already 32768, so from -30 downwards every nonzero pixel saturates by
    // its sign.
    const Expect kExpect[] = {
        {kMaxSf, 1, {0, 0, 0, 0, 0, 0}},
        {16, -1, {0, 0, 0, 0, 0, 0}},
        {15, -1, {0, 0, 0, -1, 1, 0}},
        {-30, 3, {32767, -32768, 0, 32767, -32768, 32767}},
        {-31, 3, {32767, -32768, 0, 32767, -32768, 32767}},
        {-31, -7, {-32768, 32767, 0, -32768, 32767, -32768}},
        {-2000, 32767, {32767, -32768, 0, 32767, -32768, 32767}},
        {kMinSf, -32768, {-32768, 32767, 0, -32768, 32767, -32768}},
    };
    for (const Expect& e : kExpect) {
        Nuqi16s px[6];
        // The call works in place, so each scale factor needs a fresh copy of the pixels.
        std::copy(std::begin(pixels), std::end(pixels), px);
        EXPECT_EQ(generic::DivC_16s_C1IRSfs(e.value, px, 12, {6, 1}, e.sf), StatusOk);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(px[i], e.out[i]) << "scaleFactor " << e.sf << ", pixel " << pixels[i];
    }
}

TEST(DivC16s, ZeroValueLeavesTheImage) {
    Nuqi16s px[3] = {1, 2, 3};
    EXPECT_EQ(generic::DivC_16s_C1IRSfs(0, px, 6, {3, 1}, 0), StatusDivideByZeroError);
    // Checks the three pixels in one number: 1 + 20 + 300.
    EXPECT_EQ(px[0] + 10 * px[1] + 100 * px[2], 321);
}

// Never returns 0, because a zero divisor would give StatusDivideByZeroError where the caller
// expects StatusOk. Half of the draws come from the list.
int16_t divisor16s(std::mt19937& rng) {
    static const int16_t kSpecial[] = {1, -1, 2, -2, 3, 7, -7, 210, -998, 1000, 32767, -32768, 181};
    if (rng() % 2) return kSpecial[rng() % std::size(kSpecial)];
    int16_t v = 0;
    while (v == 0) v = int16_t(uint16_t(rng()));
    return v;
}

TEST(DivC16s, MatchesModelOnRandomImages) {
    std::mt19937 rng(4242);
    for (int32_t sf : cases::scaleFactors()) {
        // The conversion to unsigned makes the product wrap instead of overflowing for extreme
        // scale factors; -1, for example, gives 2^32 - 4.
        for (const cases::Shape& s : cases::shapes(uint32_t(sf) * 13u + 9u)) {
            const int16_t value = divisor16s(rng);
            SCOPED_TRACE("scaleFactor " + std::to_string(sf) + ", value " + std::to_string(value) + ", " +
                         cases::describe(s));
            auto img = cases::imageOf<int16_t>(s, 1);
            img.fill([&](int32_t, int32_t) { return cases::value16s(rng); });
            auto expected = img.snapshot();
            const ref::View<int16_t> out{expected.data() + (img.elemAddr(0, 0) - img.bytes()), img.step()};
            // Every pixel is read through the same view just before it is replaced, so the
            // snapshot serves as both input and expected output.
            for (int32_t y = 0; y < s.height; ++y)
                for (int32_t x = 0; x < s.width; ++x) out.set(x, y, ref::divC(out.get(x, y), value, sf));
            ASSERT_EQ(generic::DivC_16s_C1IRSfs(value, img.ptr(), img.step(), {s.width, s.height}, sf), StatusOk);
            ASSERT_TRUE(testimg::sameBytes(img.snapshot(), expected, size_t(img.elemAddr(0, 0) - img.bytes())));
        }
    }
}

// Exact quotients k + 1/2 for every divisor pair that makes them, where the double product sits
// just above or below the half: the result follows the product, not the exact quotient.
TEST(DivC16s, NearHalvesFollowTheDoubleProduct) {
    std::mt19937 rng(8);
    for (int i = 0; i < 20000; ++i) {
        // An even divisor from 2 to 32000 in magnitude, of either sign, so that value / 2 below is
        // exact.
        const int16_t value = int16_t(2 * (1 + int32_t(rng() % 16000)) * ((rng() & 1) ? 1 : -1));
        const int32_t k = int32_t(rng() % 5) - 2;
        // Makes pixel / value exactly k + 1/2: value 210 with k = 2 gives 5 * 105 = 525, or 2.5.
        // The product can reach 80000, so it is formed in 32 bits and tested before it is
        // narrowed.
        const int32_t pixel = (2 * k + 1) * (value / 2);
        if (pixel < -32768 || pixel > 32767) continue;
        Nuqi16s px = Nuqi16s(pixel);
        ASSERT_EQ(generic::DivC_16s_C1IRSfs(value, &px, 2, {1, 1}, 0), StatusOk);
        // For -499 / -998 the product is 0.49999999999999994. Adding 0.5 rounds to 1.0 in double,
        // and as the product is not exactly 0.5 the tie step leaves the 1 alone, where the exact
        // quotient would give 0.
        ASSERT_EQ(px, ref::divC(Nuqi16s(pixel), value, 0)) << pixel << " / " << value;
    }
}

}  // namespace
