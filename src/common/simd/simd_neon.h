// The vector layer on the 128-bit registers of Advanced SIMD (NEON), which every 64-bit ARM
// processor has: the operations of simd_sse2.h and simd_ssse3.h under the same names, each
// giving, lane by lane, exactly what the x86 instruction of that name gives (and what
// simd_portable.h, the baseline on ARM, computes). The lanes are 16 bytes in memory order, as on
// SSE2, so a pass written over these wrappers sees the same elements in the same lanes.
//
// Where NEON's nearest instruction differs from the x86 one at some input, the operation is
// built from exact pieces instead, and says where the difference was:
//   - shift counts: x86 shifts by a count in a register and gives 0 (or the sign) for counts of
//     the lane width and more; NEON shifts by the count's low byte as a signed number, so the
//     counts are clamped to the lane width first.
//   - mulHighRound16: vqrdmulh saturates -32768 * -32768 to 32767 where pmulhrsw gives -32768;
//     it is the widened product rounded and narrowed without saturation.
//   - divF: an invalid quotient of two numbers is the NaN divps makes (0xFFC00000), not ARM's
//     default NaN (0x7FC00000), as in simd_portable.h.
//   - minF: fmin returns a NaN operand and orders -0 below +0; minps returns its second operand.
//   - roundToInt32, truncateToInt32: fcvtzs saturates and makes 0 of a NaN; cvtps2dq and
//     cvttps2dq give 0x80000000 for a NaN and for everything outside the 32-bit range.
//   - truncate32D: the same for doubles (cvttpd2dq).
//   - minD, maxD: fmin and fmax return a NaN operand and order -0 below +0; minpd and maxpd
//     return their second operand.
//   - abs32: the plain abs (sqabs would saturate -2^31, which pabsd and the SSE2 form keep).
#pragma once

#include <arm_neon.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace kelvor {

struct Neon {
    using I = uint8x16_t;
    using Count = int32_t;
    static constexpr ptrdiff_t kBytes = 16;
    static constexpr int kRegisters = 32;  // vector registers of the target (simd_sse2.h)

    static int16x8_t s16(I a) { return vreinterpretq_s16_u8(a); }
    static uint16x8_t u16(I a) { return vreinterpretq_u16_u8(a); }
    static int32x4_t s32(I a) { return vreinterpretq_s32_u8(a); }
    static I bytes(int16x8_t a) { return vreinterpretq_u8_s16(a); }
    static I bytes(uint16x8_t a) { return vreinterpretq_u8_u16(a); }
    static I bytes(int32x4_t a) { return vreinterpretq_u8_s32(a); }
    static I bytes(uint32x4_t a) { return vreinterpretq_u8_u32(a); }

    static I load(const void* p) { return vld1q_u8(static_cast<const uint8_t*>(p)); }
    static void store(void* p, I v) { vst1q_u8(static_cast<uint8_t*>(p), v); }
    static I zero() { return vdupq_n_u8(0); }
    static I set16(int16_t v) { return bytes(vdupq_n_s16(v)); }
    static I set32(int32_t v) { return bytes(vdupq_n_s32(v)); }
    static Count count(int32_t n) { return n; }

    static I bitAnd(I a, I b) { return vandq_u8(a, b); }
    static I bitAndNot(I a, I b) { return vbicq_u8(b, a); }  // ~a & b
    static I bitOr(I a, I b) { return vorrq_u8(a, b); }

