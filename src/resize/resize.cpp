// The two resize exports. Super-sampling shrinks (selector 8 with both factors below 1.0) go
// to the super-sampling driver; every other call, selector 8 with a factor of 1.0 or more
// included, goes to the general engine, which refuses what it cannot do. A NaN factor fails
// the comparison and so reaches the general engine, which reports it.
#include "common/fp_env.h"
#include "frame/generic_ops.h"
#include "frame/kernel_tables.h"
#include "resize/general/resize_kernel_table.h"
#include "resize/general/resize_general_internal.h"
#include "resize/super/super_sample_internal.h"
#include "resize/super/super_sample_kernel_table.h"

namespace kelvor {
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
