// The filter's row functions as vector code, written once over an instruction-set wrapper V
// (simd_sse2.h, simd_avx2.h, the AVX2+FMA wrapper of filter_rows_avx2fma.cpp, simd_neon.h) and
// instantiated by filter_rows_baseline.cpp, filter_rows_avx2.cpp, filter_rows8u_avx2.cpp,
// filter_rows_avx2fma.cpp and filter_rows_neon.cpp.
// Every function gives the bytes of the shared walk (filter_window.h), which also does the rest
// of each row past the last whole run: the one scalar tail of every version.
//
// Lane order. A run loads vectors of adjacent pixels and splits each into the low and high
// halves of its unpacks (16-bit pairs to 32-bit lanes); on AVX2 these work inside each 128-bit
// half, so a register holds pixels out of order. The passes keep the registers as unpacked and
// only ever pack the two halves of one unpack together again, which restores the pixel order at
// every width (simd_sse2.h); the double sums load each register from the pixels that its lanes
// hold in such a pack (packedFirst). No permutes. Sums are integers (exact or modulo 2^32), or double
// sums that each lane forms alone, so the lane a pixel sits in changes nothing.
//
// Templates only: the including file decides the instruction set they are compiled for, and each
// file instantiates them with its own wrapper only.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "common/kernel_versions.h"
#include "filter/filter_plans.h"
#include "filter/filter_window.h"
#include "kelvorfuncs.h"

