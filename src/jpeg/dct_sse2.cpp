// The SSE2 versions of the two block steps (jpeg_kernel_table.h), the baseline column of every
// x86 build. They give the same 64 results as the stages of fdct8x8.cpp and idct8x8.cpp for
// every input.
//
// Written for SSE2 alone, not over the vector layer: dct_avx2.cpp is not this code at twice the
// width but another arrangement of the passes. One block is 64 values; here a pass's eight
// transforms fill eight 16-bit lanes, or two registers of four 32-bit lanes, and every 32-bit
// product is built from 16-bit multiplications (see Layout). The AVX2 steps hold the eight
// transforms in the eight 32-bit lanes of one register and multiply them directly, with other
// transposes and pairings.
//
// Layout. The eight one-dimensional transforms of a pass run side by side, one per lane:
// register j holds input j of every transform. Where every value of a pass fits 16 bits the
// pass runs on eight 16-bit lanes; the products then come from multiply-adds of interleaved
// pairs, which give each 32-bit lane the exact sum of two 16-bit products. Elsewhere a pass
// runs in two halves of four 32-bit lanes, which compute exactly what the scalar code computes
// in uint32_t: additions, subtractions and products wrap modulo 2^32, and the shifts are
// arithmetic. SSE2 has no 32-bit multiply; mul32 builds the wrapped product from 16-bit ones.
// Every regrouping of the scalar formulas below is an identity of integer polynomials, so it
// holds modulo 2^32 as well.
#include "common/kernel_versions.h"

#if KELVOR_X86
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "common/image_access.h"
#include "jpeg/jpeg_kernel_table.h"
#include "jpeg/dct_constants.h"

