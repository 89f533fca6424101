// Linear rows and blends. Every operand is non-negative and every sum stays below 2^31 (see the
// budgets of ResizePixel in resize_general_internal.h), so int32 arithmetic with right shifts is
// exact and rounds half up. Results never leave the sample range: the weights of each pass sum to
// one whole weight. The baseline's row passes are the scalar ones; its blends are the vector
// blends of resize_passes.h on 16-byte vectors (SSE2 on x86, plain C++ elsewhere).
#include "resize/general/resize_linear.h"

#include <cstddef>
#include <type_traits>
#include <utility>

#include "common/image_access.h"
#include "common/kernel_versions.h"
#include "common/simd/baseline_vectors.h"
#include "resize/general/resize_general_internal.h"
#include "resize/general/resize_kernel_table.h"
#include "resize/general/resize_passes.h"

namespace kelvor {
namespace {

// Scalar row pass for columns from .. dstCols - 1, in either sample type: each result depends only
// on its own column's index and weight pair. An 8u example: samples 100 and 200 with weights 12288
// and 4096 sum to 2048000, and (2048000 + 128) >> 8 = 8000, which is 125 with six fraction bits.
template <typename T>
void linearRow(const T* srcRow, int32_t from, int32_t dstCols, const int32_t* colIndices, const int16_t* colWeights,
               uint16_t* out) {
    using Pixel = ResizePixel<T>;
    // The output pointer is already moved to column `from`, so m counts from 0 there, while the
    // tables are indexed by the absolute column k = from + m. Mixing the two would shift the
    // tail's columns against their weights.
    blockedRow(out + from, dstCols - from, [=](ptrdiff_t m) {
        const ptrdiff_t k = from + m;
        const ptrdiff_t x = colIndices[k];  // may be -1: the column before the region, weight 0
        // Both samples are loaded whatever their weights, so X and X + 1 must both be readable
        // even where one of them counts for nothing.
        const int32_t left = loadElem<T>(srcRow, x);
        const int32_t right = loadElem<T>(srcRow, x + 1);
        const int32_t sum = left * colWeights[2 * k] + right * colWeights[2 * k + 1];
        return static_cast<uint16_t>((sum + Pixel::kRowRound) >> Pixel::kRowShift);
    });
}

// Scalar blend of two row buffers, the inverse scaling of linearRow included. An 8u example: upper
// 8000 (125), lower 6400 (100) and wy = 4096 give 98304000 + 26214400 = 124518400; with 2^19 added
// and shifted right by 20 that is 119, from the exact 118.75.
template <typename T>
void linearBlend(T* dstRow, int32_t from, int32_t dstCols, int32_t wy, const uint16_t* upper, const uint16_t* lower) {
    using Pixel = ResizePixel<T>;
    // The two weights always sum to one whole weight, so wy = 0 gives the upper row alone and wy =
    // 16384 the lower row alone.
    const int32_t wu = kLinearWhole - wy;
    // The step to column `from` is taken in bytes, as the row may start at an address that is not
    // a multiple of sizeof(T): from = 16 moves a 16u row by 32 bytes.
    auto* out = reinterpret_cast<unsigned char*>(dstRow) + ptrdiff_t{from} * ptrdiff_t(sizeof(T));  // any address
    blockedRow(reinterpret_cast<T*>(out), dstCols - from, [=](ptrdiff_t m) {
        const ptrdiff_t k = from + m;
        const int32_t sum = wy * int32_t{lower[k]} + wu * int32_t{upper[k]} + Pixel::kBlendRound;
        return static_cast<T>(sum >> Pixel::kBlendShift);
    });
}

// Two buffers hold the horizontally interpolated rows Y (upper) and Y + 1 (lower) of the current
// destination row. A source row is interpolated only when it enters the pair: the same Y reuses
// both, one row down moves the lower buffer up and fills the other, further down (and at the
// first destination row) refills both. The decision looks at row indices, not addresses: an
// element step of 0 makes every address equal.
template <typename T>
void resizeLinear(const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols, int32_t dstRows,
                  const int32_t* rowOffsets, const int32_t* colIndices, const int16_t* rowWeights,
                  const int16_t* colWeights, uint16_t* buffer0, uint16_t* buffer1, const LinearPlan& plan,
                  const LinearPasses<T>& passes) {
    const auto sourceRow = [&](int32_t row) { return elementRow(src, row, srcStep); };
    LinearRowFn<T>* const rowPass = passes.row;
    LinearPairFn<T>* const pairPass = passes.pair;
    LinearBlendFn<T>* const blendPass = passes.blend;
    uint16_t* upper = buffer0;
    uint16_t* lower = buffer1;
    // Read before the loop looks at dstRows, so rowOffsets needs at least one entry. The value
    // equals the first row's y, which is why the reuse branches below also test i > 0: without
    // that, row 0 would blend buffers nobody has filled.
    int32_t current = rowOffsets[0];
    for (int32_t i = 0; i < dstRows; ++i) {
        const int32_t y = rowOffsets[i];
        T* dstRow = elementRow(dst, i, dstStep);
        if (i > 0 && y == current) {
            blendPass(dstRow, dstCols, rowWeights[i], upper, lower);
        } else if (i > 0 && y == current + 1) {
            // Only the pointers change places. The old lower buffer already holds source row y and
            // becomes the upper one; the old upper buffer holds a row no longer needed and is
            // overwritten with y + 1. The swap has to come before the row pass, which would
            // otherwise overwrite row y.
            std::swap(upper, lower);
            rowPass(sourceRow(y + 1), dstCols, colIndices, colWeights, plan, lower);
            blendPass(dstRow, dstCols, rowWeights[i], upper, lower);
        } else {
            // The caller's plan is const and shared by all rows, so keepRows is set in a copy.
            LinearPlan pair = plan;
            // The buffers are needed only if the next row takes one of the two reuse branches, so
            // this test must match theirs. With row offsets 0, 0, 1, 4, 7 the pair pass runs for
            // rows 0, 3 and 4: row 0 keeps its buffers, row 3 does not as 7 is neither 4 nor 5,
            // and row 4 is the last. The bound is tested first so that rowOffsets is not read past
            // its end.
            pair.keepRows = i + 1 < dstRows && (rowOffsets[i + 1] == y || rowOffsets[i + 1] == y + 1);
            pairPass(sourceRow(y), sourceRow(y + 1), dstRow, dstCols, rowWeights[i], colIndices, colWeights, pair,
                     upper, lower);
        }
        // Names the source row the upper buffer stands for. After a pair pass without keepRows the
        // buffers may be stale, but then the next y is neither current nor current + 1 and refills
        // them.
        current = y;
    }
}

// The blend reads what the two row passes have just stored, so it comes last, and upper and lower
// must be separate buffers. There is no plan here, hence no keepRows: the buffers are written from
// column `from` on in any case.
template <typename T>
void linearPair(const T* upperRow, const T* lowerRow, T* dstRow, int32_t from, int32_t dstCols, int32_t wy,
                const int32_t* colIndices, const int16_t* colWeights, uint16_t* upper, uint16_t* lower) {
    linearRow(upperRow, from, dstCols, colIndices, colWeights, upper);
    linearRow(lowerRow, from, dstCols, colIndices, colWeights, lower);
    linearBlend(dstRow, from, dstCols, wy, upper, lower);
}

}  // namespace

void ResizeLinear_8u(const uint8_t* src, uint8_t* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols,
                     int32_t dstRows, const int32_t* rowOffsets, const int32_t* colIndices,
                     const int16_t* rowWeights, const int16_t* colWeights, uint16_t* buffer0, uint16_t* buffer1,
                     const LinearPlan& plan, const LinearPasses<uint8_t>& passes) {
    resizeLinear(src, dst, srcStep, dstStep, dstCols, dstRows, rowOffsets, colIndices, rowWeights, colWeights,
                 buffer0, buffer1, plan, passes);
}
void ResizeLinear_16u(const uint16_t* src, uint16_t* dst, int32_t srcStep, int32_t dstStep, int32_t dstCols,
                      int32_t dstRows, const int32_t* rowOffsets, const int32_t* colIndices,
                      const int16_t* rowWeights, const int16_t* colWeights, uint16_t* buffer0, uint16_t* buffer1,
                      const LinearPlan& plan, const LinearPasses<uint16_t>& passes) {
    resizeLinear(src, dst, srcStep, dstStep, dstCols, dstRows, rowOffsets, colIndices, rowWeights, colWeights,
                 buffer0, buffer1, plan, passes);
}

void fillDoubledRightWeights(const int16_t* colWeights, int32_t dstCols, int16_t* rightWeights) {
    for (int32_t k = 0; k < dstCols; ++k) {
        // The index is widened before it is doubled, so 2k cannot overflow 32 bits on very wide
        // rows.
        const int32_t b = colWeights[2 * ptrdiff_t{k} + 1];
        // The largest weight that can be doubled is 16383, giving 32766; 16384 would give 32768,
        // one more than int16_t holds.
        rightWeights[k] = static_cast<int16_t>(b < kLinearWhole ? 2 * b : 32767);
    }
}

// All pointers are those of the whole row, not moved to the tail. For 37 columns of which vector
// steps did 32, the caller passes from = 32 and dstCols = 37, and columns 32 to 36 are computed.
void linearRowTail(const uint8_t* srcRow, int32_t from, int32_t dstCols, const int32_t* colIndices,
                   const int16_t* colWeights, uint16_t* out) {
    linearRow(srcRow, from, dstCols, colIndices, colWeights, out);
}
void linearRowTail(const uint16_t* srcRow, int32_t from, int32_t dstCols, const int32_t* colIndices,
                   const int16_t* colWeights, uint16_t* out) {
    linearRow(srcRow, from, dstCols, colIndices, colWeights, out);
}
// dstRow is the start of the row; linearBlend moves it to column `from` itself, so a caller that
// moved it too would write too far right.
void linearBlendTail(uint8_t* dstRow, int32_t from, int32_t dstCols, int32_t wy, const uint16_t* upper,
                     const uint16_t* lower) {
    linearBlend(dstRow, from, dstCols, wy, upper, lower);
}
void linearBlendTail(uint16_t* dstRow, int32_t from, int32_t dstCols, int32_t wy, const uint16_t* upper,
                     const uint16_t* lower) {
    linearBlend(dstRow, from, dstCols, wy, upper, lower);
}
// Computes both row values again from the source for the tail columns, so it does not depend on
// what the vector steps left in the buffers.
void linearPairTail(const uint8_t* upperRow, const uint8_t* lowerRow, uint8_t* dstRow, int32_t from, int32_t dstCols,
                    int32_t wy, const int32_t* colIndices, const int16_t* colWeights, uint16_t* upper,
                    uint16_t* lower) {
    linearPair(upperRow, lowerRow, dstRow, from, dstCols, wy, colIndices, colWeights, upper, lower);
}
void linearPairTail(const uint16_t* upperRow, const uint16_t* lowerRow, uint16_t* dstRow, int32_t from,
                    int32_t dstCols, int32_t wy, const int32_t* colIndices, const int16_t* colWeights,
                    uint16_t* upper, uint16_t* lower) {
    linearPair(upperRow, lowerRow, dstRow, from, dstCols, wy, colIndices, colWeights, upper, lower);
}

// ---- The baseline entries of the kernel table ----

void baseline::linearRow8u(const uint8_t* srcRow, int32_t dstCols, const int32_t* colIndices,
                           const int16_t* colWeights, const LinearPlan&, uint16_t* out) {
    // Covers the whole row from column 0. The plan parameter is unnamed because the scalar pass
    // works from the index and weight tables alone, so this entry also serves calls with no lane
    // plan.
    linearRow(srcRow, 0, dstCols, colIndices, colWeights, out);
}
void baseline::linearRow16u(const uint16_t* srcRow, int32_t dstCols, const int32_t* colIndices,
                            const int16_t* colWeights, const LinearPlan&, uint16_t* out) {
    linearRow(srcRow, 0, dstCols, colIndices, colWeights, out);
}
void baseline::linearBlend8u(uint8_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper,
                             const uint16_t* lower) {
    vec::linearBlend8u<BaselineVectors>(dstRow, dstCols, wy, upper, lower);
}
void baseline::linearBlend16u(uint16_t* dstRow, int32_t dstCols, int32_t wy, const uint16_t* upper,
                              const uint16_t* lower) {
    vec::linearBlend16u<BaselineVectors>(dstRow, dstCols, wy, upper, lower);
}
void baseline::linearPair8u(const uint8_t* upperRow, const uint8_t* lowerRow, uint8_t* dstRow, int32_t dstCols,
                            int32_t wy, const int32_t* colIndices, const int16_t* colWeights, const LinearPlan&,
                            uint16_t* upper, uint16_t* lower) {
    // Unlike linearPair, only the rows are scalar here; the blend is the vector one. It takes its
    // input from memory, so both buffers are filled whatever keepRows says.
    linearRow(upperRow, 0, dstCols, colIndices, colWeights, upper);
    linearRow(lowerRow, 0, dstCols, colIndices, colWeights, lower);
    baseline::linearBlend8u(dstRow, dstCols, wy, upper, lower);
}
void baseline::linearPair16u(const uint16_t* upperRow, const uint16_t* lowerRow, uint16_t* dstRow, int32_t dstCols,
                             int32_t wy, const int32_t* colIndices, const int16_t* colWeights, const LinearPlan&,
                             uint16_t* upper, uint16_t* lower) {
    // The same order as for 8u: both buffers complete first, then the blend over the whole row.
    linearRow(upperRow, 0, dstCols, colIndices, colWeights, upper);
    linearRow(lowerRow, 0, dstCols, colIndices, colWeights, lower);
    baseline::linearBlend16u(dstRow, dstCols, wy, upper, lower);
}

}  // namespace kelvor