    // 16-bit lanes.
    static I add16(I a, I b) { return bytes(vaddq_s16(s16(a), s16(b))); }
    static I sub16(I a, I b) { return bytes(vsubq_s16(s16(a), s16(b))); }
    static I addSat16(I a, I b) { return bytes(vqaddq_s16(s16(a), s16(b))); }
    static I subSat16(I a, I b) { return bytes(vqsubq_s16(s16(a), s16(b))); }
    static I subSatU16(I a, I b) { return bytes(vqsubq_u16(u16(a), u16(b))); }
    static I absSat16(I a) { return bytes(vqabsq_s16(s16(a))); }
    static I mulLow16(I a, I b) { return bytes(vmulq_s16(s16(a), s16(b))); }
    // The high halves of the 32-bit products: the odd 16-bit elements of the widened products.
    static I mulHigh16(I a, I b) {
        const int32x4_t low = vmull_s16(vget_low_s16(s16(a)), vget_low_s16(s16(b)));
        const int32x4_t high = vmull_high_s16(s16(a), s16(b));
        return bytes(vuzp2q_s16(vreinterpretq_s16_s32(low), vreinterpretq_s16_s32(high)));
    }
    static I greater16(I a, I b) { return bytes(vcgtq_s16(s16(a), s16(b))); }
    static I equal16(I a, I b) { return bytes(vceqq_s16(s16(a), s16(b))); }
    static I min16(I a, I b) { return bytes(vminq_s16(s16(a), s16(b))); }
    static I max16(I a, I b) { return bytes(vmaxq_s16(s16(a), s16(b))); }
    static I shiftLeft16(I a, Count n) { return bytes(vshlq_u16(u16(a), vdupq_n_s16(int16_t(std::min(n, 16))))); }
    static I shiftRightU16(I a, Count n) {
        return bytes(vshlq_u16(u16(a), vdupq_n_s16(int16_t(-std::min(n, 16)))));
    }
    static I unpackLow16(I a, I b) { return bytes(vzip1q_s16(s16(a), s16(b))); }
    static I unpackHigh16(I a, I b) { return bytes(vzip2q_s16(s16(a), s16(b))); }
    // a[2i] * b[2i] + a[2i+1] * b[2i+1]: the products in order, added in pairs (wrapping as
    // pmaddwd does, for the one input no caller forms).
    static I mulAddPairs16(I a, I b) {
        const int32x4_t low = vmull_s16(vget_low_s16(s16(a)), vget_low_s16(s16(b)));
        const int32x4_t high = vmull_high_s16(s16(a), s16(b));
        return bytes(vpaddq_s32(low, high));
    }

    // 32-bit lanes.
    static I add32(I a, I b) { return bytes(vaddq_s32(s32(a), s32(b))); }
    static I sub32(I a, I b) { return bytes(vsubq_s32(s32(a), s32(b))); }
    static I shiftLeft32(I a, Count n) {
        return bytes(vshlq_u32(vreinterpretq_u32_u8(a), vdupq_n_s32(std::min(n, 32))));
    }
    static I shiftRight32(I a, Count n) { return bytes(vshlq_s32(s32(a), vdupq_n_s32(-std::min(n, 32)))); }
    static I shiftRight32By16(I a) { return bytes(vshrq_n_s32(s32(a), 16)); }

    // 8-bit lanes.
    static I equal8(I a, I b) { return vceqq_u8(a, b); }
    static I unpackLow8(I a, I b) { return vzip1q_u8(a, b); }
    static I unpackHigh8(I a, I b) { return vzip2q_u8(a, b); }

    // The SSSE3 operations.
    // r[i] = a[c[i] & 15], or 0 where bit 7 of c[i] is set: the table lookup gives 0 for every
    // index from 16 up, which c & 0x8F is exactly where bit 7 is set.
    static I shuffle8(I a, I c) { return vqtbl1q_u8(a, vandq_u8(c, vdupq_n_u8(0x8F))); }
    static I mulHighRound16(I a, I b) {
        const int32x4_t low = vmull_s16(vget_low_s16(s16(a)), vget_low_s16(s16(b)));
        const int32x4_t high = vmull_high_s16(s16(a), s16(b));
        return bytes(vcombine_s16(vrshrn_n_s32(low, 15), vrshrn_n_s32(high, 15)));
    }
    // Each byte product fits 16 bits (255 * -128 .. 255 * 127); only the pair sums saturate.
    static I mulAddBytes(I a, I b) {
        const int8x16_t sb = vreinterpretq_s8_u8(b);
        const int16x8_t low = vmulq_s16(vreinterpretq_s16_u16(vmovl_u8(vget_low_u8(a))), vmovl_s8(vget_low_s8(sb)));
        const int16x8_t high = vmulq_s16(vreinterpretq_s16_u16(vmovl_high_u8(a)), vmovl_high_s8(sb));
        return bytes(vqaddq_s16(vuzp1q_s16(low, high), vuzp2q_s16(low, high)));
    }

