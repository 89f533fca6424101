// The vector row passes of the general engine, written once over the vector layer
// (common/simd/) and instantiated per instruction set by resize_passes_ssse3.cpp,
// resize_passes_avx2.cpp and resize_passes_neon.cpp (the lane-plan passes, which need the byte
// shuffle) and by
// resize_linear.cpp (the baseline's linear blends). Every pass gives the scalar pass's bytes;
// the proofs are next to the arithmetic below.
//
// A register holds V::kBytes / 16 lane groups (one for 16-byte wrappers, two for AVX2): the
// windows of the groups go into the 128-bit halves, and one byte shuffle per half puts every
// sample into its slot. For 32-byte windows the second halves of the windows are shuffled too
// and the results combined (a byte that one control takes the other one clears).
//
// Included inside an instruction-set region (common/kernel_versions.h) beside the region's
// wrapper header: everything here is a template over the wrapper type, so each region compiles
// its own copies.
//
// 8u rows, with (a, b) = (16384 - w, w): the scalar value is
//     (L a + R b + 128) >> 8 = 64 L + (((R - L) b + 128) >> 8),
// since 16384 L is 64 L whole units of 256. The second term is the rounding high multiply of
// 16-bit lanes, mulHighRound16(x, y) = floor((x y + 2^14) / 2^15), of x = 64 (R - L)
// (|x| <= 16320) and y = 2b: floor((128 (R - L) b + 2^14) / 2^15) = floor(((R - L) b + 128) / 256)
// exactly. At b = 16384, whose double does not fit, y is 32767: mulHighRound16(x, 32767) =
// x + floor(1/2 - x / 2^15) = x, since |x| / 2^15 < 1/2; the value is 64 R as it should be. The
// lane plan puts each column's pair (L, R) into one 16-bit slot, L in its low byte; the
// multiply-add of unsigned bytes with the signed bytes (-64, 64) gives x (nothing saturates),
// and with (64, 0) 64 L.
// 8u blends: with D = L - U (row values up to 16320) and w = wy below 16384, the scalar sample is
//     (w L + (16384 - w) U + 2^19) >> 20 = (U + 32 + floor(w D / 2^14)) >> 6,
// since 16384 U + w D + 2^19 = 2^14 m + r with the whole number m = U + 32 + q,
// q = floor(w D / 2^14) and 0 <= r < 2^14, and floor((2^14 m + r) / 2^20) = floor(m / 64) as r
// adds less than one unit to m. q is a signed high multiply, in one of the forms of PairBlend
// (blend8u below); every sum fits a 16-bit lane. A row at w = 16384 is the lower row alone.
// 16u rows and blends: the pair multiply-add of 16-bit lanes gives left * a + right * b in 32
// bits exactly. 16u samples up to 65535 do not fit a signed 16-bit lane, so each is taken minus
// 32768 (its top bit flipped); a pair's weights sum to 16384, so the sum comes out
// 32768 * 16384 = 2^29 low, which is added back; every value stays within [-2^29, 2^30). The
// rounding constants and shifts are the scalar ones, and the results lie in the sample range,
// so the unsigned packs saturate nothing.
// Cubic rows: the forward differences of whole samples are exact in doubles, so they are taken
// in 32-bit integer lanes (the same values: |D3| <= 8 * 65535) and converted exactly. The column
// factors S, Q, R are the scalar pass's own doubles (cubicFactors). Then
// v = ((a + R D3) + Q D2) + S D1 with one IEEE double operation per step, in that order, rounded
// to float as the scalar pass does (both in the current rounding mode, which the exports set to
// round to nearest).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "common/kernel_versions.h"
#include "resize/general/resize_cubic.h"
#include "resize/general/resize_general_internal.h"
#include "resize/general/resize_lanes.h"
#include "resize/general/resize_linear.h"
#include "resize/general/resize_nearest.h"

