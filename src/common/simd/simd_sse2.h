// The library's vector layer on the 128-bit registers of SSE2, which every x86-64 processor has
// (32-bit builds enable it with -msse2). simd_avx2.h has the same operations on 256-bit
// registers under the same names, and simd_portable.h in plain C++, so every pass is written
// once, as a template over the wrapper type, and instantiated per instruction set
// (common/kernel_versions.h). Loads and stores take any address: images have odd steps, so
// vectors often start at odd bytes.
//
// Lane order: the unpack and pack instructions work inside each 128-bit half of a register.
// Unpacking the low and high halves of a vector and packing the two results again restores the
// original element order, whatever the register width, and the kernels only ever pair them.
#pragma once
// Checked by simd_ssse3.h, which must find these operations compiled outside its region.
#define KELVOR_SIMD_SSE2_H 1

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace kelvor {

struct Sse2 {
    using I = __m128i;
    using Count = __m128i;  // a shift count, in the low 64 bits
    static constexpr ptrdiff_t kBytes = 16;
    // The target's vector registers: eight in 32-bit x86 code, sixteen in 64-bit code. A pass
    // that keeps more vectors live than eight takes another form where there are only eight
    // (fewer sums per pass over the window, say), chosen with `if constexpr` on this count.
#if defined(__x86_64__) || defined(_M_X64)
    static constexpr int kRegisters = 16;
#else
    static constexpr int kRegisters = 8;
#endif

    static I load(const void* p) { return _mm_loadu_si128(static_cast<const I*>(p)); }
    static void store(void* p, I v) { _mm_storeu_si128(static_cast<I*>(p), v); }
    static I zero() { return _mm_setzero_si128(); }
    static I set16(int16_t v) { return _mm_set1_epi16(v); }
    static I set32(int32_t v) { return _mm_set1_epi32(v); }
    static Count count(int32_t n) { return _mm_cvtsi32_si128(n); }

    static I bitAnd(I a, I b) { return _mm_and_si128(a, b); }
    static I bitAndNot(I a, I b) { return _mm_andnot_si128(a, b); }  // ~a & b
    static I bitOr(I a, I b) { return _mm_or_si128(a, b); }

    // 16-bit lanes.
    static I add16(I a, I b) { return _mm_add_epi16(a, b); }
    static I sub16(I a, I b) { return _mm_sub_epi16(a, b); }
    static I addSat16(I a, I b) { return _mm_adds_epi16(a, b); }
    static I subSat16(I a, I b) { return _mm_subs_epi16(a, b); }
    static I subSatU16(I a, I b) { return _mm_subs_epu16(a, b); }
    // |a| of the signed 16-bit lanes, saturated (-32768 gives 32767): SSE2 has no abs, so it is
    // the larger of a and 0 - a, the difference saturated.
    static I absSat16(I a) { return _mm_max_epi16(a, _mm_subs_epi16(_mm_setzero_si128(), a)); }
    static I mulLow16(I a, I b) { return _mm_mullo_epi16(a, b); }
    static I mulHigh16(I a, I b) { return _mm_mulhi_epi16(a, b); }
    static I greater16(I a, I b) { return _mm_cmpgt_epi16(a, b); }
    static I equal16(I a, I b) { return _mm_cmpeq_epi16(a, b); }
    static I min16(I a, I b) { return _mm_min_epi16(a, b); }
    static I max16(I a, I b) { return _mm_max_epi16(a, b); }
    static I shiftLeft16(I a, Count n) { return _mm_sll_epi16(a, n); }
    static I shiftRightU16(I a, Count n) { return _mm_srl_epi16(a, n); }
    static I unpackLow16(I a, I b) { return _mm_unpacklo_epi16(a, b); }
    static I unpackHigh16(I a, I b) { return _mm_unpackhi_epi16(a, b); }
    // 32-bit lanes: a[2i] * b[2i] + a[2i+1] * b[2i+1] of the signed 16-bit lanes (it wraps only
    // when all four are -32768, which no caller forms).
    static I mulAddPairs16(I a, I b) { return _mm_madd_epi16(a, b); }

    // 32-bit lanes.
    static I add32(I a, I b) { return _mm_add_epi32(a, b); }
    static I sub32(I a, I b) { return _mm_sub_epi32(a, b); }
    static I shiftLeft32(I a, Count n) { return _mm_sll_epi32(a, n); }
    static I shiftRight32(I a, Count n) { return _mm_sra_epi32(a, n); }
    static I shiftRight32By16(I a) { return _mm_srai_epi32(a, 16); }

    // 8-bit lanes.
    static I equal8(I a, I b) { return _mm_cmpeq_epi8(a, b); }
    static I unpackLow8(I a, I b) { return _mm_unpacklo_epi8(a, b); }
    static I unpackHigh8(I a, I b) { return _mm_unpackhi_epi8(a, b); }

    // Saturating packs: two vectors of 32-bit lanes to one of signed 16-bit lanes, two of
    // signed 16-bit lanes to one of unsigned 8-bit lanes.
    static I pack32To16(I low, I high) { return _mm_packs_epi32(low, high); }
    static I pack16To8U(I low, I high) { return _mm_packus_epi16(low, high); }

    // Single-precision lanes. nonZeroF gives all ones in the lanes that are neither +-0 nor a
    // NaN, all zeros in the others; its comparisons are the quiet ones, which raise no flag for
    // a quiet NaN.
    using F = __m128;
    static F loadF(const void* p) { return _mm_castsi128_ps(load(p)); }
    static void storeF(void* p, F v) { store(p, _mm_castps_si128(v)); }
    static F setF(float v) { return _mm_set1_ps(v); }
    static F setBitsF(uint32_t bits) { return _mm_castsi128_ps(_mm_set1_epi32(int32_t(bits))); }
    static F mulF(F a, F b) { return _mm_mul_ps(a, b); }
    static F divF(F a, F b) { return _mm_div_ps(a, b); }
    static F nonZeroF(F a) { return _mm_and_ps(_mm_cmpord_ps(a, a), _mm_cmpneq_ps(a, _mm_setzero_ps())); }
    static F orF(F a, F b) { return _mm_or_ps(a, b); }
    static F andF(F a, F b) { return _mm_and_ps(a, b); }
    static F selectF(F mask, F ifSet, F ifClear) {
        return _mm_or_ps(_mm_and_ps(mask, ifSet), _mm_andnot_ps(mask, ifClear));
    }
    static bool allSetF(F mask) { return _mm_movemask_ps(mask) == 0xF; }

    // Products of 32-bit lanes in single (F) or double (D) precision: each lane converted (exactly,
    // for 16-bit values, also times 2^16), multiplied by s (one IEEE multiplication) and
    // converted back to an integer in the current rounding mode, lanes in their order. The
    // division export that calls them runs under the default floating-point environment, so
    // that mode is to nearest, ties to even.
    static I mulRound32F(I v, F s) { return _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(v), s)); }

    using D = __m128d;
    static D setD(double v) { return _mm_set1_pd(v); }
    static I mulRound32D(I v, D s) {
        const __m128i low = _mm_cvtpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd(v), s));
        const __m128i high = _mm_cvtpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(v, 0xEE)), s));
        return _mm_unpacklo_epi64(low, high);
    }

    // memory
    // The 16 bytes at p in every 16-byte half of the vector.
    static I loadRepeated16(const void* p) { return load(p); }
    // The 16 bytes at p in the low 16 bytes of the vector (any others unspecified), and the store
    // of those 16 bytes alone.
    static I loadLow16(const void* p) { return load(p); }
    static void storeLow16(void* p, I v) { store(p, v); }
    // The 3 * kBytes bytes from p as three vectors: 16-byte half h of first, second and third
    // holds the 16-byte pieces 3h, 3h + 1 and 3h + 2 of them.
    static void loadThirds(const void* p, I& first, I& second, I& third) {
        const auto* b = static_cast<const unsigned char*>(p);
        first = load(b);
        second = load(b + 16);
        third = load(b + 32);
    }
    // Stores to an address that is a multiple of kBytes: cached, and past the caches (movntdq);
    // fenceStores orders the streaming stores before every later store.
    static void storeAligned(void* p, I v) { _mm_store_si128(static_cast<I*>(p), v); }
    static void storeStreaming(void* p, I v) { _mm_stream_si128(static_cast<I*>(p), v); }
    static void fenceStores() { _mm_sfence(); }

    // convert
    static I set8(int8_t v) { return _mm_set1_epi8(v); }
    static I min8U(I a, I b) { return _mm_min_epu8(a, b); }
    static I max8U(I a, I b) { return _mm_max_epu8(a, b); }
    // a where the byte of mask is set, else b, for mask bytes of all ones or all zeros.
    static I select8(I mask, I a, I b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }
    // The kBytes bytes at p widened in order, the first half into low, the second into high:
    // unsigned bytes zero-extended to 16-bit lanes, signed 16-bit elements sign-extended to
    // 32-bit lanes (each value in the high half of a lane, shifted down arithmetically).
    static void loadWiden8To16U(const void* p, I& low, I& high) {
        const I x = load(p);
        low = _mm_unpacklo_epi8(x, _mm_setzero_si128());
        high = _mm_unpackhi_epi8(x, _mm_setzero_si128());
    }
    static void loadWiden16To32(const void* p, I& low, I& high) {
        const I x = load(p);
        low = _mm_srai_epi32(_mm_unpacklo_epi16(_mm_setzero_si128(), x), 16);
        high = _mm_srai_epi32(_mm_unpackhi_epi16(_mm_setzero_si128(), x), 16);
    }
    // The saturating packs with the lanes of low first, then those of high, in order (at 16
    // bytes that is the plain pack).
    static I pack16To8UInOrder(I low, I high) { return pack16To8U(low, high); }
    static I pack32To16InOrder(I low, I high) { return pack32To16(low, high); }
    static F convert32ToF(I v) { return _mm_cvtepi32_ps(v); }
    // a < b ? a : b per lane: b where either is a NaN.
    static F minF(F a, F b) { return _mm_min_ps(a, b); }
    // To 32-bit integers in the current rounding mode, or truncated; 0x80000000 for a NaN and
    // for every value outside the 32-bit range.
    static I roundToInt32(F v) { return _mm_cvtps_epi32(v); }
    static I truncateToInt32(F v) { return _mm_cvttps_epi32(v); }

    // stats
    // A load from an address that is a multiple of kBytes, which SSE2 instructions take as a
    // memory operand (they fault on an unaligned one).
    static I loadAligned(const void* p) { return _mm_load_si128(static_cast<const I*>(p)); }
    static I add8(I a, I b) { return _mm_add_epi8(a, b); }
    static I sub8(I a, I b) { return _mm_sub_epi8(a, b); }
    static I greater8(I a, I b) { return _mm_cmpgt_epi8(a, b); }  // signed bytes
    static I add64(I a, I b) { return _mm_add_epi64(a, b); }
    // The sum of each eight consecutive unsigned bytes, in the 64-bit lanes (psadbw with zero).
    static I sumBytesTo64(I a) { return _mm_sad_epu8(a, _mm_setzero_si128()); }
    // The minimum and the maximum of all unsigned byte lanes.
    static uint8_t minAll8U(I v) {
        v = _mm_min_epu8(v, _mm_srli_si128(v, 8));
        v = _mm_min_epu8(v, _mm_srli_si128(v, 4));
        v = _mm_min_epu8(v, _mm_srli_si128(v, 2));
        v = _mm_min_epu8(v, _mm_srli_si128(v, 1));
        return uint8_t(_mm_cvtsi128_si32(v));
    }
    static uint8_t maxAll8U(I v) {
        v = _mm_max_epu8(v, _mm_srli_si128(v, 8));
        v = _mm_max_epu8(v, _mm_srli_si128(v, 4));
        v = _mm_max_epu8(v, _mm_srli_si128(v, 2));
        v = _mm_max_epu8(v, _mm_srli_si128(v, 1));
        return uint8_t(_mm_cvtsi128_si32(v));
    }
    // The sum of all 32-bit lanes, and of the low 32 bits of all 64-bit lanes, modulo 2^32.
    static uint32_t sumAll32(I v) {
        v = _mm_add_epi32(v, _mm_srli_si128(v, 8));
        v = _mm_add_epi32(v, _mm_srli_si128(v, 4));
        return uint32_t(_mm_cvtsi128_si32(v));
    }
    static uint32_t sumAll64Low32(I v) {
        return uint32_t(_mm_cvtsi128_si32(v)) + uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
    }

    // super-sampling
    // 16-bit lane i: unsigned bytes 2i and 2i + 1 of a, summed.
    static I addPairsU8To16(I a) { return _mm_add_epi16(_mm_and_si128(a, _mm_set1_epi16(0xFF)), _mm_srli_epi16(a, 8)); }
    // 32-bit lane i: unsigned 16-bit lanes 2i and 2i + 1 of a, summed.
    static I addPairsU16To32(I a) {
        return _mm_add_epi32(_mm_and_si128(a, _mm_set1_epi32(0xFFFF)), _mm_srli_epi32(a, 16));
    }
    // (x + 2^(S-1)) >> S of the 32-bit lanes of low, then high, as 16-bit lanes in element order,
    // for x >= 0 whose result fits 0..65535 (nothing saturates: SSE2 has no unsigned 32-bit pack,
    // so the results are packed signed, 32768 below, and get their top bit back).
    template <int S> static I roundShiftPack32To16UInOrder(I low, I high) {
        static_assert(S >= 1 && S <= 14);
        const I bias = _mm_set1_epi32((1 << (S - 1)) - (1 << (S + 15)));  // exact: 2^(S+15) is a multiple of 2^S
        return _mm_xor_si128(_mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(low, bias), S),
                                             _mm_srai_epi32(_mm_add_epi32(high, bias), S)),
                             _mm_set1_epi16(int16_t(0x8000)));
    }
    // end super-sampling

    // resize
    static I bitXor(I a, I b) { return _mm_xor_si128(a, b); }
    // Each 16-bit lane shifted right by n, copies of the sign in (the 32-bit lanes' logical shift
    // is shiftRightU32 below: a count that is a constant becomes the immediate form).
    static I shiftRight16By(I a, int n) { return _mm_srai_epi16(a, n); }
    // 32-bit lanes to unsigned 16 bits, saturated (lanes from -2^31 + 32768 up; SSE2 has no such
    // pack: minus 32768, the signed pack, the top bit flipped back). The InOrder packs keep the
    // order of two independent vectors; on 16 bytes they are the plain packs.
    static I pack32To16U(I low, I high) {
        const I bias = _mm_set1_epi32(32768);
        return _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(low, bias), _mm_sub_epi32(high, bias)),
                             _mm_set1_epi16(int16_t(0x8000)));
    }
    static I pack32To16UInOrder(I low, I high) { return pack32To16U(low, high); }
    // The low 8 bytes of every 128-bit lane, stored one after the other (8 bytes here).
    static void storeLaneLows(void* p, I v) { _mm_storel_epi64(static_cast<I*>(p), v); }
    // Double lanes (the conversions from 32-bit lanes are the filter block's lowHalf32ToD and
    // highHalf32ToD); two vectors of doubles rounded to floats in the current rounding mode, those
    // of low first.
    static D loadD(const double* p) { return _mm_loadu_pd(p); }
    static D addD(D a, D b) { return _mm_add_pd(a, b); }
    static D mulD(D a, D b) { return _mm_mul_pd(a, b); }
    static F toFloats(D low, D high) { return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high)); }
    // The cubic blends: a - b; the kBytes / 8 floats at p (any address) widened to doubles
    // (exact); the lanes of d0, d1, d2 and d3 (kBytes / 2 values) truncated as truncate32D does,
    // saturated to 0 .. 255 and stored as bytes in that order at p, or saturated to 0 .. 65535 and
    // stored as 16-bit values at p (any address). The 16-bit form takes every truncated value:
    // the negative ones are made 0 before pack32To16U, which takes them from -2^31 + 32768 up.
    static D subD(D a, D b) { return _mm_sub_pd(a, b); }
    static D loadFloatsD(const float* p) {
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
    }
    static void storeTruncated8U(void* p, D d0, D d1, D d2, D d3) {
        const I words = _mm_packs_epi32(truncate32D(d0, d1), truncate32D(d2, d3));
        _mm_storel_epi64(static_cast<I*>(p), _mm_packus_epi16(words, words));
    }
    static void storeTruncated16U(void* p, D d0, D d1, D d2, D d3) {
        store(p, pack32To16U(maxZero32(truncate32D(d0, d1)), maxZero32(truncate32D(d2, d3))));
    }
    // resize end

    // filter
    static I maxZero32(I a) { return _mm_andnot_si128(_mm_srai_epi32(a, 31), a); }  // max(a, 0), signed lanes
    static I shiftRightU32(I a, Count n) { return _mm_srl_epi32(a, n); }              // logical, 32-bit lanes
    static I abs32(I a) {  // |a| of the signed 32-bit lanes (-2^31 stays)
        const I sign = _mm_srai_epi32(a, 31);
        return _mm_sub_epi32(_mm_xor_si128(a, sign), sign);
    }
    // -a in the 32-bit lanes where b < 0, a where b > 0; where b is 0 this gives a and the AVX2
    // op 0, so callers have a = 0 there.
    static I withSignOf32(I a, I b) {
        const I sign = _mm_srai_epi32(b, 31);
        return _mm_sub_epi32(_mm_xor_si128(a, sign), sign);
    }
    static I saturate32To16(I a) {  // each signed 32-bit lane clamped to -32768..32767, in its lane
        const I packed = _mm_packs_epi32(a, a);
        return _mm_srai_epi32(_mm_unpacklo_epi16(packed, packed), 16);
    }
    // Double lanes: loads and stores at any address, and lane by lane +, *, min, max, and, or.
    static void storeD(double* p, D v) { _mm_storeu_pd(p, v); }
    static D broadcastD(const double* p) { return _mm_load1_pd(p); }  // *p in every lane
    static D mulAddD(D s, D a, D b) { return _mm_add_pd(s, _mm_mul_pd(a, b)); }  // s + a * b, two roundings
    static D minD(D a, D b) { return _mm_min_pd(a, b); }  // b where either is NaN
    static D maxD(D a, D b) { return _mm_max_pd(a, b); }
    static D andD(D a, D b) { return _mm_and_pd(a, b); }
    static D orD(D a, D b) { return _mm_or_pd(a, b); }
    // The first and the second half of the 32-bit lanes of v as doubles (exact).
    static D lowHalf32ToD(I v) { return _mm_cvtepi32_pd(v); }
    static D highHalf32ToD(I v) { return _mm_cvtepi32_pd(_mm_shuffle_epi32(v, 0xEE)); }
    // The way back: low and high truncated toward zero into the first and the second half of the
    // 32-bit lanes (values within the 32-bit range).
    static I truncate32D(D low, D high) {
        return _mm_unpacklo_epi64(_mm_cvttpd_epi32(low), _mm_cvttpd_epi32(high));
    }
    // Bit i set where a[i] <= b[i].
    static int lessEqualBitsD(D a, D b) { return _mm_movemask_pd(_mm_cmple_pd(a, b)); }
    // The distance of each lane to the nearest n + 1/2: 0.5 - |a - rint(a)|, rint(a) being
    // (a + 1.5 * 2^52) - 1.5 * 2^52, exact for |a| < 2^51 under rounding to nearest.
    static D halfDistanceD(D a) {
        const D magic = _mm_set1_pd(0x1.8p52);
        const D nearest = _mm_sub_pd(_mm_add_pd(a, magic), magic);
        return _mm_sub_pd(_mm_set1_pd(0.5), _mm_andnot_pd(_mm_set1_pd(-0.0), _mm_sub_pd(a, nearest)));
    }
    // The eight signed 16-bit values at src (any address) as eight doubles at dst.
    static void widen16sToD8(const void* src, double* dst) {
        const I v = load(src);
        const I low = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
        const I high = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
        _mm_storeu_pd(dst, _mm_cvtepi32_pd(low));
        _mm_storeu_pd(dst + 2, _mm_cvtepi32_pd(_mm_shuffle_epi32(low, 0xEE)));
        _mm_storeu_pd(dst + 4, _mm_cvtepi32_pd(high));
        _mm_storeu_pd(dst + 6, _mm_cvtepi32_pd(_mm_shuffle_epi32(high, 0xEE)));
    }
    // filter end
};

}  // namespace kelvor