    // Saturating packs, as in simd_sse2.h.
    static I pack32To16(I low, I high) { return bytes(vcombine_s16(vqmovn_s32(s32(low)), vqmovn_s32(s32(high)))); }
    static I pack16To8U(I low, I high) { return vcombine_u8(vqmovun_s16(s16(low)), vqmovun_s16(s16(high))); }

    // Single-precision lanes, as in simd_sse2.h.
    using F = float32x4_t;
    static F loadF(const void* p) { return vreinterpretq_f32_u8(load(p)); }
    static void storeF(void* p, F v) { store(p, vreinterpretq_u8_f32(v)); }
    static F setF(float v) { return vdupq_n_f32(v); }
    static F setBitsF(uint32_t bits) { return vreinterpretq_f32_u32(vdupq_n_u32(bits)); }
    static F mulF(F a, F b) { return vmulq_f32(a, b); }
    static F divF(F a, F b) {
        const F q = vdivq_f32(a, b);
        // A NaN quotient where neither operand is a NaN (each equals itself, the quotient not).
        const uint32x4_t numbers = vandq_u32(vceqq_f32(a, a), vceqq_f32(b, b));
        const uint32x4_t invalid = vbicq_u32(numbers, vceqq_f32(q, q));
        return vbslq_f32(invalid, vreinterpretq_f32_u32(vdupq_n_u32(0xFFC00000u)), q);
    }
    static F nonZeroF(F a) {
        const uint32x4_t ordered = vceqq_f32(a, a);
        return vreinterpretq_f32_u32(vbicq_u32(ordered, vceqq_f32(a, vdupq_n_f32(0.0f))));
    }
    static F orF(F a, F b) { return vreinterpretq_f32_u32(vorrq_u32(vreinterpretq_u32_f32(a), vreinterpretq_u32_f32(b))); }
    static F andF(F a, F b) { return vreinterpretq_f32_u32(vandq_u32(vreinterpretq_u32_f32(a), vreinterpretq_u32_f32(b))); }
    static F selectF(F mask, F ifSet, F ifClear) { return vbslq_f32(vreinterpretq_u32_f32(mask), ifSet, ifClear); }
    // The sign bits, as movmskps reads them.
    static bool allSetF(F mask) { return vminvq_u32(vshrq_n_u32(vreinterpretq_u32_f32(mask), 31)) == 1; }

    // Products converted back to integers to nearest, ties to even: the mode the exports that
    // call them set (common/fp_env.h), in which the x86 and portable conversions round too. The
    // arguments are within the 32-bit range here, where the conversions agree.
    static I mulRound32F(I v, F s) { return bytes(vcvtnq_s32_f32(vmulq_f32(vcvtq_f32_s32(s32(v)), s))); }
    using D = float64x2_t;
    static D setD(double v) { return vdupq_n_f64(v); }
    static I mulRound32D(I v, D s) {
        const int64x2_t low = vcvtnq_s64_f64(vmulq_f64(vcvtq_f64_s64(vmovl_s32(vget_low_s32(s32(v)))), s));
        const int64x2_t high = vcvtnq_s64_f64(vmulq_f64(vcvtq_f64_s64(vmovl_high_s32(s32(v))), s));
        return bytes(vcombine_s32(vmovn_s64(low), vmovn_s64(high)));
    }

