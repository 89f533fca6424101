// The general engine's entry: argument checks in their documented order, the plan, the tables
// in scratch (each released on every path by its ScratchBuffer), one kernel call. The run is a
// template over the pixel type; ResizeGeneral_8u and ResizeGeneral_16u are its two instances.
#include <cstddef>

#include "resize/general/resize_general_internal.h"
#include "resize/general/resize_kernel_table.h"

namespace kelvor {
namespace {

// The named kernels of each pixel type.
template <typename T> struct GeneralKernels;
// The kernels are compile-time constants, so the pixel type alone picks them. The primary template
// is only declared, so a run over any other pixel type fails to compile.
template <> struct GeneralKernels<uint8_t> {
    static constexpr auto nearest = ResizeNearest_8u;
    static constexpr auto linear = ResizeLinear_8u;
    static constexpr auto cubic = ResizeCubic_8u;
};
template <> struct GeneralKernels<uint16_t> {
    static constexpr auto nearest = ResizeNearest_16u;
    static constexpr auto linear = ResizeLinear_16u;
    static constexpr auto cubic = ResizeCubic_16u;
};

// The pixels of one call: the source region's first pixel and the destination, with element steps.
template <typename T> struct GeneralImages {
    // For 16u this pointer may hold an odd address, because the region's row offset is counted in
    // bytes.
    const T* origin;
    T* dst;
    // Steps are in whole elements, already divided by the sample size: a 16u step of 201 bytes is
    // stored as 100.
    int32_t srcStep;
    int32_t dstStep;
};

template <typename T> constexpr int32_t elementBytesOf() { return int32_t(sizeof(T)); }

// Copies pixels by index, so it needs tables but no row buffers. The lane plans in t.passes point
// into the block of t.colIndices, so t has to outlive the kernel call.
template <typename T> Status runNearest(const GeneralImages<T>& im, const GeneralPlan& plan) {
    NearestTables t;
    if (buildNearestTables(plan, elementBytesOf<T>(), resizeKernels.lanePlans, t) != StatusOk)
        return StatusMemoryError;
    GeneralKernels<T>::nearest(im.origin, im.dst, im.srcStep, im.dstStep, plan.x.count, plan.y.count,
                               t.rowOffsets.as<int32_t>(), t.colIndices.as<int32_t>(), t.passes);
    return StatusOk;
}

template <typename T> Status runLinear(const GeneralImages<T>& im, const GeneralPlan& plan) {
    LinearTables t;
    if (buildLinearTables(plan, elementBytesOf<T>(), resizeKernels.lanePlans, t) != StatusOk)
        return StatusMemoryError;
    // The count is widened before the spare entries are added, so a count near 2^31 cannot
    // overflow. Both pixel types fit 16-bit row buffers: an 8u row value is at most 255 * 64 =
    // 16320, a 16u one at most 65535.
    ScratchBuffer upper(alignedAlloc16(int64_t{plan.x.count} + kRowBufferSpare));
    if (!upper) return StatusMemoryError;
    ScratchBuffer lower(alignedAlloc16(int64_t{plan.x.count} + kRowBufferSpare));
    if (!lower) return StatusMemoryError;
    GeneralKernels<T>::linear(im.origin, im.dst, im.srcStep, im.dstStep, plan.x.count, plan.y.count,
                              t.rowOffsets.as<int32_t>(), t.colIndices.as<int32_t>(),
                              t.rowWeights.as<int16_t>(), t.colWeights.as<int16_t>(),
                              upper.as<uint16_t>(), lower.as<uint16_t>(), t.passes);
    return StatusOk;
}

template <typename T> Status runCubic(const GeneralImages<T>& im, const GeneralPlan& plan) {
    CubicTables t;
    if (buildCubicTables(plan, elementBytesOf<T>(), resizeKernels.lanePlans, t) != StatusOk)
        return StatusMemoryError;
    ScratchBuffer window[4];  // the row buffers of source rows Y - 1 .. Y + 2
    // Each row is checked as soon as it is allocated, so the kernel never receives a null row
    // buffer.
    for (ScratchBuffer& row : window) {
        row.reset(alignedAlloc32(int64_t{plan.x.count} + kRowBufferSpare));
        if (!row) return StatusMemoryError;
    }
    GeneralKernels<T>::cubic(im.origin, im.dst, im.srcStep, im.dstStep, plan.x.count, plan.y.count,
                             t.rowOffsets.as<int32_t>(), t.colIndices.as<int32_t>(),
                             t.rowFractions.as<float>(), t.colFractions.as<float>(),
                             window[0].as<float>(), window[1].as<float>(), window[2].as<float>(),
                             window[3].as<float>(), t.passes);
    return StatusOk;
}

template <typename T>
Status resizeGeneral(const T* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, T* dst, int32_t dstStep,
                     ImageSize dstRoiSize, double xFactor, double yFactor, double xShift, double yShift,
                     Interpolation interpolation) {
    // When several arguments are bad, the first failing check decides the status, so reordering
    // these lines changes what callers see.
    if (!src || !dst) return StatusNullPointerError;
    if (srcSize.width < 1 || srcSize.height < 1) return StatusSizeError;
    if (srcStep < 1 || dstStep < 1) return StatusStepError;
    if (srcRoi.x < 0 || srcRoi.y < 0 || srcRoi.width < 1 || srcRoi.height < 1) return StatusSizeError;
    if (dstRoiSize.width < 1 || dstRoiSize.height < 1) return StatusSizeError;
    // Only the region's start is tested. A region that overhangs the image goes on and is cut back
    // by the plan: x = 90 with width 20 in an image 100 wide leaves 10 columns. This return also
    // comes before the factor and interpolation checks, so a bad factor goes unreported here.
    if (srcRoi.x >= srcSize.width || srcRoi.y >= srcSize.height) return StatusNoOperation;  // a warning
    // An infinite factor passes this test; destinationCount saturates it to the destination
    // region's length.
    if (!(xFactor > 0.0) || !(yFactor > 0.0)) return StatusResizeFactorError;              // NaN too
    if (interpolation != InterpolationNearest && interpolation != InterpolationLinear &&
        interpolation != InterpolationCubic)
        return StatusInterpolationError;

    const GeneralPlan plan =
        planGeneral(srcSize, srcRoi, dstRoiSize, xFactor, yFactor, xShift, yShift, interpolation);
    // The origin moves by the byte step (also for 16u); rows below it move by the element step.
    const auto* originBytes = reinterpret_cast<const unsigned char*>(src) + ptrdiff_t{srcRoi.y} * srcStep +
                              ptrdiff_t{srcRoi.x} * ptrdiff_t{elementBytesOf<T>()};
    // With a 16u step of 201 bytes and a region at x = 3, y = 2, the origin lies 2 * 201 + 3 * 2 =
    // 408 bytes in, while the row below it starts 100 elements, or 200 bytes, further on.
    const GeneralImages<T> images{reinterpret_cast<const T*>(originBytes), dst, elementStep<T>(srcStep),
                                  elementStep<T>(dstStep)};
    // The switch follows the plan's method, not the requested interpolation, because small images
    // fall back: cubic on an image 3 pixels wide runs as linear.
    switch (plan.method) {
        case ResizeMethod::Nearest: return runNearest(images, plan);
        case ResizeMethod::Linear: return runLinear(images, plan);
        case ResizeMethod::Cubic: return runCubic(images, plan);
    }
    return StatusOk;
}

}  // namespace

Status ResizeGeneral_8u(const uint8_t* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, uint8_t* dst,
                        int32_t dstStep, ImageSize dstRoiSize, double xFactor, double yFactor, double xShift,
                        double yShift, Interpolation interpolation) {
    return resizeGeneral(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoiSize, xFactor, yFactor, xShift, yShift,
                         interpolation);
}

// Both steps are byte counts here too, although the pointers are to 16-bit samples.
Status ResizeGeneral_16u(const uint16_t* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, uint16_t* dst,
                         int32_t dstStep, ImageSize dstRoiSize, double xFactor, double yFactor, double xShift,
                         double yShift, Interpolation interpolation) {
    return resizeGeneral(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoiSize, xFactor, yFactor, xShift, yShift,
                         interpolation);
}

}  // namespace kelvor