namespace kelvor::vec {

// Lane groups per register.
template <typename V> inline constexpr ptrdiff_t kGroups = V::kBytes / kLaneBytes;

// The controls of the groups from g on (for the first and, with Wide, the second window halves).
template <typename V> struct LaneControls {
    typename V::I first;
    typename V::I second;
};
template <typename V, bool Wide>
KELVOR_ALWAYS_INLINE LaneControls<V> laneControls(const LaneCursor& plan, ptrdiff_t g) {
    LaneControls<V> c;
    c.first = V::load(plan.first + g * kLaneBytes);
    if constexpr (Wide) c.second = V::load(plan.second + g * kLaneBytes);
    return c;
}

// The windows of the groups from g on, each `offset` bytes after its base: one load where the
// plan puts them 16 bytes apart (Contiguous) or the register holds one group, else one load per
// 128-bit half. On eight registers each half is addressed from the row and its own base, not from
// the other half: 32-bit x86 then needs one register for the bases (loaded one after the other)
// instead of two, which leaves the 8u linear row loop all its pointers in registers.
template <typename V, bool Contiguous>
KELVOR_ALWAYS_INLINE typename V::I windows(const unsigned char* row, const LaneCursor& plan, ptrdiff_t g,
                                           ptrdiff_t offset) {
    if constexpr (kGroups<V> == 1 || Contiguous) {
        return V::load(row + (plan.base[g] + offset));
    } else if constexpr (V::kRegisters < 16) {
        return V::loadHalves(row + (plan.base[g] + offset), row + (plan.base[g + 1] + offset));
    } else {
        // With sixteen registers the second half from the first is the faster form (8u linear
        // at 1920x1080 on x86_64: x0.37 0.092 against 0.108 ms, x2 0.77 against 0.80-0.85
        // addressed from the row).
        const unsigned char* w = row + plan.base[g] + offset;
        return V::loadHalves(w, w + (ptrdiff_t{plan.base[g + 1]} - plan.base[g]));
    }
}

// The samples of the groups from g on, from the windows that start tapBytes after their bases.
template <typename V, bool Wide, bool Contiguous>
KELVOR_ALWAYS_INLINE typename V::I gatherLanes(const unsigned char* row, const LaneCursor& plan, ptrdiff_t g,
                                               const LaneControls<V>& c, ptrdiff_t tapBytes) {
    typename V::I s = V::shuffle8(windows<V, Contiguous>(row, plan, g, tapBytes), c.first);
    if constexpr (Wide) s = V::bitOr(s, V::shuffle8(windows<V, Contiguous>(row, plan, g, tapBytes + 16), c.second));
    return s;
}

// Columns of the planned groups.
template <typename V> KELVOR_ALWAYS_INLINE ptrdiff_t plannedColumns(const LanePlan& lanes) {
    return ptrdiff_t{lanes.groups} * lanes.columns;
}

// Calls run(wide, contiguous) with the plan's shape as compile-time constants: 32-byte windows
// or 16, and whether every pair of groups has its windows 16 bytes apart. A register of one group
// has no pairs of windows to load at once, so it is compiled for Contiguous = false only.
template <typename V, typename Run> KELVOR_ALWAYS_INLINE void withLaneForm(const LanePlan& lanes, Run run) {
    using Yes = std::true_type;
    using No = std::false_type;
    const bool wide = lanes.window > kLaneBytes;
    if constexpr (kGroups<V> == 1) {
        if (wide)
            run(Yes{}, No{});
        else
            run(No{}, No{});
    } else if (wide) {
        if (lanes.contiguous)
            run(Yes{}, Yes{});
        else
            run(Yes{}, No{});
    } else {
        if (lanes.contiguous)
            run(No{}, Yes{});
        else
            run(No{}, No{});
    }
}

// The row entries below (nearestRow, linearRow, linearBlend8u, ...) are always inlined into the
// version's wrapper function of the kernel table: each has that one caller, and on 32-bit x86 a
// call between them costs a second frame realignment and a copy of every argument once per row.

// ---- Nearest

// One register of samples per step (sixteen bytes per group); half-lane layouts fill the low
// half of each 128-bit lane, which storeLaneLows joins.
template <typename V, bool Wide, bool Contiguous, bool Half>
void nearestGroups(const unsigned char* srcRow, unsigned char* dstRow, ptrdiff_t steps, ptrdiff_t stepBytes,
                   const LanePlan& lanes) {
    const LaneCursor plan{lanes.first, lanes.second, lanes.base};
    for (ptrdiff_t p = 0; p < steps; ++p) {
        const ptrdiff_t g = kGroups<V> * p;
        const typename V::I v = gatherLanes<V, Wide, Contiguous>(srcRow, plan, g, laneControls<V, Wide>(plan, g), 0);
        unsigned char* out = dstRow + p * stepBytes;
        if constexpr (Half)
            V::storeLaneLows(out, v);
        else
            V::store(out, v);
    }
}

template <typename V, typename T> struct NearestForm {
    const unsigned char* in;
    unsigned char* out;
    ptrdiff_t steps;
    ptrdiff_t stepBytes;
    const LanePlan& lanes;
    template <typename Wide, typename Contiguous> KELVOR_ALWAYS_INLINE void operator()(Wide, Contiguous) const {
        if (stepBytes < V::kBytes)
            nearestGroups<V, Wide::value, Contiguous::value, true>(in, out, steps, stepBytes, lanes);
        else
            nearestGroups<V, Wide::value, Contiguous::value, false>(in, out, steps, stepBytes, lanes);
    }
};

template <typename V, typename T>
KELVOR_ALWAYS_INLINE void nearestRow(const T* srcRow, T* dstRow, int32_t dstCols, const int32_t* colIndices,
                                     const NearestPlan& p) {
    const ptrdiff_t steps = p.lanes.groups / kGroups<V>;
    const ptrdiff_t stepBytes = kGroups<V> * ptrdiff_t{p.lanes.columns} * ptrdiff_t(sizeof(T));
    withLaneForm<V>(p.lanes, NearestForm<V, T>{reinterpret_cast<const unsigned char*>(srcRow),
                                               reinterpret_cast<unsigned char*>(dstRow), steps, stepBytes, p.lanes});
    const int32_t done = static_cast<int32_t>(steps * kGroups<V> * p.lanes.columns);
    if (done < dstCols) nearestRowTail(srcRow, dstRow, done, dstCols, colIndices);
}

// ---- Linear rows

inline constexpr int32_t kTopBit16 = 0x8000;
inline constexpr int32_t kFlippedProducts = 32768 * kLinearWhole;  // 2^29, see the file comment

// The row values of the groups from g on (V::kBytes / 2 columns of 8u) with the doubled right
// weights b.
template <typename V, bool Wide, bool Contiguous>
KELVOR_ALWAYS_INLINE typename V::I rowValues8u(const unsigned char* srcRow, const LaneCursor& plan, ptrdiff_t g,
                                               const LaneControls<V>& c, typename V::I b) {
    const typename V::I pairs = gatherLanes<V, Wide, Contiguous>(srcRow, plan, g, c, 0);
    const typename V::I diff = V::mulAddBytes(pairs, V::set16(int16_t(0x40C0)));  // bytes -64, 64
    const typename V::I left = V::mulAddBytes(pairs, V::set16(0x0040));           // bytes 64, 0
    return V::add16(left, V::mulHighRound16(diff, b));
}

// The groups from g on of 16u, as (left, right) 16-bit pairs times their weight pairs, plus 2^29.
template <typename V, bool Wide, bool Contiguous>
KELVOR_ALWAYS_INLINE typename V::I rowSums16u(const unsigned char* srcRow, const LaneCursor& plan, ptrdiff_t g,
                                              const LaneControls<V>& c, const int16_t* weights) {
    const typename V::I pairs = gatherLanes<V, Wide, Contiguous>(srcRow, plan, g, c, 0);
    const typename V::I flipped = V::bitXor(pairs, V::set16(int16_t(kTopBit16)));
    return V::add32(V::mulAddPairs16(flipped, V::load(weights)), V::set32(kFlippedProducts));
}

// The controls of the two gathers of a 16u step (groups from g on, and from g + kGroups on).
template <typename V> struct StepControls16u {
    LaneControls<V> low;
    LaneControls<V> high;
};
template <typename V, bool Wide>
KELVOR_ALWAYS_INLINE StepControls16u<V> stepControls16u(const LaneCursor& plan, ptrdiff_t g) {
    return {laneControls<V, Wide>(plan, g), laneControls<V, Wide>(plan, g + kGroups<V>)};
}

// V::kBytes / 2 row values of 16u (twice the groups of one gather, from g on).
template <typename V, bool Wide, bool Contiguous>
KELVOR_ALWAYS_INLINE typename V::I rowValues16u(const unsigned char* srcRow, const LaneCursor& plan, ptrdiff_t g,
                                                const StepControls16u<V>& c, const int16_t* weights) {
    using Pixel = ResizePixel<uint16_t>;
    const typename V::I round = V::set32(Pixel::kRowRound);
    const typename V::I s0 = rowSums16u<V, Wide, Contiguous>(srcRow, plan, g, c.low, weights);
    const typename V::I s1 =
        rowSums16u<V, Wide, Contiguous>(srcRow, plan, g + kGroups<V>, c.high, weights + V::kBytes / 2);
    const typename V::I r0 = V::shiftRightU32(V::add32(s0, round), V::count(Pixel::kRowShift));
    const typename V::I r1 = V::shiftRightU32(V::add32(s1, round), V::count(Pixel::kRowShift));
    return V::pack32To16UInOrder(r0, r1);
}

// Row values of columns k .. k + V::kBytes / 2 - 1 (groups from g on), 8u and 16u alike.
template <typename V, typename T, bool Wide, bool Contiguous>
KELVOR_ALWAYS_INLINE typename V::I rowValues(const unsigned char* srcRow, const LaneCursor& plan, ptrdiff_t k,
                                             ptrdiff_t g, const int16_t* colWeights, const int16_t* rightWeights) {
    if constexpr (sizeof(T) == 1)
        return rowValues8u<V, Wide, Contiguous>(srcRow, plan, g, laneControls<V, Wide>(plan, g),
                                                V::load(rightWeights + k));
    else
        return rowValues16u<V, Wide, Contiguous>(srcRow, plan, g, stepControls16u<V, Wide>(plan, g), colWeights + 2 * k);
}

// Row values per step and lane groups per step.
template <typename V> inline constexpr ptrdiff_t kRowStep = V::kBytes / 2;
template <typename V, typename T> inline constexpr ptrdiff_t kRowStepGroups = sizeof(T) == 1 ? kGroups<V> : 2 * kGroups<V>;

template <typename V, typename T> struct LinearRowForm {
    const unsigned char* row;
    ptrdiff_t vectorCols;
    const int16_t* colWeights;
    const LinearPlan& v;
    uint16_t* out;
    template <typename Wide, typename Contiguous> KELVOR_ALWAYS_INLINE void operator()(Wide, Contiguous) const {
        const LaneCursor plan{v.lanes.first, v.lanes.second, v.lanes.base};
        const int16_t* rightWeights = v.rightWeights;
        constexpr ptrdiff_t n = kRowStep<V>, groups = kRowStepGroups<V, T>;
        ptrdiff_t k = 0, g = 0;
        // 32-bit x86 code has six general registers here (a function with 32-byte vectors keeps
        // its frame register, for the realignment it may need). The loop keeps the row, the plan's
        // base, control and weight tables and the output in five of them and loads the windows' bases one after the
        // other into the sixth (see windows); the bound comes from the stack, once per pass. 8u
        // takes four steps a pass, which shares that load and the loop's own instructions among
        // four steps; each step's vectors are stored before the next one starts, so they fit the
        // eight vector registers. (win32 resize 8u linear x2: 0.97 -> 0.88 ms at two steps with
        // two pointers reloaded per pass; 0.85 -> 0.77 ms in interleaved runs with the four steps,
        // the one-register bases and the row entries inlined as said at nearestRow.)
        if constexpr (V::kRegisters < 16 && sizeof(T) == 1) {
            for (; vectorCols - k >= 4 * n; k += 4 * n, g += 4 * groups) {
                V::store(out + k, rowValues<V, T, Wide::value, Contiguous::value>(row, plan, k, g, colWeights,
                                                                                  rightWeights));
                V::store(out + k + n, rowValues<V, T, Wide::value, Contiguous::value>(row, plan, k + n, g + groups,
                                                                                      colWeights, rightWeights));
                V::store(out + k + 2 * n, rowValues<V, T, Wide::value, Contiguous::value>(
                                              row, plan, k + 2 * n, g + 2 * groups, colWeights, rightWeights));
                V::store(out + k + 3 * n, rowValues<V, T, Wide::value, Contiguous::value>(
                                              row, plan, k + 3 * n, g + 3 * groups, colWeights, rightWeights));
            }
        }
        for (; k < vectorCols; k += n, g += groups)
            V::store(out + k, rowValues<V, T, Wide::value, Contiguous::value>(row, plan, k, g, colWeights, rightWeights));
    }
};

// Whole steps through the plan, the rest by the scalar row.
template <typename V, typename T>
KELVOR_ALWAYS_INLINE void linearRow(const T* srcRow, int32_t dstCols, const int32_t* colIndices,
                                    const int16_t* colWeights, const LinearPlan& v, uint16_t* out) {
    const ptrdiff_t vectorCols = plannedColumns<V>(v.lanes) / kRowStep<V> * kRowStep<V>;
    withLaneForm<V>(v.lanes, LinearRowForm<V, T>{reinterpret_cast<const unsigned char*>(srcRow), vectorCols,
                                                 colWeights, v, out});
    const int32_t done = static_cast<int32_t>(vectorCols);
    if (done < dstCols) linearRowTail(srcRow, done, dstCols, colIndices, colWeights, out);
}

// ---- Linear blends

// (x + 32) >> 6 for the 16-bit lanes of a blend (x + 32 fits them). With the rounding high
// multiply, as that of x by 512: floor((512 x + 2^14) / 2^15) = floor((x + 32) / 64) for every
// 16-bit x; one multiply in place of an addition and a shift, since the passes keep the adders
// and shifters busier than the multipliers.
template <typename V> KELVOR_ALWAYS_INLINE typename V::I roundOffSixBits(typename V::I x) {
    if constexpr (requires { V::mulHighRound16(x, x); })
        return V::mulHighRound16(x, V::set16(512));
    else
        return V::shiftRight16By(V::add16(x, V::set16(32)), 6);
}

// Calls run(form, multiplier) with the form of weight wy as a compile-time constant and the
// 16-bit multiplier of its high multiply (0 for Exchange), once per row. Here, not with PairBlend,
// so that each region compiles its own copy (the run calls inline into it).
template <typename Run> KELVOR_ALWAYS_INLINE void withPairBlend(int32_t wy, Run run) {
    using Form = PairBlend;
    if (wy == kLinearWhole)
        run(std::integral_constant<Form, Form::Exchange>{}, int16_t{0});
    else if (wy < kLinearWhole / 2)
        run(std::integral_constant<Form, Form::Quarter>{}, static_cast<int16_t>(4 * wy));
    else if (wy > kLinearWhole / 2)
        run(std::integral_constant<Form, Form::Mirrored>{}, static_cast<int16_t>(4 * (kLinearWhole - wy)));
    else
        run(std::integral_constant<Form, Form::Doubled>{}, static_cast<int16_t>(2 * wy));
}

// 8u blends in the four forms of PairBlend (resize_general_internal.h), decided once per row.
// With the sample (U + 32 + floor(wy D / 2^14)) >> 6 (the file comment): below 8192
// q = floor(wy D / 2^14) is the high multiply of D and 4 wy (which fits a signed lane). Above
// 8192 the blend is taken from the other side: since
//     16384 U + wy (L - U) = 16384 L + (16384 - wy) (U - L),
// the sample is also (L + 32 + floor((16384 - wy) (U - L) / 2^14)) >> 6, whose weight is below
// 8192 again, so it takes the single high multiply by 4 (16384 - wy). At exactly 8192, where
// neither weight times 4 fits, the high multiply of 2D (|2D| <= 32640) and 2 wy; at 16384 the
// lower row alone. w is the form's multiplier (withPairBlend).
template <typename V, PairBlend Form> struct Blend8u {
    typename V::I w;
    KELVOR_ALWAYS_INLINE typename V::I operator()(typename V::I u, typename V::I l) const {
        if constexpr (Form == PairBlend::Exchange) {
            (void)u;
            return roundOffSixBits<V>(l);
        } else if constexpr (Form == PairBlend::Mirrored) {
            return roundOffSixBits<V>(V::add16(l, V::mulHigh16(V::sub16(u, l), w)));
        } else {
            const typename V::I d = V::sub16(l, u);
            const typename V::I q = Form == PairBlend::Quarter ? V::mulHigh16(d, w) : V::mulHigh16(V::add16(d, d), w);
            return roundOffSixBits<V>(V::add16(u, q));
        }
    }
};

// 16u blends: V::kBytes / 2 samples in column order (the unpacks and the pack pair up per half).
template <typename V> struct Blend16u {
    typename V::I weights;  // the pair (wy, 16384 - wy) in every 32-bit lane
    explicit Blend16u(int32_t wy)
        : weights(V::set32(int32_t(uint32_t(kLinearWhole - wy) << 16 | uint32_t(wy)))) {}
    KELVOR_ALWAYS_INLINE typename V::I operator()(typename V::I u, typename V::I l) const {
        using Pixel = ResizePixel<uint16_t>;
        const typename V::I top = V::set16(int16_t(kTopBit16));
        l = V::bitXor(l, top);
        u = V::bitXor(u, top);
        const typename V::I bias = V::set32(Pixel::kBlendRound + kFlippedProducts);
        const typename V::I lo = V::mulAddPairs16(V::unpackLow16(l, u), weights);
        const typename V::I hi = V::mulAddPairs16(V::unpackHigh16(l, u), weights);
        return V::pack32To16U(V::shiftRightU32(V::add32(lo, bias), V::count(Pixel::kBlendShift)),
                              V::shiftRightU32(V::add32(hi, bias), V::count(Pixel::kBlendShift)));
    }
};

template <typename V, PairBlend Form>
void blendRows8u(uint8_t* dstRow, ptrdiff_t vectorCols, const Blend8u<V, Form>& blend, const uint16_t* upper,
                 const uint16_t* lower) {
    constexpr ptrdiff_t n = kRowStep<V>;
    for (ptrdiff_t k = 0; k < vectorCols; k += 2 * n) {
        const typename V::I a = blend(V::load(upper + k), V::load(lower + k));
        const typename V::I b = blend(V::load(upper + k + n), V::load(lower + k + n));
        V::store(dstRow + k, V::pack16To8UInOrder(a, b));
    }
}

template <typename V> struct Blend8uForm {
    uint8_t* dstRow;
    ptrdiff_t vectorCols;
    const uint16_t* upper;
    const uint16_t* lower;
    template <typename Form> KELVOR_ALWAYS_INLINE void operator()(Form, int16_t multiplier) const {
        blendRows8u<V, Form::value>(dstRow, vectorCols, Blend8u<V, Form::value>{V::set16(multiplier)}, upper, lower);
    }
};

template <typename V>
KELVOR_ALWAYS_INLINE void linearBlend8u(uint8_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper,
                                        const uint16_t* lower) {
    const ptrdiff_t k = ptrdiff_t{dstCols} / V::kBytes * V::kBytes;
    withPairBlend(wy, Blend8uForm<V>{dstRow, k, upper, lower});
    if (k < dstCols) linearBlendTail(dstRow, static_cast<int32_t>(k), dstCols, wy, upper, lower);
}

template <typename V>
KELVOR_ALWAYS_INLINE void linearBlend16u(uint16_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper,
                                         const uint16_t* lower) {
    constexpr ptrdiff_t n = kRowStep<V>;
    const Blend16u<V> blend(wy);
    auto* out = reinterpret_cast<unsigned char*>(dstRow);  // 16u rows may start at odd addresses
    ptrdiff_t k = 0;
    for (; dstCols - k >= n; k += n) V::store(out + 2 * k, blend(V::load(upper + k), V::load(lower + k)));
    if (k < dstCols) linearBlendTail(dstRow, static_cast<int32_t>(k), dstCols, wy, upper, lower);
}

// ---- Linear pairs
// Both rows of a destination row whose pair of source rows is new, and its blend: each step's
// row values go to the buffers (where the next row reads them, Keep) and, still in registers,
// into the blend.

// One step of 8u: row values of both rows, kept, blended.
template <typename V, bool Wide, bool Contiguous, bool Keep, PairBlend Form>
KELVOR_ALWAYS_INLINE typename V::I pairStep8u(const unsigned char* upperRow, const unsigned char* lowerRow,
                                              const LaneCursor& plan, const int16_t* rightWeights, ptrdiff_t k,
                                              ptrdiff_t g, const Blend8u<V, Form>& blend, uint16_t* upper,
                                              uint16_t* lower) {
    const LaneControls<V> c = laneControls<V, Wide>(plan, g);
    const typename V::I b = V::load(rightWeights + k);
    const typename V::I u = rowValues8u<V, Wide, Contiguous>(upperRow, plan, g, c, b);
    const typename V::I l = rowValues8u<V, Wide, Contiguous>(lowerRow, plan, g, c, b);
    if constexpr (Keep) {
        V::store(upper + k, u);
        V::store(lower + k, l);
    }
    return blend(u, l);
}

// 8u: up to four steps at once where the row has them, so that the blended samples leave in few
// packs and whole-register stores; a last single step stores half a register.
template <typename V, bool Wide, bool Contiguous, bool Keep, PairBlend Form>
void pairRows8u(const unsigned char* upperRow, const unsigned char* lowerRow, ptrdiff_t vectorCols,
                const LinearPlan& v, const Blend8u<V, Form>& blend, uint16_t* upper, uint16_t* lower,
                uint8_t* dstRow) {
    constexpr ptrdiff_t n = kRowStep<V>;
    constexpr ptrdiff_t groups = kGroups<V>;
    const LaneCursor plan{v.lanes.first, v.lanes.second, v.lanes.base};
    const int16_t* rightWeights = v.rightWeights;
    const auto step = [&](ptrdiff_t k, ptrdiff_t g) {
        return pairStep8u<V, Wide, Contiguous, Keep, Form>(upperRow, lowerRow, plan, rightWeights, k, g, blend, upper,
                                                           lower);
    };
    ptrdiff_t k = 0, g = 0;
    for (; vectorCols - k >= 4 * n; k += 4 * n, g += 4 * groups) {
        const typename V::I s0 = step(k, g), s1 = step(k + n, g + groups), s2 = step(k + 2 * n, g + 2 * groups),
                            s3 = step(k + 3 * n, g + 3 * groups);
        V::store(dstRow + k, V::pack16To8UInOrder(s0, s1));
        V::store(dstRow + k + 2 * n, V::pack16To8UInOrder(s2, s3));
    }
    for (; vectorCols - k >= 2 * n; k += 2 * n, g += 2 * groups)
        V::store(dstRow + k, V::pack16To8UInOrder(step(k, g), step(k + n, g + groups)));
    if (k < vectorCols) {
        const typename V::I s = step(k, g);
        V::storeLaneLows(dstRow + k, V::pack16To8U(s, s));
    }
}

// 16u: on 16-byte vectors four steps an iteration, two at a time, so that the gathers of each
// two overlap (bench_resize 16u linear ssse3: x0.37 0.229 ms against 0.248 for single steps,
// AMD EPYC), then two, then one; on AVX2 one step of sixteen columns an iteration.
template <typename V, bool Wide, bool Contiguous, bool Keep>
void pairRows16u(const unsigned char* upperRow, const unsigned char* lowerRow, ptrdiff_t vectorCols,
                 const int16_t* colWeights, const LinearPlan& v, const Blend16u<V>& blend, uint16_t* upper,
                 uint16_t* lower, unsigned char* dstRow) {
    constexpr ptrdiff_t n = kRowStep<V>;
    constexpr ptrdiff_t groups = 2 * kGroups<V>;
    const LaneCursor plan{v.lanes.first, v.lanes.second, v.lanes.base};
    // Both rows of a step take the same controls.
    const auto values = [&](const unsigned char* row, ptrdiff_t k, ptrdiff_t g, const StepControls16u<V>& c) {
        return rowValues16u<V, Wide, Contiguous>(row, plan, g, c, colWeights + 2 * k);
    };
    const auto finish = [&](ptrdiff_t k, typename V::I u, typename V::I l) {
        if constexpr (Keep) {
            V::store(upper + k, u);
            V::store(lower + k, l);
        }
        V::store(dstRow + 2 * k, blend(u, l));
    };
    ptrdiff_t k = 0, g = 0;
    if constexpr (n < 16) {
        for (; vectorCols - k >= 4 * n; k += 4 * n, g += 4 * groups) {
            const StepControls16u<V> c0 = stepControls16u<V, Wide>(plan, g);
            const StepControls16u<V> c1 = stepControls16u<V, Wide>(plan, g + groups);
            const typename V::I u0 = values(upperRow, k, g, c0), l0 = values(lowerRow, k, g, c0);
            const typename V::I u1 = values(upperRow, k + n, g + groups, c1);
            const typename V::I l1 = values(lowerRow, k + n, g + groups, c1);
            finish(k, u0, l0);
            finish(k + n, u1, l1);
            const StepControls16u<V> c2 = stepControls16u<V, Wide>(plan, g + 2 * groups);
            const StepControls16u<V> c3 = stepControls16u<V, Wide>(plan, g + 3 * groups);
            const typename V::I u2 = values(upperRow, k + 2 * n, g + 2 * groups, c2);
            const typename V::I l2 = values(lowerRow, k + 2 * n, g + 2 * groups, c2);
            const typename V::I u3 = values(upperRow, k + 3 * n, g + 3 * groups, c3);
            const typename V::I l3 = values(lowerRow, k + 3 * n, g + 3 * groups, c3);
            finish(k + 2 * n, u2, l2);
            finish(k + 3 * n, u3, l3);
        }
        for (; vectorCols - k >= 2 * n; k += 2 * n, g += 2 * groups) {
            const StepControls16u<V> c0 = stepControls16u<V, Wide>(plan, g);
            const StepControls16u<V> c1 = stepControls16u<V, Wide>(plan, g + groups);
            const typename V::I u0 = values(upperRow, k, g, c0), l0 = values(lowerRow, k, g, c0);
            const typename V::I u1 = values(upperRow, k + n, g + groups, c1);
            const typename V::I l1 = values(lowerRow, k + n, g + groups, c1);
            finish(k, u0, l0);
            finish(k + n, u1, l1);
        }
    }
    for (; k < vectorCols; k += n, g += groups) {
        const StepControls16u<V> c = stepControls16u<V, Wide>(plan, g);
        finish(k, values(upperRow, k, g, c), values(lowerRow, k, g, c));
    }
}

template <typename V, typename T> struct PairForm {
    const unsigned char* upperRow;
    const unsigned char* lowerRow;
    ptrdiff_t vectorCols;
    const int16_t* colWeights;
    const LinearPlan& v;
    int32_t wy;
    uint16_t* upper;
    uint16_t* lower;
    unsigned char* dstRow;

    template <bool Wide, bool Contiguous, bool Keep> struct Blend8uStep {
        const PairForm& f;
        template <typename Form> KELVOR_ALWAYS_INLINE void operator()(Form, int16_t multiplier) const {
            pairRows8u<V, Wide, Contiguous, Keep, Form::value>(f.upperRow, f.lowerRow, f.vectorCols, f.v,
                                                               Blend8u<V, Form::value>{V::set16(multiplier)}, f.upper,
                                                               f.lower, f.dstRow);
        }
    };
    template <bool Wide, bool Contiguous, bool Keep> KELVOR_ALWAYS_INLINE void rows() const {
        if constexpr (sizeof(T) == 1)
            withPairBlend(wy, Blend8uStep<Wide, Contiguous, Keep>{*this});
        else
            pairRows16u<V, Wide, Contiguous, Keep>(upperRow, lowerRow, vectorCols, colWeights, v, Blend16u<V>(wy),
                                                   upper, lower, dstRow);
    }
    template <typename Wide, typename Contiguous> KELVOR_ALWAYS_INLINE void operator()(Wide, Contiguous) const {
        if (v.keepRows)
            rows<Wide::value, Contiguous::value, true>();
        else
            rows<Wide::value, Contiguous::value, false>();
    }
};

template <typename V, typename T>
KELVOR_ALWAYS_INLINE void linearPair(const T* upperRow, const T* lowerRow, T* dstRow, int32_t dstCols, int32_t wy,
                                     const int32_t* colIndices, const int16_t* colWeights, const LinearPlan& v,
                                     uint16_t* upper, uint16_t* lower) {
    const ptrdiff_t vectorCols = plannedColumns<V>(v.lanes) / kRowStep<V> * kRowStep<V>;
    withLaneForm<V>(v.lanes, PairForm<V, T>{reinterpret_cast<const unsigned char*>(upperRow),
                                            reinterpret_cast<const unsigned char*>(lowerRow), vectorCols, colWeights,
                                            v, wy, upper, lower, reinterpret_cast<unsigned char*>(dstRow)});
    const int32_t done = static_cast<int32_t>(vectorCols);
    if (done < dstCols) linearPairTail(upperRow, lowerRow, dstRow, done, dstCols, wy, colIndices, colWeights, upper, lower);
}

// ---- Cubic rows

template <typename V>
KELVOR_ALWAYS_INLINE typename V::D newtonSum(typename V::D a, typename V::D d1, typename V::D d2, typename V::D d3,
                                             const double* s, const double* q, const double* r) {
    typename V::D v = V::addD(a, V::mulD(V::loadD(r), d3));
    v = V::addD(v, V::mulD(V::loadD(q), d2));
    return V::addD(v, V::mulD(V::loadD(s), d1));
}

template <typename V, typename T> struct CubicRowForm {
    const unsigned char* srcRow;
    ptrdiff_t vectorCols;
    const CubicPlan& v;
    float* out;
    template <typename Wide, typename Contiguous> KELVOR_ALWAYS_INLINE void operator()(Wide, Contiguous) const {
        constexpr ptrdiff_t e = sizeof(T);
        constexpr ptrdiff_t n = V::kBytes / 4;  // columns per step, four per group
        constexpr ptrdiff_t half = n / 2;       // columns per register of doubles
        const LaneCursor plan{v.lanes.first, v.lanes.second, v.lanes.base};
        const double* s = v.s;
        const double* q = v.q;
        const double* r = v.r;
        for (ptrdiff_t k = 0, g = 0; k < vectorCols; k += n, g += kGroups<V>) {
            const LaneControls<V> c = laneControls<V, Wide::value>(plan, g);
            const auto gather = [&](ptrdiff_t tap) {
                return gatherLanes<V, Wide::value, Contiguous::value>(srcRow, plan, g, c, tap);
            };
            const typename V::I a = gather(-e), cc = gather(0), ee = gather(e), gg = gather(2 * e);
            const typename V::I d1 = V::sub32(cc, a);
            const typename V::I d2 = V::sub32(V::sub32(ee, cc), d1);
            const typename V::I d3 = V::sub32(V::add32(V::sub32(cc, V::add32(ee, ee)), gg), d2);
            const typename V::D lo = newtonSum<V>(V::lowHalf32ToD(a), V::lowHalf32ToD(d1), V::lowHalf32ToD(d2),
                                                  V::lowHalf32ToD(d3), s + k, q + k, r + k);
            const typename V::D hi = newtonSum<V>(V::highHalf32ToD(a), V::highHalf32ToD(d1), V::highHalf32ToD(d2),
                                                  V::highHalf32ToD(d3), s + k + half, q + k + half, r + k + half);
            V::storeF(out + k, V::toFloats(lo, hi));
        }
    }
};

template <typename V, typename T>
KELVOR_ALWAYS_INLINE void cubicRow(const T* srcRow, int32_t dstCols, const int32_t* colIndices,
                                   const float* colFractions, const CubicPlan& v, float* out) {
    constexpr ptrdiff_t n = V::kBytes / 4;
    const ptrdiff_t vectorCols = plannedColumns<V>(v.lanes) / n * n;
    withLaneForm<V>(v.lanes, CubicRowForm<V, T>{reinterpret_cast<const unsigned char*>(srcRow), vectorCols, v, out});
    const int32_t done = static_cast<int32_t>(vectorCols);
    if (done < dstCols) cubicRowTail(srcRow, done, dstCols, colIndices, colFractions, out);
}

// ---- Cubic blends
// The buffers hold floats, whose differences are not always exact, so everything is in doubles,
// each operation the scalar blend's (resize_cubic.cpp) in its order, V::kBytes / 8 columns per
// register. The scalar blend clamps n = value + slack to 0 .. maximum in double and truncates;
// here n goes through minD(maximum, n), the truncation of truncate32D and the stores' saturation
// to 0 .. maximum, which gives the scalar sample for every double n:
// - n a NaN: minD gives its second operand, the NaN, which truncates to the marker -2^31 and
//   saturates to 0; the scalar std::max(0.0, n) gives its first operand, 0.
// - n >= maximum (+infinity included): maximum, which truncates and stores as itself.
// - n < maximum: n <= -2^31 (-infinity included) truncates to the marker -2^31, n in (-2^31, 0)
//   to a value in (-2^31, 0]; both saturate to 0, the scalar trunc(max(0, n)). n in
//   [0, maximum) truncates to the scalar trunc(n), in range.
// So the lower clamp is the stores' saturation, and each register of doubles takes one minD.
template <typename V> struct BlendFactors {
    typename V::D s;
    typename V::D q;
    typename V::D r;
};
template <typename V> KELVOR_ALWAYS_INLINE BlendFactors<V> blendFactors(float tf) {
    const double t = tf;
    const double s = t + 1.0;
    const double q = (s * t) * 0.5;
    const double r = ((t + (-1.0)) * q) * double{CubicThird};
    return {V::setD(s), V::setD(q), V::setD(r)};
}

// V::kBytes / 8 columns of the window from column k: the first row and the three differences.
template <typename V> struct BlendWindow {
    typename V::D a;
    typename V::D d1;
    typename V::D d2;
    typename V::D d3;
};
template <typename V>
KELVOR_ALWAYS_INLINE BlendWindow<V> blendWindow(const float* rowM1, const float* row0, const float* rowP1,
                                                const float* rowP2, ptrdiff_t k) {
    const typename V::D a = V::loadFloatsD(rowM1 + k);
    const typename V::D b = V::loadFloatsD(row0 + k);
    const typename V::D c = V::loadFloatsD(rowP1 + k);
    const typename V::D d = V::loadFloatsD(rowP2 + k);
    const typename V::D d1 = V::subD(b, a);
    const typename V::D d2 = V::subD(V::subD(c, b), d1);
    const typename V::D d3 = V::subD(V::addD(V::subD(V::subD(d, c), c), b), d2);
    return {a, d1, d2, d3};
}

// The samples of a window's columns at a row's factors, clamped to the maximum, not yet
// truncated.
template <typename V, typename T>
KELVOR_ALWAYS_INLINE typename V::D blendSamples(const BlendWindow<V>& w, const BlendFactors<V>& f) {
    typename V::D v = V::addD(w.a, V::mulD(w.d3, f.r));
    v = V::addD(v, V::mulD(w.d2, f.q));
    v = V::addD(v, V::mulD(w.d1, f.s));
    const typename V::D n = V::addD(v, V::setD(1e-7));  // the slack of the scalar blend
    return V::minD(V::setD(double(ResizePixel<T>::kMax)), n);
}

// V::kBytes / 2 samples from four registers of clamped values, stored at out (any address).
template <typename V, typename T>
KELVOR_ALWAYS_INLINE void storeBlendSamples(unsigned char* out, typename V::D d0, typename V::D d1, typename V::D d2,
                                            typename V::D d3) {
    if constexpr (sizeof(T) == 1)
        V::storeTruncated8U(out, d0, d1, d2, d3);
    else
        V::storeTruncated16U(out, d0, d1, d2, d3);
}

// Columns per step of the blends: four registers of doubles, whose samples leave in one store.
template <typename V> inline constexpr ptrdiff_t kBlendStep = V::kBytes / 2;

// Up to kCubicSharedRows destination rows on one window: the window's differences are formed
// once per step and serve every row (they do not depend on the row's factors).
template <typename V, typename T>
KELVOR_ALWAYS_INLINE void cubicBlendRows(T* firstRow, ptrdiff_t rowStep, int32_t rows, int32_t dstCols,
                                         const float* ts, const float* rowM1, const float* row0,
                                         const float* rowP1, const float* rowP2) {
    constexpr ptrdiff_t n = kBlendStep<V>;
    constexpr ptrdiff_t part = n / 4;  // columns per register of doubles
    BlendFactors<V> f[kCubicSharedRows];
    for (int32_t r = 0; r < rows; ++r) f[r] = blendFactors<V>(ts[r]);
    ptrdiff_t k = 0;
    for (; dstCols - k >= n; k += n) {
        const BlendWindow<V> w0 = blendWindow<V>(rowM1, row0, rowP1, rowP2, k);
        const BlendWindow<V> w1 = blendWindow<V>(rowM1, row0, rowP1, rowP2, k + part);
        const BlendWindow<V> w2 = blendWindow<V>(rowM1, row0, rowP1, rowP2, k + 2 * part);
        const BlendWindow<V> w3 = blendWindow<V>(rowM1, row0, rowP1, rowP2, k + 3 * part);
        for (int32_t r = 0; r < rows; ++r) {
            auto* out = reinterpret_cast<unsigned char*>(firstRow + r * rowStep);  // 16u rows: any address
            storeBlendSamples<V, T>(out + ptrdiff_t(sizeof(T)) * k, blendSamples<V, T>(w0, f[r]),
                                    blendSamples<V, T>(w1, f[r]), blendSamples<V, T>(w2, f[r]),
                                    blendSamples<V, T>(w3, f[r]));
        }
    }
    if (k == dstCols) return;
    for (int32_t r = 0; r < rows; ++r)
        cubicBlendTail(firstRow + r * rowStep, static_cast<int32_t>(k), dstCols, ts[r], rowM1, row0, rowP1, rowP2);
}

// One destination row.
template <typename V, typename T>
KELVOR_ALWAYS_INLINE void cubicBlend(T* dstRow, int32_t dstCols, float t, const float* rowM1, const float* row0,
                                     const float* rowP1, const float* rowP2) {
    constexpr ptrdiff_t n = kBlendStep<V>;
    constexpr ptrdiff_t part = n / 4;
    const BlendFactors<V> f = blendFactors<V>(t);
    auto* out = reinterpret_cast<unsigned char*>(dstRow);  // 16u rows may start at odd addresses
    const auto samples = [&](ptrdiff_t k) {
        return blendSamples<V, T>(blendWindow<V>(rowM1, row0, rowP1, rowP2, k), f);
    };
    ptrdiff_t k = 0;
    for (; dstCols - k >= n; k += n)
        storeBlendSamples<V, T>(out + ptrdiff_t(sizeof(T)) * k, samples(k), samples(k + part), samples(k + 2 * part),
                                samples(k + 3 * part));
    if (k < dstCols) cubicBlendTail(dstRow, static_cast<int32_t>(k), dstCols, t, rowM1, row0, rowP1, rowP2);
}

}  // namespace kelvor::vec