    // memory (see simd_sse2.h). Advanced SIMD has no store past the caches that the intrinsics
    // reach: the streaming store is the plain one, in program order with every later store, so
    // the fence has nothing to order.
    static I loadRepeated16(const void* p) { return load(p); }
    static I loadLow16(const void* p) { return load(p); }
    static void storeLow16(void* p, I v) { store(p, v); }
    static void loadThirds(const void* p, I& first, I& second, I& third) {
        const auto* b = static_cast<const uint8_t*>(p);
        first = load(b);
        second = load(b + 16);
        third = load(b + 32);
    }
    static void storeAligned(void* p, I v) { store(p, v); }
    static void storeStreaming(void* p, I v) { store(p, v); }
    static void fenceStores() {}

    // convert (see simd_sse2.h)
    static I set8(int8_t v) { return vreinterpretq_u8_s8(vdupq_n_s8(v)); }
    static I min8U(I a, I b) { return vminq_u8(a, b); }
    static I max8U(I a, I b) { return vmaxq_u8(a, b); }
    static I select8(I mask, I a, I b) { return vbslq_u8(mask, a, b); }
    static void loadWiden8To16U(const void* p, I& low, I& high) {
        const I x = load(p);
        low = bytes(vmovl_u8(vget_low_u8(x)));
        high = bytes(vmovl_high_u8(x));
    }
    static void loadWiden16To32(const void* p, I& low, I& high) {
        const int16x8_t x = s16(load(p));
        low = bytes(vmovl_s16(vget_low_s16(x)));
        high = bytes(vmovl_high_s16(x));
    }
    // The packs keep the lanes in order at 16 bytes.
    static I pack16To8UInOrder(I low, I high) { return pack16To8U(low, high); }
    static I pack32To16InOrder(I low, I high) { return pack32To16(low, high); }
    // scvtf rounds in the current mode, as cvtdq2ps does.
    static F convert32ToF(I v) { return vcvtq_f32_s32(s32(v)); }
    // a < b ? a : b, so b for a NaN in either and for zeros of both signs, as minps; fmin would
    // give a NaN and -0.
    static F minF(F a, F b) { return vbslq_f32(vcltq_f32(a, b), a, b); }
    // fcvtzs saturates and gives 0 for a NaN; x86 gives 0x80000000 for both. Below -2^31 the two
    // agree, so the lanes that are not below 2^31 (a NaN compares false) take the marker. frinti
    // rounds in the current mode first, as cvtps2dq does, and keeps the value an integer.
    static I roundToInt32(F v) { return truncateToInt32(vrndiq_f32(v)); }
    static I truncateToInt32(F v) {
        const uint32x4_t inRange = vcltq_f32(v, vdupq_n_f32(2147483648.0f));
        return bytes(vbslq_s32(inRange, vcvtq_s32_f32(v), vdupq_n_s32(INT32_MIN)));
    }

    // stats (see simd_sse2.h)
    static I loadAligned(const void* p) { return load(p); }
    static I add8(I a, I b) { return vaddq_u8(a, b); }
    static I sub8(I a, I b) { return vsubq_u8(a, b); }
    static I greater8(I a, I b) { return vcgtq_s8(vreinterpretq_s8_u8(a), vreinterpretq_s8_u8(b)); }
    static I add64(I a, I b) { return vreinterpretq_u8_u64(vaddq_u64(vreinterpretq_u64_u8(a), vreinterpretq_u64_u8(b))); }
    static I sumBytesTo64(I a) { return vreinterpretq_u8_u64(vpaddlq_u32(vpaddlq_u16(vpaddlq_u8(a)))); }
    static uint8_t minAll8U(I v) { return vminvq_u8(v); }
    static uint8_t maxAll8U(I v) { return vmaxvq_u8(v); }
    static uint32_t sumAll32(I v) { return vaddvq_u32(vreinterpretq_u32_u8(v)); }
    // The low 32 bits of the 64-bit sum are the sum of the low 32 bits, modulo 2^32.
    static uint32_t sumAll64Low32(I v) { return uint32_t(vaddvq_u64(vreinterpretq_u64_u8(v))); }