namespace kelvor::vec {

// The kernel's width and height as compile-time constants for the common square kernels 3x3,
// 5x5 and 7x7, or the width alone for the other heights of those widths (0: read at run time).
// The loops over the window then have fixed bounds and unroll completely: no counters or
// coefficient indexes stay live, which 32-bit x86 code, with seven general registers and eight
// vector registers, cannot afford inside a run.
template <int KW, int KH>
struct KernelShape {
    static constexpr int width = KW, height = KH;
};

// body(shape) with the KernelShape of a kW x kH kernel.
template <class Body>
KELVOR_ALWAYS_INLINE void withKernelShape(int64_t kW, int64_t kH, Body body) {
    if (kW == 3) return kH == 3 ? body(KernelShape<3, 3>{}) : body(KernelShape<3, 0>{});
    if (kW == 5) return kH == 5 ? body(KernelShape<5, 5>{}) : body(KernelShape<5, 0>{});
    if (kW == 7) return kH == 7 ? body(KernelShape<7, 7>{}) : body(KernelShape<7, 0>{});
    body(KernelShape<0, 0>{});
}

// ---- 8-bit -------------------------------------------------------------------------------
// The V::kBytes sums of adjacent pixels in four registers, two coefficients at a time. For
// window columns c and c + 1 (the mirrored kernel row's entries kW - 1 - c and kW - 2 - c) the
// bytes of columns c .. and c + 1 .. are interleaved and widened to 16 bits, so that each 32-bit
// lane holds its pixel's pair (S(c + x), S(c + x + 1)); one multiply-add gives S(c + x) * K0 +
// S(c + x + 1) * K1 exactly (a byte times a 16-bit coefficient, twice, stays within 2^24). An
// odd last column pairs its bytes of two window rows (pairLanes). Every sum is exact modulo 2^32
// like the walk's, and modular sums do not depend on the order of the additions. Needs every
// coefficient within int16_t. Loads stay inside the window: columns 0 .. kBytes - 1 + kW - 1.
template <class V>
struct Sums8u {
    typename V::I s[4];
};

// KW, KH: the kernel's shape (KernelShape). kHalves: the unpacks of the pixel pairs whose sums
// are formed, 3 both (s[0] .. s[3]), 1 the low one (s[0], s[1]), 2 the high one (s[2], s[3]);
// the others stay zero.
template <class V, int KW, int KH, int kHalves>
KELVOR_ALWAYS_INLINE Sums8u<V> sums8u(const unsigned char* window, const FilterWindow& w,
                                      const int32_t* lanes) {
    using I = typename V::I;
    const I zero = V::zero();
    // Local sums, not the returned object's: GCC keeps those in memory across the loops.
    I s0 = zero, s1 = zero, s2 = zero, s3 = zero;
    const auto add = [&](I a, I b, int32_t pair) {
        const I coef = V::set32(pair);
        if constexpr ((kHalves & 1) != 0) {
            const I lo = V::unpackLow8(a, b);
            s0 = V::add32(s0, V::mulAddPairs16(V::unpackLow8(lo, zero), coef));
            s1 = V::add32(s1, V::mulAddPairs16(V::unpackHigh8(lo, zero), coef));
        }
        if constexpr ((kHalves & 2) != 0) {
            const I hi = V::unpackHigh8(a, b);
            s2 = V::add32(s2, V::mulAddPairs16(V::unpackLow8(hi, zero), coef));
            s3 = V::add32(s3, V::mulAddPairs16(V::unpackHigh8(hi, zero), coef));
        }
    };
    // Pointer-sized counters: a vector run's window has at most kMaxPairLanes pairs, and 64-bit
    // counters take two registers and carries in 32-bit code.
    const ptrdiff_t kW = KW ? KW : ptrdiff_t(w.kW), kH = KH ? KH : ptrdiff_t(w.kH), half = kW / 2;
    const ptrdiff_t step = w.srcStep;
    const unsigned char* row = window;
    const int32_t* lane = lanes;
    for (ptrdiff_t i = 0; i < kH; ++i, row += step, lane += half)
        for (ptrdiff_t p = 0; p < half; ++p) add(V::load(row + 2 * p), V::load(row + 2 * p + 1), lane[p]);
    if (kW % 2 != 0) {
        const unsigned char* q = window + (kW - 1);
        for (ptrdiff_t t2 = 0; 2 * t2 < kH; ++t2, q += 2 * step, ++lane)
            add(V::load(q), 2 * t2 + 1 < kH ? V::load(q + step) : zero, *lane);
    }
    return {{s0, s1, s2, s3}};
}

// The same sums from byte products, for kernels of small coefficients (byteLanes8u,
// filter_window.h): the interleaved bytes of window columns c and c + 1 (one unpack, no widening)
// times the coefficient pair as two signed bytes give S(c + x) * K0 + S(c + x + 1) * K1 in 16-bit
// lanes (V::mulAddBytes), exact where 255 * (|K0| + |K1|) stays within int16_t. The lanes form
// groups whose 16-bit sums cannot leave int16_t (255 times the group's positive coefficients at
// most 32767, its negative ones at least -32768), so those sums are exact too; at the end of a
// group (`ends`) its sums are sign-extended into the 32-bit sums s[0] .. s[3] of sums8u, lane for
// lane the same pixels. Per pair of coefficients that is one unpack and one multiply-add per half
// instead of three unpacks and two multiply-adds (8-bit 7x7 over 729 at 1920x1080 with AVX2:
// 3.13 ms down to 2.84 on x86_64, 3.66 to 2.99 on 32-bit x86). Only wrappers with byte products
// (AVX2) have this form. kVectors: the coefficients as whole vectors, lane j at
// vectors + j * kFilterByteVectorInts (byteVector of the plan), read as memory operands.
template <class V>
concept HasByteProducts = requires(typename V::I a) { V::mulAddBytes(a, a); };

// v, held in a vector register at this point: GCC cannot see through the empty statement (it
// emits nothing), so it neither regroups the additions that produced v with later ones nor folds
// the load that produced v into each of its uses. x86 vector registers only (byte products).
template <class I>
KELVOR_ALWAYS_INLINE I inRegister(I v) {
    asm("" : "+x"(v));
    return v;
}

template <class V>
KELVOR_ALWAYS_INLINE typename V::I widenLow16(typename V::I g) {  // lanes 0 .. 3 of each 8, signed
    return V::shiftRight32By16(V::unpackLow16(g, g));
}
template <class V>
KELVOR_ALWAYS_INLINE typename V::I widenHigh16(typename V::I g) {  // lanes 4 .. 7 of each 8
    return V::shiftRight32By16(V::unpackHigh16(g, g));
}

// kWhole: the kernel is one group (its sums fit int16_t, sums8uFit16): no group ends and no
// 32-bit sums; s[0] and s[1] return the 16-bit sums of the low and the high unpack.
template <class V, int KW, int KH, int kHalves, bool kVectors = false, bool kWhole = false>
KELVOR_ALWAYS_INLINE Sums8u<V> byteSums8u(const unsigned char* window, const FilterWindow& w,
                                          const int32_t* lanes, const uint8_t* ends,
                                          const int32_t* vectors = nullptr) {
    using I = typename V::I;
    const I zero = V::zero();
    I s0 = zero, s1 = zero, s2 = zero, s3 = zero, g0 = zero, g1 = zero;
    const auto add = [&](I a, I b, const int32_t& pair, uint8_t end) {
        I coef;
        if constexpr (kVectors)
            coef = V::load(vectors + (&pair - lanes) * ptrdiff_t(kFilterByteVectorInts));
        else
            coef = V::set32(pair);
        // The whole form on eight registers: each pair's products go into the two sums before the
        // next pair's are formed (otherwise GCC regroups the additions and computes several pairs'
        // products ahead, more vectors than fit), and the coefficient vector is loaded once for
        // both halves instead of being read as a memory operand by each.
        if constexpr (kWhole && kVectors) coef = inRegister(coef);
        if constexpr ((kHalves & 1) != 0) g0 = V::add16(g0, V::mulAddBytes(V::unpackLow8(a, b), coef));
        if constexpr ((kHalves & 2) != 0) g1 = V::add16(g1, V::mulAddBytes(V::unpackHigh8(a, b), coef));
        if constexpr (kWhole && kVectors) {
            g0 = inRegister(g0);
            g1 = inRegister(g1);
        }
        if (!kWhole && end != 0) {
            if constexpr ((kHalves & 1) != 0) {
                s0 = V::add32(s0, widenLow16<V>(g0));
                s1 = V::add32(s1, widenHigh16<V>(g0));
                g0 = V::zero();
            }
            if constexpr ((kHalves & 2) != 0) {
                s2 = V::add32(s2, widenLow16<V>(g1));
                s3 = V::add32(s3, widenHigh16<V>(g1));
                g1 = V::zero();
            }
        }
    };
    // The lanes in the order of sums8u.
    const ptrdiff_t kW = KW ? KW : ptrdiff_t(w.kW), kH = KH ? KH : ptrdiff_t(w.kH), half = kW / 2;
    const ptrdiff_t step = w.srcStep;
    const unsigned char* row = window;
    const int32_t* lane = lanes;
    const uint8_t* end = ends;
    // The group ends' branches keep GCC from unrolling these loops by itself (fixed shapes only).
#pragma GCC unroll 8
    for (ptrdiff_t i = 0; i < kH; ++i, row += step, lane += half, end += half)
#pragma GCC unroll 4
        for (ptrdiff_t p = 0; p < half; ++p)
            add(V::load(row + 2 * p), V::load(row + 2 * p + 1), lane[p], end[p]);
    if (kW % 2 != 0) {
        const unsigned char* q = window + (kW - 1);
#pragma GCC unroll 4
        for (ptrdiff_t t2 = 0; 2 * t2 < kH; ++t2, q += 2 * step, ++lane, ++end)
            add(V::load(q), 2 * t2 + 1 < kH ? V::load(q + step) : zero, *lane, *end);
    }
    if constexpr (kWhole) return {{g0, g1, zero, zero}};
    return {{s0, s1, s2, s3}};
}

// Kernels whose sums always fit 16 bits: 255 * (sum of the positive coefficients) <= 32767 and
// 255 * (sum of the negative ones) >= -32768 (3x3 and 5x5 smoothing kernels, most derivative
// kernels). Every window sum T then lies in int16_t, so sums of 16-bit products modulo 2^16 are T
// itself, whatever the order of the additions. The V::kBytes pixels of a run are widened to two
// registers of 16-bit lanes (the low and the high unpack with zero) and each coefficient, one
// 16-bit lane product per pixel, adds to two sums: five vectors live in all, which fit eight
// registers in one pass over the window. That form serves the targets with eight vector registers
// (rows8u); with sixteen the 32-bit pair sums in one pass are a little faster (0.57 against 0.59
// ms for a 1920x1080 3x3 over 16 with AVX2) and stay. `lanes` are narrowLanes8u (filter_window.h):
// each coefficient in both halves of a 32-bit lane, window row by window row, left to right.
template <class V, int KW, int KH>
KELVOR_ALWAYS_INLINE void narrowSums8u(const unsigned char* window, const FilterWindow& w,
                                       const int32_t* lanes, typename V::I& low, typename V::I& high) {
    using I = typename V::I;
    const I zero = V::zero();
    I s0 = zero, s1 = zero;
    const ptrdiff_t kW = KW ? KW : ptrdiff_t(w.kW), kH = KH ? KH : ptrdiff_t(w.kH);
    const ptrdiff_t step = w.srcStep;
    const unsigned char* row = window;
    const int32_t* lane = lanes;
    for (ptrdiff_t i = 0; i < kH; ++i, row += step)
        for (ptrdiff_t c = 0; c < kW; ++c, ++lane) {
            const I a = V::load(row + c), k = V::set32(*lane);
            s0 = V::add16(s0, V::mulLow16(V::unpackLow8(a, zero), k));
            s1 = V::add16(s1, V::mulLow16(V::unpackHigh8(a, zero), k));
        }
    low = s0;
    high = s1;
}

// The divisor rules (filter_window.h) on the 32-bit sums, giving values that the signed 32 -> 16
// and unsigned 16 -> 8 saturating packs then clamp to 0..255: for divisor 1 the packs are the
// clamp. `Scalar` is the rule the tail applies.
template <class V>
struct Finish8uOne {
    using Scalar = FinishOne;
    static constexpr bool kNarrow = true;
    explicit Finish8uOne(const FilterDivisorPlan&) {}
    typename V::I operator()(typename V::I t) const { return t; }
    typename V::I narrow(typename V::I t) const { return t; }  // the unsigned pack clamps 16-bit T
    bool narrowApplies() const { return true; }
    Scalar scalar() const { return {}; }
};

// max(T, 0); T + 1 <= 2^31 and the logical shift are exact in 32 unsigned bits, and the result
// (at most 2^30) packs as a positive value.
template <class V>
struct Finish8uShift {
    using Scalar = FinishShift;
    Scalar rule;
    typename V::I roundAdd, roundAdd16;  // the 32-bit and the 16-bit lanes of roundAdd, made once
    typename V::Count shift;
    static constexpr bool kNarrow = true;
    explicit Finish8uShift(const FilterDivisorPlan& p)
        : rule{p.shift, p.roundAdd}, roundAdd(V::set32(p.roundAdd)),
          roundAdd16(V::set16(int16_t(p.roundAdd))), shift(V::count(p.shift)) {}
    typename V::I operator()(typename V::I t) const {
        return V::shiftRightU32(V::add32(V::maxZero32(t), roundAdd), shift);
    }
    // On 16-bit sums (rows8u): max(T, 0) + 1 <= 32768 is exact in 16 unsigned bits, and shifted
    // by 1 .. 15 it is at most 16384, a positive value for the pack. Shifts of 16 and more, whose
    // result is 0 there, keep the 32-bit sums.
    typename V::I narrow(typename V::I t) const {
        return V::shiftRightU16(V::add16(V::max16(t, V::zero()), roundAdd16), shift);
    }
    bool narrowApplies() const { return rule.shift < 16; }
    Scalar scalar() const { return rule; }
};

// In double: the product, + 0.5, raised to 0.5 and capped at 255 by maximum and minimum (which
// give exactly the scalar comparisons: no lane is NaN), truncated.
template <class V>
struct Finish8uReciprocal {
    using D = typename V::D;
    using Scalar = FinishReciprocal;
    static constexpr bool kNarrow = false;
    Scalar rule;
    explicit Finish8uReciprocal(const FilterDivisorPlan& p) : rule{static_cast<double>(p.reciprocal)} {}
    D part(D v) const {
        const D half = V::setD(0.5);
        const D r = V::addD(V::mulD(v, V::setD(rule.reciprocal)), half);
        return V::minD(V::maxD(r, half), V::setD(255.0));
    }
    typename V::I operator()(typename V::I t) const {
        return V::truncate32D(part(V::lowHalf32ToD(t)), part(V::highHalf32ToD(t)));
    }
    Scalar scalar() const { return rule; }
};

// The window address for a second pass over the same window. Left to itself GCC sees the
// second pass load what the first one loaded and keeps the first pass's pixel vectors for it, which
// eight registers cannot hold: it stores them to the stack and reads them back, where reading the
// window again from the first-level cache is cheaper (the 8-bit 7x7 pair sums over 729 on 32-bit
// x86 at 1920x1080: 3.61 ms with the stores, 3.51 without). An address it cannot see through
// keeps the passes apart; the empty statement emits nothing.
KELVOR_ALWAYS_INLINE const unsigned char* secondPass(const unsigned char* window) {
    asm("" : "+r"(window));
    return window;
}

template <class V, class Finish>
void rows8u(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel, unsigned char* out,
            int32_t width, const FilterDivisorPlan& plan, const Filter8uLanePlan& lanePlan) {
    constexpr int32_t kRun = int32_t(V::kBytes);
    const Finish finish(plan);
    int32_t x = 0;
    // s[0], s[1] are the two halves of one unpack, s[2], s[3] of the other, and the two 16-bit
    // results the halves of the first unpack: the packs give the pixel order.
    const auto store = [&](const Sums8u<V>& t) {
        const typename V::I lo = V::pack32To16(finish(t.s[0]), finish(t.s[1]));
        const typename V::I hi = V::pack32To16(finish(t.s[2]), finish(t.s[3]));
        V::store(out + x, V::pack16To8U(lo, hi));
    };
    if constexpr (HasByteProducts<V>) {
        // One pass: four sums, two group sums, a pixel vector and an unpack. Eight registers hold
        // that only with the coefficients read as whole vectors from memory (byteVector); a
        // broadcast would need a ninth.
        constexpr bool kVectors = V::kRegisters < 16;
        static_assert(!kVectors || V::kBytes == 4 * kFilterByteVectorInts);
        if (lanePlan.bytes && (!kVectors || lanePlan.byteVectors)) {
            const int32_t* const lanes = lanePlan.bytePair;
            const uint8_t* const ends = lanePlan.groupEnd;
            // A kernel whose sums fit int16_t is one group, and where the rule applies to 16-bit
            // sums (narrowApplies) the pixels come from those directly: no 32-bit sums at all.
            bool whole = false;
            if constexpr (Finish::kNarrow) whole = lanePlan.narrow && finish.narrowApplies();
            withKernelShape(w.kW, w.kH, [&](auto shape) {
                constexpr int kW = decltype(shape)::width, kH = decltype(shape)::height;
                if constexpr (Finish::kNarrow) {
                    if (whole) {
                        for (; width - x >= kRun; x += kRun) {
                            const Sums8u<V> t = byteSums8u<V, kW, kH, 3, kVectors, true>(
                                window + x, w, lanes, ends, lanePlan.byteVector);
                            V::store(out + x, V::pack16To8U(finish.narrow(t.s[0]), finish.narrow(t.s[1])));
                        }
                        return;
                    }
                }
                for (; width - x >= kRun; x += kRun)
                    store(byteSums8u<V, kW, kH, 3, kVectors>(window + x, w, lanes, ends, lanePlan.byteVector));
            });
            filterRowTail<Nuqi8u>(window, w, kernel, out, x, width, finish.scalar());
            return;
        }
    }
    if constexpr (Finish::kNarrow && V::kRegisters < 16) {
        if (lanePlan.narrow && finish.narrowApplies()) {
            const int32_t* const lanes = lanePlan.narrow16;
            withKernelShape(w.kW, w.kH, [&](auto shape) {
                constexpr int kW = decltype(shape)::width, kH = decltype(shape)::height;
                for (; width - x >= kRun; x += kRun) {
                    typename V::I low, high;
                    narrowSums8u<V, kW, kH>(window + x, w, lanes, low, high);
                    V::store(out + x, V::pack16To8U(finish.narrow(low), finish.narrow(high)));
                }
            });
            filterRowTail<Nuqi8u>(window, w, kernel, out, x, width, finish.scalar());
            return;
        }
    }
    if (lanePlan.pairs) {
        const int32_t* const lanes = lanePlan.pair;
        withKernelShape(w.kW, w.kH, [&](auto shape) {
            constexpr int kW = decltype(shape)::width, kH = decltype(shape)::height;
            for (; width - x >= kRun; x += kRun) {
                if constexpr (V::kRegisters < 16) {
                    // The four sums, two pixel vectors, their unpacks and the coefficient are more
                    // vectors than eight registers hold: the two unpacks' sums in two passes over
                    // the window (the second reads the same lines from the first-level cache).
                    const Sums8u<V> low = sums8u<V, kW, kH, 1>(window + x, w, lanes);
                    const Sums8u<V> high = sums8u<V, kW, kH, 2>(secondPass(window + x), w, lanes);
                    store({{low.s[0], low.s[1], high.s[2], high.s[3]}});
                } else {
                    store(sums8u<V, kW, kH, 3>(window + x, w, lanes));
                }
            }
        });
    }
    filterRowTail<Nuqi8u>(window, w, kernel, out, x, width, finish.scalar());
}

// ---- 16-bit: the integer sums of 32 pixels -------------------------------------------------
// For the exact and the split forms (filter_plans.h): pairs of 16-bit pixels times pairs of
// 16-bit integer coefficients, as for the 8-bit filter. Register 2j holds
// the low unpack of the j-th vector of pixels, 2j + 1 the high one. For window columns 2p and
// 2p + 1 each 32-bit lane holds its pixel's pair (S(2p + x), S(2p + x + 1)); an odd last column
// pairs its pixels of two window rows (pairLanes). |T| < 2^31 and every pair's products, so no
// lane overflows. Loads stay inside the window: columns 0 .. 31 + kW - 1, rows 0 .. kH - 1.
constexpr int32_t kRun16s = 32;

template <class V>
struct Sums16 {
    static constexpr int kLoads = int(2 * kRun16s / V::kBytes);  // vectors of pixels per run
    typename V::I s[2 * kLoads];
};

// KW, KH: the kernel's shape (KernelShape). kParts: the run's vectors of pixels whose sums are
// formed, 15 all of them, or one bit 1 << j for vector j alone (registers 2j and 2j + 1; the
// others stay zero).
template <class V, int KW, int KH, int kParts = 15>
KELVOR_ALWAYS_INLINE Sums16<V> sums16(const unsigned char* window, const FilterWindow& w,
                                      const int32_t* lanes) {
    using I = typename V::I;
    constexpr int kLoads = Sums16<V>::kLoads;
    const I zero = V::zero();
    I s[2 * kLoads];  // local, not the returned object's: GCC keeps those in memory across the loops
#pragma GCC unroll 8
    for (int r = 0; r < 2 * kLoads; ++r) s[r] = zero;
    // The pixels from a paired with those from b (zeros when !pair).
    const auto add = [&](const unsigned char* a, const unsigned char* b, bool pair, int32_t lane) {
        const I ck = V::set32(lane);
        if constexpr (kParts == 15) {
#pragma GCC unroll 4
            for (int j = 0; j < kLoads; ++j) {
                const I aj = V::load(a + j * V::kBytes), bj = pair ? V::load(b + j * V::kBytes) : zero;
                s[2 * j] = V::add32(s[2 * j], V::mulAddPairs16(V::unpackLow16(aj, bj), ck));
                s[2 * j + 1] = V::add32(s[2 * j + 1], V::mulAddPairs16(V::unpackHigh16(aj, bj), ck));
            }
        } else {
            // One vector j = log2(kParts), at constant indexes.
            constexpr int j = kParts == 1 ? 0 : kParts == 2 ? 1 : kParts == 4 ? 2 : 3;
            const I aj = V::load(a + j * V::kBytes), bj = pair ? V::load(b + j * V::kBytes) : zero;
            s[2 * j] = V::add32(s[2 * j], V::mulAddPairs16(V::unpackLow16(aj, bj), ck));
            s[2 * j + 1] = V::add32(s[2 * j + 1], V::mulAddPairs16(V::unpackHigh16(aj, bj), ck));
        }
    };
    // Pointer-sized counters, as in sums8u.
    const ptrdiff_t kW = KW ? KW : ptrdiff_t(w.kW), kH = KH ? KH : ptrdiff_t(w.kH), half = kW / 2;
    const ptrdiff_t step = w.srcStep;
    const unsigned char* row = window;
    const int32_t* lane = lanes;
    for (ptrdiff_t i = 0; i < kH; ++i, row += step, lane += half)
        for (ptrdiff_t p = 0; p < half; ++p) add(row + 4 * p, row + 4 * p + 2, true, lane[p]);
    if (kW % 2 != 0) {
        const unsigned char* q = window + 2 * (kW - 1);
        for (ptrdiff_t t2 = 0; 2 * t2 < kH; ++t2, q += 2 * step, ++lane)
            add(q, q + step, 2 * t2 + 1 < kH, *lane);
    }
    Sums16<V> t;
#pragma GCC unroll 8
    for (int r = 0; r < 2 * kLoads; ++r) t.s[r] = s[r];
    return t;
}

// The sums of a whole run: all at once, or, where the target has eight vector registers (fewer
// than the run's sums, its pixel vectors and the coefficient), one vector of pixels per pass over
// the window.
template <class V, int KW, int KH>
KELVOR_ALWAYS_INLINE Sums16<V> runSums16(const unsigned char* window, const FilterWindow& w,
                                         const int32_t* lanes) {
    if constexpr (V::kRegisters < 16) {
        // Written out, not through a lambda: GCC did not inline the lambda's calls, and each pass
        // returned its sums through memory after a call and its vzeroupper.
        Sums16<V> t;
        const Sums16<V> p0 = sums16<V, KW, KH, 1>(window, w, lanes);
        t.s[0] = p0.s[0];
        t.s[1] = p0.s[1];
        const Sums16<V> p1 = sums16<V, KW, KH, 2>(window, w, lanes);
        t.s[2] = p1.s[2];
        t.s[3] = p1.s[3];
        if constexpr (Sums16<V>::kLoads == 4) {
            const Sums16<V> p2 = sums16<V, KW, KH, 4>(window, w, lanes);
            t.s[4] = p2.s[4];
            t.s[5] = p2.s[5];
            const Sums16<V> p3 = sums16<V, KW, KH, 8>(window, w, lanes);
            t.s[6] = p3.s[6];
            t.s[7] = p3.s[7];
        }
        return t;
    } else {
        return sums16<V, KW, KH>(window, w, lanes);
    }
}

// Runs of 32 pixels of one row through run(shape, x), with the kernel's KernelShape; returns the
// first pixel left for the tail. `run` is an ExactRun or a SplitRun (below), whose call is inlined
// here, so that the run loop keeps the rule's values and addresses in registers (a call per run
// reloaded them, and in 32-bit code also set up the GOT pointer and an aligned frame every time).
template <class Run>
int32_t wholeRuns16s(int64_t kernelWidth, int64_t kernelHeight, int32_t width, const Run& run) {
    int32_t x = 0;
    withKernelShape(kernelWidth, kernelHeight, [&](auto shape) {
        for (; width - x >= kRun16s; x += kRun16s) run(shape, x);
    });
    return x;
}

// ---- 16-bit, exact coefficients ------------------------------------------------------------
// The integer sums T, then the rounding in integers: for emin = -s < 0 half away from zero is
// (|T| + 2^(s-1)) >> s with T's sign (0 for s >= 32; the quotient is 0 where T is); for emin >= 0
// it is T * 2^emin with T first saturated to 16 bits and the shift capped at 16, so the final
// pack still saturates. That is what the double rule gives: a + 0.5 (or a - 0.5) is exact
// whenever |a| >= 1/4 and truncates to 0 otherwise.
// The rule is read from the plan once per row, into values that stay in registers across the
// stores (which may alias the plan).
template <class V>
struct FinishExact {
    using I = typename V::I;
    bool down, zero;  // emin < 0; emin <= -32
    I half;           // 2^(s-1)
    int32_t shift;    // s, or the left shift (emin capped at 16)
    explicit FinishExact(const FilterExactPlan& plan)
        : down(plan.exponent < 0),
          zero(plan.exponent <= -32),
          half(V::set32(down && !zero ? int32_t(uint32_t{1} << (-plan.exponent - 1)) : 0)),
          shift(down                 ? -plan.exponent
                : plan.exponent < 16 ? plan.exponent
                                     : 16) {}
};

// The exact sums of one vector of kBytes / 2 pixels without unpacks. A load of 16-bit pixels
// from column c on holds, in 32-bit lane l, the pair (S(c + 2l), S(c + 2l + 1)): multiply-added
// with the lane (K0, K1) of window columns c and c + 1 (evenOddLanes), it gives those columns'
// terms of the even pixel 2l, and the load from column c + 1 on gives them for the odd pixel
// 2l + 1. An odd width's last column serves both from one load, with the lanes (K, 0) for the
// even pixels and (0, K) for the odd ones. So every term is an exact product of a pixel and a
// 16-bit coefficient, the pair sums stay below 2^31 as the unpacked pairs do (filter_plans.h),
// and the sums T equal those of the walk; no vector of more than four is live, so eight registers
// hold the pass whole. Loads stay inside the window: columns 0 .. kBytes / 2 - 1 + kW - 1.
template <class V, int KW, int KH>
KELVOR_ALWAYS_INLINE void evenOddSums16(const unsigned char* window, const FilterWindow& w,
                                        const int32_t* lanes, typename V::I& even, typename V::I& odd) {
    using I = typename V::I;
    I e = V::zero(), o = V::zero();
    const ptrdiff_t kW = KW ? KW : ptrdiff_t(w.kW), kH = KH ? KH : ptrdiff_t(w.kH), half = kW / 2;
    const ptrdiff_t step = w.srcStep;
    const unsigned char* row = window;
    const int32_t* lane = lanes;
    for (ptrdiff_t i = 0; i < kH; ++i, row += step) {
        for (ptrdiff_t p = 0; p < half; ++p, ++lane) {
            const I c = V::set32(*lane);
            e = V::add32(e, V::mulAddPairs16(V::load(row + 4 * p), c));
            o = V::add32(o, V::mulAddPairs16(V::load(row + 4 * p + 2), c));
        }
        if (kW % 2 != 0) {
            const I a = V::load(row + 2 * (kW - 1));
            e = V::add32(e, V::mulAddPairs16(a, V::set32(lane[0])));
            o = V::add32(o, V::mulAddPairs16(a, V::set32(lane[1])));
            lane += 2;
        }
    }
    even = e;
    odd = o;
}

// 32 pixels from `window` on, one vector of pixels at a time.
template <class V, int KW, int KH>
KELVOR_ALWAYS_INLINE void exactRun(const unsigned char* window, const FilterWindow& w, FinishExact<V> finish,
                                   const int32_t* lanes, unsigned char* out) {
    using I = typename V::I;
    const bool down = finish.down, zero = finish.zero;
    const I half = finish.half;
    const typename V::Count count = V::count(finish.shift);
    const auto rule = [&](I s) {
        if (!down) return V::shiftLeft32(V::saturate32To16(s), count);
        if (zero) return V::zero();
        return V::withSignOf32(V::shiftRightU32(V::add32(V::abs32(s), half), count), s);
    };
#pragma GCC unroll 4
    for (int j = 0; j < Sums16<V>::kLoads; ++j) {
        I even, odd;
        evenOddSums16<V, KW, KH>(window + j * V::kBytes, w, lanes, even, odd);
        // The saturating packs put the even results in each 128-bit half's first four 16-bit
        // lanes, the odd ones in the other's, and the unpack interleaves them in pixel order.
        const I e = rule(even), o = rule(odd);
        V::store(out + j * V::kBytes, V::unpackLow16(V::pack32To16(e, e), V::pack32To16(o, o)));
    }
}

template <class V>
struct ExactRun {
    const unsigned char* window;
    const FilterWindow& w;
    FinishExact<V> finish;
    const int32_t* lanes;
    unsigned char* out;
    template <class Shape>
    KELVOR_ALWAYS_INLINE void operator()(Shape, int32_t x) const {
        exactRun<V, Shape::width, Shape::height>(window + 2 * ptrdiff_t(x), w, finish, lanes,
                                                 out + 2 * ptrdiff_t(x));
    }
};

template <class V>
void rows16sExact(const unsigned char* window, const FilterWindow& w, const float* kernel,
                  const FilterExactPlan& exact, unsigned char* out, int32_t width) {
    const int32_t x =
        wholeRuns16s(w.kW, w.kH, width, ExactRun<V>{window, w, FinishExact<V>(exact), exact.lanes, out});
    filterRowTail<Nuqi16s>(window, w, kernel, out, x, width, FinishRoundSat16s{});
}

// ---- 16-bit, double sums: the finish --------------------------------------------------------
// Half away from zero and saturation (FinishRoundSat16s): copysign(0.5, a) is 0.5 with a's sign
// bit; minimum and maximum are the scalar comparisons (no sum is NaN).
template <class V>
KELVOR_ALWAYS_INLINE typename V::D roundSat16s(typename V::D a) {
    const typename V::D half = V::orD(V::andD(a, V::setD(-0.0)), V::setD(0.5));
    return V::maxD(V::minD(V::addD(a, half), V::setD(32767.0)), V::setD(-32768.0));
}

// Four registers of double sums as one vector of 16-bit results: lo0 and lo1 fill the first and
// the second half of the lanes of a low unpack, hi0 and hi1 those of the high one (the way
// lowHalf32ToD and highHalf32ToD took them apart), so that the pack gives the pixel order.
template <class V>
KELVOR_ALWAYS_INLINE typename V::I finish16s(typename V::D lo0, typename V::D lo1, typename V::D hi0,
                                             typename V::D hi1) {
    return V::pack32To16(V::truncate32D(roundSat16s<V>(lo0), roundSat16s<V>(lo1)),
                         V::truncate32D(roundSat16s<V>(hi0), roundSat16s<V>(hi1)));  // within 16 bits
}

// ---- 16-bit, integer kernel plus correction ----------------------------------------------
// 32 pixels. First the kernel sums S1 alone (filter_plans.h) and a1 = S1 * R * 2^q in double
// (exact). The correction S2 * 2^q is at most `bound` = 32768 * sum |E| * 2^q in magnitude: where
// every a1 of the run lies farther than that from the nearest half-integer (the edges of the
// rounding cells), the exact a = a1 + S2 * 2^q lies in the same cell and the double rule gives the
// same pixel from a1 (a1 + 0.5 and a + 0.5 are exact too), so the correction sums are formed only
// for the other runs (over 224, those with a pixel whose S1 is 112 modulo 224: about one run in
// seven). The distance (V::halfDistanceD) is exact here: |a1| < 2^30, since 2^q <= 2^-23 (|r| <= 1)
// and |S1 * R| < 2^53, and the exports run under the default environment (fp_env.h).
// `corrections` false (every E is 0: boxes over their size) never needs them. a1 is kept in
// register order: register r's lanes at a1 + r * kLanes.
struct SplitTerms {
    bool corrections;
    double bound, unit;
};

template <class V>
struct SplitRun {
    const unsigned char* window;
    const FilterWindow& w;
    const FilterSplitPlan& plan;
    const int32_t* kLanes;
    const int32_t* eLanes;
    SplitTerms terms;
    unsigned char* out;
    template <class Shape>
    KELVOR_ALWAYS_INLINE void operator()(Shape, int32_t x) const {
        using D = typename V::D;
        constexpr int kRegs = 2 * Sums16<V>::kLoads;
        constexpr ptrdiff_t kLanes32 = V::kBytes / 4, kHalf = kLanes32 / 2;
        const unsigned char* win = window + 2 * ptrdiff_t(x);
        const Sums16<V> t = runSums16<V, Shape::width, Shape::height>(win, w, kLanes);
        const D scale = V::setD(plan.scale), unit = V::setD(terms.unit), near = V::setD(terms.bound);
        alignas(V::kBytes) double a1[kRun16s];
        int ambiguous = 0;
#pragma GCC unroll 8
        for (int r = 0; r < kRegs; ++r) {
            const D lo = V::mulD(V::mulD(V::lowHalf32ToD(t.s[r]), scale), unit);
            const D hi = V::mulD(V::mulD(V::highHalf32ToD(t.s[r]), scale), unit);
            V::storeD(a1 + r * kLanes32, lo);
            V::storeD(a1 + r * kLanes32 + kHalf, hi);
            ambiguous |=
                V::lessEqualBitsD(V::halfDistanceD(lo), near) | V::lessEqualBitsD(V::halfDistanceD(hi), near);
        }
        if (terms.corrections && ambiguous) {
            const Sums16<V> c = runSums16<V, Shape::width, Shape::height>(win, w, eLanes);
#pragma GCC unroll 8
            for (int r = 0; r < kRegs; ++r) {
                double* a = a1 + r * kLanes32;
                V::storeD(a, V::addD(V::loadD(a), V::mulD(V::lowHalf32ToD(c.s[r]), unit)));
                V::storeD(a + kHalf, V::addD(V::loadD(a + kHalf), V::mulD(V::highHalf32ToD(c.s[r]), unit)));
            }
        }
#pragma GCC unroll 4
        for (int j = 0; j < Sums16<V>::kLoads; ++j) {
            const double* a = a1 + 2 * j * kLanes32;
            V::store(out + 2 * ptrdiff_t(x) + j * V::kBytes,
                     finish16s<V>(V::loadD(a), V::loadD(a + kHalf), V::loadD(a + kLanes32),
                                  V::loadD(a + kLanes32 + kHalf)));
        }
    }
};

template <class V>
void rows16sSplit(const unsigned char* window, const FilterWindow& w, const float* kernel,
                  const FilterSplitPlan& split, unsigned char* out, int32_t width) {
    const SplitTerms terms{split.corrections, split.bound, split.unit};
    const int32_t x = wholeRuns16s(
        w.kW, w.kH, width, SplitRun<V>{window, w, split, split.integerLanes, split.residueLanes, terms, out});
    filterRowTail<Nuqi16s>(window, w, kernel, out, x, width, FinishRoundSat16s{});
}

// ---- 16-bit, double sums -------------------------------------------------------------------
// A run's sums stay in eight registers of doubles (8 * kBytes / 8 pixels of one row, or half as
// many of two rows), enough independent additions to keep the adders busy. Each window row's
// source values of the run are converted to double once (exactly), the next row while the
// current one is summed, so that no load waits for the stores just made. Then for every
// coefficient, in the window order, each sum takes value x coefficient through V::mulAddD(sum,
// value, coefficient), which rounds exactly as sum + value * coefficient with the product formed
// first; the walk does the same per lane.
//
// Widest kernel whose window rows are converted (a local array of a run + kW - 1 doubles); wider
// ones take the walk.
constexpr int64_t kConvertedKernelWidth = 64;
constexpr ptrdiff_t kValuesLength = kRun16s + kConvertedKernelWidth - 1 + 8;

template <class V>
KELVOR_ALWAYS_INLINE void convertRow16s(const unsigned char* s, ptrdiff_t count, double* values) {
    ptrdiff_t c = 0;
    for (; count - c >= 8; c += 8) V::widen16sToD8(s + 2 * c, values + c);
    for (; c < count; ++c) values[c] = static_cast<double>(loadElem<Nuqi16s>(s, c));
}

// The coefficients in the window order, row(i)[c] multiplying window row i, column c: converted to
// double once per call (Converted, up to kConvertedCoefficients of them), or read from the float
// kernel, mirrored, and converted where they are used (larger kernels). Both give the same double.
constexpr int64_t kConvertedCoefficients = 512;

template <class V>
struct ConvertedCoefficients {
    const double* coefs;
    int64_t kW;
    struct Row {
        const double* p;
        typename V::D operator[](int64_t c) const { return V::broadcastD(p + c); }
    };
    Row row(int64_t i) const { return {coefs + ptrdiff_t(i) * ptrdiff_t(kW)}; }
};
template <class V>
struct MirroredCoefficients {
    const float* kernel;
    int64_t kW, kH;
    struct Row {
        const float* last;  // the mirrored kernel row's last entry, window column 0
        typename V::D operator[](int64_t c) const { return V::setD(static_cast<double>(last[-c])); }
    };
    Row row(int64_t i) const { return {kernel + ptrdiff_t(kH - 1 - i) * ptrdiff_t(kW) + ptrdiff_t(kW - 1)}; }
};

// Where the four registers of doubles behind one vector of 16-bit results start, in pixels:
// finish16s puts registers 0 and 1 into the lanes of one 32-bit vector and 2 and 3 into another,
// and the pack of the two takes four lanes of each per 16 bytes. So each register sums the run of
// pixels that lands in its lanes (on 16-byte vectors simply 0, 2, 4, 6).
template <class V>
constexpr ptrdiff_t packedFirst(int k) {
    constexpr ptrdiff_t n = V::kBytes / 8;  // doubles per register
    const ptrdiff_t lane = (k % 2) * n;
    return (lane / 4) * 8 + lane % 4 + (k / 2) * 4;
}

// One row, 8 * n pixels (n doubles per register), registers 4j .. 4j + 3 behind the j-th vector
// of results. KW is the kernel width when it is one of the common ones (the loops over the
// columns then have fixed bounds), else 0 and w.kW is used.
template <class V, int KW, class Coefs>
KELVOR_ALWAYS_INLINE void doubleRun(const unsigned char* window, const FilterWindow& w, const Coefs coefs,
                                    unsigned char* out) {
    using D = typename V::D;
    constexpr ptrdiff_t kRun = V::kBytes;  // 8 registers of kBytes / 8 doubles
    constexpr ptrdiff_t kHalfRun = kRun / 2;
    const int64_t kW = KW ? KW : w.kW;
    alignas(V::kBytes) double values[2][kValuesLength];
    const ptrdiff_t count = ptrdiff_t(kRun + kW - 1);
    D a[8];
#pragma GCC unroll 8
    for (int r = 0; r < 8; ++r) a[r] = V::setD(0.0);
    convertRow16s<V>(window, count, values[0]);
    for (int64_t i = 0; i < w.kH; ++i) {
        if (i + 1 < w.kH) convertRow16s<V>(window + ptrdiff_t(i + 1) * w.srcStep, count, values[(i + 1) & 1]);
        const double* row = values[i & 1];
        const auto k = coefs.row(i);
        for (int64_t c = 0; c < kW; ++c) {
            const D coef = k[c];
#pragma GCC unroll 8
            for (int r = 0; r < 8; ++r)
                a[r] = V::mulAddD(a[r], V::loadD(row + c + (r / 4) * kHalfRun + packedFirst<V>(r % 4)), coef);
        }
    }
#pragma GCC unroll 2
    for (int j = 0; j < 2; ++j)
        V::store(out + j * V::kBytes, finish16s<V>(a[4 * j], a[4 * j + 1], a[4 * j + 2], a[4 * j + 3]));
}

// Two destination rows at once, 4 * n pixels each, in eight registers: window rows 0 .. kH of the
// pair are converted one after the other, and each converted value vector serves both rows
// (window row r is row r of the upper destination row's window and row r - 1 of the lower one's),
// so a coefficient costs half a load per multiply-add instead of one. Each sum still takes its
// window's rows top to bottom and every row left to right.
template <class V, int KW, class Coefs>
KELVOR_ALWAYS_INLINE void doublePairRun(const unsigned char* window, const FilterWindow& w, const Coefs coefs,
                                        unsigned char* out, ptrdiff_t outStep) {
    using D = typename V::D;
    constexpr ptrdiff_t kRun = V::kBytes / 2;
    const int64_t kW = KW ? KW : w.kW;
    alignas(V::kBytes) double values[2][kValuesLength];
    const ptrdiff_t count = ptrdiff_t(kRun + kW - 1);
    D u[4], l[4];
#pragma GCC unroll 4
    for (int r = 0; r < 4; ++r) u[r] = l[r] = V::setD(0.0);
    convertRow16s<V>(window, count, values[0]);
    for (int64_t r = 0; r <= w.kH; ++r) {
        if (r < w.kH) convertRow16s<V>(window + ptrdiff_t(r + 1) * w.srcStep, count, values[(r + 1) & 1]);
        const double* row = values[r & 1];
        // The upper row's first window row, or the lower row's last: one of the two.
        const auto single = [&](D(&a)[4], const auto& k) {
            for (int64_t c = 0; c < kW; ++c) {
                const D coef = k[c];
#pragma GCC unroll 4
                for (int q = 0; q < 4; ++q)
                    a[q] = V::mulAddD(a[q], V::loadD(row + c + packedFirst<V>(q)), coef);
            }
        };
        if (r == 0) {
            single(u, coefs.row(0));
            continue;
        }
        if (r == w.kH) {
            single(l, coefs.row(r - 1));
            continue;
        }
        const auto upper = coefs.row(r), lower = coefs.row(r - 1);
        for (int64_t c = 0; c < kW; ++c) {
            const D cu = upper[c], cl = lower[c];
#pragma GCC unroll 4
            for (int q = 0; q < 4; ++q) {
                const D v = V::loadD(row + c + packedFirst<V>(q));
                u[q] = V::mulAddD(u[q], v, cu);
                l[q] = V::mulAddD(l[q], v, cl);
            }
        }
    }
    V::store(out, finish16s<V>(u[0], u[1], u[2], u[3]));
    V::store(out + outStep, finish16s<V>(l[0], l[1], l[2], l[3]));
}

// The rows of the call: pairs of rows in runs of kBytes / 2 pixels, a last single row in runs of
// kBytes, the rest of each row through the tail. A step may be shorter than a row, so destination
// rows may overlap; a pair of rows is then not written in the row order that decides which value
// such a byte keeps, and every row goes alone.
template <class V, int KW, class Coefs>
void doubleRows(const unsigned char* window, const FilterWindow& w, const Coefs coefs, const float* kernel,
                unsigned char* out, ptrdiff_t outStep, int32_t width, int32_t height) {
    constexpr int32_t kPairRun = int32_t(V::kBytes / 2), kRun = int32_t(V::kBytes);
    const bool rowsApart = outStep >= 2 * ptrdiff_t(width);
    int32_t y = 0;
    for (; rowsApart && height - y >= 2; y += 2) {
        const unsigned char* win = window + ptrdiff_t(y) * w.srcStep;
        unsigned char* o = out + ptrdiff_t(y) * outStep;
        int32_t x = 0;
        for (; width - x >= kPairRun; x += kPairRun)
            doublePairRun<V, KW>(win + 2 * ptrdiff_t(x), w, coefs, o + 2 * ptrdiff_t(x), outStep);
        filterRowTail<Nuqi16s>(win, w, kernel, o, x, width, FinishRoundSat16s{});
        filterRowTail<Nuqi16s>(win + w.srcStep, w, kernel, o + outStep, x, width, FinishRoundSat16s{});
    }
    for (; y < height; ++y) {
        const unsigned char* win = window + ptrdiff_t(y) * w.srcStep;
        unsigned char* o = out + ptrdiff_t(y) * outStep;
        int32_t x = 0;
        for (; width - x >= kRun; x += kRun)
            doubleRun<V, KW>(win + 2 * ptrdiff_t(x), w, coefs, o + 2 * ptrdiff_t(x));
        filterRowTail<Nuqi16s>(win, w, kernel, o, x, width, FinishRoundSat16s{});
    }
}

template <class V, class Coefs>
void doubleRowsFor(const unsigned char* window, const FilterWindow& w, const Coefs coefs, const float* kernel,
                   unsigned char* out, ptrdiff_t outStep, int32_t width, int32_t height) {
    switch (w.kW) {
        case 3:
            return doubleRows<V, 3>(window, w, coefs, kernel, out, outStep, width, height);
        case 5:
            return doubleRows<V, 5>(window, w, coefs, kernel, out, outStep, width, height);
        case 7:
            return doubleRows<V, 7>(window, w, coefs, kernel, out, outStep, width, height);
        default:
            return doubleRows<V, 0>(window, w, coefs, kernel, out, outStep, width, height);
    }
}

template <class V>
void rows16sDouble(const unsigned char* window, const FilterWindow& w, const float* kernel,
                   unsigned char* out, ptrdiff_t outStep, int32_t width, int32_t height) {
    if (w.kW > kConvertedKernelWidth) {
        for (int32_t y = 0; y < height; ++y)
            filterRowTail<Nuqi16s>(window + ptrdiff_t(y) * w.srcStep, w, kernel, out + ptrdiff_t(y) * outStep,
                                   0, width, FinishRoundSat16s{});
        return;
    }
    if (w.kW * w.kH > kConvertedCoefficients) {
        doubleRows<V, 0>(window, w, MirroredCoefficients<V>{kernel, w.kW, w.kH}, kernel, out, outStep, width,
                         height);
        return;
    }
    // Each float coefficient as a double (exact), mirrored into the window order.
    alignas(V::kBytes) double coefs[kConvertedCoefficients];
    for (int64_t i = 0; i < w.kH; ++i)
        for (int64_t c = 0; c < w.kW; ++c)
            coefs[i * w.kW + c] = static_cast<double>(kernel[(w.kH - 1 - i) * w.kW + (w.kW - 1 - c)]);
    doubleRowsFor<V>(window, w, ConvertedCoefficients<V>{coefs, w.kW}, kernel, out, outStep, width, height);
}

}  // namespace kelvor::vec
