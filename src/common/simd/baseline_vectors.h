// The vectors of the baseline kernels: SSE2, which every x86-64 processor has and 32-bit x86
// builds enable with -msse2, or, for a compiler that targets no x86 processor, the same
// operations in plain C++.
#pragma once

#if defined(__SSE2__) || defined(_M_X64)
#include "common/simd/simd_sse2.h"
namespace kelvor {
using BaselineVectors = Sse2;
}
#else
#include "common/simd/simd_portable.h"
namespace kelvor {
using BaselineVectors = Portable;
}
#endif