    // super-sampling (see simd_sse2.h): pairwise widening additions, and the rounding narrowing
    // shift, which gives (x + 2^(S-1)) >> S without an intermediate that could wrap.
    static I addPairsU8To16(I a) { return bytes(vpaddlq_u8(a)); }
    static I addPairsU16To32(I a) { return bytes(vpaddlq_u16(u16(a))); }
    template <int S> static I roundShiftPack32To16UInOrder(I low, I high) {
        static_assert(S >= 1 && S <= 14);
        return bytes(vcombine_u16(vrshrn_n_u32(vreinterpretq_u32_u8(low), S), vrshrn_n_u32(vreinterpretq_u32_u8(high), S)));
    }
    // end super-sampling

    // resize (see simd_sse2.h; the 16-byte forms: one lane group per register)
    static I bitXor(I a, I b) { return veorq_u8(a, b); }
    static I shiftRight16By(I a, int n) { return bytes(vshlq_s16(s16(a), vdupq_n_s16(int16_t(-std::min(n, 16))))); }
    // The signed-to-unsigned saturating narrowing, for every 32-bit lane.
    static I pack32To16U(I low, I high) { return bytes(vcombine_u16(vqmovun_s32(s32(low)), vqmovun_s32(s32(high)))); }
    static I pack32To16UInOrder(I low, I high) { return pack32To16U(low, high); }
    static void storeLaneLows(void* p, I v) { vst1_u8(static_cast<uint8_t*>(p), vget_low_u8(v)); }
    static D loadD(const double* p) { return vld1q_f64(p); }
    static D addD(D a, D b) { return vaddq_f64(a, b); }
    static D mulD(D a, D b) { return vmulq_f64(a, b); }
    static D lowHalf32ToD(I v) { return vcvtq_f64_s64(vmovl_s32(vget_low_s32(s32(v)))); }
    static D highHalf32ToD(I v) { return vcvtq_f64_s64(vmovl_high_s32(s32(v))); }
    // fcvtn rounds in the current mode, as cvtpd2ps does.
    static F toFloats(D low, D high) { return vcvt_high_f32_f64(vcvt_f32_f64(low), high); }
    // The cubic blends: the saturating narrowings give what the x86 packs give.
    static D subD(D a, D b) { return vsubq_f64(a, b); }
    static D loadFloatsD(const float* p) {
        return vcvt_f64_f32(vreinterpret_f32_u8(vld1_u8(reinterpret_cast<const uint8_t*>(p))));
    }
    static uint16x8_t truncatedTo16U(D d0, D d1, D d2, D d3) {
        return vcombine_u16(vqmovun_s32(s32(truncate32D(d0, d1))), vqmovun_s32(s32(truncate32D(d2, d3))));
    }
    static void storeTruncated8U(void* p, D d0, D d1, D d2, D d3) {
        vst1_u8(static_cast<uint8_t*>(p), vqmovn_u16(truncatedTo16U(d0, d1, d2, d3)));
    }
    static void storeTruncated16U(void* p, D d0, D d1, D d2, D d3) {
        vst1q_u8(static_cast<uint8_t*>(p), vreinterpretq_u8_u16(truncatedTo16U(d0, d1, d2, d3)));
    }
    // resize end

