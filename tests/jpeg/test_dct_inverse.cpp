// Inverse block step: dequantization, inverse DCT and level shift. Worked coefficients, the
// defined wrap-around, the literal model on random coefficients and tables, the textbook
// inverse DCT, the round trip through the forward step, and the interleaved argument checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>

#include "dct_reference.h"
#include "frame/generic_ops.h"
#include "jpeg_fixtures.h"
#include "support/guarded_image.h"
#include "support/test_heap.h"
#include "support/test_names.h"

namespace {

using jpegtest::Samples;
using jpegtest::Table;

Samples runInverse(const ref::Block& coef, const Table& t) {
    Samples out{};
    EXPECT_EQ(generic::DCTQuantInv8x8LS_JPEG_16s8u_C1R(coef.data(), out.data(), 8, t.data()), StatusOk);
    return out;
}

ref::Block single(int index, int16_t value) {
    ref::Block b{};
    b[index] = value;
    return b;
}

TEST(InverseDct, AllZeroGivesMidGrey) {
    EXPECT_EQ(runInverse(ref::Block{}, jpegtest::uniformTable(37)), jpegtest::flat(128));
}

// A lone DC coefficient d with steps of 1: every sample is floor(d / 8 + 1/2) + 128, clamped.
TEST(InverseDct, LoneDcCoefficient) {
    const std::pair<int16_t, int> cases[] = {{4, 129},    {-4, 128},   {12, 130}, {-12, 127},
                                             {1016, 255}, {1024, 255}, {-1024, 0}};
    for (auto [d, sample] : cases)
        EXPECT_EQ(runInverse(single(0, d), jpegtest::uniformTable(1)), jpegtest::flat(sample)) << "DC " << d;
}

TEST(InverseDct, FirstHorizontalAndVerticalFrequency) {
    constexpr int kWave[8] = {145, 143, 138, 131, 125, 118, 113, 111};
    const Table unit = jpegtest::uniformTable(1);
    EXPECT_EQ(runInverse(single(1, 100), unit), jpegtest::samplesOf([&](int, int c) { return kWave[c]; }));
    EXPECT_EQ(runInverse(single(8, 100), unit), jpegtest::samplesOf([&](int r, int) { return kWave[r]; }));
}

// 1000 * 100 saturates to 32767; the first pass's DC result 262136 keeps its low 16 bits, -8,
// and -8 / 8 rounds to 0 in the second pass.
TEST(InverseDct, SaturatedDcWrapsInTheFirstPass) {
    EXPECT_EQ(runInverse(single(0, 1000), jpegtest::uniformTable(100)), jpegtest::flat(128));
}

// An entry above 32767 is a negative multiplier: 65535 acts as -1.
TEST(InverseDct, TableEntry65535IsMinusOne) {
    std::mt19937 rng(5);
    ref::Block coef{}, negated{};
    for (int i = 0; i < 64; ++i) {
        coef[i] = int16_t(int(rng() % 201) - 100);
        negated[i] = int16_t(-coef[i]);
    }
    EXPECT_EQ(runInverse(coef, jpegtest::uniformTable(65535)), runInverse(negated, jpegtest::uniformTable(1)));
    EXPECT_EQ(runInverse(single(0, 16), jpegtest::uniformTable(65535)), jpegtest::flat(126));
}

// The literal model, exactly, on coefficients and tables of every 16-bit value, where the
// dequantization saturates and the 32-bit arithmetic and the 16-bit stores wrap. The sanitizer
// build proves the wrapping is defined. The destination has odd, padded and overlapping steps
// and canaries; the source and the table sit at odd addresses at the ends of their allocations.
TEST(InverseDct, MatchesTheModelOnRandomCoefficients) {
    std::mt19937 rng(4242);
    const int32_t steps[] = {8, 1, 5, 9, 33, 777};
    for (int round = 0; round < 400; ++round) {
        const int32_t step = steps[round % std::size(steps)];
        testimg::GuardedImage<int16_t> src(64, 1, 128, 17, 0);
        Table table{};
        switch (round % 4) {
            case 0:  // any 16-bit values: saturation and wrap-around
                src.fillRandom(rng);
                for (auto& e : table) e = uint16_t(rng());
                break;
            case 1:  // large coefficients, small steps
                src.fill([&](int, int) { return int16_t(int(rng() % 8193) - 4096); });
                for (auto& e : table) e = uint16_t(1 + rng() % 8);
                break;
            default:  // coefficients of real blocks: the forward step's output
            {
                const Samples s = jpegtest::randomSamples(rng, round);
                uint8_t raw[64];
                for (auto& q : raw) q = uint8_t(1 + rng() % 40);
                Table fwd{};
                ASSERT_EQ(generic::QuantFwdTableInit_JPEG_8u16u(raw, fwd.data()), StatusOk);
                ASSERT_EQ(generic::QuantInvTableInit_JPEG_8u16u(raw, table.data()), StatusOk);
                const ref::Block coef = ref::forward(s.data(), 8, fwd.data());
                src.fill([&](int x, int) { return coef[x]; });
            }
        }
        ref::Block coef{};
        for (int i = 0; i < 64; ++i) coef[i] = src.get(i, 0);
        testimg::GuardedImage<uint16_t> oddTable(64, 1, 128, 3, 0);
        oddTable.fill([&](int x, int) { return table[x]; });
        testimg::GuardedImage<uint8_t> dst(8, 8, step, 31, 29);
        ASSERT_EQ(generic::DCTQuantInv8x8LS_JPEG_16s8u_C1R(src.ptr(), dst.ptr(), step, oddTable.ptr()), StatusOk);
        // Rows that overlap (step below 8) end with the last row's values, as the export writes
        // the rows from the top.
        const auto model = ref::inverse(coef.data(), table.data());
        testimg::GuardedImage<uint8_t> expected(8, 8, step, 31, 29);
        expected.fill([&](int x, int y) { return model[8 * y + x]; });
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(dst.get(x, y), expected.get(x, y)) << "round " << round << ", sample " << x << "," << y;
        ASSERT_TRUE(dst.canariesIntact()) << "round " << round;
    }
}

// Coefficients of real blocks with steps of 1: within 1 of the textbook inverse DCT.
TEST(InverseDct, WithinOneOfTheTextbookInverse) {
    std::mt19937 rng(31337);
    const Table fwdUnit = jpegtest::uniformTable(32768), invUnit = jpegtest::uniformTable(1);
    for (int round = 0; round < 300; ++round) {
        const Samples s = jpegtest::randomSamples(rng, round);
        const ref::Block coef = ref::forward(s.data(), 8, fwdUnit.data());
        const Samples out = runInverse(coef, invUnit);
        const auto f = ref::textbookIdct(coef.data());
        for (int i = 0; i < 64; ++i) {
            const double exact = std::clamp(f[i] + 128.0, 0.0, 255.0);
            ASSERT_LT(std::fabs(out[i] - exact), 1.0) << "round " << round << ", sample " << i;
        }
    }
}

// Forward with steps of 1, then inverse with steps of 1: every sample back within 1.
TEST(RoundTrip, ReproducesEverySampleWithinOne) {
    std::mt19937 rng(2024);
    const Table fwdUnit = jpegtest::uniformTable(32768), invUnit = jpegtest::uniformTable(1);
    for (int round = 0; round < 1000; ++round) {
        const Samples s = round == 0 ? jpegtest::oddPartOverflowBlock() : jpegtest::randomSamples(rng, round);
        ref::Block coef{};
        ASSERT_EQ(generic::DCTQuantFwd8x8LS_JPEG_8u16s_C1R(s.data(), 8, coef.data(), fwdUnit.data()), StatusOk);
        const Samples back = runInverse(coef, invUnit);
        for (int i = 0; i < 64; ++i) ASSERT_LE(std::abs(back[i] - s[i]), 1) << "round " << round << ", sample " << i;
    }
}

// ---- Argument checks: src and dst, then the step, then the table --------------------------

struct InvArgs {
    bool src;
    bool dst;
    int32_t step;
    bool table;
};
struct InvCheck {
    const char* what;
    InvArgs args;
    Status expect;
};

const InvCheck kInvChecks[] = {
    {"null src beats a zero step", {false, true, 0, true}, StatusNullPointerError},
    {"null dst beats a zero step", {true, false, 0, true}, StatusNullPointerError},
    {"zero step beats a null table", {true, true, 0, false}, StatusStepError},
    {"negative step", {true, true, -1, true}, StatusStepError},
    {"null table", {true, true, 8, false}, StatusNullPointerError},
    {"step 1 is accepted", {true, true, 1, true}, StatusOk},
};

class InverseChecks : public ::testing::TestWithParam<InvCheck> {};

TEST_P(InverseChecks, InTheirOrder) {
    const InvCheck& c = GetParam();
    const ref::Block coef = single(0, 40);
    const Table table = jpegtest::uniformTable(1);
    Samples dst;
    dst.fill(0xA5);
    const Status got = generic::DCTQuantInv8x8LS_JPEG_16s8u_C1R(c.args.src ? coef.data() : nullptr,
                                                                 c.args.dst ? dst.data() : nullptr, c.args.step,
                                                                 c.args.table ? table.data() : nullptr);
    EXPECT_EQ(got, c.expect) << c.what;
    if (c.expect != StatusOk) {
        for (uint8_t v : dst) ASSERT_EQ(v, 0xA5) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Jpeg, InverseChecks, ::testing::ValuesIn(kInvChecks),
                         [](const auto& info) { return testnames::ofCase(kInvChecks, info.index); });

TEST(InverseDct, NoHeapIsUsed) {
    testheap::reset();
    runInverse(single(0, 8), jpegtest::uniformTable(1));
    EXPECT_EQ(testheap::requests(), 0);
}

}  // namespace
