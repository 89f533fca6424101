// The run-time choice of the YCbCr to RGB row's version.
#include "colour_to_rgb.h"

namespace kelvor::tool {

#if KELVOR_AVX2_BUILT
bool processorHasAvx2() {
    // The compiler's own check reads CPUID and, for AVX2, whether XCR0 has the YMM state enabled.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

}  // namespace kelvor::tool
