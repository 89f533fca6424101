// The convert subsystem's kernel table (frame/kernel_tables.h).
#include "convert/convert_kernel_table.h"

#include "frame/kernel_tables.h"

namespace kelvor {
namespace {

constexpr ConvertKernels kBaseline = {KELVOR_CONVERT_KERNELS(KELVOR_KERNEL_BASELINE)};

}  // namespace

// Constant initialization fills the table before any dynamic initializer runs, so startup order
// cannot put the baseline back over an installed table.
constinit ConvertKernels convertKernels = kBaseline;

ConvertKernels convertKernelsFor(const IsaSupport& isa) {
    ConvertKernels k = kBaseline;
#if KELVOR_AVX2_BUILT
    if (isa.avx2) { KELVOR_CONVERT_KERNELS(KELVOR_TAKE_AVX2) }
#endif
#if KELVOR_NEON_BUILT
    if (isa.neon) { KELVOR_CONVERT_KERNELS(KELVOR_TAKE_NEON) }
#endif
    (void)isa;
    return k;
}

// The copy is a plain, unsynchronized struct assignment, so it must not overlap a conversion
// running on another thread.
void installConvertKernels(const IsaSupport& isa) { convertKernels = convertKernelsFor(isa); }

}  // namespace kelvor