namespace kelvor::baseline {
namespace {

using V = __m128i;

V add16(V a, V b) { return _mm_add_epi16(a, b); }
V sub16(V a, V b) { return _mm_sub_epi16(a, b); }
V add32(V a, V b) { return _mm_add_epi32(a, b); }
V sub32(V a, V b) { return _mm_sub_epi32(a, b); }
template <int S> V sar32(V a) { return _mm_srai_epi32(a, S); }
V set32(uint32_t c) { return _mm_set1_epi32(int32_t(c)); }

// Two signed 16-bit constants as one 32-bit lane, for the multiply-adds: low half first.
V pair(int16_t lo, int16_t hi) { return set32((uint32_t(uint16_t(hi)) << 16) | uint16_t(lo)); }
V madd(V pairs, V constants) { return _mm_madd_epi16(pairs, constants); }

// x * C modulo 2^32 per 32-bit lane, for 0 <= C < 2^16. With x = xh 2^16 + xl (both halves
// unsigned), x C = xl C + xh C 2^16: the 16-bit low products give xl C mod 2^16 in the low half
// and xh C mod 2^16 in the high half, and the high half of xl C, shifted up, adds the carry.
template <uint32_t C> V mul32(V x) {
    static_assert(C < 65536);
    const V both = set32(C * 0x10001u), low = set32(C);
    return add32(_mm_mullo_epi16(x, both), _mm_slli_epi32(_mm_mulhi_epu16(x, low), 16));
}

// r[j] lane i becomes r[i] lane j, on eight 16-bit lanes.
KELVOR_ALWAYS_INLINE void transpose(V r[8]) {
    const V t0 = _mm_unpacklo_epi16(r[0], r[1]), t1 = _mm_unpackhi_epi16(r[0], r[1]);
    const V t2 = _mm_unpacklo_epi16(r[2], r[3]), t3 = _mm_unpackhi_epi16(r[2], r[3]);
    const V t4 = _mm_unpacklo_epi16(r[4], r[5]), t5 = _mm_unpackhi_epi16(r[4], r[5]);
    const V t6 = _mm_unpacklo_epi16(r[6], r[7]), t7 = _mm_unpackhi_epi16(r[6], r[7]);
    const V u0 = _mm_unpacklo_epi32(t0, t2), u1 = _mm_unpackhi_epi32(t0, t2);  // lanes 0-1, 2-3 of r0-r3
    const V u2 = _mm_unpacklo_epi32(t1, t3), u3 = _mm_unpackhi_epi32(t1, t3);  // lanes 4-5, 6-7
    const V u4 = _mm_unpacklo_epi32(t4, t6), u5 = _mm_unpackhi_epi32(t4, t6);  // the same of r4-r7
    const V u6 = _mm_unpacklo_epi32(t5, t7), u7 = _mm_unpackhi_epi32(t5, t7);
    r[0] = _mm_unpacklo_epi64(u0, u4), r[1] = _mm_unpackhi_epi64(u0, u4);
    r[2] = _mm_unpacklo_epi64(u1, u5), r[3] = _mm_unpackhi_epi64(u1, u5);
    r[4] = _mm_unpacklo_epi64(u2, u6), r[5] = _mm_unpackhi_epi64(u2, u6);
    r[6] = _mm_unpacklo_epi64(u3, u7), r[7] = _mm_unpackhi_epi64(u3, u7);
}

// The two halves of a pair interleaving: lanes 0-3 (H = 0) or 4-7 (H = 1) of a and b.
template <int H> V interleave(V a, V b) { return H == 0 ? _mm_unpacklo_epi16(a, b) : _mm_unpackhi_epi16(a, b); }

// sar(madd(pairs of a and b, k) + r, S) for all eight lanes, packed back to 16 bits (the
// callers' results fit, so the saturating pack keeps them).
template <int S> V dot(V a, V b, V k, V r) {
    return _mm_packs_epi32(sar32<S>(add32(madd(interleave<0>(a, b), k), r)),
                           sar32<S>(add32(madd(interleave<1>(a, b), k), r)));
}

// --- forward ------------------------------------------------------------------------------------

// Pass 1 of fdct8x8 (rows; (R, S) = (2^11, 12)) on eight 16-bit lanes. It takes the samples
// without the level shift: every sum of two samples is then 256 too large and every difference
// unchanged, so a0 and a1 are 512 too large and a2, a3 and the odd part unchanged, and only
// output 0, 8 (a0 + a1), is 8192 too large; subtracting 8192 there is the level shift. Every
// value stays below 2^15 in magnitude: 8 (a0 + a1) at most 16320 (8192 for level-shifted
// samples), a2 + a3 at most 2040, the odd terms e at most 6985, the outputs within +-9664, so
// the 16-bit lanes hold the scalar values exactly and the multiply-adds form its products:
//   y2 = 17734 (a2 + a3) + 25080 a3                       pairs (a2 + a3, a3)
//   y6 = 17734 (a2 + a3) - 60547 a2 = that with 4989 - 65536 in place of -60547, the 65536 a2
//        being a2 in the high half of a 32-bit lane
//   46341 d = 32767 d + 13574 d                            pairs (d, d)
//   y1 = 799 (e1 + e3) + 3218 e1 = 4017 e1 + 799 e3,  y7 = 799 (e1 + e3) - 4816 e3 = 799 e1 - 4017 e3
//   y3 = 3406 (e2 + e4) - 5681 e4 = 3406 e2 - 2275 e4, y5 = 3406 (e2 + e4) - 1130 e2 = 2276 e2 + 3406 e4
KELVOR_ALWAYS_INLINE void fdctRows(V x[8]) {
    const V R = set32(uint32_t{1} << 11);
    const V s07 = add16(x[0], x[7]), s16 = add16(x[1], x[6]), s25 = add16(x[2], x[5]), s34 = add16(x[3], x[4]);
    const V d07 = sub16(x[0], x[7]), d16 = sub16(x[1], x[6]), d25 = sub16(x[2], x[5]), d34 = sub16(x[3], x[4]);

    const V a0 = add16(s07, s34), a3 = sub16(s07, s34), a1 = add16(s16, s25), a2 = sub16(s16, s25);
    x[0] = sub16(_mm_slli_epi16(add16(a0, a1), 3), _mm_set1_epi16(8192));
    x[4] = _mm_slli_epi16(sub16(a0, a1), 3);
    const V a23 = add16(a2, a3);
    x[2] = dot<12>(a23, a3, pair(17734, 25080), R);
    const V k6 = pair(17734, 4989), zero = _mm_setzero_si128();
    x[6] = _mm_packs_epi32(
        sar32<12>(add32(sub32(madd(interleave<0>(a23, a2), k6), interleave<0>(zero, a2)), R)),
        sar32<12>(add32(sub32(madd(interleave<1>(a23, a2), k6), interleave<1>(zero, a2)), R)));

    const V kSqrt2 = pair(32767, 13574), R12 = set32(2048);
    const V ta = dot<12>(d07, d07, kSqrt2, R12), tb = dot<12>(d34, d34, kSqrt2, R12);
    const V P = _mm_slli_epi16(add16(d16, d25), 3), M = _mm_slli_epi16(sub16(d16, d25), 3);
    const V e1 = add16(ta, P), e2 = sub16(ta, P), e3 = add16(tb, M), e4 = sub16(tb, M);
    x[1] = dot<12>(e1, e3, pair(4017, 799), R);
    x[7] = dot<12>(e1, e3, pair(799, -4017), R);
    x[3] = dot<12>(e2, e4, pair(3406, -2275), R);
    x[5] = dot<12>(e2, e4, pair(2276, 3406), R);
}

// Pass 2 of fdct8x8 (columns; (R, S) = (2^20, 21)) for transforms 4H .. 4H + 3, from the
// 16-bit sums and differences of its inputs (+-9664 each, so they stay within +-19328). The
// values from a0 on need 32-bit lanes. The even part comes from multiply-adds of the pairs
// (s07, s34) and (s16, s25), whose (1, 1) and (1, -1) products are a0, a3 and a1, a2:
//   y2 = 17734 (a2 + a3) + 25080 a3 = 17734 a2 + 2 * 21407 a3
//   y6 = 17734 (a2 + a3) - 60547 a2 = 17734 a3 + 22723 a2 - 65536 a2
// and the odd part from ta, tb (as in pass 1) and 8 (d16 +- d25), then the wrapped products.
template <int H> KELVOR_ALWAYS_INLINE void fdctColumns(const V s[4], const V d[4], V y[8]) {
    const V R = set32(uint32_t{1} << 20);
    const V u = interleave<H>(s[0], s[3]), w = interleave<H>(s[1], s[2]);  // (s07, s34), (s16, s25)
    const V a0 = madd(u, pair(1, 1));
    const V a1 = madd(w, pair(1, 1)), a2 = madd(w, pair(1, -1));
    const V a0r = add32(a0, set32(32));
    y[0] = sar32<6>(add32(a0r, a1));
    y[4] = sar32<6>(sub32(a0r, a1));
    const V w17734 = madd(w, pair(17734, -17734)), u17734 = madd(u, pair(17734, -17734));
    y[2] = sar32<21>(add32(add32(w17734, _mm_slli_epi32(madd(u, pair(21407, -21407)), 1)), R));
    y[6] = sar32<21>(add32(sub32(add32(u17734, madd(w, pair(22723, -22723))), _mm_slli_epi32(a2, 16)), R));

    const V kSqrt2 = pair(32767, 13574), R12 = set32(2048);
    const V ta = sar32<12>(add32(madd(interleave<H>(d[0], d[0]), kSqrt2), R12));
    const V tb = sar32<12>(add32(madd(interleave<H>(d[3], d[3]), kSqrt2), R12));
    const V dd = interleave<H>(d[1], d[2]);  // (d16, d25)
    const V P = madd(dd, pair(8, 8)), M = madd(dd, pair(8, -8));
    const V e1 = add32(ta, P), e2 = sub32(ta, P), e3 = add32(tb, M), e4 = sub32(tb, M);
    const V z1 = add32(mul32<kS1_12>(add32(e1, e3)), R);
    y[1] = sar32<21>(add32(z1, mul32<kC1mS1_12>(e1)));
    y[7] = sar32<21>(sub32(z1, mul32<kC1pS1_12>(e3)));
    const V z2 = add32(mul32<kC3_12>(add32(e2, e4)), R);
    y[3] = sar32<21>(sub32(z2, mul32<kC3pS3_12>(e4)));
    y[5] = sar32<21>(sub32(z2, mul32<kC3mS3_12>(e2)));
}

// --- inverse ------------------------------------------------------------------------------------

// Inputs of an inverse pass as pairs of 16-bit values: lane i of p04 holds inputs 0 (low half)
// and 4 (high half) of transform i, and so on. A multiply-add of a pair register with a pair of
// 16-bit constants gives each lane's two products summed, exactly (modulo 2^32; no constant is
// -32768, so no sum of two products leaves the 32-bit range). The rotations regroup into such
// sums:
//   r3 = 27246 (X3 + X5) - 9041 X5  = 27246 X3 + 18205 X5
//   q3 = 27246 (X3 + X5) - 45451 X3 = -18205 X3 + 27246 X5
//   r1 = 6393 (X1 + X7) + 25746 X1  = 32139 X1 + 6393 X7
//   q1 = 6393 (X1 + X7) - 38531 X7  = 6393 X1 - 32138 X7
//   m2 = 17734 (X2 + X6) + 25080 X2 = -22722 X2 + 17734 X6 + 65536 X2
//   m6 = 17734 (X2 + X6) - 60547 X6 = 17734 X2 + 22723 X6 - 65536 X6
// where 65536 X2 is the pair shifted left by 16 and 65536 X6 the pair with its low half cleared.
// The column pass pairs the odd inputs as (X1, X7) and (X3, X5); the row pass gets its pairs
// more cheaply as (X1, X5) and (X3, X7) (see rowPairs), and forms the four sums it needs from
// those:
//   P = r1 - r3 = (32139 X1 - 18205 X5) + (-27246 X3 + 6393 X7)
//   Q = q1 - q3 = (6393 X1 - 27246 X5) + (18205 X3 - 32138 X7)
//   r1 + r3 = (32139 X1 + 18205 X5) + (27246 X3 + 6393 X7)
//   q1 + q3 = (6393 X1 + 27246 X5) + (-18205 X3 - 32138 X7)
struct OddSums {
    V P, Q, r13, q13;  // r1 - r3, q1 - q3, r1 + r3, q1 + q3
};

KELVOR_ALWAYS_INLINE OddSums oddSums17(V p17, V p35) {
    const V r3 = madd(p35, pair(27246, 18205));
    const V q3 = madd(p35, pair(-18205, 27246));
    const V r1 = madd(p17, pair(32139, 6393));
    const V q1 = madd(p17, pair(6393, -32138));
    return {sub32(r1, r3), sub32(q1, q3), add32(r1, r3), add32(q1, q3)};
}

KELVOR_ALWAYS_INLINE OddSums oddSums15(V p15, V p37) {
    return {add32(madd(p15, pair(32139, -18205)), madd(p37, pair(-27246, 6393))),
            add32(madd(p15, pair(6393, -27246)), madd(p37, pair(18205, -32138))),
            add32(madd(p15, pair(32139, 18205)), madd(p37, pair(27246, 6393))),
            add32(madd(p15, pair(6393, 27246)), madd(p37, pair(-18205, -32138)))};
}

// One pass of idct8x8 on four transforms, with (R, S) = (2^11, 12) or (2^20, 21).
template <uint32_t R_, int S> KELVOR_ALWAYS_INLINE void idctPass(V p04, V p26, const OddSums& o, V y[8]) {
    const V R = set32(R_), R12 = set32(2048);
    const V sum = add32(o.P, o.Q), dif = sub32(o.P, o.Q);
    const V B = mul32<kSqrt2_12>(sar32<12>(add32(o.r13, R12)));
    const V A = mul32<kSqrt2_12>(sar32<12>(add32(o.q13, R12)));

    // (X0 +- X4) * 2^15, carrying the output rounding constant: the multiply-add by -2^15 gives
    // -2^15 (X0 + X4) (for X0 = X4 = -32768 the sum 2^31 wraps, which modulo 2^32 is the same),
    // and 2^15 (X0 - X4) = 2^15 (X0 + X4) - 2^16 X4, where 2^16 X4 is the pair with its low half
    // cleared.
    const V E0a = sub32(R, madd(p04, pair(-32768, -32768)));
    const V E1a = sub32(E0a, _mm_and_si128(p04, set32(0xFFFF0000u)));
    const V m2 = add32(madd(p26, pair(-22722, 17734)), _mm_slli_epi32(p26, 16));
    const V m6 = sub32(madd(p26, pair(17734, 22723)), _mm_and_si128(p26, set32(0xFFFF0000u)));
    const V E0 = add32(E0a, m2), E3 = sub32(E0a, m2), E1 = add32(E1a, m6), E2 = sub32(E1a, m6);

    y[0] = sar32<S>(add32(E0, B));
    y[7] = sar32<S>(sub32(E0, B));
    y[1] = sar32<S>(add32(E1, sum));
    y[6] = sar32<S>(sub32(E1, sum));
    y[2] = sar32<S>(add32(E2, dif));
    y[5] = sar32<S>(sub32(E2, dif));
    y[3] = sar32<S>(add32(E3, A));
    y[4] = sar32<S>(sub32(E3, A));
}

// The column pass on transforms 4H .. 4H + 3 (columns), from the dequantized rows.
template <int H> KELVOR_ALWAYS_INLINE void idctColumns(const V rows[8], V y[8]) {
    idctPass<uint32_t{1} << 11, 12>(interleave<H>(rows[0], rows[4]), interleave<H>(rows[2], rows[6]),
                                    oddSums17(interleave<H>(rows[1], rows[7]), interleave<H>(rows[3], rows[5])), y);
}

// Two 32-bit registers' low 16 bits as the halves of one: a's in the low half, b's in the high.
KELVOR_ALWAYS_INLINE V joinLow16(V a, V b) { return _mm_or_si128(_mm_and_si128(a, set32(0xFFFF)), _mm_slli_epi32(b, 16)); }

// The 4x4 transpose of 32-bit lanes.
KELVOR_ALWAYS_INLINE void transpose4(V& a, V& b, V& c, V& d) {
    const V t0 = _mm_unpacklo_epi32(a, b), t1 = _mm_unpacklo_epi32(c, d);
    const V t2 = _mm_unpackhi_epi32(a, b), t3 = _mm_unpackhi_epi32(c, d);
    a = _mm_unpacklo_epi64(t0, t1), b = _mm_unpackhi_epi64(t0, t1);
    c = _mm_unpacklo_epi64(t2, t3), d = _mm_unpackhi_epi64(t2, t3);
}

// The row pass's pairs for rows 4G .. 4G + 3 from the column pass's results (lo[k] and hi[k]
// lane c: row k, column c and c + 4). The low 16 bits of each (the store between the passes)
// joined into pairs give, for row k, lane j = (column j, column j + 4): the pairs 04, 15, 26
// and 37 in lanes 0-3; a transpose of four rows puts each pair of the four rows in one register.
template <int G> KELVOR_ALWAYS_INLINE void rowPairs(const V lo[8], const V hi[8], V p[4]) {
    #pragma GCC unroll 8
    for (int k = 0; k < 4; ++k) p[k] = joinLow16(lo[4 * G + k], hi[4 * G + k]);
    transpose4(p[0], p[1], p[2], p[3]);  // p04, p15, p26, p37
}

V load(const void* p) { return _mm_loadu_si128(static_cast<const V*>(p)); }

// The two 8-byte halves of v, each to its own address (any alignment). As stores of the float
// halves they are one instruction each: the integer store of the low half becomes, in 32-bit
// code, two 4-byte stores through a general register, and the high half would need a shift first.
inline void storeLow64(void* p, __m128i v) { _mm_storel_pi(static_cast<__m64*>(p), _mm_castsi128_ps(v)); }
inline void storeHigh64(void* p, __m128i v) { _mm_storeh_pi(static_cast<__m64*>(p), _mm_castsi128_ps(v)); }

// The samples transposed: x[j] lane i = sample (row i, column j), zero-extended (the row pass
// makes up for the level shift). The transpose is done on the bytes, where three rounds of
// interleaving leave two columns of eight bytes in each register, then widened. The rows are
// read in order, each address one step past the last.
KELVOR_ALWAYS_INLINE void sampleColumns(const Nuqi8u* src, int32_t srcStep, V x[8]) {
    V r[8];
    const Nuqi8u* row = src;
    #pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        r[i] = _mm_loadl_epi64(reinterpret_cast<const V*>(row));
        if (i < 7) row = rowAt(row, 1, srcStep);
    }
    const V t0 = _mm_unpacklo_epi8(r[0], r[1]), t1 = _mm_unpacklo_epi8(r[2], r[3]);
    const V t2 = _mm_unpacklo_epi8(r[4], r[5]), t3 = _mm_unpacklo_epi8(r[6], r[7]);
    const V u0 = _mm_unpacklo_epi16(t0, t1), u1 = _mm_unpackhi_epi16(t0, t1);  // rows 0-3
    const V u2 = _mm_unpacklo_epi16(t2, t3), u3 = _mm_unpackhi_epi16(t2, t3);  // rows 4-7
    const V columns[4] = {_mm_unpacklo_epi32(u0, u2), _mm_unpackhi_epi32(u0, u2), _mm_unpacklo_epi32(u1, u3),
                          _mm_unpackhi_epi32(u1, u3)};  // columns 0-1, 2-3, 4-5, 6-7
    const V zero = _mm_setzero_si128();
    #pragma GCC unroll 8
    for (int i = 0; i < 4; ++i) {
        x[2 * i] = _mm_unpacklo_epi8(columns[i], zero);
        x[2 * i + 1] = _mm_unpackhi_epi8(columns[i], zero);
    }
}

}  // namespace

