// The AVX2 versions of the two block steps (jpeg_kernel_table.h), built with the instruction-set
// versions only. They give the same 64 results as the stages of fdct8x8.cpp and idct8x8.cpp for
// every input.
//
// Written for AVX2 alone, not over the vector layer: the passes of the SSE2 steps (dct_sse2.cpp)
// on 16-bit lanes would hold sixteen transforms at twice the width, two blocks, and a step has
// one; their 32-bit passes run in halves of four lanes and build each product from 16-bit
// multiplications. Here every pass holds its eight transforms in the eight 32-bit lanes of one
// register and multiplies them directly, with its own transposes and pairings.
//
// Layout. A block is eight registers of eight 32-bit lanes. The eight one-dimensional transforms
// of a pass run side by side, one per lane: register j holds input j of every transform. In the
// forward step's row pass that is column j of the block, in its column pass row j; the column
// pass takes its inputs as pairs of 16-bit values (see MirrorPairs), made from the row pass's
// results by packing and a transpose of the pairs, and the inverse step runs the passes the
// other way round, both on pairs (see Pairs). The lanes compute
// exactly what the scalar code computes in uint32_t: additions, subtractions and products
// wrap modulo 2^32, and the shifts are arithmetic.
//
// Only the kernel code is compiled inside the AVX2 region; every header comes before it
// (common/kernel_versions.h says why).
#include "common/kernel_versions.h"

#if KELVOR_AVX2_BUILT
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "common/image_access.h"
#include "jpeg/jpeg_kernel_table.h"
#include "jpeg/dct_constants.h"

KELVOR_BEGIN_AVX2

