// The general engine's kernel table: the baseline column, and the versions a processor allows
// (installed at load by the front end's installResizeKernels, ../resize.cpp).
#include "resize/general/resize_kernel_table.h"

#include "common/kernel_versions.h"

namespace kelvor {
namespace {

constexpr ResizeKernels kBaseline = {KELVOR_RESIZE_KERNELS(KELVOR_KERNEL_BASELINE)};

}  // namespace

constinit ResizeKernels resizeKernels = kBaseline;

ResizeKernels resizeKernelsFor(const IsaSupport& isa) {
    ResizeKernels k = kBaseline;
#if KELVOR_X86
    // The byte shuffle lets the row passes read a lane group's samples from one window load.
    if (isa.ssse3) {
        KELVOR_TAKE(k, ssse3, nearestRow8u);
        KELVOR_TAKE(k, ssse3, nearestRow16u);
        KELVOR_TAKE(k, ssse3, linearRow8u);
        KELVOR_TAKE(k, ssse3, linearRow16u);
        KELVOR_TAKE(k, ssse3, linearPair8u);
        KELVOR_TAKE(k, ssse3, linearPair16u);
        KELVOR_TAKE(k, ssse3, cubicRow8u);
        KELVOR_TAKE(k, ssse3, cubicRow16u);
    }
#endif
#if KELVOR_AVX2_BUILT
    if (isa.avx2) { KELVOR_RESIZE_KERNELS(KELVOR_TAKE_AVX2) }
#endif
#if KELVOR_NEON_BUILT
    if (isa.neon) {
        KELVOR_TAKE(k, neon, nearestRow8u);
        KELVOR_TAKE(k, neon, nearestRow16u);
        KELVOR_TAKE(k, neon, linearRow8u);
        KELVOR_TAKE(k, neon, linearRow16u);
        KELVOR_TAKE(k, neon, linearPair8u);
        KELVOR_TAKE(k, neon, linearPair16u);
        KELVOR_TAKE(k, neon, linearBlend8u);
        KELVOR_TAKE(k, neon, linearBlend16u);
        KELVOR_TAKE(k, neon, cubicRow8u);
        KELVOR_TAKE(k, neon, cubicRow16u);
    }
#endif
    (void)isa;
    return k;
}

}  // namespace kelvor
