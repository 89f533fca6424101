// The operations of simd_sse2.h on the 256-bit registers of AVX2, under the same names. Include
// it only inside an AVX2 region (common/kernel_versions.h; see arith/scaled_rows_avx2.cpp), and call it
// only from the AVX2 versions, which the kernel table holds only on processors with AVX2. As
// there, the unpacks and packs work inside each 128-bit half, and a pack of the two unpacked
// halves of a vector gives its elements back in their order.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace kelvor {

struct Avx2 {
    using I = __m256i;
    using Count = __m128i;
    static constexpr ptrdiff_t kBytes = 32;
    // The target's vector registers: eight in 32-bit x86 code, sixteen in 64-bit code. A pass
    // that keeps more vectors live than eight takes another form where there are only eight
    // (fewer sums per pass over the window, say), chosen with `if constexpr` on this count.
#if defined(__x86_64__) || defined(_M_X64)
    static constexpr int kRegisters = 16;
#else
    static constexpr int kRegisters = 8;
#endif

    static I load(const void* p) { return _mm256_loadu_si256(static_cast<const I*>(p)); }
    static void store(void* p, I v) { _mm256_storeu_si256(static_cast<I*>(p), v); }
    static I zero() { return _mm256_setzero_si256(); }
    static I set16(int16_t v) { return _mm256_set1_epi16(v); }
    static I set32(int32_t v) { return _mm256_set1_epi32(v); }
    static Count count(int32_t n) { return _mm_cvtsi32_si128(n); }

    static I bitAnd(I a, I b) { return _mm256_and_si256(a, b); }
    static I bitAndNot(I a, I b) { return _mm256_andnot_si256(a, b); }
    static I bitOr(I a, I b) { return _mm256_or_si256(a, b); }

    static I add16(I a, I b) { return _mm256_add_epi16(a, b); }
    static I sub16(I a, I b) { return _mm256_sub_epi16(a, b); }
    static I addSat16(I a, I b) { return _mm256_adds_epi16(a, b); }
    static I subSat16(I a, I b) { return _mm256_subs_epi16(a, b); }
    static I subSatU16(I a, I b) { return _mm256_subs_epu16(a, b); }
    // The absolute value of the lanes raised to -32767 first (AVX2 has the abs that SSE2 lacks).
    static I absSat16(I a) { return _mm256_abs_epi16(_mm256_max_epi16(a, _mm256_set1_epi16(-32767))); }
    static I mulLow16(I a, I b) { return _mm256_mullo_epi16(a, b); }
    static I mulHigh16(I a, I b) { return _mm256_mulhi_epi16(a, b); }
    static I greater16(I a, I b) { return _mm256_cmpgt_epi16(a, b); }
    static I equal16(I a, I b) { return _mm256_cmpeq_epi16(a, b); }
    static I min16(I a, I b) { return _mm256_min_epi16(a, b); }
    static I max16(I a, I b) { return _mm256_max_epi16(a, b); }
    static I shiftLeft16(I a, Count n) { return _mm256_sll_epi16(a, n); }
    static I shiftRightU16(I a, Count n) { return _mm256_srl_epi16(a, n); }
    static I unpackLow16(I a, I b) { return _mm256_unpacklo_epi16(a, b); }
    static I unpackHigh16(I a, I b) { return _mm256_unpackhi_epi16(a, b); }
    static I mulAddPairs16(I a, I b) { return _mm256_madd_epi16(a, b); }

    static I add32(I a, I b) { return _mm256_add_epi32(a, b); }
    static I sub32(I a, I b) { return _mm256_sub_epi32(a, b); }
    static I shiftLeft32(I a, Count n) { return _mm256_sll_epi32(a, n); }
    static I shiftRight32(I a, Count n) { return _mm256_sra_epi32(a, n); }
    static I shiftRight32By16(I a) { return _mm256_srai_epi32(a, 16); }

    static I equal8(I a, I b) { return _mm256_cmpeq_epi8(a, b); }
    static I unpackLow8(I a, I b) { return _mm256_unpacklo_epi8(a, b); }
    static I unpackHigh8(I a, I b) { return _mm256_unpackhi_epi8(a, b); }

    // Per 128-bit half, as in simd_ssse3.h: the shuffle indexes only its own half.
    static I shuffle8(I a, I c) { return _mm256_shuffle_epi8(a, c); }
    static I mulHighRound16(I a, I b) { return _mm256_mulhrs_epi16(a, b); }
    static I mulAddBytes(I a, I b) { return _mm256_maddubs_epi16(a, b); }