namespace kelvor::avx2 {
namespace {

using V = __m256i;

// The target's vector registers, as the vector layer counts them (simd_avx2.h): eight in 32-bit
// code, where the forms that keep fewer vectors live are taken.
#if defined(__x86_64__) || defined(_M_X64)
constexpr int kRegisters = 16;
#else
constexpr int kRegisters = 8;
#endif

// Two signed 16-bit constants as one 32-bit lane, for the multiply-adds: low half first.
constexpr uint32_t pairBits(int16_t lo, int16_t hi) { return (uint32_t(uint16_t(hi)) << 16) | uint16_t(lo); }

// Every lane constant of the kernels, each broadcast to eight lanes in one table.
constexpr uint32_t kLaneValues[] = {
    1, 32, 2048, 8192, 16383, 0x8000, uint32_t{1} << 20, 0xFFFF, 0xFFFF0000u, 0x80808080u,
    kEvenZ15, kEvenA15, kEvenB15, kSqrt2_15, kS1_12, kC1mS1_12, kC1pS1_12, kC3_12, kC3pS3_12, kC3mS3_12,
    kSqrt2_12, pairBits(27246, 18205), pairBits(-18205, 27246), pairBits(32139, 6393), pairBits(6393, -32138),
    pairBits(1, 1), pairBits(1, -1), pairBits(-32768, -32768), pairBits(-22722, 17734), pairBits(17734, 22723)};
constexpr int kLaneCount = int(sizeof kLaneValues / sizeof kLaneValues[0]);

struct alignas(32) LaneTable {
    uint32_t v[kLaneCount][8];
};
constexpr LaneTable laneTable() {
    LaneTable t{};
    for (int i = 0; i < kLaneCount; ++i)
        for (int j = 0; j < 8; ++j) t.v[i][j] = kLaneValues[i];
    return t;
}
constexpr LaneTable kLaneTable = laneTable();

constexpr int laneIndex(uint32_t c) {
    for (int i = 0; i < kLaneCount; ++i)
        if (kLaneValues[i] == c) return i;
    return -1;
}

// The table's address in a register that the compiler cannot see through: it then loads each
// constant from the table (usually as the memory operand of the instruction that uses it) rather
// than rebuilding it from an immediate, which takes three instructions each time.
class Constants {
public:
    Constants() : table_(&kLaneTable) { asm("" : "+r"(table_)); }
    template <uint32_t C> V get() const {
        constexpr int i = laneIndex(C);
        static_assert(i >= 0, "the constant is missing from kLaneValues");
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(table_->v[i]));
    }
    template <int16_t Lo, int16_t Hi> V pair() const { return get<pairBits(Lo, Hi)>(); }

private:
    const LaneTable* table_;
};

V add(V a, V b) { return _mm256_add_epi32(a, b); }
V sub(V a, V b) { return _mm256_sub_epi32(a, b); }
template <uint32_t C> V mul(const Constants& k, V a) { return _mm256_mullo_epi32(a, k.get<C>()); }
template <int S> V sar(V a) { return _mm256_srai_epi32(a, S); }
template <int S> V shl(V a) { return _mm256_slli_epi32(a, S); }
V madd(V pairs, V constants) { return _mm256_madd_epi16(pairs, constants); }

struct Block {
    V r[8];
};

// --- forward ------------------------------------------------------------------------------------

// The first butterflies of a pass: sums and differences of inputs j and 7 - j.
struct Butterflies {
    V s07, s16, s25, s34, d07, d16, d25, d34;
};

[[gnu::always_inline]] inline Butterflies butterflies(const Block& x) {
    Butterflies b;  // the differences first, in the order fdctPass takes them
    b.d07 = sub(x.r[0], x.r[7]), b.d16 = sub(x.r[1], x.r[6]);
    b.d25 = sub(x.r[2], x.r[5]), b.d34 = sub(x.r[3], x.r[4]);
    b.s07 = add(x.r[0], x.r[7]), b.s16 = add(x.r[1], x.r[6]);
    b.s25 = add(x.r[2], x.r[5]), b.s34 = add(x.r[3], x.r[4]);
    return b;
}

// The inputs of a pass as pairs of 16-bit values (the column pass's always, the row pass's in
// 32-bit code): lane u of p07 holds inputs 0 (low half) and 7 (high half) of transform u, and so
// on; one multiply-add by (1, 1) or (1, -1) gives their sum or difference, exactly.
struct MirrorPairs {
    V p07, p16, p25, p34;
};

[[gnu::always_inline]] inline Butterflies butterflies(const Constants& k, const MirrorPairs& x) {
    const V plus = k.pair<1, 1>(), minus = k.pair<1, -1>();
    Butterflies b;  // the differences first, in the order fdctPass takes them
    b.d07 = madd(x.p07, minus), b.d16 = madd(x.p16, minus);
    b.d25 = madd(x.p25, minus), b.d34 = madd(x.p34, minus);
    b.s07 = madd(x.p07, plus), b.s16 = madd(x.p16, plus);
    b.s25 = madd(x.p25, plus), b.s34 = madd(x.p34, plus);
    return b;
}

// The two passes of fdct8x8, with (R, S) = (2^11, 12) and (2^20, 21) and their DC scalings.
// The first pass takes the samples without the level shift: every sum of two samples is then
// 256 too large and every difference unchanged, so a0 and a1 are 512 too large and a2, a3 and
// the odd part unchanged, and only output 0, 8 (a0 + a1), is 8192 too large. Subtracting 8192
// there is the level shift (the arithmetic is exact up to that point).
// The order of the source sets the order of the code (32-bit code is scheduled only after
// register allocation, and the pressure-aware scheduling of x86_64 starts from it; sources.cmake):
// the odd part first, then the even rotation, then outputs 0 and 4, so the differences are used
// up while the sums wait, and the longest chains of products start first.
// Against the even part first, 1.10 instead of 1.15 ms for the 32400 blocks of a 1920x1080 image
// on 32-bit code and 0.90 instead of 0.95 ms on x86_64 (bench/timing, one core), with the
// butterflies made in the same order (differences first) and outputs 0 and 4 last 1.085 ms on
// 32-bit code.
template <bool kRows> [[gnu::always_inline]] inline Block fdctPass(const Constants& k, const Butterflies& b) {
    constexpr uint32_t R = kRows ? uint32_t{1} << 11 : uint32_t{1} << 20;
    constexpr int S = kRows ? 12 : 21;
    const V s07 = b.s07, s16 = b.s16, s25 = b.s25, s34 = b.s34;
    const V d07 = b.d07, d16 = b.d16, d25 = b.d25, d34 = b.d34;

    Block y;
    const V ta = sar<12>(add(mul<kSqrt2_15>(k, d07), k.get<2048>()));
    const V tb = sar<12>(add(mul<kSqrt2_15>(k, d34), k.get<2048>()));
    const V P = shl<3>(add(d16, d25)), M = shl<3>(sub(d16, d25));
    const V e1 = add(ta, P), e2 = sub(ta, P), e3 = add(tb, M), e4 = sub(tb, M);
    const V z1 = add(mul<kS1_12>(k, add(e1, e3)), k.get<R>());
    y.r[1] = sar<S>(add(z1, mul<kC1mS1_12>(k, e1)));
    y.r[7] = sar<S>(sub(z1, mul<kC1pS1_12>(k, e3)));
    const V z2 = add(mul<kC3_12>(k, add(e2, e4)), k.get<R>());
    y.r[3] = sar<S>(sub(z2, mul<kC3pS3_12>(k, e4)));
    y.r[5] = sar<S>(sub(z2, mul<kC3mS3_12>(k, e2)));
    const V a0 = add(s07, s34), a3 = sub(s07, s34), a1 = add(s16, s25), a2 = sub(s16, s25);
    const V z = add(mul<kEvenZ15>(k, add(a2, a3)), k.get<R>());  // the rounding constant goes in once
    y.r[2] = sar<S>(add(z, mul<kEvenA15>(k, a3)));
    y.r[6] = sar<S>(sub(z, mul<kEvenB15>(k, a2)));
    if constexpr (kRows) {
        y.r[0] = sub(shl<3>(add(a0, a1)), k.get<8192>());
        y.r[4] = shl<3>(sub(a0, a1));
    } else {
        const V a0r = add(a0, k.get<32>());
        y.r[0] = sar<6>(add(a0r, a1));
        y.r[4] = sar<6>(sub(a0r, a1));
    }
    return y;
}

// --- inverse ------------------------------------------------------------------------------------

// Inputs of an inverse pass as pairs of 16-bit values: lane i of p04 holds inputs 0 (low half)
// and 4 (high half) of transform i, and so on. A multiply-add of a pair register with a pair of
// 16-bit constants gives each lane's two products summed, exactly (modulo 2^32). The rotations
// regroup into such sums, each an identity of integer polynomials and so the same modulo 2^32:
//   r3 = 27246 (X3 + X5) - 9041 X5  = 27246 X3 + 18205 X5
//   q3 = 27246 (X3 + X5) - 45451 X3 = -18205 X3 + 27246 X5
//   r1 = 6393 (X1 + X7) + 25746 X1  = 32139 X1 + 6393 X7
//   q1 = 6393 (X1 + X7) - 38531 X7  = 6393 X1 - 32138 X7
//   m2 = 17734 (X2 + X6) + 25080 X2 = -22722 X2 + 17734 X6 + 65536 X2
//   m6 = 17734 (X2 + X6) - 60547 X6 = 17734 X2 + 22723 X6 - 65536 X6
// where 65536 X2 is the pair shifted left by 16 and 65536 X6 the pair with its low half cleared.
struct Pairs {
    V p04, p17, p26, p35;
};

// The two passes of idct8x8, with (R, S) = (2^11, 12) and (2^20, 21).
template <bool kColumns> [[gnu::always_inline]] inline Block idctPass(const Constants& k, const Pairs& x) {
    constexpr uint32_t R = kColumns ? uint32_t{1} << 11 : uint32_t{1} << 20;
    constexpr int S = kColumns ? 12 : 21;
    const V r3 = madd(x.p35, k.pair<27246, 18205>());
    const V q3 = madd(x.p35, k.pair<-18205, 27246>());
    const V r1 = madd(x.p17, k.pair<32139, 6393>());
    const V q1 = madd(x.p17, k.pair<6393, -32138>());
    const V P = sub(r1, r3), Q = sub(q1, q3);
    const V sum = add(P, Q), dif = sub(P, Q);
    const V B = mul<kSqrt2_12>(k, sar<12>(add(add(r1, r3), k.get<2048>())));
    const V A = mul<kSqrt2_12>(k, sar<12>(add(add(q1, q3), k.get<2048>())));

    // (X0 +- X4) * 2^15, carrying the output rounding constant, so every output is one sum and
    // a shift: the multiply-add by -2^15 gives -2^15 (X0 + X4) (for X0 = X4 = -32768 the sum
    // 2^31 wraps, which modulo 2^32 is the same), and 2^15 (X0 - X4) = 2^15 (X0 + X4) - 2^16 X4,
    // where 2^16 X4 is the pair with its low half cleared.
    const V E0a = sub(k.get<R>(), madd(x.p04, k.pair<-32768, -32768>()));
    const V E1a = sub(E0a, _mm256_and_si256(x.p04, k.get<0xFFFF0000u>()));
    const V m2 = add(madd(x.p26, k.pair<-22722, 17734>()), shl<16>(x.p26));
    const V m6 = sub(madd(x.p26, k.pair<17734, 22723>()), _mm256_and_si256(x.p26, k.get<0xFFFF0000u>()));
    const V E0 = add(E0a, m2), E3 = sub(E0a, m2), E1 = add(E1a, m6), E2 = sub(E1a, m6);

    Block y;
    y.r[0] = sar<S>(add(E0, B));
    y.r[7] = sar<S>(sub(E0, B));
    y.r[1] = sar<S>(add(E1, sum));
    y.r[6] = sar<S>(sub(E1, sum));
    y.r[2] = sar<S>(add(E2, dif));
    y.r[5] = sar<S>(sub(E2, dif));
    y.r[3] = sar<S>(add(E3, A));
    y.r[4] = sar<S>(sub(E3, A));
    return y;
}

// Two rows (32 bytes) of coefficients times their table entries, both signed 16-bit, saturated
// to 16 bits: the full products from their low and high halves, packed back in order.
V dequantizeRows(const unsigned char* src, const unsigned char* table) {
    const V c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    const V t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table));
    const V low = _mm256_mullo_epi16(c, t), high = _mm256_mulhi_epi16(c, t);
    return _mm256_packs_epi32(_mm256_unpacklo_epi16(low, high), _mm256_unpackhi_epi16(low, high));
}

