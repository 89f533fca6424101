// ResizeGeneral: argument checks in their documented order, method fallback, trimming, the
// plan of both axes, scratch tables (each released on every path by its ScratchBuffer), one
// kernel call.
#include "resize/general/resize_general_internal.h"

#include <cstddef>

#include "memory/aligned_alloc.h"
#include "resize/general/resize_cubic.h"
#include "resize/general/resize_linear.h"
#include "resize/general/resize_nearest.h"
#include "resize/general/resize_kernel_table.h"

namespace kelvor {
namespace {

// Row buffers carry a few spare entries beyond the dstCols the kernels use.
constexpr int64_t kRowBufferSpare = 4;

// Where the row passes take lane plans (resizeKernels.lanePlans), the column tables carry what they need behind the scalar entries
// (the lane plan; for cubic also per-column factors), in the same scratch block. Up to this many
// columns: the extra bytes stay far below the allocator's limit, so a wide destination never
// fails an allocation that the scalar tables alone would get; wider ones run the scalar passes.
constexpr int32_t kVectorColumnLimit = 1 << 24;

// Bytes rounded up to whole 32-byte units, so that the part behind them starts aligned.
int64_t alignedBytes(int64_t bytes) { return (bytes + 31) & ~int64_t{31}; }

bool vectorPassesFor(int32_t dstCols) { return dstCols <= kVectorColumnLimit && resizeKernels.lanePlans; }

// What the kernel run of one call needs, worked out once by the engine.
struct ResizeJob {
    const void* origin;  // the source region's first pixel
    void* dst;
    int32_t srcStep;     // element steps
    int32_t dstStep;
    ElementKind kind;
    AxisPlan x;
    AxisPlan y;
    int32_t roiWidth;
    int32_t roiHeight;
    int32_t lastCol;     // the image's last column and row, counted from the region's first
    int32_t lastRow;
    ImageSize srcSize;
    ImageRect srcRoi;
};

template <typename T> const T* sourceOf(const ResizeJob& job) { return static_cast<const T*>(job.origin); }
template <typename T> T* destinationOf(const ResizeJob& job) { return static_cast<T*>(job.dst); }

// The method actually run is decided on the whole image: nearest below 2 pixels (no pair to
// blend), linear instead of cubic below 4 (no four pixels to fit).
ResizeMethod methodFor(Interpolation interpolation, ImageSize srcSize) {
    ResizeMethod method = interpolation == InterpolationNearest ? ResizeMethod::Nearest
                          : interpolation == InterpolationLinear ? ResizeMethod::Linear
                                                                 : ResizeMethod::Cubic;
    if (srcSize.width < 2 || srcSize.height < 2) method = ResizeMethod::Nearest;
    if ((srcSize.width < 4 || srcSize.height < 4) && method == ResizeMethod::Cubic) method = ResizeMethod::Linear;
    return method;
}

// A region that reaches past the image edge ends at the edge. Compared as width > size - x
// (size - x is 1 .. size here), never x + width > size, which could overflow.
int32_t trimmedLength(int32_t length, int32_t origin, int32_t imageLength) {
    return length > imageLength - origin ? imageLength - origin : length;
}

Status runNearest(const ResizeJob& job) {
    ScratchBuffer rowOffsets(alignedAlloc32(job.y.count));
    if (!rowOffsets) return StatusMemoryError;
    // The column indices; where the row passes take lane plans, followed by the lane plan (room for the
    // half-lane layout, which has more groups).
    const bool vector = vectorPassesFor(job.x.count);
    const bool bytes = job.kind == ElementKind::U8;
    const int64_t indexBytes = alignedBytes(4 * int64_t{job.x.count});
    const LaneLayout& full = bytes ? kNearestLanes8u : kNearestLanes16u;
    const LaneLayout& half = bytes ? kNearestHalfLanes8u : kNearestHalfLanes16u;
    const int64_t colTableBytes = vector ? indexBytes + lanePlanBytes(job.x.count, half) : 4 * int64_t{job.x.count};
    ScratchBuffer colIndices(alignedAlloc32(colTableBytes / 4));
    if (!colIndices) return StatusMemoryError;
    fillNearestTable(job.y, job.roiHeight, rowOffsets.as<int32_t>());
    fillNearestTable(job.x, job.roiWidth, colIndices.as<int32_t>());
    NearestVector passes;
    if (vector) {
        unsigned char* storage = colIndices.as<unsigned char>() + indexBytes;
        passes.lanes = buildLanePlan(storage, colIndices.as<int32_t>(), job.x.count, bytes ? 1 : 2, full);
        if (passes.lanes.groups == 0)
            passes.lanes = buildLanePlan(storage, colIndices.as<int32_t>(), job.x.count, bytes ? 1 : 2, half);
    }

    if (job.kind == ElementKind::U8) {
        ResizeNearest_8u(sourceOf<uint8_t>(job), destinationOf<uint8_t>(job), job.srcStep, job.dstStep, job.x.count,
                         job.y.count, rowOffsets.as<int32_t>(), colIndices.as<int32_t>(), passes);
    } else {
        ResizeNearest_16u(sourceOf<uint16_t>(job), destinationOf<uint16_t>(job), job.srcStep, job.dstStep,
                          job.x.count, job.y.count, rowOffsets.as<int32_t>(), colIndices.as<int32_t>(), passes);
    }
    return StatusOk;
}

Status runLinear(const ResizeJob& job) {
    ScratchBuffer rowOffsets(alignedAlloc32(job.y.count));
    if (!rowOffsets) return StatusMemoryError;
    ScratchBuffer colIndices(alignedAlloc32(job.x.count));
    if (!colIndices) return StatusMemoryError;
    ScratchBuffer rowWeights(alignedAlloc16(job.y.count));
    if (!rowWeights) return StatusMemoryError;
    // The weight pairs; where the row passes take lane plans, followed by the right weights on their own
    // (the 8u horizontal pass takes them so) and the lane plan.
    const bool vector = vectorPassesFor(job.x.count);
    const bool bytes = job.kind == ElementKind::U8;
    const int64_t pairBytes = 4 * int64_t{job.x.count};
    const int64_t rightBytes = alignedBytes(2 * int64_t{job.x.count});
    const LaneLayout& layout = bytes ? kLinearLanes8u : kLinearLanes16u;
    const int64_t colTableBytes =
        vector ? alignedBytes(pairBytes) + rightBytes + lanePlanBytes(job.x.count, layout) : pairBytes;
    ScratchBuffer colWeights(alignedAlloc16(colTableBytes / 2));
    if (!colWeights) return StatusMemoryError;
    fillLinearRows(job.y, job.lastRow, rowOffsets.as<int32_t>(), rowWeights.as<int16_t>());
    fillLinearCols(job.x, job.lastCol, colIndices.as<int32_t>(), colWeights.as<int16_t>());
    LinearVector passes;
    if (vector) {
        unsigned char* extra = colWeights.as<unsigned char>() + alignedBytes(pairBytes);
        auto* right = reinterpret_cast<int16_t*>(extra);
        if (bytes)
            fillDoubledRightWeights(colWeights.as<int16_t>(), job.x.count, right);
        passes.rightWeights = right;
        passes.lanes = buildLanePlan(extra + rightBytes, colIndices.as<int32_t>(), job.x.count, bytes ? 1 : 2, layout);
    }
    ScratchBuffer buffer0(alignedAlloc16(int64_t{job.x.count} + kRowBufferSpare));
    if (!buffer0) return StatusMemoryError;
    ScratchBuffer buffer1(alignedAlloc16(int64_t{job.x.count} + kRowBufferSpare));
    if (!buffer1) return StatusMemoryError;

    if (job.kind == ElementKind::U8) {
        ResizeLinear_8u(sourceOf<uint8_t>(job), destinationOf<uint8_t>(job), job.srcStep, job.dstStep, job.x.count,
                        job.y.count, rowOffsets.as<int32_t>(), colIndices.as<int32_t>(), rowWeights.as<int16_t>(),
                        colWeights.as<int16_t>(), buffer0.as<uint16_t>(), buffer1.as<uint16_t>(), passes);
    } else {
        ResizeLinear_16u(sourceOf<uint16_t>(job), destinationOf<uint16_t>(job), job.srcStep, job.dstStep,
                         job.x.count, job.y.count, rowOffsets.as<int32_t>(), colIndices.as<int32_t>(),
                         rowWeights.as<int16_t>(), colWeights.as<int16_t>(), buffer0.as<uint16_t>(),
                         buffer1.as<uint16_t>(), passes);
    }
    return StatusOk;
}

Status runCubic(const ResizeJob& job) {
    ScratchBuffer rowOffsets(alignedAlloc32(job.y.count));
    if (!rowOffsets) return StatusMemoryError;
    ScratchBuffer colIndices(alignedAlloc32(job.x.count));
    if (!colIndices) return StatusMemoryError;
    ScratchBuffer rowFractions(alignedAlloc32(job.y.count));
    if (!rowFractions) return StatusMemoryError;
    // The fractions; where the row passes take lane plans, followed by the column factors and the lane plan.
    const bool vector = vectorPassesFor(job.x.count);
    const int64_t fractionBytes = 4 * int64_t{job.x.count};
    const int64_t factorBytes = alignedBytes(8 * int64_t{job.x.count});
    const int64_t colTableBytes =
        vector ? alignedBytes(fractionBytes) + 3 * factorBytes + lanePlanBytes(job.x.count, kCubicLanes) : fractionBytes;
    ScratchBuffer colFractions(alignedAlloc32((colTableBytes + 3) / 4));
    if (!colFractions) return StatusMemoryError;
    fillCubicTable(job.y, job.srcRoi.y, job.srcSize.height, rowOffsets.as<int32_t>(), rowFractions.as<float>());
    fillCubicTable(job.x, job.srcRoi.x, job.srcSize.width, colIndices.as<int32_t>(), colFractions.as<float>());
    CubicVector passes;
    if (vector) {
        unsigned char* extra = colFractions.as<unsigned char>() + alignedBytes(fractionBytes);
        auto* factors = reinterpret_cast<double*>(extra);
        const ptrdiff_t stride = factorBytes / 8;
        cubicFactors(colFractions.as<float>(), job.x.count, factors, factors + stride, factors + 2 * stride);
        passes.s = factors;
        passes.q = factors + stride;
        passes.r = factors + 2 * stride;
        passes.lanes = buildLanePlan(extra + 3 * factorBytes, colIndices.as<int32_t>(), job.x.count,
                                     job.kind == ElementKind::U8 ? 1 : 2, kCubicLanes);
    }
    ScratchBuffer buffers[4];
    for (ScratchBuffer& buffer : buffers) {
        buffer.reset(alignedAlloc32(int64_t{job.x.count} + kRowBufferSpare));
        if (!buffer) return StatusMemoryError;
    }

    if (job.kind == ElementKind::U8) {
        ResizeCubic_8u(sourceOf<uint8_t>(job), destinationOf<uint8_t>(job), job.srcStep, job.dstStep, job.x.count,
                       job.y.count, rowOffsets.as<int32_t>(), colIndices.as<int32_t>(), rowFractions.as<float>(),
                       colFractions.as<float>(), buffers[0].as<float>(), buffers[1].as<float>(),
                       buffers[2].as<float>(), buffers[3].as<float>(), passes);
    } else {
        ResizeCubic_16u(sourceOf<uint16_t>(job), destinationOf<uint16_t>(job), job.srcStep, job.dstStep,
                        job.x.count, job.y.count, rowOffsets.as<int32_t>(), colIndices.as<int32_t>(),
                        rowFractions.as<float>(), colFractions.as<float>(), buffers[0].as<float>(),
                        buffers[1].as<float>(), buffers[2].as<float>(), buffers[3].as<float>(), passes);
    }
    return StatusOk;
}

}  // namespace

Status ResizeGeneral(const void* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, void* dst,
                     int32_t dstStep, ImageSize dstRoiSize, double xFactor, double yFactor, double xShift,
                     double yShift, ElementKind elementKind, Interpolation interpolation) {
    if (!src || !dst) return StatusNullPointerError;
    if (srcSize.width < 1 || srcSize.height < 1) return StatusSizeError;
    if (srcStep < 1 || dstStep < 1) return StatusStepError;
    if (srcRoi.x < 0 || srcRoi.y < 0 || srcRoi.width < 1 || srcRoi.height < 1) return StatusSizeError;
    if (dstRoiSize.width < 1 || dstRoiSize.height < 1) return StatusSizeError;
    if (srcRoi.x >= srcSize.width || srcRoi.y >= srcSize.height) return StatusNoOperation;  // a warning
    if (!(xFactor > 0.0) || !(yFactor > 0.0)) return StatusResizeFactorError;              // NaN too
    if (interpolation != InterpolationNearest && interpolation != InterpolationLinear &&
        interpolation != InterpolationCubic)
        return StatusInterpolationError;

    const ResizeMethod method = methodFor(interpolation, srcSize);
    const int32_t roiWidth = trimmedLength(srcRoi.width, srcRoi.x, srcSize.width);
    const int32_t roiHeight = trimmedLength(srcRoi.height, srcRoi.y, srcSize.height);
    // The origin moves by the byte step (also for 16u); rows below it move by the element step.
    const ptrdiff_t elementBytes = elementKind == ElementKind::U8 ? 1 : 2;
    const void* origin = static_cast<const unsigned char*>(src) + ptrdiff_t{srcRoi.y} * srcStep +
                         ptrdiff_t{srcRoi.x} * elementBytes;
    const bool bytes = elementKind == ElementKind::U8;

    const ResizeJob job{
        origin,
        dst,
        bytes ? elementStep<uint8_t>(srcStep) : elementStep<uint16_t>(srcStep),
        bytes ? elementStep<uint8_t>(dstStep) : elementStep<uint16_t>(dstStep),
        elementKind,
        planAxis(method, roiWidth, xFactor, dstRoiSize.width, xShift),
        planAxis(method, roiHeight, yFactor, dstRoiSize.height, yShift),
        roiWidth,
        roiHeight,
        srcSize.width - 1 - srcRoi.x,
        srcSize.height - 1 - srcRoi.y,
        srcSize,
        srcRoi,
    };
    switch (method) {
        case ResizeMethod::Nearest: return runNearest(job);
        case ResizeMethod::Linear: return runLinear(job);
        case ResizeMethod::Cubic: return runCubic(job);
    }
    return StatusOk;
}

}  // namespace kelvor
