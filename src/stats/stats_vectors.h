// The row reductions of the stats table (stats_rows.h) as vector code, written once over an
// instruction-set wrapper V (simd_sse2.h, simd_avx2.h, simd_neon.h) and instantiated by
// stats_rows_baseline.cpp, stats_rows_avx2.cpp and stats_rows_neon.cpp. Rows shorter than one vector go to the
// block loops of row_reduce.h.
//
// Each reduction keeps two accumulators per result and reads four vectors per step, so the
// chains of dependent minima, maxima or additions never wait on each other; the accumulators
// are folded once per row. The byte reductions read aligned vectors (which SSE2 instructions
// take as memory operands, and which never cross a cache line) between a first vector at the
// row's start and a last one that ends at the row's end: the extremes take those whole (an
// element seen twice changes neither), the counts keep only their lanes not counted otherwise
// (kTailLanes).
//
// Templates only: the including file decides the instruction set they are compiled for, and
// instantiates them with its own wrapper only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "stats/row_reduce.h"
#include "stats/stats_rows.h"

namespace kelvor::vec {

// Offset of the first kBytes boundary after row[0]: 1 .. kBytes.
template <class V> size_t firstBoundary(const void* row) {
    return size_t(V::kBytes) - (reinterpret_cast<uintptr_t>(row) & uintptr_t(V::kBytes - 1));
}

// The kBytes lanes from kTailLanes + (32 - kBytes) + r have their last r bytes set (0 <= r <=
// kBytes).
template <class V> typename V::I lastLanesSet(size_t r) { return V::load(kTailLanes + (32 - V::kBytes) + r); }

// Runs step(accumulator 0 or 1, vector) over row[0 .. n) for n >= kBytes: the vector at row[0],
// aligned vectors from the first boundary on, and the vector that ends at the row's end.
template <class V, typename Step> void overBytes(const uint8_t* row, size_t n, Step& step) {
    constexpr size_t kB = V::kBytes;
    step(0, V::load(row));
    size_t i = firstBoundary<V>(row);
    for (; i + 4 * kB <= n; i += 4 * kB) {
        step(0, V::loadAligned(row + i));
        step(1, V::loadAligned(row + i + kB));
        step(0, V::loadAligned(row + i + 2 * kB));
        step(1, V::loadAligned(row + i + 3 * kB));
    }
    for (; i + kB <= n; i += kB) step(0, V::loadAligned(row + i));
    if (i < n) step(1, V::load(row + n - kB));
}

template <class V> struct MinStep {
    typename V::I acc[2];
    void operator()(int k, typename V::I v) { acc[k] = V::min8U(acc[k], v); }
};
template <class V> struct MaxStep {
    typename V::I acc[2];
    void operator()(int k, typename V::I v) { acc[k] = V::max8U(acc[k], v); }
};
template <class V> struct MinMaxStep {
    typename V::I lo[2], hi[2];
    void operator()(int k, typename V::I v) {
        lo[k] = V::min8U(lo[k], v);
        hi[k] = V::max8U(hi[k], v);
    }
};

template <class V> uint8_t minOfRow(const uint8_t* row, size_t n, uint8_t lo) {
    if (n < size_t(V::kBytes)) return minOfRow_8u(row, ptrdiff_t(n), lo);
    const typename V::I start = V::set8(int8_t(lo));
    MinStep<V> s{{start, start}};
    overBytes<V>(row, n, s);
    return V::minAll8U(V::min8U(s.acc[0], s.acc[1]));
}

template <class V> uint8_t maxOfRow(const uint8_t* row, size_t n, uint8_t hi) {
    if (n < size_t(V::kBytes)) return maxOfRow_8u(row, ptrdiff_t(n), hi);
    const typename V::I start = V::set8(int8_t(hi));
    MaxStep<V> s{{start, start}};
    overBytes<V>(row, n, s);
    return V::maxAll8U(V::max8U(s.acc[0], s.acc[1]));
}

template <class V> Extremes8u minMaxOfRow(const uint8_t* row, size_t n, Extremes8u e) {
    if (n < size_t(V::kBytes)) {
        minMaxOfRow_8u(row, ptrdiff_t(n), e.lo, e.hi);
        return e;
    }
    const typename V::I lo = V::set8(int8_t(e.lo)), hi = V::set8(int8_t(e.hi));
    MinMaxStep<V> s{{lo, lo}, {hi, hi}};
    overBytes<V>(row, n, s);
    return {V::minAll8U(V::min8U(s.lo[0], s.lo[1])), V::maxAll8U(V::max8U(s.hi[0], s.hi[1]))};
}

// Vectors per flush of the byte counters: two accumulators take four vectors per step, so each
// counter gains at most 2 per step and stays below 256 over 127 steps.
inline constexpr size_t kCountSteps8 = 127;
// 16-bit counters: flushed long before they could reach 32767.
inline constexpr size_t kCountSteps16 = 4096;

// A value v lies outside the span when v - base > span as unsigned bytes. Adding 128 flips the
// sign bit, so that is (v - base + 128) > (span + 128) as signed bytes, and v - base + 128 is one
// addition of the constant 128 - base (all modulo 256): per vector one addition and one signed
// comparison give 0xFF in the lanes outside, which a byte counter subtracts. The counters are
// summed into 64-bit lanes before they can wrap, and the count inside is n minus those outside,
// since every element is looked at once.
template <class V> struct Outside8 {
    typename V::I shift, limit;
    typename V::I operator()(typename V::I v) const { return V::greater8(V::add8(v, shift), limit); }
};

template <class V> uint32_t countInSpan8u(const uint8_t* row, size_t n, uint8_t base, uint8_t span) {
    using I = typename V::I;
    constexpr size_t kB = V::kBytes;
    if (n < kB) return countInSpanOfRow_8u(row, ptrdiff_t(n), base, span);
    const Outside8<V> outside{V::set8(int8_t(uint8_t(128 - base))), V::set8(int8_t(uint8_t(span ^ 0x80)))};
    // The vector at row[0] counts only its lanes before the first boundary, the aligned vectors
    // all of theirs, the vector that ends at the row's end only those after the last of them.
    size_t i = firstBoundary<V>(row);
    I c = V::sub8(V::zero(), V::bitAndNot(lastLanesSet<V>(kB - i), outside(V::load(row))));
    I sums = V::zero();
    while (i + 4 * kB <= n) {
        I c0 = V::zero(), c1 = V::zero();
        for (size_t k = 0; k < kCountSteps8 && i + 4 * kB <= n; ++k, i += 4 * kB) {
            c0 = V::sub8(c0, outside(V::loadAligned(row + i)));
            c1 = V::sub8(c1, outside(V::loadAligned(row + i + kB)));
            c0 = V::sub8(c0, outside(V::loadAligned(row + i + 2 * kB)));
            c1 = V::sub8(c1, outside(V::loadAligned(row + i + 3 * kB)));
        }
        sums = V::add64(sums, V::sumBytesTo64(c0));
        sums = V::add64(sums, V::sumBytesTo64(c1));
    }
    // c: the first vector and at most 4 more
    for (; i + kB <= n; i += kB) c = V::sub8(c, outside(V::loadAligned(row + i)));
    if (i < n) c = V::sub8(c, V::bitAnd(outside(V::load(row + n - kB)), lastLanesSet<V>(n - i)));
    sums = V::add64(sums, V::sumBytesTo64(c));
    // Each 64-bit lane holds at most n, below 2^31.
    return uint32_t(n) - V::sumAll64Low32(sums);
}

// The same over 16-bit elements: adding 0x8000 - base gives (v - base) with the sign bit
// flipped, compared as signed with span ^ 0x8000. The rows start at any byte address, so the
// vectors are unaligned, the last one ending at the row's end; 16-bit counters are widened to
// 32 bits (a multiply-add with ones) before they can reach 32767.
template <class V> struct Outside16 {
    typename V::I shift, limit;
    typename V::I operator()(typename V::I v) const { return V::greater16(V::add16(v, shift), limit); }
};

template <class V> uint32_t countInSpan16s(const void* rowStart, size_t n, int16_t base, uint16_t span) {
    using I = typename V::I;
    constexpr size_t kLanes = V::kBytes / 2, kB = V::kBytes;
    const auto* row = static_cast<const unsigned char*>(rowStart);
    if (n < kLanes) return countInSpanOfRow_16s(row, ptrdiff_t(n), base, span);
    const Outside16<V> outside{V::set16(int16_t(uint16_t(0x8000u - uint16_t(base)))),
                               V::set16(int16_t(uint16_t(span ^ 0x8000u)))};
    const I ones = V::set16(1);
    I sums = V::zero();  // 32-bit lanes
    size_t i = 0;        // elements
    while (i + 4 * kLanes <= n) {
        I c0 = V::zero(), c1 = V::zero();
        for (size_t k = 0; k < kCountSteps16 && i + 4 * kLanes <= n; ++k, i += 4 * kLanes) {
            c0 = V::sub16(c0, outside(V::load(row + 2 * i)));
            c1 = V::sub16(c1, outside(V::load(row + 2 * i + kB)));
            c0 = V::sub16(c0, outside(V::load(row + 2 * i + 2 * kB)));
            c1 = V::sub16(c1, outside(V::load(row + 2 * i + 3 * kB)));
        }
        sums = V::add32(sums, V::mulAddPairs16(V::add16(c0, c1), ones));
    }
    I c = V::zero();  // at most 4 more vectors
    for (; i + kLanes <= n; i += kLanes) c = V::sub16(c, outside(V::load(row + 2 * i)));
    if (i < n) c = V::sub16(c, V::bitAnd(outside(V::load(row + 2 * (n - kLanes))), lastLanesSet<V>(2 * (n - i))));
    sums = V::add32(sums, V::mulAddPairs16(c, ones));
    // Every element was looked at once.
    return uint32_t(n) - V::sumAll32(sums);
}

}  // namespace kelvor::vec