// The column pass's pairs from the rows: registers [row a | row b] interleaved element by element
// with [row c | row d] give the pairs (a, c) and (b, d) for columns 0-3 (low words) and 4-7 (high
// words); one 128-bit exchange then puts each pair's eight columns together.
Pairs columnPairs(V rows01, V rows23, V rows45, V rows67) {
    const V rows47 = _mm256_permute2x128_si256(rows45, rows67, 0x30);  // [row 4 | row 7]
    const V rows65 = _mm256_permute2x128_si256(rows45, rows67, 0x12);  // [row 6 | row 5]
    const V lo0 = _mm256_unpacklo_epi16(rows01, rows47), hi0 = _mm256_unpackhi_epi16(rows01, rows47);
    const V lo2 = _mm256_unpacklo_epi16(rows23, rows65), hi2 = _mm256_unpackhi_epi16(rows23, rows65);
    return {_mm256_permute2x128_si256(lo0, hi0, 0x20), _mm256_permute2x128_si256(lo0, hi0, 0x31),
            _mm256_permute2x128_si256(lo2, hi2, 0x20), _mm256_permute2x128_si256(lo2, hi2, 0x31)};
}

// The row pass's pairs from the column pass's results (y.r[k] lane c: row k, column c): the low
// 16 bits of every lane (the store between the passes, kept exactly by masking before the
// unsigned pack), rows k and k + 4 in one register, each row's words reordered to the pairs
// (0, 4), (1, 7), (2, 6), (3, 5), and a 4x4 transpose of those 32-bit pairs across the rows.
Pairs rowPairs(const Constants& k, const Block& y) {
    const V mask = k.get<0xFFFF>();
    const V byPair = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 14, 15, 4, 5, 12, 13, 6, 7, 10, 11,  //
                                      0, 1, 8, 9, 2, 3, 14, 15, 4, 5, 12, 13, 6, 7, 10, 11);
    V w[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        const V packed = _mm256_packus_epi32(_mm256_and_si256(y.r[i], mask), _mm256_and_si256(y.r[i + 4], mask));
        w[i] = _mm256_shuffle_epi8(_mm256_permute4x64_epi64(packed, 0xD8), byPair);  // [row i | row i + 4]
    }
    const V a = _mm256_unpacklo_epi32(w[0], w[1]), b = _mm256_unpacklo_epi32(w[2], w[3]);
    const V c = _mm256_unpackhi_epi32(w[0], w[1]), d = _mm256_unpackhi_epi32(w[2], w[3]);
    return {_mm256_unpacklo_epi64(a, b), _mm256_unpackhi_epi64(a, b), _mm256_unpacklo_epi64(c, d),
            _mm256_unpackhi_epi64(c, d)};
}

