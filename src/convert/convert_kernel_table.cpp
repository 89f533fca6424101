// The convert subsystem's kernel table (frame/kernel_tables.h).
#include "convert/convert_kernel_table.h"

#include "frame/kernel_tables.h"

namespace kelvor {

namespace {

// The initialisers are positional, so their order must match the fields of ConvertKernels;
// swapping two of the same function type would still compile.
#define KELVOR_CONVERT_TABLE_(ns)                                                                    \
    ConvertKernels {                                                                                 \
        ns::widen8u16s, ns::clamp16s8u, ns::widen16s32f, ns::truncate32f16s, ns::nearest32f16s,      \
            ns::raise8u, ns::lower8u, ns::raise16s, ns::lower16s, ns::abs16s                         \
    }

constexpr ConvertKernels kBaseline = KELVOR_CONVERT_TABLE_(convert_baseline);

}  // namespace

// Constant initialisation puts the baseline pointers in place before any dynamic initialiser runs,
// so an early call never meets a null pointer.
constinit ConvertKernels convertKernels = kBaseline;

ConvertKernels convertKernelsFor(const IsaSupport& isa) {
#if KELVOR_AVX2_BUILT
    if (isa.avx2) return KELVOR_CONVERT_TABLE_(avx2::convert_rows);
#endif
    (void)isa;
    return kBaseline;
}

#undef KELVOR_CONVERT_TABLE_

// A plain, unsynchronised struct assignment, so no conversion may run concurrently with it.
void installConvertKernels(const IsaSupport& isa) { convertKernels = convertKernelsFor(isa); }

}  // namespace kelvor