    static I pack32To16(I low, I high) { return _mm256_packs_epi32(low, high); }
    static I pack16To8U(I low, I high) { return _mm256_packus_epi16(low, high); }

    using F = __m256;
    static F loadF(const void* p) { return _mm256_castsi256_ps(load(p)); }
    static void storeF(void* p, F v) { store(p, _mm256_castps_si256(v)); }
    static F setF(float v) { return _mm256_set1_ps(v); }
    static F setBitsF(uint32_t bits) { return _mm256_castsi256_ps(_mm256_set1_epi32(int32_t(bits))); }
    static F mulF(F a, F b) { return _mm256_mul_ps(a, b); }
    static F divF(F a, F b) { return _mm256_div_ps(a, b); }
    static F nonZeroF(F a) { return _mm256_cmp_ps(a, _mm256_setzero_ps(), _CMP_NEQ_OQ); }
    static F orF(F a, F b) { return _mm256_or_ps(a, b); }
    static F andF(F a, F b) { return _mm256_and_ps(a, b); }
    static F selectF(F mask, F ifSet, F ifClear) { return _mm256_blendv_ps(ifClear, ifSet, mask); }
    static bool allSetF(F mask) { return _mm256_movemask_ps(mask) == 0xFF; }

    static I mulRound32F(I v, F s) { return _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(v), s)); }

    using D = __m256d;
    static D setD(double v) { return _mm256_set1_pd(v); }
    static I mulRound32D(I v, D s) {
        const __m128i low = _mm256_cvtpd_epi32(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(v)), s));
        const __m128i high = _mm256_cvtpd_epi32(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(v, 1)), s));
        return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    }

    // memory (see simd_sse2.h)
    static I loadRepeated16(const void* p) {
        return _mm256_broadcastsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(p)));
    }
    static I loadLow16(const void* p) { return _mm256_castsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(p))); }
    static void storeLow16(void* p, I v) { _mm_storeu_si128(static_cast<__m128i*>(p), _mm256_castsi256_si128(v)); }
    // Three loads hold the pieces as c0 c1, c2 c3 and c4 c5; two blends and one lane permutation
    // regroup them as c0 c3, c1 c4 and c2 c5.
    static void loadThirds(const void* p, I& first, I& second, I& third) {
        const auto* b = static_cast<const unsigned char*>(p);
        const I x = load(b), y = load(b + 32), z = load(b + 64);
        first = _mm256_blend_epi32(x, y, 0xF0);
        second = _mm256_permute2x128_si256(x, z, 0x21);
        third = _mm256_blend_epi32(y, z, 0xF0);
    }
    static void storeAligned(void* p, I v) { _mm256_store_si256(static_cast<I*>(p), v); }
    static void storeStreaming(void* p, I v) { _mm256_stream_si256(static_cast<I*>(p), v); }
    static void fenceStores() { _mm_sfence(); }

    // convert (see simd_sse2.h)
    static I set8(int8_t v) { return _mm256_set1_epi8(v); }
    static I min8U(I a, I b) { return _mm256_min_epu8(a, b); }
    static I max8U(I a, I b) { return _mm256_max_epu8(a, b); }
    static I select8(I mask, I a, I b) { return _mm256_blendv_epi8(b, a, mask); }
    // Each half straight from memory into its own widening.
    static void loadWiden8To16U(const void* p, I& low, I& high) {
        const auto* h = static_cast<const __m128i*>(p);
        low = _mm256_cvtepu8_epi16(_mm_loadu_si128(h));
        high = _mm256_cvtepu8_epi16(_mm_loadu_si128(h + 1));
    }
    static void loadWiden16To32(const void* p, I& low, I& high) {
        const auto* h = static_cast<const __m128i*>(p);
        low = _mm256_cvtepi16_epi32(_mm_loadu_si128(h));
        high = _mm256_cvtepi16_epi32(_mm_loadu_si128(h + 1));
    }
    // The packs work per 128-bit half, so the packed halves come interleaved; the 64-bit
    // permutation 0xD8 puts them in order.
    static I pack16To8UInOrder(I low, I high) { return _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8); }
    static I pack32To16InOrder(I low, I high) { return _mm256_permute4x64_epi64(_mm256_packs_epi32(low, high), 0xD8); }
    static F convert32ToF(I v) { return _mm256_cvtepi32_ps(v); }
    static F minF(F a, F b) { return _mm256_min_ps(a, b); }
    static I roundToInt32(F v) { return _mm256_cvtps_epi32(v); }
    static I truncateToInt32(F v) { return _mm256_cvttps_epi32(v); }

    // stats (see simd_sse2.h; the folds first combine the two 128-bit halves)
    static I loadAligned(const void* p) { return _mm256_load_si256(static_cast<const I*>(p)); }
    static I add8(I a, I b) { return _mm256_add_epi8(a, b); }
    static I sub8(I a, I b) { return _mm256_sub_epi8(a, b); }
    static I greater8(I a, I b) { return _mm256_cmpgt_epi8(a, b); }
    static I add64(I a, I b) { return _mm256_add_epi64(a, b); }
    static I sumBytesTo64(I a) { return _mm256_sad_epu8(a, _mm256_setzero_si256()); }
    static uint8_t minAll8U(I v) {
        __m128i h = _mm_min_epu8(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        h = _mm_min_epu8(h, _mm_srli_si128(h, 8));
        h = _mm_min_epu8(h, _mm_srli_si128(h, 4));
        h = _mm_min_epu8(h, _mm_srli_si128(h, 2));
        h = _mm_min_epu8(h, _mm_srli_si128(h, 1));
        return uint8_t(_mm_cvtsi128_si32(h));
    }
    static uint8_t maxAll8U(I v) {
        __m128i h = _mm_max_epu8(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        h = _mm_max_epu8(h, _mm_srli_si128(h, 8));
        h = _mm_max_epu8(h, _mm_srli_si128(h, 4));
        h = _mm_max_epu8(h, _mm_srli_si128(h, 2));
        h = _mm_max_epu8(h, _mm_srli_si128(h, 1));
        return uint8_t(_mm_cvtsi128_si32(h));
    }
    static uint32_t sumAll32(I v) {
        __m128i h = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        h = _mm_add_epi32(h, _mm_srli_si128(h, 8));
        h = _mm_add_epi32(h, _mm_srli_si128(h, 4));
        return uint32_t(_mm_cvtsi128_si32(h));
    }
    static uint32_t sumAll64Low32(I v) {
        const __m128i h = _mm_add_epi64(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        return uint32_t(_mm_cvtsi128_si32(h)) + uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(h, 8)));
    }

    // super-sampling
    // 16-bit lane i: unsigned bytes 2i and 2i + 1 of a, summed (a multiply-add with ones; the
    // sums, at most 510, fit its signed results).
    static I addPairsU8To16(I a) { return _mm256_maddubs_epi16(a, _mm256_set1_epi8(1)); }
    // 32-bit lane i: unsigned 16-bit lanes 2i and 2i + 1 of a, summed.
    static I addPairsU16To32(I a) {
        return _mm256_add_epi32(_mm256_and_si256(a, _mm256_set1_epi32(0xFFFF)), _mm256_srli_epi32(a, 16));
    }
    // (x + 2^(S-1)) >> S of the 32-bit lanes of low, then high, as 16-bit lanes in element order,
    // for x >= 0 whose result fits 0..65535; the unsigned pack, then the permutation as above.
    template <int S> static I roundShiftPack32To16UInOrder(I low, I high) {
        static_assert(S >= 1 && S <= 14);
        const I half = _mm256_set1_epi32(1 << (S - 1));
        return _mm256_permute4x64_epi64(_mm256_packus_epi32(_mm256_srli_epi32(_mm256_add_epi32(low, half), S),
                                                            _mm256_srli_epi32(_mm256_add_epi32(high, half), S)),
                                        0xD8);
    }
    // end super-sampling

    // resize (as in simd_sse2.h; the InOrder packs and storeLaneLows pay for a permute)
    static I bitXor(I a, I b) { return _mm256_xor_si256(a, b); }
    static I shiftRight16By(I a, int n) { return _mm256_srai_epi16(a, n); }
    static I pack32To16U(I low, I high) { return _mm256_packus_epi32(low, high); }
    static I pack32To16UInOrder(I low, I high) { return _mm256_permute4x64_epi64(_mm256_packus_epi32(low, high), 0xD8); }
    static void storeLaneLows(void* p, I v) {
        _mm_storeu_si128(static_cast<__m128i*>(p), _mm256_castsi256_si128(_mm256_permute4x64_epi64(v, 0x08)));
    }
    // 16 bytes at lo in the low half, 16 bytes at hi in the high half. A broadcast load and a
    // blend rather than an insert: the blend runs on any vector unit, the insert only on the
    // shuffle units, which byte shuffles keep busy.
    static I loadHalves(const void* lo, const void* hi) {
        const __m128i l = _mm_loadu_si128(static_cast<const __m128i*>(lo));
        const __m256i h = _mm256_broadcastsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(hi)));
        return _mm256_blend_epi32(_mm256_castsi128_si256(l), h, 0xF0);
    }
    static D loadD(const double* p) { return _mm256_loadu_pd(p); }
    static D addD(D a, D b) { return _mm256_add_pd(a, b); }
    static D mulD(D a, D b) { return _mm256_mul_pd(a, b); }
    static F toFloats(D low, D high) { return _mm256_set_m128(_mm256_cvtpd_ps(high), _mm256_cvtpd_ps(low)); }
    // The cubic blends: each register of doubles truncates to half a register, and the packs
    // on 16 bytes keep the order (the unsigned 16-bit pack saturates every 32-bit lane).
    static D subD(D a, D b) { return _mm256_sub_pd(a, b); }
    static D loadFloatsD(const float* p) { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }
    static void storeTruncated8U(void* p, D d0, D d1, D d2, D d3) {
        const __m128i w0 = _mm_packs_epi32(_mm256_cvttpd_epi32(d0), _mm256_cvttpd_epi32(d1));
        const __m128i w1 = _mm_packs_epi32(_mm256_cvttpd_epi32(d2), _mm256_cvttpd_epi32(d3));
        _mm_storeu_si128(static_cast<__m128i*>(p), _mm_packus_epi16(w0, w1));
    }
    static void storeTruncated16U(void* p, D d0, D d1, D d2, D d3) {
        auto* out = static_cast<unsigned char*>(p);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_packus_epi32(_mm256_cvttpd_epi32(d0), _mm256_cvttpd_epi32(d1)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
                         _mm_packus_epi32(_mm256_cvttpd_epi32(d2), _mm256_cvttpd_epi32(d3)));
    }
    // resize end

    // filter (the operations as in simd_sse2.h)
    static I maxZero32(I a) { return _mm256_max_epi32(a, _mm256_setzero_si256()); }
    static I shiftRightU32(I a, Count n) { return _mm256_srl_epi32(a, n); }
    static I abs32(I a) { return _mm256_abs_epi32(a); }
    static I withSignOf32(I a, I b) { return _mm256_sign_epi32(a, b); }  // 0 where b is 0
    static I saturate32To16(I a) {
        return _mm256_max_epi32(_mm256_min_epi32(a, _mm256_set1_epi32(32767)), _mm256_set1_epi32(-32768));
    }
    static void storeD(double* p, D v) { _mm256_storeu_pd(p, v); }
    static D broadcastD(const double* p) { return _mm256_broadcast_sd(p); }
    static D mulAddD(D s, D a, D b) { return _mm256_add_pd(s, _mm256_mul_pd(a, b)); }
    static D minD(D a, D b) { return _mm256_min_pd(a, b); }
    static D maxD(D a, D b) { return _mm256_max_pd(a, b); }
    static D andD(D a, D b) { return _mm256_and_pd(a, b); }
    static D orD(D a, D b) { return _mm256_or_pd(a, b); }
    static D lowHalf32ToD(I v) { return _mm256_cvtepi32_pd(_mm256_castsi256_si128(v)); }
    static D highHalf32ToD(I v) { return _mm256_cvtepi32_pd(_mm256_extracti128_si256(v, 1)); }
    static I truncate32D(D low, D high) {
        return _mm256_set_m128i(_mm256_cvttpd_epi32(high), _mm256_cvttpd_epi32(low));
    }
    static int lessEqualBitsD(D a, D b) { return _mm256_movemask_pd(_mm256_cmp_pd(a, b, _CMP_LE_OQ)); }
    // |a - floor(a) - 0.5|, exact.
    static D halfDistanceD(D a) {
        const D edge = _mm256_sub_pd(_mm256_sub_pd(a, _mm256_floor_pd(a)), _mm256_set1_pd(0.5));
        return _mm256_andnot_pd(_mm256_set1_pd(-0.0), edge);
    }
    static void widen16sToD8(const void* src, double* dst) {
        const I v = _mm256_cvtepi16_epi32(_mm_loadu_si128(static_cast<const __m128i*>(src)));
        _mm256_storeu_pd(dst, _mm256_cvtepi32_pd(_mm256_castsi256_si128(v)));
        _mm256_storeu_pd(dst + 4, _mm256_cvtepi32_pd(_mm256_extracti128_si256(v, 1)));
    }
    // filter end
};

}  // namespace kelvor