// The order of the rows in the row pass's lanes: rows j and 7 - j side by side in one 128-bit
// half, so that the signed pack of two results already pairs them (the column pass's inputs).
constexpr int kRowOfLane[8] = {0, 7, 1, 6, 2, 5, 3, 4};

// The column pass's pairs from the row pass's results (y.r[k] lane l: row kRowOfLane[l],
// frequency k), the forward counterpart of rowPairs: results k and k + 4 packed into one
// register (they lie within +-9664, so the signed pack keeps them), which by the lane order
// holds the pairs of rows (0, 7), (1, 6) of both in the low half and (2, 5), (3, 4) in the high
// half; a 4x4 transpose of those 32-bit pairs across the results, and one 128-bit exchange puts
// each pair's eight results together. Sixteen shuffles where a transpose of the eight 32-bit
// registers takes twenty-four, and the block in four registers instead of eight (which 32-bit
// code, with eight in all, spilled around).
MirrorPairs mirrorPairs(const Block& y) {
    V w[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) w[i] = _mm256_packs_epi32(y.r[i], y.r[i + 4]);
    const V a = _mm256_unpacklo_epi32(w[0], w[1]), b = _mm256_unpacklo_epi32(w[2], w[3]);
    const V c = _mm256_unpackhi_epi32(w[0], w[1]), d = _mm256_unpackhi_epi32(w[2], w[3]);
    // results 0-3 (first) or 4-7 (second) of [pairs (0, 7) | pairs (2, 5)] and of [(1, 6) | (3, 4)]
    const V first07 = _mm256_unpacklo_epi64(a, b), first16 = _mm256_unpackhi_epi64(a, b);
    const V second07 = _mm256_unpacklo_epi64(c, d), second16 = _mm256_unpackhi_epi64(c, d);
    return {_mm256_permute2x128_si256(first07, second07, 0x20),
            _mm256_permute2x128_si256(first16, second16, 0x20),
            _mm256_permute2x128_si256(first07, second07, 0x31),
            _mm256_permute2x128_si256(first16, second16, 0x31)};
}

