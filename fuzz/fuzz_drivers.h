// One driver per export: it draws the arguments from the input, predicts the status from the
// documented checks, builds guarded operands for exactly the documented reads and writes, calls
// the export through its exported name and checks what it did.
#pragma once

#include "fuzz_input.h"

namespace fuzz {

// fuzz_jpeg.cpp
void fuzzQuantFwdRawTableInit(FuzzInput& in);
void fuzzQuantFwdTableInit(FuzzInput& in);
void fuzzQuantInvTableInit(FuzzInput& in);
void fuzzDCTQuantFwd(FuzzInput& in);
void fuzzDCTQuantInv(FuzzInput& in);

// fuzz_memory.cpp
void fuzzMalloc_8u_C1(FuzzInput& in);
void fuzzMalloc_16s_C1(FuzzInput& in);
void fuzzMalloc_32s_C1(FuzzInput& in);
void fuzzMalloc_32f_C1(FuzzInput& in);
void fuzzMalloc_8u_C3(FuzzInput& in);
void fuzzFree(FuzzInput& in);
void fuzzCopy_8u_C1R(FuzzInput& in);
void fuzzCopy_8u_C3C1R(FuzzInput& in);
void fuzzSet_32f_C1R(FuzzInput& in);
void fuzzCopyReplicateBorder_8u(FuzzInput& in);
void fuzzCopyReplicateBorder_16s(FuzzInput& in);

// fuzz_arith.cpp
void fuzzAdd_16s(FuzzInput& in);
void fuzzAddC_16s(FuzzInput& in);
void fuzzSub_16s_I(FuzzInput& in);
void fuzzSub_16s(FuzzInput& in);
void fuzzMul_16s(FuzzInput& in);
void fuzzMulC_16s(FuzzInput& in);
void fuzzMulC_8u(FuzzInput& in);
void fuzzDiv_32f(FuzzInput& in);
void fuzzDivC_16s(FuzzInput& in);

// fuzz_convert.cpp
void fuzzConvert_8u16s(FuzzInput& in);
void fuzzConvert_16s8u(FuzzInput& in);
void fuzzConvert_16s32f(FuzzInput& in);
void fuzzConvert_32f16s(FuzzInput& in);
void fuzzThreshold_LT_16s(FuzzInput& in);
void fuzzThreshold_LT_8u(FuzzInput& in);
void fuzzThreshold_GT_8u(FuzzInput& in);
void fuzzAbs_16s(FuzzInput& in);

// fuzz_stats.cpp
void fuzzMinMax_8u(FuzzInput& in);
void fuzzMin_8u(FuzzInput& in);
void fuzzMax_8u(FuzzInput& in);
void fuzzCountInRange_8u(FuzzInput& in);
void fuzzHistogramRange_16s(FuzzInput& in);

// fuzz_filter.cpp
void fuzzFilter_8u(FuzzInput& in);
void fuzzFilter_16s(FuzzInput& in);

// fuzz_resize.cpp
void fuzzResize_8u(FuzzInput& in);
void fuzzResize_16u(FuzzInput& in);

}  // namespace fuzz
