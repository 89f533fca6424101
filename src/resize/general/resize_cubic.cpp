// Cubic rows and blends in the forward-difference (Newton) form of the cubic through
// (-1, a), (0, c), (1, e), (2, g), evaluated at t:
//     a + (t + 1) D1 + (t + 1) t / 2 D2 + (t + 1) t (t - 1) / 6 D3
// with D1, D2, D3 the first, second and third forward differences. Each operation below is one
// IEEE double operation in the order written (no contraction), so results are reproducible bit
// for bit; the two passes group their products differently on purpose and must stay as they are.
#include "resize/general/resize_cubic.h"

#include "common/kernel_versions.h"

#include <algorithm>

#if KELVOR_X86
#include <emmintrin.h>
#endif

#include "common/image_access.h"
#include "resize/general/resize_general_internal.h"
#include "resize/general/resize_kernel_table.h"

namespace kelvor {
namespace {

// A blended value this close below a whole sample counts as that sample (the double nearest 1e-7).
constexpr double kSampleSlack = 1e-7;

// The horizontal pass's factors of one column, from its fraction t.
struct ColumnFactors {
    double s;
    double q;
    double r;
};
inline ColumnFactors columnFactors(float tf) {
    const double t = tf;
    const double s = t + 1.0;
    const double q = (s * t) * 0.5;
    const double r = (q * (t + (-1.0))) * double{CubicThird};
    return {s, q, r};
}

template <typename T>
void cubicRow(const T* srcRow, int32_t from, int32_t dstCols, const int32_t* colIndices, const float* colFractions,
              float* out) {
    blockedRow(out + from, dstCols - from, [=](ptrdiff_t m) {
        const ptrdiff_t k = from + m;
        const ptrdiff_t x = colIndices[k];
        const double a = loadElem<T>(srcRow, x - 1);
        const double c = loadElem<T>(srcRow, x);
        const double e = loadElem<T>(srcRow, x + 1);
        const double g = loadElem<T>(srcRow, x + 2);
        // Differences of whole samples are exact.
        const double d1 = c - a;
        const double d2 = (e - c) - d1;
        const double d3 = ((c - (e + e)) + g) - d2;
        const ColumnFactors f = columnFactors(colFractions[k]);
        const double v = ((a + f.r * d3) + f.q * d2) + f.s * d1;
        return static_cast<float>(v);  // rounded to float
    });
}

template <typename T>
void cubicBlend(T* dstRow, int32_t from, int32_t dstCols, float tf, const float* rowM1, const float* row0,
                const float* rowP1, const float* rowP2) {
    const double maxSample = ResizePixel<T>::kMax;
    // The row's polynomial factors, once per destination row.
    const double t = tf;
    const double s = t + 1.0;
    const double q = (s * t) * 0.5;
    const double r = ((t + (-1.0)) * q) * double{CubicThird};
    auto* out = reinterpret_cast<unsigned char*>(dstRow) + ptrdiff_t{from} * ptrdiff_t(sizeof(T));  // any address
    blockedRow(reinterpret_cast<T*>(out), dstCols - from, [=](ptrdiff_t m) {
        const ptrdiff_t k = from + m;
        const double a = rowM1[k];
        const double b = row0[k];
        const double c = rowP1[k];
        const double d = rowP2[k];
        const double d1 = b - a;
        const double d2 = (c - b) - d1;
        const double d3 = (((d - c) - c) + b) - d2;
        const double v = ((a + d3 * r) + d2 * q) + d1 * s;
        // Truncated (not rounded) after adding the slack; clamping in double first gives the
        // same sample as truncating and then clamping, and keeps the conversion in range.
        const double n = std::min(maxSample, std::max(0.0, v + kSampleSlack));
        return static_cast<T>(static_cast<int32_t>(n));
    });
}

// The window holds the buffers of rows Y - 1 .. Y + 2 of the current centre row Y. When Y moves
// down by k < 4 rows, the buffers of the k rows that leave the window are rotated to its end (by
// pointer, never copied) and refilled with the k rows that enter it, Y + 2 down to Y + 3 - k.
// The decision compares row indices, so an element step of 0 cannot confuse it.
template <typename T>
void resizeCubic(const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols, int32_t dstRows,
                 const int32_t* rowOffsets, const int32_t* colIndices, const float* rowFractions,
                 const float* colFractions, float* buffer0, float* buffer1, float* buffer2, float* buffer3,
                 const CubicPlan& plan, const CubicPasses<T>& passes) {
    constexpr int32_t kWindow = 4;
    CubicRowFn<T>* const rowPass = passes.row;
    const auto interpolate = [&](int32_t row, float* out) {
        rowPass(elementRow(src, row, srcStep), dstCols, colIndices, colFractions, plan, out);
    };
    float* window[kWindow] = {buffer0, buffer1, buffer2, buffer3};  // slot m holds row Y - 1 + m
    int32_t current = rowOffsets[0];
    for (int32_t m = 0; m < kWindow; ++m) interpolate(current - 1 + m, window[m]);
    for (int32_t i = 0; i < dstRows; ++i) {
        const int32_t y = rowOffsets[i];
        if (y != current) {
            const int64_t advance = int64_t{y} - current;
            if (advance > 0 && advance < kWindow) {
                const int32_t k = static_cast<int32_t>(advance);
                std::rotate(window, window + k, window + kWindow);
                for (int32_t m = kWindow - 1; m >= kWindow - k; --m) interpolate(y - 1 + m, window[m]);
            } else {
                for (int32_t m = 0; m < kWindow; ++m) interpolate(y - 1 + m, window[m]);
            }
            current = y;
        }
        // Rows that share the window are blended together where the rows do not overlap (then
        // the order of the writes cannot matter).
        int32_t shared = 1;
        if (dstStep >= dstCols)
            while (shared < kCubicSharedRows && i + shared < dstRows && rowOffsets[i + shared] == y) ++shared;
        if (shared > 1)
            passes.blendRows(elementRow(dst, i, dstStep), dstStep, shared, dstCols, rowFractions + i, window[0],
                             window[1], window[2], window[3]);
        else
            passes.blend(elementRow(dst, i, dstStep), dstCols, rowFractions[i], window[0], window[1], window[2],
                         window[3]);
        i += shared - 1;
    }
}

}  // namespace

void cubicFactors(const float* colFractions, int32_t count, double* s, double* q, double* r) {
    for (int32_t k = 0; k < count; ++k) {
        const ColumnFactors f = columnFactors(colFractions[k]);
        s[k] = f.s;
        q[k] = f.q;
        r[k] = f.r;
    }
}

void ResizeCubic_8u(const uint8_t* src, uint8_t* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols,
                    int32_t dstRows, const int32_t* rowOffsets, const int32_t* colIndices,
                    const float* rowFractions, const float* colFractions, float* buffer0, float* buffer1,
                    float* buffer2, float* buffer3, const CubicPlan& plan, const CubicPasses<uint8_t>& passes) {
    resizeCubic(src, dst, srcStep, dstStep, dstCols, dstRows, rowOffsets, colIndices, rowFractions, colFractions,
                buffer0, buffer1, buffer2, buffer3, plan, passes);
}
void ResizeCubic_16u(const uint16_t* src, uint16_t* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols,
                     int32_t dstRows, const int32_t* rowOffsets, const int32_t* colIndices,
                     const float* rowFractions, const float* colFractions, float* buffer0, float* buffer1,
                     float* buffer2, float* buffer3, const CubicPlan& plan, const CubicPasses<uint16_t>& passes) {
    resizeCubic(src, dst, srcStep, dstStep, dstCols, dstRows, rowOffsets, colIndices, rowFractions, colFractions,
                buffer0, buffer1, buffer2, buffer3, plan, passes);
}

void cubicRowTail(const uint8_t* srcRow, int32_t from, int32_t dstCols, const int32_t* colIndices,
                  const float* colFractions, float* out) {
    cubicRow(srcRow, from, dstCols, colIndices, colFractions, out);
}
void cubicRowTail(const uint16_t* srcRow, int32_t from, int32_t dstCols, const int32_t* colIndices,
                  const float* colFractions, float* out) {
    cubicRow(srcRow, from, dstCols, colIndices, colFractions, out);
}
void cubicBlendTail(uint8_t* dstRow, int32_t from, int32_t dstCols, float t, const float* rowM1, const float* row0,
                    const float* rowP1, const float* rowP2) {
    cubicBlend(dstRow, from, dstCols, t, rowM1, row0, rowP1, rowP2);
}
void cubicBlendTail(uint16_t* dstRow, int32_t from, int32_t dstCols, float t, const float* rowM1, const float* row0,
                    const float* rowP1, const float* rowP2) {
    cubicBlend(dstRow, from, dstCols, t, rowM1, row0, rowP1, rowP2);
}

// ---- The baseline entries of the kernel table ----

namespace {

#if KELVOR_X86
// Blends with 16-byte vectors: the AVX2 blend's operations (resize_passes_avx2.cpp), two doubles
// per register, each the scalar pass's IEEE operation in its order, with the clamp done by the
// packs after the truncation (samples4, store8).
struct RowFactors2 {
    __m128d s;
    __m128d q;
    __m128d r;
};
RowFactors2 rowFactors2(float tf) {
    const double t = tf;
    const double s = t + 1.0;
    const double q = (s * t) * 0.5;
    const double r = ((t + (-1.0)) * q) * double{CubicThird};
    return {_mm_set1_pd(s), _mm_set1_pd(q), _mm_set1_pd(r)};
}

struct Differences2 {
    __m128d a;
    __m128d d1;
    __m128d d2;
    __m128d d3;
};
inline Differences2 differences2(__m128 m1, __m128 z0, __m128 p1, __m128 p2) {
    const __m128d a = _mm_cvtps_pd(m1);
    const __m128d b = _mm_cvtps_pd(z0);
    const __m128d c = _mm_cvtps_pd(p1);
    const __m128d d = _mm_cvtps_pd(p2);
    const __m128d d1 = _mm_sub_pd(b, a);
    const __m128d d2 = _mm_sub_pd(_mm_sub_pd(c, b), d1);
    const __m128d d3 = _mm_sub_pd(_mm_add_pd(_mm_sub_pd(_mm_sub_pd(d, c), c), b), d2);
    return {a, d1, d2, d3};
}

// Four columns of the window as two pairs of differences (the floats' low and high halves).
struct Window4 {
    Differences2 lo;
    Differences2 hi;
};
inline Window4 window4(const float* rowM1, const float* row0, const float* rowP1, const float* rowP2) {
    const __m128 m1 = _mm_loadu_ps(rowM1);
    const __m128 z0 = _mm_loadu_ps(row0);
    const __m128 p1 = _mm_loadu_ps(rowP1);
    const __m128 p2 = _mm_loadu_ps(rowP2);
    return {differences2(m1, z0, p1, p2),
            differences2(_mm_movehl_ps(m1, m1), _mm_movehl_ps(z0, z0), _mm_movehl_ps(p1, p1), _mm_movehl_ps(p2, p2))};
}

// The value plus the slack, truncated toward zero, not yet clamped. The packs of store8 clamp:
// truncating first and clamping the integer gives the sample that clamping first gives (a value
// in (-1, 0) truncates to 0 either way), as long as the value fits a 32-bit lane. It does: the
// buffers hold cubics of samples in 0 .. maximum, whose four weights at a position between the
// outer nodes add up to at most 1.63 in size, so a blend of them stays below 1.63^2 * 65535
// < 2^18 in size (a NaN, which cannot arise from finite rows, would give 0 both ways).
inline __m128i truncated2(const Differences2& w, const RowFactors2& f) {
    __m128d v = _mm_add_pd(w.a, _mm_mul_pd(w.d3, f.r));
    v = _mm_add_pd(v, _mm_mul_pd(w.d2, f.q));
    v = _mm_add_pd(v, _mm_mul_pd(w.d1, f.s));
    return _mm_cvttpd_epi32(_mm_add_pd(v, _mm_set1_pd(kSampleSlack)));  // two results in the low 64 bits
}

// Four truncated values as 32-bit integers.
template <typename T> inline __m128i samples4(const Window4& w, const RowFactors2& f) {
    return _mm_unpacklo_epi64(truncated2(w.lo, f), truncated2(w.hi, f));
}

// Eight samples stored (8u: the low 8 bytes of the register), clamped by the saturating packs:
// 8u through signed 16 bits to unsigned bytes; 16u minus 32768 through the signed pack, whose
// saturation to -32768 .. 32767 is 0 .. 65535 once the top bit is flipped back.
template <typename T> inline void store8(unsigned char* out, __m128i n0, __m128i n1) {
    if constexpr (sizeof(T) == 1) {
        const __m128i words = _mm_packs_epi32(n0, n1);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(words, words));
    } else {
        const __m128i bias = _mm_set1_epi32(32768);
        const __m128i words = _mm_packs_epi32(_mm_sub_epi32(n0, bias), _mm_sub_epi32(n1, bias));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_xor_si128(words, _mm_set1_epi16(int16_t(0x8000))));
    }
}