// The two 8-byte halves of v, each to its own address (any alignment). As stores of the float
// halves they are one instruction each: the integer store of the low half becomes, in 32-bit
// code, two 4-byte stores through a general register, and the high half would need a shift first.
inline void storeLow64(void* p, __m128i v) { _mm_storel_pi(static_cast<__m64*>(p), _mm_castsi128_ps(v)); }
inline void storeHigh64(void* p, __m128i v) { _mm_storeh_pi(static_cast<__m64*>(p), _mm_castsi128_ps(v)); }

// The samples transposed, as bytes: register g holds columns 4g .. 4g + 3 of the block, each as
// four bytes of rows 0, 7, 1, 6 in the low 128-bit half and of rows 2, 5, 3, 4 in the high half
// (kRowOfLane). Two rows share a register from the start, one in each half (two broadcast loads,
// which need no shuffle, and a blend), so that every interleaving round works on the two groups
// of four rows at once. A row is read as its own eight bytes, nothing past them, the rows in
// order, each address one step past the last (two address registers, which 32-bit code has to
// spare), and each register is made as soon as its second row is in.
struct SampleColumns {
    V c[2];
};

SampleColumns sampleBytes(const Nuqi8u* src, int32_t srcStep) {
    // y[m] = [row kRowOfLane[m] | row kRowOfLane[m + 4]]: rows 0 and 2, 7 and 5, 1 and 3, 6 and 4
    V b[8], y[4];
    const Nuqi8u* row = src;
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        b[i] = _mm256_broadcastq_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row)));
        if (i == 2) y[0] = _mm256_blend_epi32(b[0], b[2], 0xF0);
        if (i == 3) y[2] = _mm256_blend_epi32(b[1], b[3], 0xF0);
        if (i == 6) y[3] = _mm256_blend_epi32(b[6], b[4], 0xF0);
        if (i == 7) y[1] = _mm256_blend_epi32(b[7], b[5], 0xF0);
        if (i < 7) row = rowAt(row, 1, srcStep);
    }
    const V t01 = _mm256_unpacklo_epi8(y[0], y[1]), t23 = _mm256_unpacklo_epi8(y[2], y[3]);
    return {{_mm256_unpacklo_epi16(t01, t23), _mm256_unpackhi_epi16(t01, t23)}};
}

