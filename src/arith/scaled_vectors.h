// The Sfs kernels as vector code, written once over an instruction-set wrapper V (simd_sse2.h,
// simd_avx2.h, simd_portable.h) and instantiated by scaled_rows_baseline.cpp and
// scaled_rows_avx2.cpp.
//
// Every rule turns one vector of pixels (V::kBytes bytes) into one vector of results:
//   1. the exact value of each pixel in 32-bit lanes: a sum or difference as a multiply-add of
//      the operand pairs, or the full product put together from the low and high halves of the
//      16-bit multiplication (or, with a rounding shift, a multiply-add that adds the rounding
//      term too);
//   2. the path of the scale rule on those lanes (Exact, RoundShift, ShiftUp, SignOnly);
//   3. a saturating pack to 16 bits, and for 8-bit pixels a second one to 8 bits. Saturating to
//      16 bits and then to 0..255 is the same as saturating to 0..255 at once.
// A few rules have shorter forms in 16-bit lanes with the same results; each says why.
//
// The row driver runs a rule over the whole vectors of a row straight from the images, and over
// the last, partial vector through a zero-padded local copy, so the tail takes the same rule.
// A vector is loaded before the same vector is stored, so a source that is the destination
// itself (same pointer, same step) sees its own unmodified pixels.
//
// Templates only: the including file decides the instruction set they are compiled for, and each
// file instantiates them with its own wrapper only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "arith/scaled_rows.h"
#include "common/image_access.h"
#include "kelvorfuncs.h"