    // filter (see simd_sse2.h)
    static I maxZero32(I a) { return bytes(vmaxq_s32(s32(a), vdupq_n_s32(0))); }
    static I shiftRightU32(I a, Count n) {
        return bytes(vshlq_u32(vreinterpretq_u32_u8(a), vdupq_n_s32(-std::min(n, 32))));
    }
    static I abs32(I a) { return bytes(vabsq_s32(s32(a))); }  // abs, not sqabs: -2^31 stays
    // (a ^ sign) - sign with the sign of b, as the SSE2 operation: a where b is 0.
    static I withSignOf32(I a, I b) {
        const int32x4_t sign = vshrq_n_s32(s32(b), 31);
        return bytes(vsubq_s32(veorq_s32(s32(a), sign), sign));
    }
    static I saturate32To16(I a) { return bytes(vmovl_s16(vqmovn_s32(s32(a)))); }
    static void storeD(double* p, D v) { vst1q_f64(p, v); }
    static D broadcastD(const double* p) { return vld1q_dup_f64(p); }
    // The product rounded, then the sum: the build turns off contraction, so no fmla.
    static D mulAddD(D s, D a, D b) { return vaddq_f64(s, vmulq_f64(a, b)); }
    // minpd and maxpd: a < b ? a : b and a > b ? a : b, so b for a NaN in either and for zeros of
    // both signs; fmin and fmax would give a NaN and order -0 below +0.
    static D minD(D a, D b) { return vbslq_f64(vcltq_f64(a, b), a, b); }
    static D maxD(D a, D b) { return vbslq_f64(vcgtq_f64(a, b), a, b); }
    static D andD(D a, D b) {
        return vreinterpretq_f64_u64(vandq_u64(vreinterpretq_u64_f64(a), vreinterpretq_u64_f64(b)));
    }
    static D orD(D a, D b) {
        return vreinterpretq_f64_u64(vorrq_u64(vreinterpretq_u64_f64(a), vreinterpretq_u64_f64(b)));
    }
    // fcvtzs saturates and gives 0 for a NaN; cvttpd2dq gives 0x80000000 for a NaN and for every
    // value whose truncation leaves the 32-bit range, so those lanes (not above -2^31 - 1 or not
    // below 2^31; a NaN compares false) take the marker.
    static int32x2_t truncate32Pair(D v) {
        const uint64x2_t inRange = vandq_u64(vcltq_f64(v, vdupq_n_f64(2147483648.0)),
                                             vcgtq_f64(v, vdupq_n_f64(-2147483649.0)));
        const int64x2_t t = vbslq_s64(inRange, vcvtq_s64_f64(v), vdupq_n_s64(INT32_MIN));
        return vmovn_s64(t);
    }
    static I truncate32D(D low, D high) { return bytes(vcombine_s32(truncate32Pair(low), truncate32Pair(high))); }
    static int lessEqualBitsD(D a, D b) {
        const uint64x2_t m = vcleq_f64(a, b);
        return int(vgetq_lane_u64(m, 0) & 1) | int(vgetq_lane_u64(m, 1) & 1) << 1;
    }
    // The same additions as simd_sse2.h; fabs clears the sign bit, as the andnot does.
    static D halfDistanceD(D a) {
        const D magic = vdupq_n_f64(0x1.8p52);
        const D nearest = vsubq_f64(vaddq_f64(a, magic), magic);
        return vsubq_f64(vdupq_n_f64(0.5), vabsq_f64(vsubq_f64(a, nearest)));
    }
    static void widen16sToD8(const void* src, double* dst) {
        const int16x8_t v = s16(load(src));
        const int32x4_t low = vmovl_s16(vget_low_s16(v)), high = vmovl_high_s16(v);
        vst1q_f64(dst, vcvtq_f64_s64(vmovl_s32(vget_low_s32(low))));
        vst1q_f64(dst + 2, vcvtq_f64_s64(vmovl_high_s32(low)));
        vst1q_f64(dst + 4, vcvtq_f64_s64(vmovl_s32(vget_low_s32(high))));
        vst1q_f64(dst + 6, vcvtq_f64_s64(vmovl_high_s32(high)));
    }
    // filter end
};

}  // namespace kelvor