// The row pass's inputs: register j, lane l holds the sample of row kRowOfLane[l], column j,
// zero-extended, one byte shuffle per column.
Block sampleColumns(const SampleColumns& b) {
    const V widen[4] = {
        _mm256_setr_epi8(0, -1, -1, -1, 1, -1, -1, -1, 2, -1, -1, -1, 3, -1, -1, -1,  //
                         0, -1, -1, -1, 1, -1, -1, -1, 2, -1, -1, -1, 3, -1, -1, -1),
        _mm256_setr_epi8(4, -1, -1, -1, 5, -1, -1, -1, 6, -1, -1, -1, 7, -1, -1, -1,  //
                         4, -1, -1, -1, 5, -1, -1, -1, 6, -1, -1, -1, 7, -1, -1, -1),
        _mm256_setr_epi8(8, -1, -1, -1, 9, -1, -1, -1, 10, -1, -1, -1, 11, -1, -1, -1,  //
                         8, -1, -1, -1, 9, -1, -1, -1, 10, -1, -1, -1, 11, -1, -1, -1),
        _mm256_setr_epi8(12, -1, -1, -1, 13, -1, -1, -1, 14, -1, -1, -1, 15, -1, -1, -1,  //
                         12, -1, -1, -1, 13, -1, -1, -1, 14, -1, -1, -1, 15, -1, -1, -1)};
    Block x;
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) x.r[j] = _mm256_shuffle_epi8(b.c[j / 4], widen[j % 4]);
    return x;
}

// The row pass's inputs as pairs of columns j and 7 - j (16-bit, lane l: row kRowOfLane[l]), for
// 32-bit code: columns 4-7 reversed to 7-4, interleaved byte by byte with columns 0-3, then
// widened by interleaving with zero (samples of 0..255, which the multiply-adds take as they
// are). The block stays in four registers until the first butterflies, and no mask but one is
// needed.
MirrorPairs sampleMirrorPairs(const SampleColumns& b) {
    const V reversed = _mm256_shuffle_epi8(b.c[1], _mm256_setr_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3,  //
                                                                    12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3));
    const V zero = _mm256_setzero_si256();
    const V near = _mm256_unpacklo_epi8(b.c[0], reversed), far = _mm256_unpackhi_epi8(b.c[0], reversed);
    return {_mm256_unpacklo_epi8(near, zero), _mm256_unpackhi_epi8(near, zero), _mm256_unpacklo_epi8(far, zero),
            _mm256_unpackhi_epi8(far, zero)};
}

V load16u(const void* p) { return _mm256_cvtepu16_epi32(_mm_loadu_si128(static_cast<const __m128i*>(p))); }

}  // namespace