// The samples transposed, so that the row pass has its inputs in the
// registers; its results transposed for the column pass, which then has transform u in
// lane u and gives output row v (coefficients 8v .. 8v + 7) in y[v].
Status forwardBlock(const Nuqi8u* src, int32_t srcStep, Nuqi16s* dst, const Nuqi16u* fwdTable) {
    V x[8];
    sampleColumns(src, srcStep, x);
    fdctRows(x);  // x[k] lane i: row i, frequency k; within +-9664, as the scalar stores them
    transpose(x);
    const V s[4] = {add16(x[0], x[7]), add16(x[1], x[6]), add16(x[2], x[5]), add16(x[3], x[4])};
    const V d[4] = {sub16(x[0], x[7]), sub16(x[1], x[6]), sub16(x[2], x[5]), sub16(x[3], x[4])};
    V lo[8], hi[8];
    fdctColumns<0>(s, d, lo);
    fdctColumns<1>(s, d, hi);

    // Pass-2 results lie within +-1208, so they pack to 16 bits unchanged, and their products
    // with the table entries (below 2^16) lie within +-2^27, so every quotient fits 16 bits and
    // the stage's saturation never acts. roundShiftEven(p, 15) = (p + 2^14 - 1 + b) >> 15, b = bit
    // 15 of p, on the 16-bit halves of p = ph 2^16 + pl (pl unsigned): it is 2 ph + ((pl + 2^14 -
    // 1 + b) >> 15), and the unsigned average (x + y + 1) >> 1, which keeps the 17th bit of the
    // sum, gives (pl + 2^14 - 1 + b) >> 1 from x = pl, y = 2^14 - 2 + b. ph is the signed high
    // product, plus c where the entry is 2^15 or more (read as signed, it is 2^16 too small).
    auto* out = reinterpret_cast<unsigned char*>(dst);
    const auto* table = reinterpret_cast<const unsigned char*>(fwdTable);
    const V bias = _mm_set1_epi16(16382);
    #pragma GCC unroll 8
    for (int v = 0; v < 8; ++v) {
        const V c = _mm_packs_epi32(lo[v], hi[v]);
        const V t = load(table + 16 * v);
        const V pl = _mm_mullo_epi16(c, t);
        const V ph = add16(_mm_mulhi_epi16(c, t), _mm_and_si128(c, _mm_srai_epi16(t, 15)));
        const V half = _mm_avg_epu16(pl, add16(bias, _mm_srli_epi16(pl, 15)));
        _mm_storeu_si128(reinterpret_cast<V*>(out + 16 * v), add16(add16(ph, ph), _mm_srli_epi16(half, 14)));
    }
    return StatusOk;
}

