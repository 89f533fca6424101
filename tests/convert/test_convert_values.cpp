// Worked values of the four conversions, run both as one gapless row and as a padded column
// with odd steps, and the gapless-run decision with sizes whose products pass 32 bits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "convert/row_stream.h"
#include "frame/generic_ops.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

float fromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

template <typename S, typename D> struct Pair {
    S in;
    D out;
};

// Runs conv over the inputs twice: as one row of a gapless image, and as a one-pixel-wide
// column whose steps (source 7 elements + 3 bytes, destination 5 elements + 1 byte) are odd,
// so 16- and 32-bit elements sit at odd addresses. Both must give the expected outputs.
template <typename S, typename D, typename Conv>
void expectBothLayouts(const std::vector<Pair<S, D>>& table, Conv conv) {
    const int32_t n = int32_t(table.size());
    std::vector<S> row(table.size());
    for (size_t i = 0; i < table.size(); ++i) row[i] = table[i].in;
    std::vector<D> rowOut(table.size());
    ASSERT_EQ(conv(row.data(), int32_t(n * sizeof(S)), rowOut.data(), int32_t(n * sizeof(D)), ImageSize{n, 1}),
              StatusOk);

    const int32_t srcStep = int32_t(7 * sizeof(S) + 3), dstStep = int32_t(5 * sizeof(D) + 1);
    std::vector<unsigned char> colIn(size_t(n) * size_t(srcStep) + 1), colOut(size_t(n) * size_t(dstStep) + 1);
    for (int32_t i = 0; i < n; ++i) std::memcpy(&colIn[1 + size_t(i) * size_t(srcStep)], &table[size_t(i)].in, sizeof(S));
    ASSERT_EQ(conv(reinterpret_cast<const S*>(&colIn[1]), srcStep, reinterpret_cast<D*>(&colOut[1]), dstStep,
                   ImageSize{1, n}),
              StatusOk);

    for (int32_t i = 0; i < n; ++i) {
        D fromCol;
        std::memcpy(&fromCol, &colOut[1 + size_t(i) * size_t(dstStep)], sizeof fromCol);
        const D want = table[size_t(i)].out;
        EXPECT_EQ(std::memcmp(&rowOut[size_t(i)], &want, sizeof want), 0)
            << "row: " << +table[size_t(i)].in << " gave " << +rowOut[size_t(i)] << ", expected " << +want;
        EXPECT_EQ(std::memcmp(&fromCol, &want, sizeof want), 0)
            << "column: " << +table[size_t(i)].in << " gave " << +fromCol << ", expected " << +want;
    }
}

TEST(ConvertValues, Widen8u16s) {
    expectBothLayouts<uint8_t, int16_t>({{0, 0}, {1, 1}, {127, 127}, {128, 128}, {254, 254}, {255, 255}},
                                        generic::Convert_8u16s_C1R);
}

TEST(ConvertValues, Clamp16s8u) {
    expectBothLayouts<int16_t, uint8_t>({{-32768, 0}, {-256, 0}, {-1, 0}, {0, 0}, {1, 1}, {128, 128}, {254, 254},
                                         {255, 255}, {256, 255}, {32767, 255}},
                                        generic::Convert_16s8u_C1R);
}

TEST(ConvertValues, Widen16s32fIsExact) {
    expectBothLayouts<int16_t, float>({{-32768, -32768.0f}, {-1, -1.0f}, {0, 0.0f}, {1, 1.0f}, {32767, 32767.0f}},
                                      generic::Convert_16s32f_C1R);
}

// Saturation is the same in every mode: 32767.0 and above (and +inf) give 32767; -32768.0 and
// below, -inf and every NaN (quiet, negative, signalling) give -32768.
const std::vector<Pair<float, int16_t>> kSaturation = {
    {32767.0f, 32767}, {32767.5f, 32767}, {1e30f, 32767}, {kInf, 32767},
    {-32768.0f, -32768}, {-32768.5f, -32768}, {-1e30f, -32768}, {-kInf, -32768},
    {std::numeric_limits<float>::quiet_NaN(), -32768}, {fromBits(0xFFC00000u), -32768},
    {fromBits(0x7F800001u), -32768}, {fromBits(0x7FFFFFFFu), -32768},
    {std::numeric_limits<float>::max(), 32767}, {std::numeric_limits<float>::lowest(), -32768}};