// Up to four destination rows on one window, eight columns per step: the window's differences
// are formed once and serve every row (they do not depend on the row's factors).
template <typename T>
void blendRowsSse2(T* firstRow, ptrdiff_t rowStep, int32_t rows, int32_t dstCols, const float* ts, const float* rowM1,
                   const float* row0, const float* rowP1, const float* rowP2) {
    RowFactors2 f[kCubicSharedRows];
    for (int32_t r = 0; r < rows; ++r) f[r] = rowFactors2(ts[r]);
    ptrdiff_t k = 0;
    for (; dstCols - k >= 8; k += 8) {
        const Window4 lo = window4(rowM1 + k, row0 + k, rowP1 + k, rowP2 + k);
        const Window4 hi = window4(rowM1 + k + 4, row0 + k + 4, rowP1 + k + 4, rowP2 + k + 4);
        for (int32_t r = 0; r < rows; ++r) {
            auto* out = reinterpret_cast<unsigned char*>(firstRow + r * rowStep);  // 16u rows: any address
            store8<T>(out + ptrdiff_t(sizeof(T)) * k, samples4<T>(lo, f[r]), samples4<T>(hi, f[r]));
        }
    }
    if (k == dstCols) return;
    for (int32_t r = 0; r < rows; ++r)
        cubicBlend(firstRow + r * rowStep, static_cast<int32_t>(k), dstCols, ts[r], rowM1, row0, rowP1, rowP2);
}
#else
template <typename T>
void blendRowsSse2(T* firstRow, ptrdiff_t rowStep, int32_t rows, int32_t dstCols, const float* ts, const float* rowM1,
                   const float* row0, const float* rowP1, const float* rowP2) {
    for (int32_t r = 0; r < rows; ++r) cubicBlend(firstRow + r * rowStep, 0, dstCols, ts[r], rowM1, row0, rowP1, rowP2);
}
#endif

}  // namespace