// Dequantized rows (16-bit products saturated, as the stage does); the column pass with
// transform c in lane c; the row pass on pairs taken from its results; that pass's results
// (y[k] lane i: row i, column k) joined and transposed into rows, clamped to -128..127 by the
// saturating pack to 8 bits (their low 16 bits first, as the stage stores them), and +128 as a
// flip of the top bit.
Status inverseBlock(const Nuqi16s* src, Nuqi8u* dst, int32_t dstStep, const Nuqi16u* invTable) {
    const auto* in = reinterpret_cast<const unsigned char*>(src);
    const auto* table = reinterpret_cast<const unsigned char*>(invTable);
    V rows[8];
    #pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
        const V c = load(in + 16 * k), t = load(table + 16 * k);
        const V lo = _mm_mullo_epi16(c, t), hi = _mm_mulhi_epi16(c, t);
        rows[k] = _mm_packs_epi32(_mm_unpacklo_epi16(lo, hi), _mm_unpackhi_epi16(lo, hi));
    }
    V lo[8], hi[8];
    idctColumns<0>(rows, lo);
    idctColumns<1>(rows, hi);

    const V flip = _mm_set1_epi8(char(0x80));
    #pragma GCC unroll 8
    for (int g = 0; g < 2; ++g) {
        V p[4], y[8];
        if (g == 0)
            rowPairs<0>(lo, hi, p);
        else
            rowPairs<1>(lo, hi, p);
        idctPass<uint32_t{1} << 20, 21>(p[0], p[2], oddSums15(p[1], p[3]), y);  // y[k] lane i: row 4g + i
        V r[4] = {joinLow16(y[0], y[1]), joinLow16(y[2], y[3]), joinLow16(y[4], y[5]), joinLow16(y[6], y[7])};
        transpose4(r[0], r[1], r[2], r[3]);  // r[i]: row 4g + i, columns 0-7 as 16-bit values
        #pragma GCC unroll 8
        for (int i = 0; i < 4; i += 2) {
            const V bytes = _mm_xor_si128(_mm_packs_epi16(r[i], r[i + 1]), flip);
            storeLow64(rowAt(dst, 4 * g + i, dstStep), bytes);
            storeHigh64(rowAt(dst, 4 * g + i + 1, dstStep), bytes);
        }
    }
    return StatusOk;
}

}  // namespace kelvor::baseline

#endif
