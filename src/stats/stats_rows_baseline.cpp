// The baseline versions of the row reductions (stats_rows.h): SSE2 on x86, the plain block loops
// of row_reduce.h elsewhere. SSE2 has unsigned byte minimum and maximum (pminub, pmaxub) but no
// unsigned 16-bit comparison, which the 16-bit count makes from a signed one on values with the
// sign bit flipped (so do the byte counts, where that saves an operation).
//
// Each reduction keeps two accumulators per result and reads four vectors per step, so the
// chains of dependent minima, maxima or additions never wait on each other; the accumulators
// are folded once per row. The byte reductions read aligned vectors between a first vector at
// the row's start and a last one that ends at the row's end: the extremes take those whole (an
// element seen twice changes neither), the counts keep only their lanes not counted otherwise
// (kTailLanes).
#include <cstddef>
#include <cstdint>

#include "stats/row_reduce.h"
#include "stats/stats_rows.h"

#if KELVOR_X86
#include <emmintrin.h>
#endif

namespace kelvor {

alignas(64) constinit const unsigned char kTailLanes[64] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

namespace baseline {

#if KELVOR_X86
namespace {

using V = __m128i;

V load(const void* p) { return _mm_loadu_si128(static_cast<const V*>(p)); }

// The 16 lanes folded to one: each step halves the lanes that still matter.
template <typename Op> uint8_t foldBytes(V v, Op op) {
    v = op(v, _mm_srli_si128(v, 8));
    v = op(v, _mm_srli_si128(v, 4));
    v = op(v, _mm_srli_si128(v, 2));
    v = op(v, _mm_srli_si128(v, 1));
    return uint8_t(_mm_cvtsi128_si32(v));
}

// Offset of the first 16-byte boundary after row[0]: 1 .. 16.
size_t firstBoundary(const void* row) { return 16 - (reinterpret_cast<uintptr_t>(row) & 15); }

// An aligned vector, which SSE2 instructions take as a memory operand (they fault on an
// unaligned one), so each vector costs one instruction instead of a load and the operation.
V loadAligned(const void* p) { return _mm_load_si128(static_cast<const V*>(p)); }

// Runs step(accumulator 0 or 1, vector) over row[0 .. n) for n >= 16: the vector at row[0],
// aligned vectors from the first 16-byte boundary on, and the vector that ends at the row's
// end. The extremes take the bytes the first and the last vector share with the others twice,
// which changes neither.
template <typename Step> void overBytes(const uint8_t* row, size_t n, Step step) {
    step(0, load(row));
    size_t i = firstBoundary(row);
    for (; i + 64 <= n; i += 64) {
        step(0, loadAligned(row + i));
        step(1, loadAligned(row + i + 16));
        step(0, loadAligned(row + i + 32));
        step(1, loadAligned(row + i + 48));
    }
    for (; i + 16 <= n; i += 16) step(0, loadAligned(row + i));
    if (i < n) step(1, load(row + n - 16));
}

V minBytes(V a, V b) { return _mm_min_epu8(a, b); }
V maxBytes(V a, V b) { return _mm_max_epu8(a, b); }

// Vectors per flush of the byte counters: two accumulators take four vectors per step, so each
// counter gains at most 2 per step and stays below 256 over 127 steps.
constexpr size_t kCountSteps8 = 127;
// 16-bit counters: flushed long before they could reach 32767.
constexpr size_t kCountSteps16 = 4096;

}  // namespace

uint8_t minOfRow(const uint8_t* row, size_t n, uint8_t lo) {
    if (n < 16) return kelvor::minOfRow_8u(row, ptrdiff_t(n), lo);
    V acc[2] = {_mm_set1_epi8(char(lo)), _mm_set1_epi8(char(lo))};
    overBytes(row, n, [&](int k, V v) { acc[k] = minBytes(acc[k], v); });
    return foldBytes(minBytes(acc[0], acc[1]), minBytes);
}

uint8_t maxOfRow(const uint8_t* row, size_t n, uint8_t hi) {
    if (n < 16) return kelvor::maxOfRow_8u(row, ptrdiff_t(n), hi);
    V acc[2] = {_mm_set1_epi8(char(hi)), _mm_set1_epi8(char(hi))};
    overBytes(row, n, [&](int k, V v) { acc[k] = maxBytes(acc[k], v); });
    return foldBytes(maxBytes(acc[0], acc[1]), maxBytes);
}

Extremes8u minMaxOfRow(const uint8_t* row, size_t n, Extremes8u e) {
    if (n < 16) {
        kelvor::minMaxOfRow_8u(row, ptrdiff_t(n), e.lo, e.hi);
        return e;
    }
    V lo[2] = {_mm_set1_epi8(char(e.lo)), _mm_set1_epi8(char(e.lo))};
    V hi[2] = {_mm_set1_epi8(char(e.hi)), _mm_set1_epi8(char(e.hi))};
    overBytes(row, n, [&](int k, V v) {
        lo[k] = minBytes(lo[k], v);
        hi[k] = maxBytes(hi[k], v);
    });
    return {foldBytes(minBytes(lo[0], lo[1]), minBytes), foldBytes(maxBytes(hi[0], hi[1]), maxBytes)};
}

// A value v lies outside the span when v - base > span as unsigned bytes. Adding 128 flips the
// sign bit, so that is (v - base + 128) > (span + 128) as signed bytes, and v - base + 128 is one
// addition of the constant 128 - base (all modulo 256): per vector one addition and one signed
// comparison give 0xFF in the lanes outside, which a byte counter subtracts. The counters are
// summed into two 64-bit lanes (psadbw) before they can wrap, and the count inside is n minus
// those outside, since every element is looked at once.
uint32_t countInSpan8u(const uint8_t* row, size_t n, uint8_t base, uint8_t span) {
    if (n < 16) return kelvor::countInSpanOfRow_8u(row, ptrdiff_t(n), base, span);
    const V shift = _mm_set1_epi8(char(uint8_t(128 - base)));
    const V limit = _mm_set1_epi8(char(uint8_t(span ^ 0x80)));
    auto outside = [&](V v) { return _mm_cmpgt_epi8(_mm_add_epi8(v, shift), limit); };
    // The vector at row[0] counts only its lanes before the first boundary, the aligned vectors
    // all of theirs, the vector that ends at the row's end only those after the last of them.
    size_t i = firstBoundary(row);
    V c = _mm_sub_epi8(_mm_setzero_si128(), _mm_andnot_si128(load(kTailLanes + 16 + (16 - i)), outside(load(row))));
    V sums = _mm_setzero_si128();
    while (i + 64 <= n) {
        V c0 = _mm_setzero_si128(), c1 = _mm_setzero_si128();
        for (size_t k = 0; k < kCountSteps8 && i + 64 <= n; ++k, i += 64) {
            c0 = _mm_sub_epi8(c0, outside(loadAligned(row + i)));
            c1 = _mm_sub_epi8(c1, outside(loadAligned(row + i + 16)));
            c0 = _mm_sub_epi8(c0, outside(loadAligned(row + i + 32)));
            c1 = _mm_sub_epi8(c1, outside(loadAligned(row + i + 48)));
        }
        sums = _mm_add_epi64(sums, _mm_sad_epu8(c0, _mm_setzero_si128()));
        sums = _mm_add_epi64(sums, _mm_sad_epu8(c1, _mm_setzero_si128()));
    }
    // c: the first vector and at most 4 more
    for (; i + 16 <= n; i += 16) c = _mm_sub_epi8(c, outside(loadAligned(row + i)));
    if (i < n) c = _mm_sub_epi8(c, _mm_and_si128(outside(load(row + n - 16)), load(kTailLanes + 16 + (n - i))));
    sums = _mm_add_epi64(sums, _mm_sad_epu8(c, _mm_setzero_si128()));
    // Each 64-bit lane holds at most n, below 2^31.
    const uint32_t out = uint32_t(_mm_cvtsi128_si32(sums)) + uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    return uint32_t(n) - out;
}

// The same over eight 16-bit elements per vector: adding 0x8000 - base gives (v - base) with the
// sign bit flipped, compared as signed with span ^ 0x8000. 16-bit counters are widened to 32
// bits (pmaddwd with ones) before they can reach 32767.
uint32_t countInSpan16s(const void* rowStart, size_t n, int16_t base, uint16_t span) {
    const auto* row = static_cast<const unsigned char*>(rowStart);
    if (n < 8) return kelvor::countInSpanOfRow_16s(row, ptrdiff_t(n), base, span);
    const V shift = _mm_set1_epi16(int16_t(uint16_t(0x8000u - uint16_t(base))));
    const V limit = _mm_set1_epi16(int16_t(uint16_t(span ^ 0x8000u)));
    const V ones = _mm_set1_epi16(1);
    auto outside = [&](V v) { return _mm_cmpgt_epi16(_mm_add_epi16(v, shift), limit); };
    V sums = _mm_setzero_si128();  // four 32-bit lanes
    size_t i = 0;                  // elements
    while (i + 32 <= n) {
        V c0 = _mm_setzero_si128(), c1 = _mm_setzero_si128();
        for (size_t k = 0; k < kCountSteps16 && i + 32 <= n; ++k, i += 32) {
            c0 = _mm_sub_epi16(c0, outside(load(row + 2 * i)));
            c1 = _mm_sub_epi16(c1, outside(load(row + 2 * i + 16)));
            c0 = _mm_sub_epi16(c0, outside(load(row + 2 * i + 32)));
            c1 = _mm_sub_epi16(c1, outside(load(row + 2 * i + 48)));
        }
        sums = _mm_add_epi32(sums, _mm_madd_epi16(_mm_add_epi16(c0, c1), ones));
    }
    V c = _mm_setzero_si128();  // at most 4 more vectors
    for (; i + 8 <= n; i += 8) c = _mm_sub_epi16(c, outside(load(row + 2 * i)));
    if (i < n) c = _mm_sub_epi16(c, _mm_and_si128(outside(load(row + 2 * (n - 8))), load(kTailLanes + 16 + 2 * (n - i))));
    sums = _mm_add_epi32(sums, _mm_madd_epi16(c, ones));
    sums = _mm_add_epi32(sums, _mm_srli_si128(sums, 8));
    sums = _mm_add_epi32(sums, _mm_srli_si128(sums, 4));
    // Every element was looked at once.
    return uint32_t(n) - uint32_t(_mm_cvtsi128_si32(sums));
}

#else  // the plain block loops, which the compiler vectorises for the processor's own vectors

uint8_t minOfRow(const uint8_t* row, size_t n, uint8_t lo) { return kelvor::minOfRow_8u(row, ptrdiff_t(n), lo); }
uint8_t maxOfRow(const uint8_t* row, size_t n, uint8_t hi) { return kelvor::maxOfRow_8u(row, ptrdiff_t(n), hi); }
Extremes8u minMaxOfRow(const uint8_t* row, size_t n, Extremes8u e) {
    kelvor::minMaxOfRow_8u(row, ptrdiff_t(n), e.lo, e.hi);
    return e;
}
uint32_t countInSpan8u(const uint8_t* row, size_t n, uint8_t base, uint8_t span) {
    return kelvor::countInSpanOfRow_8u(row, ptrdiff_t(n), base, span);
}
uint32_t countInSpan16s(const void* row, size_t n, int16_t base, uint16_t span) {
    return kelvor::countInSpanOfRow_16s(row, ptrdiff_t(n), base, span);
}

#endif

}  // namespace baseline
}  // namespace kelvor