namespace kelvor::vec {

// The 32-bit exact values of one vector of pixels, in two vectors: the low and high halves as
// unpacked (see the lane order in simd_sse2.h).
template <class V> struct Wide {
    typename V::I low, high;
};

template <class V> Wide<V> widen16s(typename V::I x) {
    // Each 32-bit lane holds the element twice; the arithmetic shift keeps one, sign-extended.
    return {V::shiftRight32By16(V::unpackLow16(x, x)), V::shiftRight32By16(V::unpackHigh16(x, x))};
}

// Sums and differences as one multiply-add of the interleaved pairs (x, y) with the weights
// (1, 1) or (1, -1): exact 32-bit values (at most 65536 in magnitude), in the order of the
// unpacks, without widening each operand first.
template <class V> Wide<V> pairsTimes(typename V::I x, typename V::I y, typename V::I weights) {
    return {V::mulAddPairs16(V::unpackLow16(x, y), weights), V::mulAddPairs16(V::unpackHigh16(x, y), weights)};
}

template <class V> struct Sum16s {
    Wide<V> operator()(typename V::I x, typename V::I y) const { return pairsTimes<V>(x, y, V::set16(1)); }
};

// x - y: the weights (1, -1) as one 32-bit lane, 0xFFFF0001.
template <class V> struct Difference16s {
    Wide<V> operator()(typename V::I x, typename V::I y) const {
        return pairsTimes<V>(x, y, V::set32(int32_t(0xFFFF0001u)));
    }
};

// The signed product's low and high 16 bits, interleaved, are its 32 bits.
template <class V> struct Product16s {
    Wide<V> operator()(typename V::I x, typename V::I y) const {
        const typename V::I low = V::mulLow16(x, y), high = V::mulHigh16(x, y);
        return {V::unpackLow16(low, high), V::unpackHigh16(low, high)};
    }
};

// Zero-extension of unsigned 16-bit lanes.
template <class V> Wide<V> widen16u(typename V::I x) {
    return {V::unpackLow16(x, V::zero()), V::unpackHigh16(x, V::zero())};
}

// --- the paths of the scale rule, from 32-bit exact values to saturated 16-bit results --------

template <class V> struct Exact {
    typename V::I operator()(Wide<V> v) const { return V::pack32To16(v.low, v.high); }
};

// roundShiftEven (round_shift_even.h) lane by lane: (v + 2^(n-1) - 1 + ((v >> n) & 1)) >> n.
template <class V> struct RoundShift {
    typename V::I bias, one;
    typename V::Count n;
    explicit RoundShift(int32_t shift)
        : bias(V::set32((int32_t{1} << (shift - 1)) - 1)), one(V::set32(1)), n(V::count(shift)) {}
    typename V::I lane(typename V::I v) const {
        const typename V::I odd = V::bitAnd(V::shiftRight32(v, n), one);
        return V::shiftRight32(V::add32(V::add32(v, bias), odd), n);
    }
    typename V::I operator()(Wide<V> v) const { return V::pack32To16(lane(v.low), lane(v.high)); }
};

// The value saturated to 16 bits first (by a pack), then shifted: |saturated| * 2^15 fits 32
// bits, and the second pack saturates the shifted value.
template <class V> struct ShiftUp {
    typename V::Count n;
    explicit ShiftUp(int32_t shift) : n(V::count(shift)) {}
    typename V::I operator()(Wide<V> v) const {
        const Wide<V> s = widen16s<V>(V::pack32To16(v.low, v.high));
        return V::pack32To16(V::shiftLeft32(s.low, n), V::shiftLeft32(s.high, n));
    }
};

// Saturating to 16 bits keeps the sign and zero, so the saturated value decides:
// 32767 where it is positive, -32768 where it is negative, 0 where it is 0.
template <class V> typename V::I signSaturated(typename V::I t) {
    const typename V::I positive = V::greater16(t, V::zero()), negative = V::greater16(V::zero(), t);
    return V::bitOr(V::bitAnd(positive, V::set16(32767)), V::bitAnd(negative, V::set16(-32768)));
}

template <class V> struct SignOnly {
    typename V::I operator()(Wide<V> v) const { return signSaturated<V>(V::pack32To16(v.low, v.high)); }
};

// --- row drivers --------------------------------------------------------------------------------

// A region whose images all store their rows without gaps (every step is the row's length) is
// one run of rowBytes x height bytes: it is then processed as a single row, which saves the
// per-row set-up on images with short rows. The run's length fits ptrdiff_t: it is the size of
// an image in memory. (A template, like everything here: an ordinary inline function would be
// compiled once for AVX2 and once without, and the linker would keep just one of the two.)
// This is the rule of common/gapless_region.h less its ptrdiff_t bound on the run's bytes, which
// only a region that does not exist in memory could fail: inside these vector drivers that
// extra test changes the generated loops, and bench_arith measured MulC_8u_C1IRSfs and
// Add_16s_C1IRSfs with scaleFactor -3 15-20 % slower with it, so the drivers keep this form.
template <class V> bool gapless(ptrdiff_t rowBytes, int32_t height, int32_t step) {
    return height > 1 && rowBytes == step;
}

// d = rule(a, b) vector by vector over every row; rowBytes is the row's length in bytes.
template <class V, class Rule>
void zipRegion(const void* a, int32_t aStep, const void* b, int32_t bStep, void* d, int32_t dStep,
               ptrdiff_t rowBytes, int32_t height, Rule rule) {
    if (gapless<V>(rowBytes, height, aStep) && aStep == bStep && aStep == dStep) {
        rowBytes *= height;
        height = 1;
    }
    for (int32_t y = 0; y < height; ++y) {
        const auto* pa = rowAt(static_cast<const unsigned char*>(a), y, aStep);
        const auto* pb = rowAt(static_cast<const unsigned char*>(b), y, bStep);
        auto* pd = rowAt(static_cast<unsigned char*>(d), y, dStep);
        ptrdiff_t i = 0;
        for (; rowBytes - i >= V::kBytes; i += V::kBytes) V::store(pd + i, rule(V::load(pa + i), V::load(pb + i)));
        if (i < rowBytes) {
            const size_t rest = size_t(rowBytes - i);
            unsigned char ta[V::kBytes] = {}, tb[V::kBytes] = {}, td[V::kBytes];
            std::memcpy(ta, pa + i, rest);
            std::memcpy(tb, pb + i, rest);
            V::store(td, rule(V::load(ta), V::load(tb)));
            std::memcpy(pd + i, td, rest);
        }
    }
}

// d = rule(d) in place, vector by vector over every row.
template <class V, class Rule> void mapRegion(void* d, int32_t dStep, ptrdiff_t rowBytes, int32_t height, Rule rule) {
    if (gapless<V>(rowBytes, height, dStep)) {
        rowBytes *= height;
        height = 1;
    }
    for (int32_t y = 0; y < height; ++y) {
        auto* pd = rowAt(static_cast<unsigned char*>(d), y, dStep);
        ptrdiff_t i = 0;
        for (; rowBytes - i >= V::kBytes; i += V::kBytes) V::store(pd + i, rule(V::load(pd + i)));
        if (i < rowBytes) {
            const size_t rest = size_t(rowBytes - i);
            unsigned char t[V::kBytes] = {};
            std::memcpy(t, pd + i, rest);
            V::store(t, rule(V::load(t)));
            std::memcpy(pd + i, t, rest);
        }
    }
}

// Runs body(path) with the vector functor of the step's path: one switch per call.
template <class V, class Body> void withPath(ScaleStep step, Body body) {
    switch (step.path) {
        case ScalePath::Exact: body(Exact<V>{}); break;
        case ScalePath::RoundShift: body(RoundShift<V>(step.n)); break;
        case ScalePath::ShiftUp: body(ShiftUp<V>(step.n)); break;
        case ScalePath::SignOnly: body(SignOnly<V>{}); break;
    }
}

// --- the kernels --------------------------------------------------------------------------------

template <class V, class Exactly>
void zipRows16s(const int16_t* a, int32_t aStep, const int16_t* b, int32_t bStep, int16_t* d, int32_t dStep,
                ImageSize roi, ScaleStep step, Exactly exactly) {
    const ptrdiff_t rowBytes = ptrdiff_t(roi.width) * 2;
    withPath<V>(step, [&](auto path) {
        zipRegion<V>(a, aStep, b, bStep, d, dStep, rowBytes, roi.height,
                     [path, exactly](typename V::I x, typename V::I y) { return path(exactly(x, y)); });
    });
}

// The rules below are functors, not lambdas without captures: GCC compiles the function-pointer
// conversion of such a lambda without the region's instruction set, which the build refuses
// (-Werror=psabi).
template <class V> struct SaturatingSum16s {
    typename V::I operator()(typename V::I x, typename V::I y) const { return V::addSat16(x, y); }
};
template <class V> struct SaturatingDifference16s {
    typename V::I operator()(typename V::I x, typename V::I y) const { return V::subSat16(x, y); }
};
// 255 where the pixel is not 0, 0 where it is (the sign path of a positive constant).
template <class V> struct SignOfProduct8u {
    typename V::I operator()(typename V::I x) const { return V::bitAndNot(V::equal8(x, V::zero()), V::set16(-1)); }
};

// Unscaled sums and differences saturate in 16-bit lanes directly: the saturating instruction
// computes the exact 17-bit result and clamps it, which is the Exact path.
template <class V>
void addRows16s(const int16_t* a, int32_t aStep, const int16_t* b, int32_t bStep, int16_t* d, int32_t dStep,
                ImageSize roi, ScaleStep step) {
    if (step.path == ScalePath::Exact)
        return zipRegion<V>(a, aStep, b, bStep, d, dStep, ptrdiff_t(roi.width) * 2, roi.height,
                            SaturatingSum16s<V>{});
    zipRows16s<V>(a, aStep, b, bStep, d, dStep, roi, step, Sum16s<V>{});
}

template <class V>
void subRows16s(const int16_t* a, int32_t aStep, const int16_t* b, int32_t bStep, int16_t* d, int32_t dStep,
                ImageSize roi, ScaleStep step) {
    if (step.path == ScalePath::Exact)
        return zipRegion<V>(a, aStep, b, bStep, d, dStep, ptrdiff_t(roi.width) * 2, roi.height,
                            SaturatingDifference16s<V>{});
    zipRows16s<V>(a, aStep, b, bStep, d, dStep, roi, step, Difference16s<V>{});
}

// Products divided by 2^n, n <= 15, ties to even, in fewer steps than the full product and the
// 32-bit RoundShift: bit n of the product, which decides the tie, is bit n of its low 16 bits,
// so the rounding term c = 2^(n-1) - 1 + that bit (at most 2^14) is formed in 16-bit lanes,
// and one multiply-add of the pairs (x, 1) and (y, c) gives x * y + c in 32 bits (at most
// 2^30 + 2^14 in magnitude, no wrap). The arithmetic shift by n is then roundShiftEven of the
// product, and the pack saturates it.
template <class V> struct ProductRoundShift {
    typename V::I bias, one;
    typename V::Count n;
    explicit ProductRoundShift(int32_t shift)
        : bias(V::set16(int16_t((1 << (shift - 1)) - 1))), one(V::set16(1)), n(V::count(shift)) {}
    typename V::I operator()(typename V::I x, typename V::I y) const {
        const typename V::I odd = V::bitAnd(V::shiftRightU16(V::mulLow16(x, y), n), one);
        const typename V::I c = V::add16(bias, odd);
        const typename V::I low = V::mulAddPairs16(V::unpackLow16(x, one), V::unpackLow16(y, c));
        const typename V::I high = V::mulAddPairs16(V::unpackHigh16(x, one), V::unpackHigh16(y, c));
        return V::pack32To16(V::shiftRight32(low, n), V::shiftRight32(high, n));
    }
};

// The same for a constant factor: the pairs (x, c) against the constant weights (value, 1).
template <class V> struct ConstProductRoundShift {
    typename V::I factor, weights, bias, one;
    typename V::Count n;
    ConstProductRoundShift(int16_t value, int32_t shift)
        : factor(V::set16(value)),
          weights(V::set32(int32_t((uint32_t{1} << 16) | uint16_t(value)))),
          bias(V::set16(int16_t((1 << (shift - 1)) - 1))),
          one(V::set16(1)),
          n(V::count(shift)) {}
    typename V::I operator()(typename V::I x) const {
        const typename V::I odd = V::bitAnd(V::shiftRightU16(V::mulLow16(x, factor), n), one);
        const typename V::I c = V::add16(bias, odd);
        const typename V::I low = V::mulAddPairs16(V::unpackLow16(x, c), weights);
        const typename V::I high = V::mulAddPairs16(V::unpackHigh16(x, c), weights);
        return V::pack32To16(V::shiftRight32(low, n), V::shiftRight32(high, n));
    }
};

template <class V>
void mulRows16s(const int16_t* a, int32_t aStep, const int16_t* b, int32_t bStep, int16_t* d, int32_t dStep,
                ImageSize roi, ScaleStep step) {
    if (step.path == ScalePath::RoundShift && step.n <= 15)
        return zipRegion<V>(a, aStep, b, bStep, d, dStep, ptrdiff_t(roi.width) * 2, roi.height,
                            ProductRoundShift<V>(step.n));
    zipRows16s<V>(a, aStep, b, bStep, d, dStep, roi, step, Product16s<V>{});
}

template <class V> void addConstRows16s(int16_t value, int16_t* srcDst, int32_t step, ImageSize roi, ScaleStep scale) {
    const typename V::I c = V::set16(value);
    const ptrdiff_t rowBytes = ptrdiff_t(roi.width) * 2;
    if (scale.path == ScalePath::Exact)
        return mapRegion<V>(srcDst, step, rowBytes, roi.height, [c](typename V::I x) { return V::addSat16(x, c); });
    withPath<V>(scale, [&](auto path) {
        mapRegion<V>(srcDst, step, rowBytes, roi.height, [c, path](typename V::I x) { return path(Sum16s<V>{}(x, c)); });
    });
}

template <class V> void mulConstRows16s(int16_t value, int16_t* srcDst, int32_t step, ImageSize roi, ScaleStep scale) {
    const typename V::I c = V::set16(value);
    if (scale.path == ScalePath::RoundShift && scale.n <= 15)
        return mapRegion<V>(srcDst, step, ptrdiff_t(roi.width) * 2, roi.height,
                            ConstProductRoundShift<V>(value, scale.n));
    withPath<V>(scale, [&](auto path) {
        mapRegion<V>(srcDst, step, ptrdiff_t(roi.width) * 2, roi.height,
                     [c, path](typename V::I x) { return path(Product16s<V>{}(x, c)); });
    });
}

// 8-bit pixels times an 8-bit constant: the pixels are zero-extended to 16-bit lanes, where the
// product (at most 255 * 255 = 65025) is exact as an unsigned 16-bit value.
//   Exact: min(p, 255), formed as p - (p - 255 saturated at 0), then packed.
//   RoundShift by n <= 8: roundShiftEven in unsigned 16-bit lanes, since p + 2^(n-1) - 1 + 1 is
//     at most 65025 + 128 and does not wrap; the result is below 32768, so the signed pack to
//     8 bits saturates it correctly. Larger n take the 32-bit lanes.
//   ShiftUp by n <= 7: min(p, 255) * 2^n is at most 32640 and fits a signed 16-bit lane.
//   SignOnly: the product's sign is the pixel's (value is not 0 here): 255 where the pixel is
//     not 0.
template <class V> struct Products8u {
    typename V::I low, high;  // unsigned 16-bit products of the low and high pixel halves
};

template <class V> Products8u<V> products8u(typename V::I x, typename V::I c) {
    return {V::mulLow16(V::unpackLow8(x, V::zero()), c), V::mulLow16(V::unpackHigh8(x, V::zero()), c)};
}

template <class V> void mulConstRows8u(uint8_t value, uint8_t* srcDst, int32_t step, ImageSize roi, ScaleStep scale) {
    const typename V::I c = V::set16(int16_t{value});
    const typename V::I max8 = V::set16(255);
    const ptrdiff_t rowBytes = roi.width;
    const auto upTo255 = [max8](typename V::I p) { return V::sub16(p, V::subSatU16(p, max8)); };
    switch (scale.path) {
        case ScalePath::Exact:
            return mapRegion<V>(srcDst, step, rowBytes, roi.height, [c, upTo255](typename V::I x) {
                const Products8u<V> p = products8u<V>(x, c);
                return V::pack16To8U(upTo255(p.low), upTo255(p.high));
            });
        case ScalePath::RoundShift:
            if (scale.n <= 8) {
                const typename V::I bias = V::set16(int16_t((1 << (scale.n - 1)) - 1)), one = V::set16(1);
                const typename V::Count n = V::count(scale.n);
                const auto round = [bias, one, n](typename V::I p) {
                    const typename V::I odd = V::bitAnd(V::shiftRightU16(p, n), one);
                    return V::shiftRightU16(V::add16(V::add16(p, bias), odd), n);
                };
                return mapRegion<V>(srcDst, step, rowBytes, roi.height, [c, round](typename V::I x) {
                    const Products8u<V> p = products8u<V>(x, c);
                    return V::pack16To8U(round(p.low), round(p.high));
                });
            }
            return mapRegion<V>(srcDst, step, rowBytes, roi.height, [c, path = RoundShift<V>(scale.n)](typename V::I x) {
                const Products8u<V> p = products8u<V>(x, c);
                return V::pack16To8U(path(widen16u<V>(p.low)), path(widen16u<V>(p.high)));
            });
        case ScalePath::ShiftUp: {
            const typename V::Count n = V::count(scale.n);
            return mapRegion<V>(srcDst, step, rowBytes, roi.height, [c, n, upTo255](typename V::I x) {
                const Products8u<V> p = products8u<V>(x, c);
                return V::pack16To8U(V::shiftLeft16(upTo255(p.low), n), V::shiftLeft16(upTo255(p.high), n));
            });
        }
        case ScalePath::SignOnly:
            return mapRegion<V>(srcDst, step, rowBytes, roi.height,
                                SignOfProduct8u<V>{});
    }
}

}  // namespace kelvor::vec
