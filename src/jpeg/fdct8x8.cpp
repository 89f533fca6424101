// The encoder's block stages: level shift, forward DCT in 16-bit fixed point, quantization by
// multiplication with 15-bit reciprocals.
//
// Scaling. The 1-D transform here is Y0 = sum of x(n), Yk = sqrt(2) * sum of x(n) c((2n + 1) k)
// for k >= 1 (c(m) = cos(m pi / 16)); applied to the rows and then to the columns it gives 8
// times the JPEG coefficient F(u, v). Pass 1 (rows) leaves 8 * Y, 3 fraction bits: the even
// products have 15 (the constants' own) and the odd products 15 too (3 of the differences,
// 8 * (d16 +- d25) and sqrt(2) * d07 shifted down by 12, plus 12 of the rotations), and the
// shift by 12 keeps 3. Pass 2 (columns) shifts by 21 = 15 + 3 + 3: the products' bits, pass
// 1's factor 8 and the final / 8. DC: 8 * sum in pass 1, (sum + 32) >> 6 in pass 2.
//
// Overflow budget. Rows of level-shifted samples (-128..127) give pass-1 results within the
// 16-bit range, so the 16-bit stores between passes change nothing. In pass 2 every sum that
// is shifted stays below 2^31 (the largest, output 2's, reaches 1,977,335,296), but single
// products do not: 5681 * e4 reaches 2,532,362,560 and z2 alone 2,147,142,400 (every row
// constant, rows from the top 255, 0, 255, 255, 0, 0, 255, 0). The arithmetic is therefore done
// modulo 2^32 in uint32_t (dct_fixed_point.h): the shifted sums come out exact and nothing
// overflows a signed type.
#include <algorithm>
#include <cstring>

#include "arith/round_shift_even.h"
#include "common/image_access.h"
#include "jpeg/dct_constants.h"
#include "jpeg/dct_fixed_point.h"
#include "jpeg/dct_kernels.h"
#include "jpeg/jpeg_kernel_table.h"

