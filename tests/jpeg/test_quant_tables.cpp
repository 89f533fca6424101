// Quantization tables: quality scaling, the zigzag reordering, the forward reciprocals and the
// inverse step table, their null checks, and that they use no heap.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "frame/generic_ops.h"
#include "jpeg/quant_tables.h"
#include "jpeg/zigzag_index.h"
#include "support/guarded_image.h"
#include "support/test_heap.h"

namespace {

// Two independent models back these checks: a zigzag walk built from its geometry and the scaling
// formula worked in 64 bits. Raw tables hold 8-bit steps in zigzag order, while the 16-bit tables
// are indexed in natural (row by column) order, so kZigzagIndex or its inverse from zigzagOrder()
// links the two sides in nearly every test. The index table is checked against the walk before
// later tests use it to place steps. Scaling works in place on the raw table; the forward and
// inverse tables are then each built from a raw table, independently of one another.
constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
constexpr int32_t kMinInt = std::numeric_limits<int32_t>::min();

// The zigzag sequence built by walking the anti-diagonals u + v = d: even d upwards (v falling),
// odd d downwards. zigzagOrder()[k] is the natural index of the k-th coefficient.
std::array<int32_t, 64> zigzagOrder() {
    std::array<int32_t, 64> order{};
    int k = 0;
    for (int d = 0; d < 15; ++d)
        for (int i = 0; i <= d; ++i) {
            // Diagonal d = 2 gives v = 2, 1, 0 with u = 0, 1, 2, so natural indices 16, 9, 2; d =
            // 1 gives 1, then 8.
            const int v = d % 2 == 0 ? d - i : i;
            const int u = d - v;
            // From d = 8 on, part of each diagonal lies outside the 8x8 block. Those cells are
            // skipped without advancing k, so k ends at exactly 64.
            if (u < 8 && v < 8) order[k++] = 8 * v + u;
        }
    return order;
}

TEST(ZigzagIndex, IsTheInverseOfTheZigzagSequence) {
    const auto order = zigzagOrder();
    for (int k = 0; k < 64; ++k) EXPECT_EQ(kelvor::kZigzagIndex[order[k]], k) << "zigzag position " << k;
    // Fixed pairs anchor the direction of the walk: were the walk and the table both transposed,
    // the loop above would still agree, but 1 and 8 would trade places here.
    const std::pair<int, int> known[] = {{0, 0}, {1, 1}, {8, 2}, {16, 3}, {9, 4}, {2, 5}, {3, 6}, {63, 63}};
    for (auto [n, k] : known) EXPECT_EQ(kelvor::kZigzagIndex[n], k) << "natural index " << n;
}

// ---- Quality scaling --------------------------------------------------------------------

struct QualityRow {
    // The scale is 5000 / quality below 50 and 200 - 2 * quality from 50 up; a step becomes (step
    // * scale + 50) / 100, held to 1..255.
    int32_t quality;
    std::array<uint8_t, 5> expected;  // for the steps 1, 16, 17, 99, 255
};

// Worked row: quality 75 gives scale 50, so step 17 becomes (850 + 50) / 100 = 9 and 255 becomes
// 12800 / 100 = 128. Quality 100 gives scale 0, and anything above it or below zero gives a scale
// of zero or less, so every step ends at 1.
const QualityRow kQualityRows[] = {
    {50, {1, 16, 17, 99, 255}},
    {75, {1, 8, 9, 50, 128}},
    {90, {1, 3, 3, 20, 51}},
    {25, {2, 32, 34, 198, 255}},
    {10, {5, 80, 85, 255, 255}},
    {1, {50, 255, 255, 255, 255}},
    {49, {1, 16, 17, 101, 255}},  // scale 102
    {100, {1, 1, 1, 1, 1}},
    {-5, {1, 1, 1, 1, 1}},
    {0, {50, 255, 255, 255, 255}},           // taken as 1: no division by zero
    {101, {1, 1, 1, 1, 1}},
    {1073741924, {1, 1, 1, 1, 1}},           // 2 * quality passes 2^31
    {kMaxInt, {1, 1, 1, 1, 1}},
    {kMinInt, {1, 1, 1, 1, 1}},
};

class QualityScaling : public ::testing::TestWithParam<QualityRow> {};

TEST_P(QualityScaling, ScalesEveryStepInPlace) {
    const QualityRow& row = GetParam();
    // The order must match the columns of QualityRow::expected, since both are indexed by i % 5.
    const uint8_t steps[5] = {1, 16, 17, 99, 255};
    uint8_t table[64];
    for (int i = 0; i < 64; ++i) table[i] = steps[i % 5];
    ASSERT_EQ(generic::QuantFwdRawTableInit_JPEG_8u(table, row.quality), StatusOk);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(table[i], row.expected[i % 5]) << "quality " << row.quality << " entry " << i;
}

INSTANTIATE_TEST_SUITE_P(Jpeg, QualityScaling, ::testing::ValuesIn(kQualityRows), [](const auto& info) {
    const int32_t q = info.param.quality;
    // Test names may hold only letters, digits and underscores, so the sign is spelled out.
    // Negating in 64 bits matters for kMinInt, whose magnitude does not fit in 32 bits.
    return q < 0 ? "minus" + std::to_string(-int64_t{q}) : std::to_string(q);
});

// Every step value under a sweep of qualities, against the formula in 64 bits.
TEST(QualityScaling, MatchesTheFormulaForEveryStep) {
    std::vector<int32_t> qualities = {kMinInt, kMinInt + 1, -100000, kMaxInt, kMaxInt - 1, 1 << 30, 100000};
    // The sweep crosses each place where the rule changes: 0, the switch of formula between 49 and
    // 50, and 100, where the scale reaches zero.
    for (int32_t q = -120; q <= 260; ++q) qualities.push_back(q);
    for (int32_t quality : qualities) {
        const int64_t q = quality == 0 ? 1 : quality;
        const int64_t scale = q < 50 ? 5000 / q : 200 - 2 * q;
        // Four tables of 64 consecutive values cover all steps from 0 to 255.
        for (int base = 0; base < 256; base += 64) {
            uint8_t table[64];
            for (int i = 0; i < 64; ++i) table[i] = uint8_t(base + i);
            ASSERT_EQ(generic::QuantFwdRawTableInit_JPEG_8u(table, quality), StatusOk);
            for (int i = 0; i < 64; ++i) {
                // Division truncates toward zero, so a slightly negative sum gives 0 and a larger
                // one a negative value; the next line turns both into 1.
                const int64_t v = (int64_t(base + i) * scale + 50) / 100;
                const int64_t expected = v <= 0 ? 1 : v > 255 ? 255 : v;
                ASSERT_EQ(table[i], expected) << "quality " << quality << " step " << base + i;
            }
        }
    }
}

// At quality 50 the scale is 100, so step 0 gives 50 / 100 = 0, which is raised to 1. A scaled
// table therefore holds no zero that the reciprocal would have to divide by.
TEST(QualityScaling, StepZeroBecomesOne) {
    uint8_t table[64] = {};
    ASSERT_EQ(generic::QuantFwdRawTableInit_JPEG_8u(table, 50), StatusOk);
    for (uint8_t v : table) EXPECT_EQ(v, 1);
}

TEST(QualityScaling, NullTable) {
    EXPECT_EQ(generic::QuantFwdRawTableInit_JPEG_8u(nullptr, 50), StatusNullPointerError);
}

// ---- Forward and inverse tables ---------------------------------------------------------

// A 16-bit table at an odd address with canaries around it: the exports must reach it through
// unaligned-safe stores and write exactly its 64 entries.
using Table16 = testimg::GuardedImage<Nuqi16u>;
Table16 oddTable() { return Table16(64, 1, 128, 33, 31); }
Nuqi16u entry(const Table16& t, int n) { return t.get(n, 0); }

// The step at natural index n, placed at its zigzag position of a raw table.
void putNatural(uint8_t* raw, int n, uint8_t step) { raw[kelvor::kZigzagIndex[n]] = step; }

TEST(QuantTables, ReciprocalsOfTheWorkedSteps) {
    const std::pair<uint8_t, Nuqi16u> cases[] = {{1, 32768}, {2, 16384}, {16, 2048}, {99, 331},
                                                 {254, 129}, {255, 129}, {3, 10923}};
    uint8_t raw[64];
    for (int i = 0; i < 64; ++i) raw[i] = 7;
    // Multiples of 9 are the block's main diagonal, so the worked steps sit apart among the filler
    // 7s, and entry 1 below still shows the filler's reciprocal.
    for (int i = 0; i < int(std::size(cases)); ++i) putNatural(raw, 9 * i, cases[i].first);
    Table16 fwd = oddTable();
    ASSERT_EQ(generic::QuantFwdTableInit_JPEG_8u16u(raw, fwd.ptr()), StatusOk);
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(entry(fwd, 9 * i), cases[i].second) << "step " << int(cases[i].first);
    EXPECT_EQ(entry(fwd, 1), 4681);  // 32768 / 7 = 4681.14
    EXPECT_TRUE(fwd.canariesIntact());
}

// Every 8-bit step against the nearest integer of 32768 / Q in integer arithmetic
// (floor((65536 + Q) / 2Q)); no quotient of a 16-bit step is a tie.
TEST(QuantTables, ReciprocalIsTheNearestIntegerForEveryStep) {
    for (int base = 0; base < 256; base += 64) {
        uint8_t raw[64];
        // Step 0 is replaced by 1 because a zero step changes the returned status, which would
        // fail the StatusOk check below.
        for (int k = 0; k < 64; ++k) raw[k] = uint8_t(base + k == 0 ? 1 : base + k);
        Nuqi16u fwd[64];
        ASSERT_EQ(generic::QuantFwdTableInit_JPEG_8u16u(raw, fwd), StatusOk);
        for (int n = 0; n < 64; ++n) {
            const uint32_t q = raw[kelvor::kZigzagIndex[n]];
            // For q = 3 this is 65539 / 6 = 10923, the rounded value of 10922.67.
            EXPECT_EQ(fwd[n], (65536 + q) / (2 * q)) << "step " << q;
        }
    }
}

TEST(QuantTables, InverseTableIsTheStepsInNaturalOrder) {
    const auto order = zigzagOrder();
    uint8_t raw[64];
    // The values run from 1 to 190 without repeats, so any two swapped entries show up. The
    // expected places come from the walk, not from kZigzagIndex.
    for (int k = 0; k < 64; ++k) raw[k] = uint8_t(3 * k + 1);
    Table16 inv = oddTable();
    ASSERT_EQ(generic::QuantInvTableInit_JPEG_8u16u(raw, inv.ptr()), StatusOk);
    for (int k = 0; k < 64; ++k) EXPECT_EQ(entry(inv, order[k]), 3 * k + 1) << "zigzag position " << k;
    EXPECT_TRUE(inv.canariesIntact());
}

TEST(QuantTables, FirstZigzagEntriesLandAtZeroOneAndEight) {
    uint8_t raw[64];
    for (int k = 0; k < 64; ++k) raw[k] = 50;
    // Different steps at positions 1 and 2 tell a correct table from a transposed one.
    raw[0] = 16, raw[1] = 11, raw[2] = 12;
    Nuqi16u inv[64], fwd[64];
    ASSERT_EQ(generic::QuantInvTableInit_JPEG_8u16u(raw, inv), StatusOk);
    ASSERT_EQ(generic::QuantFwdTableInit_JPEG_8u16u(raw, fwd), StatusOk);
    EXPECT_EQ(inv[0], 16);
    EXPECT_EQ(inv[1], 11);
    EXPECT_EQ(inv[8], 12);
    EXPECT_EQ(fwd[0], 2048);
    EXPECT_EQ(fwd[1], 2979);  // 32768 / 11 = 2978.9
    EXPECT_EQ(fwd[8], 2731);  // 32768 / 12 = 2730.7
}

// A zero step does not stop the forward table: the other 63 entries still get their reciprocals,
// and only entry 37 holds 65535. The inverse table divides nothing, so it stores the 0 and returns
// StatusOk.
TEST(QuantTables, StepZeroGivesTheMarkerAndTheWarning) {
    uint8_t raw[64];
    for (int k = 0; k < 64; ++k) raw[k] = 16;
    putNatural(raw, 37, 0);
    Table16 fwd = oddTable();
    EXPECT_EQ(generic::QuantFwdTableInit_JPEG_8u16u(raw, fwd.ptr()), StatusDivideByZeroWarning);
    for (int n = 0; n < 64; ++n) EXPECT_EQ(entry(fwd, n), n == 37 ? 65535 : 2048) << n;
    EXPECT_TRUE(fwd.canariesIntact());

    Nuqi16u inv[64];
    EXPECT_EQ(generic::QuantInvTableInit_JPEG_8u16u(raw, inv), StatusOk);
    for (int n = 0; n < 64; ++n) EXPECT_EQ(inv[n], n == 37 ? 0 : 16) << n;
}

TEST(QuantTables, NullPointersWriteNothing) {
    uint8_t raw[64];
    for (int k = 0; k < 64; ++k) raw[k] = 16;
    Nuqi16u table[64];
    for (auto& v : table) v = 0xBEEF;
    EXPECT_EQ(generic::QuantFwdTableInit_JPEG_8u16u(nullptr, table), StatusNullPointerError);
    EXPECT_EQ(generic::QuantFwdTableInit_JPEG_8u16u(raw, nullptr), StatusNullPointerError);
    EXPECT_EQ(generic::QuantFwdTableInit_JPEG_8u16u(nullptr, nullptr), StatusNullPointerError);
    EXPECT_EQ(generic::QuantInvTableInit_JPEG_8u16u(nullptr, table), StatusNullPointerError);
    EXPECT_EQ(generic::QuantInvTableInit_JPEG_8u16u(raw, nullptr), StatusNullPointerError);
    EXPECT_EQ(generic::QuantInvTableInit_JPEG_8u16u(nullptr, nullptr), StatusNullPointerError);
    // One check after all six calls is enough, as a write by any of them would leave its mark on
    // the pattern.
    for (auto v : table) EXPECT_EQ(v, 0xBEEF);
}

// The raw table is read completely before the 16-bit table is written, so a 16-bit table that
// overlays the raw one still gets the right values.
TEST(QuantTables, OutputMayOverlayTheRawTable) {
    // The 64 raw steps fill the first half of the 128 bytes that the 16-bit table will take up.
    // Writing entry 0 already covers raw steps 0 and 1, so building the table while still reading
    // would lose step 1. The alignment suits the cast to Nuqi16u below.
    alignas(2) uint8_t bytes[128];
    for (int k = 0; k < 64; ++k) bytes[k] = uint8_t(k + 1);
    // The expected table needs its own copy of the steps, because the overlaid call destroys those
    // in bytes.
    std::array<uint8_t, 64> raw{};
    for (int k = 0; k < 64; ++k) raw[k] = bytes[k];
    Nuqi16u expected[64];
    ASSERT_EQ(generic::QuantInvTableInit_JPEG_8u16u(raw.data(), expected), StatusOk);
    auto* overlay = reinterpret_cast<Nuqi16u*>(bytes);
    ASSERT_EQ(generic::QuantInvTableInit_JPEG_8u16u(bytes, overlay), StatusOk);
    for (int n = 0; n < 64; ++n) {
        Nuqi16u v;
        std::memcpy(&v, bytes + 2 * n, 2);
        EXPECT_EQ(v, expected[n]) << n;
    }
}

TEST(QuantTables, NoHeapIsUsed) {
    testheap::reset();
    uint8_t raw[64];
    for (int k = 0; k < 64; ++k) raw[k] = uint8_t(k);
    Nuqi16u table[64];
    // Scaling comes first and turns the zero in raw[0] into 1, so the forward table is built from
    // nonzero steps. No assertion runs between the reset and the count, which keeps the test
    // framework's own allocations out of it.
    generic::QuantFwdRawTableInit_JPEG_8u(raw, 75);
    generic::QuantFwdTableInit_JPEG_8u16u(raw, table);
    generic::QuantInvTableInit_JPEG_8u16u(raw, table);
    EXPECT_EQ(testheap::requests(), 0);
}

}  // namespace
