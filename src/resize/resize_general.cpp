// ResizeGeneral: argument checks in their documented order, method fallback, trimming, the
// plan of both axes, scratch tables (each released on every path by its ScratchBuffer), one
// kernel call.
#include "resize_general.h"

#include <cstddef>

#include "memory/aligned_alloc.h"
#include "resize_cubic.h"
#include "resize_linear.h"
#include "resize_mapping.h"
#include "resize_nearest.h"
#include "resize_pixel.h"
#include "resize_tables.h"

namespace kelvor {
namespace {

// Row buffers carry a few spare entries beyond the dstCols the kernels use.
constexpr int64_t kRowBufferSpare = 4;

// What the kernel run of one call needs, worked out once by the engine.
struct ResizeJob {
    // Held untyped so that one job type serves both pixel types; kind tells the run functions
    // which cast is valid.
    const void* origin;  // the source region's first pixel
    void* dst;
    int32_t srcStep;     // element steps
    int32_t dstStep;
    ElementKind kind;
    AxisPlan x;
    AxisPlan y;
    // Lengths after trimming to the image. Only the nearest tables use them as their limit.
    int32_t roiWidth;
    int32_t roiHeight;
    // These can exceed roiWidth - 1 and roiHeight - 1, because linear may read image pixels beyond
    // the region. With width 100 and a region at x = 10 of width 20, lastCol is 89 while roiWidth
    // is 20.
    int32_t lastCol;     // the image's last column and row, counted from the region's first
    int32_t lastRow;
    // Cubic needs the whole image size and the region origin to recognise the image's first and
    // last pixels.
    ImageSize srcSize;
    ImageRect srcRoi;
};

// The cast is unchecked: T must match job.kind, which each run function tests before calling.
template <typename T> const T* sourceOf(const ResizeJob& job) { return static_cast<const T*>(job.origin); }
template <typename T> T* destinationOf(const ResizeJob& job) { return static_cast<T*>(job.dst); }

// The method actually run is decided on the whole image: nearest below 2 pixels (no pair to
// blend), linear instead of cubic below 4 (no four pixels to fit).
ResizeMethod methodFor(Interpolation interpolation, ImageSize srcSize) {
    // Anything other than nearest or linear becomes cubic here, so the selector must have been
    // validated before this call.
    ResizeMethod method = interpolation == InterpolationNearest ? ResizeMethod::Nearest
                          : interpolation == InterpolationLinear ? ResizeMethod::Linear
                                                                 : ResizeMethod::Cubic;
    // A 1 x 3 image asked for cubic becomes nearest here and the next test leaves it alone; a 3 x
    // 100 image passes this test and drops to linear in the next.
    if (srcSize.width < 2 || srcSize.height < 2) method = ResizeMethod::Nearest;
    if ((srcSize.width < 4 || srcSize.height < 4) && method == ResizeMethod::Cubic) method = ResizeMethod::Linear;
    return method;
}

// A region that reaches past the image edge ends at the edge. Compared as width > size - x
// (size - x is 1 .. size here), never x + width > size, which could overflow.
int32_t trimmedLength(int32_t length, int32_t origin, int32_t imageLength) {
    // Needs origin < imageLength, or the result would be zero or negative. Length 20 at origin 90
    // of 100 gives 10.
    return length > imageLength - origin ? imageLength - origin : length;
}

// Like the other two run functions, takes every block before calling the kernel, so a memory error
// leaves the destination unwritten.
Status runNearest(const ResizeJob& job) {
    ScratchBuffer rowOffsets(alignedAlloc32(job.y.count));
    if (!rowOffsets) return StatusMemoryError;
    ScratchBuffer colIndices(alignedAlloc32(job.x.count));
    if (!colIndices) return StatusMemoryError;
    // The limit is the trimmed region's last row or column, unlike linear and cubic, which are
    // limited by the image's edge.
    fillNearestTable(job.y, job.roiHeight, rowOffsets.as<int32_t>());
    fillNearestTable(job.x, job.roiWidth, colIndices.as<int32_t>());

    if (job.kind == ElementKind::U8) {
        ResizeNearest_8u(sourceOf<uint8_t>(job), destinationOf<uint8_t>(job), job.srcStep, job.dstStep, job.x.count,
                         job.y.count, rowOffsets.as<int32_t>(), colIndices.as<int32_t>());
    } else {
        ResizeNearest_16u(sourceOf<uint16_t>(job), destinationOf<uint16_t>(job), job.srcStep, job.dstStep,
                          job.x.count, job.y.count, rowOffsets.as<int32_t>(), colIndices.as<int32_t>());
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
    // Each column stores a pair, the left weight and then the right. The count is widened before
    // doubling, since 2 * count can pass the int32_t range.
    ScratchBuffer colWeights(alignedAlloc16(2 * int64_t{job.x.count}));
    if (!colWeights) return StatusMemoryError;
    // A coordinate on the last pixel yields index last - 1 with the whole weight on the right. If
    // the region starts on the image's last column, lastCol is 0 and the index is -1, which is
    // still inside the image because methodFor lets linear run only with at least 2 pixels each
    // way.
    fillLinearRows(job.y, job.lastRow, rowOffsets.as<int32_t>(), rowWeights.as<int16_t>());
    fillLinearCols(job.x, job.lastCol, colIndices.as<int32_t>(), colWeights.as<int16_t>());
    ScratchBuffer buffer0(alignedAlloc16(int64_t{job.x.count} + kRowBufferSpare));
    if (!buffer0) return StatusMemoryError;
    ScratchBuffer buffer1(alignedAlloc16(int64_t{job.x.count} + kRowBufferSpare));
    if (!buffer1) return StatusMemoryError;

    if (job.kind == ElementKind::U8) {
        ResizeLinear_8u(sourceOf<uint8_t>(job), destinationOf<uint8_t>(job), job.srcStep, job.dstStep, job.x.count,
                        job.y.count, rowOffsets.as<int32_t>(), colIndices.as<int32_t>(), rowWeights.as<int16_t>(),
                        colWeights.as<int16_t>(), buffer0.as<uint16_t>(), buffer1.as<uint16_t>());
    } else {
        ResizeLinear_16u(sourceOf<uint16_t>(job), destinationOf<uint16_t>(job), job.srcStep, job.dstStep,
                         job.x.count, job.y.count, rowOffsets.as<int32_t>(), colIndices.as<int32_t>(),
                         rowWeights.as<int16_t>(), colWeights.as<int16_t>(), buffer0.as<uint16_t>(),
                         buffer1.as<uint16_t>());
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
    ScratchBuffer colFractions(alignedAlloc32(job.x.count));
    if (!colFractions) return StatusMemoryError;
    // Indices count from the region's first pixel, but edge cases are decided in image positions.
    // For width 10 and region x = 4, coordinate 4.25 truncates to 4, image column 8, the last but
    // one; the index becomes 3 and t 1.25, so the four pixels are image columns 6 .. 9.
    fillCubicTable(job.y, job.srcRoi.y, job.srcSize.height, rowOffsets.as<int32_t>(), rowFractions.as<float>());
    fillCubicTable(job.x, job.srcRoi.x, job.srcSize.width, colIndices.as<int32_t>(), colFractions.as<float>());
    // One buffer for each source row of the four-row window, holding that row's horizontally
    // interpolated values as floats.
    ScratchBuffer buffers[4];
    for (ScratchBuffer& buffer : buffers) {
        buffer.reset(alignedAlloc32(int64_t{job.x.count} + kRowBufferSpare));
        if (!buffer) return StatusMemoryError;
    }

    if (job.kind == ElementKind::U8) {
        ResizeCubic_8u(sourceOf<uint8_t>(job), destinationOf<uint8_t>(job), job.srcStep, job.dstStep, job.x.count,
                       job.y.count, rowOffsets.as<int32_t>(), colIndices.as<int32_t>(), rowFractions.as<float>(),
                       colFractions.as<float>(), buffers[0].as<float>(), buffers[1].as<float>(),
                       buffers[2].as<float>(), buffers[3].as<float>());
    } else {
        ResizeCubic_16u(sourceOf<uint16_t>(job), destinationOf<uint16_t>(job), job.srcStep, job.dstStep,
                        job.x.count, job.y.count, rowOffsets.as<int32_t>(), colIndices.as<int32_t>(),
                        rowFractions.as<float>(), colFractions.as<float>(), buffers[0].as<float>(),
                        buffers[1].as<float>(), buffers[2].as<float>(), buffers[3].as<float>());
    }
    return StatusOk;
}

}  // namespace

Status ResizeGeneral(const void* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, void* dst,
                     int32_t dstStep, ImageSize dstRoiSize, double xFactor, double yFactor, double xShift,
                     double yShift, ElementKind elementKind, Interpolation interpolation) {
    // The order of the checks decides which status a call with several bad arguments gets.
    if (!src || !dst) return StatusNullPointerError;
    if (srcSize.width < 1 || srcSize.height < 1) return StatusSizeError;
    if (srcStep < 1 || dstStep < 1) return StatusStepError;
    // With the check for an origin past the image below, this puts the origin inside the image, as
    // trimmedLength and the origin arithmetic require.
    if (srcRoi.x < 0 || srcRoi.y < 0 || srcRoi.width < 1 || srcRoi.height < 1) return StatusSizeError;
    if (dstRoiSize.width < 1 || dstRoiSize.height < 1) return StatusSizeError;
    // Comes before the factor and selector checks, so a region wholly outside the image gives this
    // status even with a NaN factor.
    if (srcRoi.x >= srcSize.width || srcRoi.y >= srcSize.height) return StatusNoOperation;  // a warning
    if (!(xFactor > 0.0) || !(yFactor > 0.0)) return StatusResizeFactorError;              // NaN too
    // The super-sampling selector is refused here too, when a factor of 1.0 or more sends it to
    // this engine.
    if (interpolation != InterpolationNearest && interpolation != InterpolationLinear &&
        interpolation != InterpolationCubic)
        return StatusInterpolationError;

    // Uses the image size, not the region's: a 1 x 1 region of a large image can still run cubic,
    // with neighbours from outside the region.
    const ResizeMethod method = methodFor(interpolation, srcSize);
    const int32_t roiWidth = trimmedLength(srcRoi.width, srcRoi.x, srcSize.width);
    const int32_t roiHeight = trimmedLength(srcRoi.height, srcRoi.y, srcSize.height);
    // The origin moves by the byte step (also for 16u); rows below it move by the element step.
    const ptrdiff_t elementBytes = elementKind == ElementKind::U8 ? 1 : 2;
    // For 16u with a byte step of 200, region (3, 2) starts at byte 2 * 200 + 3 * 2 = 406.
    const void* origin = static_cast<const unsigned char*>(src) + ptrdiff_t{srcRoi.y} * srcStep +
                         ptrdiff_t{srcRoi.x} * elementBytes;
    const bool bytes = elementKind == ElementKind::U8;

    // Initialised by position, so the values must follow the member order of ResizeJob; two
    // swapped int32_t values would still compile.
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