void baseline::cubicBlend8u(uint8_t* dstRow, int32_t dstCols, float t, const float* rowM1, const float* row0,
                             const float* rowP1, const float* rowP2) {
    blendRowsSse2(dstRow, 0, 1, dstCols, &t, rowM1, row0, rowP1, rowP2);
}
void baseline::cubicBlend16u(uint16_t* dstRow, int32_t dstCols, float t, const float* rowM1, const float* row0,
                              const float* rowP1, const float* rowP2) {
    blendRowsSse2(dstRow, 0, 1, dstCols, &t, rowM1, row0, rowP1, rowP2);
}
void baseline::cubicBlendRows8u(uint8_t* firstRow, ptrdiff_t rowStep, int32_t rows, int32_t dstCols, const float* ts,
                                 const float* rowM1, const float* row0, const float* rowP1, const float* rowP2) {
    blendRowsSse2(firstRow, rowStep, rows, dstCols, ts, rowM1, row0, rowP1, rowP2);
}
void baseline::cubicBlendRows16u(uint16_t* firstRow, ptrdiff_t rowStep, int32_t rows, int32_t dstCols,
                                  const float* ts, const float* rowM1, const float* row0, const float* rowP1,
                                  const float* rowP2) {
    blendRowsSse2(firstRow, rowStep, rows, dstCols, ts, rowM1, row0, rowP1, rowP2);
}

void baseline::cubicRow8u(const uint8_t* srcRow, int32_t dstCols, const int32_t* colIndices,
                          const float* colFractions, const CubicPlan&, float* out) {
    cubicRow(srcRow, 0, dstCols, colIndices, colFractions, out);
}
void baseline::cubicRow16u(const uint16_t* srcRow, int32_t dstCols, const int32_t* colIndices,
                           const float* colFractions, const CubicPlan&, float* out) {
    cubicRow(srcRow, 0, dstCols, colIndices, colFractions, out);
}

}  // namespace kelvor
