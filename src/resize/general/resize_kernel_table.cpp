// The general engine's kernel table: the baseline entries, and the versions a processor allows
// (installed at load by the front end's installResizeKernels, ../resize.cpp).
#include "resize/general/resize_kernel_table.h"


namespace kelvor {

namespace {

constexpr ResizeKernels kBaselineKernels = {
    false,
    baseline::NearestLanes_8u,     baseline::NearestLanes_16u,     baseline::LinearLanes_8u,
    baseline::LinearLanes_16u,     baseline::LinearPairLanes_8u,   baseline::LinearPairLanes_16u,
    baseline::LinearBlend_8u,      baseline::LinearBlend_16u,      baseline::CubicLanes_8u,
    baseline::CubicLanes_16u,      baseline::CubicBlend_8u,        baseline::CubicBlend_16u,
    baseline::CubicBlendRows_8u,   baseline::CubicBlendRows_16u,
};

}  // namespace

constinit ResizeKernels resizeKernels = kBaselineKernels;

ResizeKernels resizeKernelsFor(const IsaSupport& isa) {
#if KELVOR_AVX2_BUILT
    if (isa.avx2)
        return {true,
                avx2::NearestLanes_8u,   avx2::NearestLanes_16u,   avx2::LinearLanes_8u,    avx2::LinearLanes_16u,
                avx2::LinearPairLanes_8u, avx2::LinearPairLanes_16u, avx2::LinearBlend_8u,  avx2::LinearBlend_16u,
                avx2::CubicLanes_8u,     avx2::CubicLanes_16u,     avx2::CubicBlend_8u,     avx2::CubicBlend_16u,
                avx2::CubicBlendRows_8u, avx2::CubicBlendRows_16u};
#endif
    ResizeKernels k = kBaselineKernels;
#if KELVOR_X86
    // The byte shuffle lets the row passes read a lane group's samples from one window load.
    if (isa.ssse3) {
        k.lanePlans = true;
        k.nearestLanes8u = ssse3::NearestLanes_8u;
        k.nearestLanes16u = ssse3::NearestLanes_16u;
        k.linearLanes8u = ssse3::LinearLanes_8u;
        k.linearLanes16u = ssse3::LinearLanes_16u;
        k.linearPairLanes8u = ssse3::LinearPairLanes_8u;
        k.linearPairLanes16u = ssse3::LinearPairLanes_16u;
        k.cubicLanes8u = ssse3::CubicLanes_8u;
        k.cubicLanes16u = ssse3::CubicLanes_16u;
    }
#endif
    (void)isa;
    return k;
}

}  // namespace kelvor
