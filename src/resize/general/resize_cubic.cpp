// Cubic rows and blends in the forward-difference (Newton) form of the cubic through
// (-1, a), (0, c), (1, e), (2, g), evaluated at t:
//     a + (t + 1) D1 + (t + 1) t / 2 D2 + (t + 1) t (t - 1) / 6 D3
// with D1, D2, D3 the first, second and third forward differences. Each operation below is one
// IEEE double operation in the order written (no contraction), so results are reproducible bit
// for bit; the two passes group their products differently on purpose and must stay as they are.
#include "resize/general/resize_cubic.h"

#include <algorithm>

#include "common/image_access.h"
#include "common/kernel_versions.h"
#include "common/simd/baseline_vectors.h"
#include "resize/general/resize_general_internal.h"
#include "resize/general/resize_kernel_table.h"
#include "resize/general/resize_passes.h"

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
// The blends are those of resize_passes.h on the baseline's 16-byte vectors.

void baseline::cubicBlend8u(uint8_t* dstRow, int32_t dstCols, float t, const float* rowM1, const float* row0,
                             const float* rowP1, const float* rowP2) {
    vec::cubicBlend<BaselineVectors>(dstRow, dstCols, t, rowM1, row0, rowP1, rowP2);
}
void baseline::cubicBlend16u(uint16_t* dstRow, int32_t dstCols, float t, const float* rowM1, const float* row0,
                              const float* rowP1, const float* rowP2) {
    vec::cubicBlend<BaselineVectors>(dstRow, dstCols, t, rowM1, row0, rowP1, rowP2);
}
void baseline::cubicBlendRows8u(uint8_t* firstRow, ptrdiff_t rowStep, int32_t rows, int32_t dstCols, const float* ts,
                                 const float* rowM1, const float* row0, const float* rowP1, const float* rowP2) {
    vec::cubicBlendRows<BaselineVectors>(firstRow, rowStep, rows, dstCols, ts, rowM1, row0, rowP1, rowP2);
}
void baseline::cubicBlendRows16u(uint16_t* firstRow, ptrdiff_t rowStep, int32_t rows, int32_t dstCols,
                                  const float* ts, const float* rowM1, const float* row0, const float* rowP1,
                                  const float* rowP2) {
    vec::cubicBlendRows<BaselineVectors>(firstRow, rowStep, rows, dstCols, ts, rowM1, row0, rowP1, rowP2);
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