namespace kelvor {
namespace {

// The final scalings of the two passes.
struct FdctRowPass {
    static constexpr uint32_t kRound = uint32_t{1} << 11;
    static constexpr int kShift = 12;
    static int32_t dc(uint32_t sum) { return static_cast<int32_t>(sum << 3); }  // (a0 +- a1) * 8
};
struct FdctColumnPass {
    static constexpr uint32_t kRound = uint32_t{1} << 20;
    static constexpr int kShift = 21;
    static int32_t dc(uint32_t sum) { return sar(sum + 32, 6); }  // (a0 +- a1) / 64, rounded
};

// One pass: the 8 one-dimensional transforms side by side. Transform i reads its element j at
// block[i * kLane + j * kElem] and writes output k back to element k; all 8 inputs are read
// before an output is written. The loop body has no branches, so the 8 iterations can run as
// vector lanes.
template <class Pass, int kLane, int kElem> void fdctPass(int16_t* block) {
    constexpr uint32_t R = Pass::kRound;
    constexpr int S = Pass::kShift;
    for (int i = 0; i < 8; ++i) {
        int16_t* p = block + i * kLane;
        const uint32_t x0 = widen(p[0 * kElem]), x1 = widen(p[1 * kElem]);
        const uint32_t x2 = widen(p[2 * kElem]), x3 = widen(p[3 * kElem]);
        const uint32_t x4 = widen(p[4 * kElem]), x5 = widen(p[5 * kElem]);
        const uint32_t x6 = widen(p[6 * kElem]), x7 = widen(p[7 * kElem]);

        const uint32_t s07 = x0 + x7, s16 = x1 + x6, s25 = x2 + x5, s34 = x3 + x4;
        const uint32_t d07 = x0 - x7, d16 = x1 - x6, d25 = x2 - x5, d34 = x3 - x4;

        // Even part.
        const uint32_t a0 = s07 + s34, a3 = s07 - s34, a1 = s16 + s25, a2 = s16 - s25;
        const int32_t y0 = Pass::dc(a0 + a1);
        const int32_t y4 = Pass::dc(a0 - a1);
        const uint32_t z = (a2 + a3) * kEvenZ15;
        const int32_t y2 = sar(z + kEvenA15 * a3 + R, S);
        const int32_t y6 = sar(z - kEvenB15 * a2 + R, S);

        // Odd part: every difference brought to 3 fraction bits, then two rotations.
        const uint32_t ta = static_cast<uint32_t>(sar(d07 * kSqrt2_15 + 2048, 12));
        const uint32_t tb = static_cast<uint32_t>(sar(d34 * kSqrt2_15 + 2048, 12));
        const uint32_t P = (d16 + d25) << 3, M = (d16 - d25) << 3;
        const uint32_t e1 = ta + P, e2 = ta - P, e3 = tb + M, e4 = tb - M;
        const uint32_t z1 = (e1 + e3) * kS1_12;
        const int32_t y1 = sar(z1 + kC1mS1_12 * e1 + R, S);
        const int32_t y7 = sar(z1 - kC1pS1_12 * e3 + R, S);
        const uint32_t z2 = (e2 + e4) * kC3_12;
        const int32_t y3 = sar(z2 - kC3pS3_12 * e4 + R, S);
        const int32_t y5 = sar(z2 - kC3mS3_12 * e2 + R, S);

        p[0 * kElem] = low16(y0);
        p[1 * kElem] = low16(y1);
        p[2 * kElem] = low16(y2);
        p[3 * kElem] = low16(y3);
        p[4 * kElem] = low16(y4);
        p[5 * kElem] = low16(y5);
        p[6 * kElem] = low16(y6);
        p[7 * kElem] = low16(y7);
    }
}

}  // namespace

void levelShiftBlock(const Nuqi8u* src, int32_t srcStep, int16_t* __restrict block) {
    for (int r = 0; r < 8; ++r) {
        const Nuqi8u* row = rowAt(src, r, srcStep);
        for (int c = 0; c < 8; ++c) block[8 * r + c] = static_cast<int16_t>(int32_t{row[c]} - 128);
    }
}

void fdct8x8(int16_t* block) {
    fdctPass<FdctRowPass, 8, 1>(block);     // transform i = row i, output k = horizontal frequency k
    fdctPass<FdctColumnPass, 1, 8>(block);  // transform i = column i, output k = vertical frequency k
}

// The coefficient (sign-extended) times the reciprocal (zero-extended) is at most
// 32768 * 65535 in magnitude, and roundShiftEven adds at most 2^14 to it: both fit 32 bits.
void quantizeBlock(const Nuqi16u* fwdTable, int16_t* __restrict block) {
    for (int i = 0; i < 64; ++i) {
        const int32_t product = int32_t{block[i]} * int32_t{loadElem<Nuqi16u>(fwdTable, i)};
        const int32_t q = roundShiftEven(product, 15);
        block[i] = static_cast<int16_t>(std::clamp(q, -32768, 32767));
    }
}

void storeCoefficients(const int16_t* __restrict block, Nuqi16s* dst) {
    std::memcpy(dst, block, 64 * sizeof(int16_t));
}

Status forwardStages(const Nuqi8u* src, int32_t srcStep, Nuqi16s* dst, const Nuqi16u* fwdTable) {
    alignas(32) int16_t block[64];
    levelShiftBlock(src, srcStep, block);
    fdct8x8(block);
    quantizeBlock(fwdTable, block);
    storeCoefficients(block, dst);
    return StatusOk;
}

#if !KELVOR_X86
// The baseline where no SSE2 version is built (dct_sse2.cpp is x86's).
Status baseline::forwardBlock(const Nuqi8u* src, int32_t srcStep, Nuqi16s* dst, const Nuqi16u* fwdTable) {
    return forwardStages(src, srcStep, dst, fwdTable);
}
#endif

}  // namespace kelvor
