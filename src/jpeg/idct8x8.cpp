// The decoder's block stages: dequantization, inverse DCT in 16-bit fixed point, level shift
// with clamping to 8-bit samples.
//
// Scaling. The even and odd terms carry 15 fraction bits before the output shift: the even
// inputs are multiplied by 32768 or by the 15-bit even constants, the odd rotations have 15
// bits, and the sqrt(2)-scaled sums are brought down to 3 bits and multiplied by a 12-bit
// sqrt(2). Pass 1 (columns) shifts by 12 and keeps 3 fraction bits (8 times the 1-D inverse);
// pass 2 (rows) shifts by 21 = 15 + 3 + 3, removing those and the final / 8. Outputs round by
// adding half and flooring, so exact halves go up.
//
// Wrap-around. The arithmetic is 32-bit two's complement and wraps for coefficients far from
// those of 8-bit samples: with 16-bit inputs the odd sums and differences (P, Q, r1 + r3, ...)
// and the even sums E0 .. E3 reach up to about 4 * 10^9, and a first-pass result such as
// 262136 (a lone DC of 32767) does not fit the 16 bits each pass keeps. Both wraps are part
// of the defined result, so the values travel as uint32_t (dct_fixed_point.h): wrapping is
// modular, never signed overflow.
#include <algorithm>

#include "common/image_access.h"
#include "jpeg/dct_constants.h"
#include "jpeg/dct_fixed_point.h"
#include "jpeg/dct_kernels.h"
#include "jpeg/jpeg_kernel_table.h"

namespace kelvor {
namespace {

// The final scalings of the two passes: (value + kRound) >> kShift.
struct IdctColumnPass {
    static constexpr uint32_t kRound = uint32_t{1} << 11;
    static constexpr int kShift = 12;
};
struct IdctRowPass {
    static constexpr uint32_t kRound = uint32_t{1} << 20;
    static constexpr int kShift = 21;
};

// One pass: the 8 one-dimensional transforms side by side. Transform i reads its input j at
// block[i * kLane + j * kElem] and writes output k back to element k; all 8 inputs are read
// before an output is written. No branches, no shortcut for zero inputs: every block takes
// the same path, and the 8 iterations can run as vector lanes.
template <class Pass, int kLane, int kElem> void idctPass(int16_t* block) {
    constexpr uint32_t R = Pass::kRound;
    constexpr int S = Pass::kShift;
    for (int i = 0; i < 8; ++i) {
        int16_t* p = block + i * kLane;
        const uint32_t X0 = widen(p[0 * kElem]), X1 = widen(p[1 * kElem]);
        const uint32_t X2 = widen(p[2 * kElem]), X3 = widen(p[3 * kElem]);
        const uint32_t X4 = widen(p[4 * kElem]), X5 = widen(p[5 * kElem]);
        const uint32_t X6 = widen(p[6 * kElem]), X7 = widen(p[7 * kElem]);

        // Odd part: rotations by 3 pi / 16 (inputs 3, 5) and pi / 16 (inputs 1, 7).
        const uint32_t z35 = kC3_15 * (X3 + X5);
        const uint32_t r3 = z35 - kC3mS3_15 * X5;
        const uint32_t q3 = z35 - kC3pS3_15 * X3;
        const uint32_t z17 = kS1_15 * (X1 + X7);
        const uint32_t r1 = z17 + kC1mS1_15 * X1;
        const uint32_t q1 = z17 - kC1pS1_15 * X7;
        // Butterflies; the two sums are scaled by sqrt(2) at 3 fraction bits.
        const uint32_t P = r1 - r3, Q = q1 - q3;
        const uint32_t sum = P + Q, dif = P - Q;
        const uint32_t B = static_cast<uint32_t>(sar(r1 + r3 + 2048, 12)) * kSqrt2_12;
        const uint32_t A = static_cast<uint32_t>(sar(q1 + q3 + 2048, 12)) * kSqrt2_12;

        // Even part: inputs 0 and 4 times 1.0 (2^15), the rotation of inputs 2 and 6.
        const uint32_t E0a = (X0 + X4) << 15, E1a = (X0 - X4) << 15;
        const uint32_t z26 = kEvenZ15 * (X2 + X6);
        const uint32_t m2 = z26 + kEvenA15 * X2;
        const uint32_t m6 = z26 - kEvenB15 * X6;
        const uint32_t E0 = E0a + m2, E3 = E0a - m2, E1 = E1a + m6, E2 = E1a - m6;

        p[0 * kElem] = low16(sar(E0 + B + R, S));
        p[1 * kElem] = low16(sar(E1 + sum + R, S));
        p[2 * kElem] = low16(sar(E2 + dif + R, S));
        p[3 * kElem] = low16(sar(E3 + A + R, S));
        p[4 * kElem] = low16(sar(E3 - A + R, S));
        p[5 * kElem] = low16(sar(E2 - dif + R, S));
        p[6 * kElem] = low16(sar(E1 - sum + R, S));
        p[7 * kElem] = low16(sar(E0 - B + R, S));
    }
}

}  // namespace

// A table entry above 32767 is a negative multiplier (65535 is -1). The product of two 16-bit
// values is at most 2^30 in magnitude.
void dequantizeBlock(const Nuqi16s* src, const Nuqi16u* invTable, int16_t* __restrict block) {
    for (int i = 0; i < 64; ++i) {
        const int32_t step = static_cast<int16_t>(loadElem<Nuqi16u>(invTable, i));
        const int32_t product = int32_t{loadElem<Nuqi16s>(src, i)} * step;
        block[i] = static_cast<int16_t>(std::clamp(product, -32768, 32767));
    }
}

void idct8x8(int16_t* block) {
    idctPass<IdctColumnPass, 1, 8>(block);  // transform i = column i, input k = vertical frequency k
    idctPass<IdctRowPass, 8, 1>(block);     // transform i = row i, input k = horizontal frequency k
}

// Clamping to -128..127 before adding 128 is the same as clamping the sum to 0..255, and lets
// the whole row stay in 16-bit lanes.
void storeBlock(const int16_t* __restrict block, Nuqi8u* dst, int32_t dstStep) {
    for (int r = 0; r < 8; ++r) {
        Nuqi8u* row = rowAt(dst, r, dstStep);
        for (int c = 0; c < 8; ++c) {
            const int16_t v = std::clamp<int16_t>(block[8 * r + c], -128, 127);
            row[c] = static_cast<Nuqi8u>(v + 128);
        }
    }
}

Status inverseStages(const Nuqi16s* src, Nuqi8u* dst, int32_t dstStep, const Nuqi16u* invTable) {
    alignas(32) int16_t block[64];
    dequantizeBlock(src, invTable, block);
    idct8x8(block);
    storeBlock(block, dst, dstStep);
    return StatusOk;
}

#if !KELVOR_X86
// The baseline where no SSE2 version is built (dct_sse2.cpp is x86's).
Status baseline::inverseBlock(const Nuqi16s* src, Nuqi8u* dst, int32_t dstStep, const Nuqi16u* invTable) {
    return inverseStages(src, dst, dstStep, invTable);
}
#endif

}  // namespace kelvor
