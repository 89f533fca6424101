// The two resize exports and the general engine's entry. Super-sampling shrinks (selector 8
// with both factors below 1.0) go to the super-sampling driver; every other call, selector 8
// with a factor of 1.0 or more included, goes to the general engine, which refuses what it
// cannot do. A NaN factor fails the comparison and so reaches the general engine, which reports
// it. The general engine's entry: argument checks in their documented order, the plan, the
// tables in scratch (each released on every path by its ScratchBuffer), one kernel call; a
// template over the pixel type, ResizeGeneral_8u and ResizeGeneral_16u its two instances.
#include <cstddef>

#include "common/fp_env.h"
#include "frame/generic_ops.h"
#include "frame/kernel_tables.h"
#include "resize/general/resize_kernel_table.h"
#include "resize/general/resize_general_internal.h"
#include "resize/super/super_sample_internal.h"
#include "resize/super/super_sample_kernel_table.h"

namespace kelvor {

// ---- The general engine

namespace {

// The kernels of each pixel type and the passes each call runs, chosen once from the kernel table
// `k`: the row passes of the table where the call has a lane plan, else the baseline's scalar
// ones. A table whose row passes are the baseline's takes no lane plans at all.
template <typename T> struct GeneralKernels;
template <> struct GeneralKernels<uint8_t> {
    static constexpr auto nearest = ResizeNearest_8u;
    static constexpr auto linear = ResizeLinear_8u;
    static constexpr auto cubic = ResizeCubic_8u;
    static bool nearestLanes(const ResizeKernels& k) { return k.nearestRow8u != &baseline::nearestRow8u; }
    static bool linearLanes(const ResizeKernels& k) { return k.linearRow8u != &baseline::linearRow8u; }
    static bool cubicLanes(const ResizeKernels& k) { return k.cubicRow8u != &baseline::cubicRow8u; }
    static NearestRowFn<uint8_t>* nearestRow(const ResizeKernels& k, bool lanes) {
        return lanes ? k.nearestRow8u : &baseline::nearestRow8u;
    }
    static LinearPasses<uint8_t> linearPasses(const ResizeKernels& k, bool lanes) {
        if (lanes) return {k.linearRow8u, k.linearPair8u, k.linearBlend8u};
        return {&baseline::linearRow8u, &baseline::linearPair8u, k.linearBlend8u};
    }
    static CubicPasses<uint8_t> cubicPasses(const ResizeKernels& k, bool lanes) {
        return {lanes ? k.cubicRow8u : &baseline::cubicRow8u, k.cubicBlend8u, k.cubicBlendRows8u};
    }
};
template <> struct GeneralKernels<uint16_t> {
    static constexpr auto nearest = ResizeNearest_16u;
    static constexpr auto linear = ResizeLinear_16u;
    static constexpr auto cubic = ResizeCubic_16u;
    static bool nearestLanes(const ResizeKernels& k) { return k.nearestRow16u != &baseline::nearestRow16u; }
    static bool linearLanes(const ResizeKernels& k) { return k.linearRow16u != &baseline::linearRow16u; }
    static bool cubicLanes(const ResizeKernels& k) { return k.cubicRow16u != &baseline::cubicRow16u; }
    static NearestRowFn<uint16_t>* nearestRow(const ResizeKernels& k, bool lanes) {
        return lanes ? k.nearestRow16u : &baseline::nearestRow16u;
    }
    static LinearPasses<uint16_t> linearPasses(const ResizeKernels& k, bool lanes) {
        if (lanes) return {k.linearRow16u, k.linearPair16u, k.linearBlend16u};
        return {&baseline::linearRow16u, &baseline::linearPair16u, k.linearBlend16u};
    }
    static CubicPasses<uint16_t> cubicPasses(const ResizeKernels& k, bool lanes) {
        return {lanes ? k.cubicRow16u : &baseline::cubicRow16u, k.cubicBlend16u, k.cubicBlendRows16u};
    }
};

// The pixels of one call: the source region's first pixel and the destination, with element steps.
template <typename T> struct GeneralImages {
    const T* origin;
    T* dst;
    int32_t srcStep;
    int32_t dstStep;
};

template <typename T> constexpr int32_t elementBytesOf() { return int32_t(sizeof(T)); }

template <typename T> Status runNearest(const GeneralImages<T>& im, const GeneralPlan& plan, const ResizeKernels& k) {
    using Kernels = GeneralKernels<T>;
    NearestTables t;
    if (buildNearestTables(plan, elementBytesOf<T>(), Kernels::nearestLanes(k), t) != StatusOk)
        return StatusMemoryError;
    Kernels::nearest(im.origin, im.dst, im.srcStep, im.dstStep, plan.x.count, plan.y.count, t.rowOffsets.as<int32_t>(),
                     t.colIndices.as<int32_t>(), t.passes, Kernels::nearestRow(k, t.passes.lanes.groups > 0));
    return StatusOk;
}

template <typename T> Status runLinear(const GeneralImages<T>& im, const GeneralPlan& plan, const ResizeKernels& k) {
    using Kernels = GeneralKernels<T>;
    LinearTables t;
    if (buildLinearTables(plan, elementBytesOf<T>(), Kernels::linearLanes(k), t) != StatusOk)
        return StatusMemoryError;
    ScratchBuffer upper(alignedAlloc16(int64_t{plan.x.count} + kRowBufferSpare));
    if (!upper) return StatusMemoryError;
    ScratchBuffer lower(alignedAlloc16(int64_t{plan.x.count} + kRowBufferSpare));
    if (!lower) return StatusMemoryError;
    Kernels::linear(im.origin, im.dst, im.srcStep, im.dstStep, plan.x.count, plan.y.count, t.rowOffsets.as<int32_t>(),
                    t.colIndices.as<int32_t>(), t.rowWeights.as<int16_t>(), t.colWeights.as<int16_t>(),
                    upper.as<uint16_t>(), lower.as<uint16_t>(), t.passes,
                    Kernels::linearPasses(k, t.passes.lanes.groups > 0));
    return StatusOk;
}

template <typename T> Status runCubic(const GeneralImages<T>& im, const GeneralPlan& plan, const ResizeKernels& k) {
    using Kernels = GeneralKernels<T>;
    CubicTables t;
    if (buildCubicTables(plan, elementBytesOf<T>(), Kernels::cubicLanes(k), t) != StatusOk)
        return StatusMemoryError;
    ScratchBuffer window[4];  // the row buffers of source rows Y - 1 .. Y + 2
    for (ScratchBuffer& row : window) {
        row.reset(alignedAlloc32(int64_t{plan.x.count} + kRowBufferSpare));
        if (!row) return StatusMemoryError;
    }
    Kernels::cubic(im.origin, im.dst, im.srcStep, im.dstStep, plan.x.count, plan.y.count, t.rowOffsets.as<int32_t>(),
                   t.colIndices.as<int32_t>(), t.rowFractions.as<float>(), t.colFractions.as<float>(),
                   window[0].as<float>(), window[1].as<float>(), window[2].as<float>(), window[3].as<float>(),
                   t.passes, Kernels::cubicPasses(k, t.passes.lanes.groups > 0));
    return StatusOk;
}

template <typename T>
Status resizeGeneral(const T* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, T* dst, int32_t dstStep,
                     ImageSize dstRoiSize, double xFactor, double yFactor, Interpolation interpolation) {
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

    const GeneralPlan plan = planGeneral(srcSize, srcRoi, dstRoiSize, xFactor, yFactor, interpolation);
    // The origin moves by the byte step (also for 16u); rows below it move by the element step.
    const auto* originBytes = reinterpret_cast<const unsigned char*>(src) + ptrdiff_t{srcRoi.y} * srcStep +
                              ptrdiff_t{srcRoi.x} * ptrdiff_t{elementBytesOf<T>()};
    const GeneralImages<T> images{reinterpret_cast<const T*>(originBytes), dst, elementStep<T>(srcStep),
                                  elementStep<T>(dstStep)};
    switch (plan.method) {
        case ResizeMethod::Nearest: return runNearest(images, plan, resizeKernels);
        case ResizeMethod::Linear: return runLinear(images, plan, resizeKernels);
        case ResizeMethod::Cubic: return runCubic(images, plan, resizeKernels);
    }
    return StatusOk;
}

}  // namespace

Status ResizeGeneral_8u(const uint8_t* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, uint8_t* dst,
                        int32_t dstStep, ImageSize dstRoiSize, double xFactor, double yFactor,
                        Interpolation interpolation) {
    return resizeGeneral(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoiSize, xFactor, yFactor, interpolation);
}

Status ResizeGeneral_16u(const uint16_t* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, uint16_t* dst,
                         int32_t dstStep, ImageSize dstRoiSize, double xFactor, double yFactor,
                         Interpolation interpolation) {
    return resizeGeneral(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoiSize, xFactor, yFactor, interpolation);
}

// ---- The front end

namespace {

// The two engines' entries for each pixel type.
template <typename T> struct ResizeEngines;
template <> struct ResizeEngines<uint8_t> {
    static constexpr auto super = ResizeSuperSampling_8u;
    static constexpr auto general = ResizeGeneral_8u;
};
template <> struct ResizeEngines<uint16_t> {
    static constexpr auto super = ResizeSuperSampling_16u;
    static constexpr auto general = ResizeGeneral_16u;
};

template <typename T>
Status resizeFrontEnd(const T* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, T* dst, int32_t dstStep,
                      ImageSize dstRoiSize, double xFactor, double yFactor, Interpolation interpolation) {
    // Both exports, every method, compute in floating point: the mappings of nearest and linear
    // (the source position of each destination row and column, whose truncation and fraction
    // give the tables), the cubic rows and blends in double, the super-sampling plan, weights and
    // means. Their results are defined for round to nearest without flush-to-zero, and no
    // caller's unmasked exception may trap inside the call: the guard sets exactly that and
    // gives the caller's environment back on every return.
    const FpEnvGuard fpEnv;
    if (interpolation == InterpolationSuper && xFactor < 1.0 && yFactor < 1.0)
        return ResizeEngines<T>::super(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoiSize, xFactor, yFactor);
    return ResizeEngines<T>::general(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoiSize, xFactor, yFactor,
                                     interpolation);
}

}  // namespace

// The subsystem's kernel tables (frame/kernel_tables.h), one per engine, set once at load.
void installResizeKernels(const IsaSupport& isa) {
    resizeKernels = resizeKernelsFor(isa);
    installSuperSampleKernels(isa);
}

}  // namespace kelvor

namespace generic {

Status Resize_8u_C1R(const Nuqi8u* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, Nuqi8u* dst,
                     int32_t dstStep, ImageSize dstRoiSize, double xFactor, double yFactor,
                     Interpolation interpolation) {
    return kelvor::resizeFrontEnd(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoiSize, xFactor, yFactor,
                                  interpolation);
}

Status Resize_16u_C1R(const Nuqi16u* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, Nuqi16u* dst,
                      int32_t dstStep, ImageSize dstRoiSize, double xFactor, double yFactor,
                      Interpolation interpolation) {
    return kelvor::resizeFrontEnd(src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoiSize, xFactor, yFactor,
                                  interpolation);
}

}  // namespace generic
