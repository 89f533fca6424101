// Forward block step: level shift, forward DCT and quantization. Worked blocks, the block that
// drives the second pass's odd part past 32 bits, the literal 64-bit model on random blocks
// with odd steps, the textbook DCT, and the interleaved argument checks.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "dct_reference.h"
#include "frame/generic_ops.h"
#include "jpeg_fixtures.h"
#include "support/guarded_image.h"
#include "support/test_heap.h"
#include "support/test_names.h"

namespace {

using jpegtest::Samples;
using jpegtest::Table;

ref::Block runForward(const Samples& s, const Table& t) {
    ref::Block out{};
    EXPECT_EQ(generic::DCTQuantFwd8x8LS_JPEG_8u16s_C1R(s.data(), 8, out.data(), t.data()), StatusOk);
    return out;
}

struct ForwardCase {
    const char* what;
    Samples samples;
    uint16_t tableEntry;                // every entry of the forward table
    std::vector<int16_t> leading;       // the first outputs in natural order
    bool restZero;                      // the remaining outputs are 0 (else: as the model says)
};

const Samples kHalfAndHalf = jpegtest::samplesOf([](int, int c) { return c < 4 ? 0 : 255; });
const Samples kRamp = jpegtest::samplesOf([](int, int c) { return 64 + 16 * c; });
const Samples kBrightCorner = jpegtest::samplesOf([](int r, int c) { return r == 0 && c == 0 ? 255 : 128; });

const ForwardCase kForwardCases[] = {
    {"flat 128, any table", jpegtest::flat(128), 4681, {0}, true},
    {"flat 255, steps 16: 63.5 rounds to even 64", jpegtest::flat(255), 2048, {64}, true},
    {"flat 0, steps 16", jpegtest::flat(0), 2048, {-64}, true},
    {"flat 129, steps 16: 0.5 rounds to even 0", jpegtest::flat(129), 2048, {0}, true},
    {"flat 130, steps 16", jpegtest::flat(130), 2048, {1}, true},
    {"flat 255, steps 1", jpegtest::flat(255), 32768, {1016}, true},
    {"left half 0, right half 255", kHalfAndHalf, 32768, {-4, -924, 0, 325, 0, -217, 0, 184}, true},
    {"horizontal ramp", kRamp, 32768, {-64, -291, 0, -30, 0, -9, 0, -2}, true},
    {"one bright pixel", kBrightCorner, 32768,
     {16, 22, 21, 19, 16, 12, 9, 4, 22, 31, 29, 26, 22, 17, 12, 6}, false},
};

class ForwardWorked : public ::testing::TestWithParam<ForwardCase> {};

TEST_P(ForwardWorked, GivesTheKnownCoefficients) {
    const ForwardCase& c = GetParam();
    const Table table = jpegtest::uniformTable(c.tableEntry);
    const ref::Block out = runForward(c.samples, table);
    const ref::Block model = ref::forward(c.samples.data(), 8, table.data());
    for (int i = 0; i < 64; ++i) {
        const int expected = i < int(c.leading.size()) ? c.leading[i] : c.restZero ? 0 : model[i];
        EXPECT_EQ(out[i], expected) << c.what << ", coefficient " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Jpeg, ForwardWorked, ::testing::ValuesIn(kForwardCases),
                         [](const auto& info) { return testnames::ofCase(kForwardCases, info.index); });

// In the second pass 5681 * e4 reaches 2,532,362,560 and z2 2,147,142,400 for this block; the
// sums that are shifted still fit. The coefficients must come out exactly as defined, with no
// signed overflow on the way (the sanitizer build aborts on one).
TEST(ForwardDct, OddPartOfTheSecondPassPastThirtyTwoBits) {
    const Samples s = jpegtest::oddPartOverflowBlock();
    const Table unit = jpegtest::uniformTable(32768);
    const ref::Block model = ref::forward(s.data(), 8, unit.data());
    EXPECT_EQ(ref::g_maxOdd3Product, 2532362560);  // the fixture really passes 2^31
    ASSERT_GT(ref::g_maxOdd3Product, std::numeric_limits<int32_t>::max());

    const ref::Block out = runForward(s, unit);
    ref::Block expected{};
    expected[0] = -4, expected[8] = 325, expected[24] = -184, expected[40] = 924, expected[56] = 217;
    EXPECT_EQ(out, expected);
    EXPECT_EQ(out, model);
}

// The literal model, exactly, on random blocks read with odd, padded and overlapping steps,
// random tables (from 8-bit steps, and raw 16-bit entries) at an odd address, into a
// destination at an odd address with canaries around it. Source and table end at the end of
// their allocations.
TEST(ForwardDct, MatchesTheModelOnRandomBlocks) {
    std::mt19937 rng(9001);
    const int32_t steps[] = {8, 1, 3, 9, 17, 64, 1001};
    for (int round = 0; round < 300; ++round) {
        const int32_t step = steps[round % std::size(steps)];
        testimg::GuardedImage<uint8_t> src(8, 8, step, 16, 0);
        const Samples s = jpegtest::randomSamples(rng, round);
        src.fill([&](int x, int y) { return s[8 * y + x]; });
        // With a step below 8 the rows overlap: the model reads the same bytes the export does.
        Table table{};
        if (round % 2 == 0) {
            uint8_t raw[64];
            for (auto& q : raw) q = uint8_t(1 + rng() % 255);
            ASSERT_EQ(generic::QuantFwdTableInit_JPEG_8u16u(raw, table.data()), StatusOk);
        } else {
            for (auto& e : table) e = uint16_t(rng());
        }
        testimg::GuardedImage<uint16_t> oddTable(64, 1, 128, 1, 0);
        oddTable.fill([&](int x, int) { return table[x]; });
        testimg::GuardedImage<int16_t> dst(64, 1, 128, 33, 31);
        ASSERT_EQ(generic::DCTQuantFwd8x8LS_JPEG_8u16s_C1R(src.ptr(), step, dst.ptr(), oddTable.ptr()), StatusOk);
        const ref::Block model = ref::forward(src.ptr(), step, table.data());
        for (int i = 0; i < 64; ++i) ASSERT_EQ(dst.get(i, 0), model[i]) << "round " << round << ", coefficient " << i;
        ASSERT_TRUE(dst.canariesIntact()) << "round " << round;
    }
}

// With steps of 1 the output is the fixed-point DCT itself: within 1 of the textbook formula.
TEST(ForwardDct, WithinOneOfTheTextbookDct) {
    std::mt19937 rng(77);
    const Table unit = jpegtest::uniformTable(32768);
    double worst = 0.0;
    for (int round = 0; round < 400; ++round) {
        const Samples s = round == 0 ? jpegtest::oddPartOverflowBlock() : jpegtest::randomSamples(rng, round);
        const ref::Block out = runForward(s, unit);
        const auto F = ref::textbookDct(s.data(), 8);
        for (int i = 0; i < 64; ++i) {
            const double err = std::fabs(out[i] - F[i]);
            worst = std::max(worst, err);
            ASSERT_LT(err, 1.0) << "round " << round << ", coefficient " << i << ": " << out[i] << " vs " << F[i];
        }
    }
    RecordProperty("worst_error_milli", int(worst * 1000));
}

// ---- Argument checks: src, then the step, then dst and the table --------------------------

struct FwdArgs {
    bool src;
    int32_t step;
    bool dst;
    bool table;
};
struct FwdCheck {
    const char* what;
    FwdArgs args;
    Status expect;
};

const FwdCheck kFwdChecks[] = {
    {"null src beats a zero step", {false, 0, true, true}, StatusNullPointerError},
    {"null src beats null dst", {false, 8, false, true}, StatusNullPointerError},
    {"zero step beats null dst", {true, 0, false, true}, StatusStepError},
    {"negative step beats null table", {true, -8, true, false}, StatusStepError},
    {"null dst", {true, 8, false, true}, StatusNullPointerError},
    {"null table", {true, 8, true, false}, StatusNullPointerError},
    {"step 1 is accepted", {true, 1, true, true}, StatusOk},
};

class ForwardChecks : public ::testing::TestWithParam<FwdCheck> {};

TEST_P(ForwardChecks, InTheirOrder) {
    const FwdCheck& c = GetParam();
    const Samples s = jpegtest::flat(200);
    const Table table = jpegtest::uniformTable(2048);
    ref::Block dst;
    dst.fill(0x5A5A);
    const Status got = generic::DCTQuantFwd8x8LS_JPEG_8u16s_C1R(c.args.src ? s.data() : nullptr, c.args.step,
                                                                 c.args.dst ? dst.data() : nullptr,
                                                                 c.args.table ? table.data() : nullptr);
    EXPECT_EQ(got, c.expect) << c.what;
    if (c.expect != StatusOk) {
        for (int16_t v : dst) ASSERT_EQ(v, 0x5A5A) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Jpeg, ForwardChecks, ::testing::ValuesIn(kFwdChecks),
                         [](const auto& info) { return testnames::ofCase(kFwdChecks, info.index); });

TEST(ForwardDct, NoHeapIsUsed) {
    testheap::reset();
    const Samples s = jpegtest::flat(10);
    const Table table = jpegtest::uniformTable(2048);
    runForward(s, table);
    EXPECT_EQ(testheap::requests(), 0);
}

}  // namespace
