// The kernels behind the copy, channel extraction, fill and border replication exports. They
// assume arguments that passed the exports' checks, check nothing and return nothing.
#pragma once

#include <cstdint>

#include "kelvorfuncs.h"

namespace kelvor {

// copy.cpp
void CopyRows_8u(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, ImageSize roi);
void ExtractChannel_8u_C3C1(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, ImageSize roi);

// fill.cpp: bits is the element's 32-bit pattern, stored unchanged.
void FillRows_32f(uint32_t bits, float* dst, int32_t dstStep, ImageSize roi);

// replicate_border.cpp: srcSize placed at (borderLeft, borderTop) of dstSize, which holds it.
void ReplicateBorder_8u(const uint8_t* src, int32_t srcStep, ImageSize srcSize, uint8_t* dst, int32_t dstStep,
                        ImageSize dstSize, int32_t borderTop, int32_t borderLeft);
void ReplicateBorder_16s(const int16_t* src, int32_t srcStep, ImageSize srcSize, int16_t* dst, int32_t dstStep,
                         ImageSize dstSize, int32_t borderTop, int32_t borderLeft);

}  // namespace kelvor