// Pass-1 results of level-shifted samples stay within +-9664 and pass-2 results within +-1208
// (bounds of each output's linear form over inputs of -128..127, resp. +-9664, plus the
// roundings), so the 16-bit stores of the scalar code change no value and are left out.
// Tried on 32-bit code and slower there (1920x1080, 32400 blocks, i686 build, one core; before
// the passes took the odd part first): the column pass handing each pair of rows (0, 4), (2, 6),
// (1, 7), (3, 5) straight to the quantization and two 16-byte stores, which cuts the stack
// accesses from 18 to 10 (1.19-1.21 instead of 1.16-1.17 ms); the row pass on 32-bit columns as
// in 64-bit code (1.22 ms); the table's address left visible to the compiler, which then
// rebuilds constants and spills them (57 stack accesses, 1.25 ms); pre-allocation scheduling
// (1.37 ms, with -fsched-pressure 1.21).
Status forwardBlock(const Nuqi8u* src, int32_t srcStep, Nuqi16s* dst, const Nuqi16u* fwdTable) {
    const Constants k;
    const SampleColumns samples = sampleBytes(src, srcStep);
    Block rows;
    if constexpr (kRegisters < 16)
        rows = fdctPass<true>(k, butterflies(k, sampleMirrorPairs(samples)));
    else
        rows = fdctPass<true>(k, butterflies(sampleColumns(samples)));
    const Block coefficients = fdctPass<false>(k, butterflies(k, mirrorPairs(rows)));

    // roundShiftEven(c * q, 15) per lane, saturated by the pack; the pack of two rows
    // interleaves their halves, which the 64-bit permutation puts back in order. Each pair of
    // rows is packed and stored as soon as its second row is quantized, so that no more than two
    // quantized rows are live (9 stack accesses in 32-bit code instead of 16; 1.07 instead of
    // 1.09 ms at 1920x1080, x86_64 0.885 instead of 0.895 ms).
    auto* out = reinterpret_cast<unsigned char*>(dst);
    const auto* table = reinterpret_cast<const unsigned char*>(fwdTable);
    V q[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        const V p = _mm256_mullo_epi32(coefficients.r[i], load16u(table + 16 * i));
        const V odd = _mm256_cmpeq_epi32(_mm256_and_si256(p, k.get<0x8000>()), k.get<0x8000>());  // -1 or 0
        q[i] = sar<15>(sub(add(p, k.get<16383>()), odd));
        if (i % 2 == 1) {
            const V pair = _mm256_permute4x64_epi64(_mm256_packs_epi32(q[i - 1], q[i]), 0xD8);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16 * (i - 1)), pair);
        }
    }
    return StatusOk;
}

Status inverseBlock(const Nuqi16s* src, Nuqi8u* dst, int32_t dstStep, const Nuqi16u* invTable) {
    const auto* in = reinterpret_cast<const unsigned char*>(src);
    const auto* table = reinterpret_cast<const unsigned char*>(invTable);
    const Pairs columns = columnPairs(dequantizeRows(in, table), dequantizeRows(in + 32, table + 32),
                                      dequantizeRows(in + 64, table + 64), dequantizeRows(in + 96, table + 96));
    const Constants k;
    const Block out = idctPass<false>(k, rowPairs(k, idctPass<true>(k, columns)));  // out.r[k] lane r: row r, column k

    // The low 16 bits of every lane, columns 2i and 2i + 1 of each row as the two halves of its
    // 32-bit lane (a shift and a word blend, no shuffle), then the signed pack to 8 bits, which
    // clamps to -128..127, and +128 as a flip of the top bit. The packs leave each 128-bit half
    // holding, for four columns, rows 0-3 (low half) or 4-7 (high half), two columns per row at a
    // time; one byte shuffle per half puts them in row order, and interleaving the two column
    // groups gives whole rows.
    V w[4];
#pragma GCC unroll 8
    for (int i = 0; i < 4; ++i) w[i] = _mm256_blend_epi16(out.r[2 * i], shl<16>(out.r[2 * i + 1]), 0xAA);
    const V flip = k.get<0x80808080u>();
    const V byRow = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15,  //
                                     0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    const V left = _mm256_shuffle_epi8(_mm256_xor_si256(_mm256_packs_epi16(w[0], w[1]), flip), byRow);
    const V right = _mm256_shuffle_epi8(_mm256_xor_si256(_mm256_packs_epi16(w[2], w[3]), flip), byRow);
    const V rows01_45 = _mm256_unpacklo_epi32(left, right);
    const V rows23_67 = _mm256_unpackhi_epi32(left, right);
    const __m128i rowPairs[4] = {_mm256_castsi256_si128(rows01_45), _mm256_castsi256_si128(rows23_67),
                                 _mm256_extracti128_si256(rows01_45, 1), _mm256_extracti128_si256(rows23_67, 1)};
#pragma GCC unroll 8
    for (int i = 0; i < 4; ++i) {
        storeLow64(rowAt(dst, 2 * i, dstStep), rowPairs[i]);
        storeHigh64(rowAt(dst, 2 * i + 1, dstStep), rowPairs[i]);
    }
    return StatusOk;
}

}  // namespace kelvor::avx2

KELVOR_END_ISA
#endif
