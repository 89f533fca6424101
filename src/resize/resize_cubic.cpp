// Cubic rows and blends in the forward-difference (Newton) form of the cubic through
// (-1, a), (0, c), (1, e), (2, g), evaluated at t:
//     a + (t + 1) D1 + (t + 1) t / 2 D2 + (t + 1) t (t - 1) / 6 D3
// with D1, D2, D3 the first, second and third forward differences. Each operation below is one
// IEEE double operation in the order written (no contraction), so results are reproducible bit
// for bit; the two passes group their products differently on purpose and must stay as they are.
#include "resize_cubic.h"

#include <algorithm>

#include "frame/image_access.h"
#include "resize_blocks.h"
#include "resize_cubic_avx2.h"
#include "resize_pixel.h"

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
void cubicRow(const T* srcRow, int32_t dstCols, const int32_t* colIndices, const float* colFractions,
              float* out) {
    blockedRow(out, dstCols, [=](ptrdiff_t k) {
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

// One horizontal row and one blend, by the vector passes where the call runs them.
void rowPass(const uint8_t* srcRow, int32_t dstCols, const int32_t* colIndices, const float* colFractions,
             const CubicVector& vector, float* out) {
#if KELVOR_RESIZE_VECTOR
    if (vector.lanes.groups > 0) return CubicRowLanes_8u(srcRow, dstCols, colIndices, colFractions, vector, out);
#endif
    (void)vector;
    cubicRow(srcRow, dstCols, colIndices, colFractions, out);
}
void rowPass(const uint16_t* srcRow, int32_t dstCols, const int32_t* colIndices, const float* colFractions,
             const CubicVector& vector, float* out) {
#if KELVOR_RESIZE_VECTOR
    if (vector.lanes.groups > 0) return CubicRowLanes_16u(srcRow, dstCols, colIndices, colFractions, vector, out);
#endif
    (void)vector;
    cubicRow(srcRow, dstCols, colIndices, colFractions, out);
}

template <typename T>
void cubicBlend(T* dstRow, int32_t dstCols, float tf, const float* rowM1, const float* row0, const float* rowP1,
                const float* rowP2) {
    const double maxSample = ResizePixel<T>::kMax;
    // The row's polynomial factors, once per destination row.
    const double t = tf;
    const double s = t + 1.0;
    const double q = (s * t) * 0.5;
    const double r = ((t + (-1.0)) * q) * double{CubicThird};
    blockedRow(dstRow, dstCols, [=](ptrdiff_t k) {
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

template <typename T>
void blendPass(T* dstRow, int32_t dstCols, float t, float* const* window, const CubicVector& vector) {
#if KELVOR_RESIZE_VECTOR
    if (vector.enabled) {
        if constexpr (sizeof(T) == 1)
            return CubicBlendVector_8u(dstRow, dstCols, t, window[0], window[1], window[2], window[3]);
        else
            return CubicBlendVector_16u(dstRow, dstCols, t, window[0], window[1], window[2], window[3]);
    }
#endif
    (void)vector;
    cubicBlend(dstRow, dstCols, t, window[0], window[1], window[2], window[3]);
}

template <typename T>
void blendRowsPass(T* firstRow, int32_t rowStep, int32_t rows, int32_t dstCols, const float* ts, float* const* window) {
#if KELVOR_RESIZE_VECTOR
    if constexpr (sizeof(T) == 1)
        CubicBlendRowsVector_8u(firstRow, rowStep, rows, dstCols, ts, window[0], window[1], window[2], window[3]);
    else
        CubicBlendRowsVector_16u(firstRow, rowStep, rows, dstCols, ts, window[0], window[1], window[2], window[3]);
#else
    for (int32_t r = 0; r < rows; ++r)
        cubicBlend(elementRow(firstRow, r, rowStep), dstCols, ts[r], window[0], window[1], window[2], window[3]);
#endif
}

// The window holds the buffers of rows Y - 1 .. Y + 2 of the current centre row Y. When Y moves
// down by k < 4 rows, the buffers of the k rows that leave the window are rotated to its end (by
// pointer, never copied) and refilled with the k rows that enter it, Y + 2 down to Y + 3 - k.
// The decision compares row indices, so an element step of 0 cannot confuse it.
template <typename T>
void resizeCubic(const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols, int32_t dstRows,
                 const int32_t* rowOffsets, const int32_t* colIndices, const float* rowFractions,
                 const float* colFractions, float* buffer0, float* buffer1, float* buffer2, float* buffer3,
                 const CubicVector& vector) {
    constexpr int32_t kWindow = 4;
    const auto interpolate = [&](int32_t row, float* out) {
        rowPass(elementRow(src, row, srcStep), dstCols, colIndices, colFractions, vector, out);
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
        // Rows that share the window are blended together where the vector passes run and the
        // rows do not overlap (then the order of the writes cannot matter).
        int32_t shared = 1;
        if (vector.enabled && dstStep >= dstCols)
            while (shared < kCubicSharedRows && i + shared < dstRows && rowOffsets[i + shared] == y) ++shared;
        if (shared > 1)
            blendRowsPass(elementRow(dst, i, dstStep), dstStep, shared, dstCols, rowFractions + i, window);
        else
            blendPass(elementRow(dst, i, dstStep), dstCols, rowFractions[i], window, vector);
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
                    float* buffer2, float* buffer3, const CubicVector& vector) {
    resizeCubic(src, dst, srcStep, dstStep, dstCols, dstRows, rowOffsets, colIndices, rowFractions, colFractions,
                buffer0, buffer1, buffer2, buffer3, vector);
}
void ResizeCubic_16u(const uint16_t* src, uint16_t* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols,
                     int32_t dstRows, const int32_t* rowOffsets, const int32_t* colIndices,
                     const float* rowFractions, const float* colFractions, float* buffer0, float* buffer1,
                     float* buffer2, float* buffer3, const CubicVector& vector) {
    resizeCubic(src, dst, srcStep, dstStep, dstCols, dstRows, rowOffsets, colIndices, rowFractions, colFractions,
                buffer0, buffer1, buffer2, buffer3, vector);
}

void CubicRow_8u(const uint8_t* srcRow, int32_t dstCols, const int32_t* colIndices, const float* colFractions,
                 float* out) {
    cubicRow(srcRow, dstCols, colIndices, colFractions, out);
}
void CubicRow_16u(const uint16_t* srcRow, int32_t dstCols, const int32_t* colIndices,
                  const float* colFractions, float* out) {
    cubicRow(srcRow, dstCols, colIndices, colFractions, out);
}

void CubicBlend_8u(uint8_t* dstRow, int32_t dstCols, float t, const float* rowM1, const float* row0,
                   const float* rowP1, const float* rowP2) {
    cubicBlend(dstRow, dstCols, t, rowM1, row0, rowP1, rowP2);
}
void CubicBlend_16u(uint16_t* dstRow, int32_t dstCols, float t, const float* rowM1, const float* row0,
                    const float* rowP1, const float* rowP2) {
    cubicBlend(dstRow, dstCols, t, rowM1, row0, rowP1, rowP2);
}

}  // namespace kelvor