// Ties go to the even neighbour; just below a half rounds down.
TEST(ConvertValues, Float16sNearest) {
    std::vector<Pair<float, int16_t>> table = {
        {0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {-1.5f, -2}, {-2.5f, -2}, {-3.5f, -4},
        {0.49999997f, 0}, {-0.49999997f, 0}, {0.50000006f, 1}, {1.4999999f, 1},
        {32766.5f, 32766}, {32766.75f, 32767}, {32766.99f, 32767}, {-32767.5f, -32768}, {-32766.5f, -32766},
        {-0.0f, 0}, {std::numeric_limits<float>::denorm_min(), 0}, {1.9f, 2}, {-1.9f, -2}};
    table.insert(table.end(), kSaturation.begin(), kSaturation.end());
    expectBothLayouts<float, int16_t>(table, [](const float* s, int32_t ss, int16_t* d, int32_t ds, ImageSize roi) {
        return generic::Convert_32f16s_C1R(s, ss, d, ds, roi, 1);
    });
}

// Every mode other than 1 drops the fraction.
TEST(ConvertValues, Float16sTowardZeroForEveryOtherMode) {
    std::vector<Pair<float, int16_t>> table = {
        {1.9f, 1}, {-1.9f, -1}, {-0.9f, 0}, {0.5f, 0}, {2.5f, 2}, {-2.5f, -2}, {32766.99f, 32766},
        {-32767.99f, -32767}, {-0.0f, 0}};
    table.insert(table.end(), kSaturation.begin(), kSaturation.end());
    for (int32_t mode : {0, 2, -1, 1000, INT32_MIN}) {
        SCOPED_TRACE("roundMode " + std::to_string(mode));
        expectBothLayouts<float, int16_t>(table,
                                          [mode](const float* s, int32_t ss, int16_t* d, int32_t ds, ImageSize roi) {
                                              return generic::Convert_32f16s_C1R(s, ss, d, ds, roi, mode);
                                          });
    }
}

// The widening the quantization-table preparation uses: an 8x8 block, steps 8 and 16.
TEST(ConvertValues, EightByEightTableWidening) {
    uint8_t raw[64];
    for (int i = 0; i < 64; ++i) raw[i] = uint8_t(i * 4 + 3);
    int16_t wide[64 + 4];
    for (auto& w : wide) w = int16_t(0x5A5A);
    ASSERT_EQ(generic::Convert_8u16s_C1R(raw, 8, wide, 16, ImageSize{8, 8}), StatusOk);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(wide[i], raw[i]) << i;
    for (int i = 64; i < 68; ++i) EXPECT_EQ(wide[i], int16_t(0x5A5A));
}

struct RunCase {
    const char* what;
    ImageSize roi;
    int32_t srcStep, dstStep;
    int64_t srcElem, dstElem;
    int64_t expect;
};

// Whether a region is one contiguous run. Steps are compared with width x element size in
// 64 bits: 0x40000001 x 4 wraps to 4 in 32 bits and must not match a step of 4.
const RunCase kRuns[] = {
    {"both gapless", {5, 3}, 5, 10, 1, 2, 15},
    {"source padded", {5, 3}, 6, 10, 1, 2, 0},
    {"destination padded", {5, 3}, 5, 11, 1, 2, 0},
    {"steps smaller than the row", {5, 3}, 4, 10, 1, 2, 0},
    {"float to 16-bit", {7, 2}, 28, 14, 4, 2, 14},
    {"width x 4 wraps in 32 bits", {0x40000001, 1}, 4, 2, 4, 2, 0},
    // Counts beyond 32 bits: a run on 64-bit hosts; on 32-bit hosts the run's bytes would not fit
    // ptrdiff_t, so the region goes row by row.
    {"element count beyond 32 bits", {46341, 46341}, 46341, 92682, 1, 2,
     sizeof(ptrdiff_t) == 8 ? int64_t{46341} * 46341 : 0},
    {"largest gapless 16-bit rows", {0x3FFFFFFF, 0x7FFFFFFF}, 0x7FFFFFFE, 0x3FFFFFFF, 2, 1,
     sizeof(ptrdiff_t) == 8 ? int64_t{0x3FFFFFFF} * 0x7FFFFFFF : 0},
};

TEST(ConvertValues, GaplessRunDecision) {
    for (const RunCase& c : kRuns)
        EXPECT_EQ(kelvor::gaplessRun(c.roi, c.srcStep, c.srcElem, c.dstStep, c.dstElem), c.expect) << c.what;
}

// The same rule for one image (the float fill) and for three (the float division): every step
// must equal its row's bytes.
TEST(ConvertValues, GaplessRunOfOneAndThreeImages) {
    EXPECT_EQ(kelvor::gaplessRun({7, 3}, 28, 4), 21);
    EXPECT_EQ(kelvor::gaplessRun({7, 3}, 29, 4), 0);
    EXPECT_EQ(kelvor::gaplessRun({0x40000001, 1}, 4, 4), 0);  // width x 4 wraps to 4 in 32 bits
    using kelvor::ImageRows;
    EXPECT_TRUE(kelvor::rowsFormOneRun(3, ImageRows{28, 28}, ImageRows{28, 28}, ImageRows{28, 28}));
    EXPECT_FALSE(kelvor::rowsFormOneRun(3, ImageRows{28, 28}, ImageRows{28, 28}, ImageRows{32, 28}));
    EXPECT_FALSE(kelvor::rowsFormOneRun(3, ImageRows{32, 28}, ImageRows{28, 28}, ImageRows{28, 28}));
    // Rows of 2^31 - 2 bytes, 2^31 - 1 of them: one run only where the bytes fit ptrdiff_t.
    EXPECT_EQ(kelvor::rowsFormOneRun(0x7FFFFFFF, ImageRows{0x7FFFFFFE, 0x7FFFFFFE}), sizeof(ptrdiff_t) == 8);
}

}  // namespace
