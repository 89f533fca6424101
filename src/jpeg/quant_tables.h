// The pieces of the quantization-table exports, shared with the tests: quality scaling of a
// table of 8-bit steps, zigzag-to-natural reordering, and the 15-bit reciprocals of the forward
// table. Kernels: they check nothing; the exports check their pointers first.
#pragma once

#include <cstdint>

#include "kelvorfuncs.h"

namespace kelvor {

// The percentage by which `quality` scales every step, in 0..5000 (see quant_tables.cpp).
int32_t qualityScale(int32_t quality);

// steps[i] = (steps[i] * scale + 50) / 100, clamped to 1..255, for the 64 entries; scale in 0..5000.
void scaleSteps(Nuqi8u* steps, int32_t scale);

// natural[n] = zigzag[kZigzagIndex[n]] for n = 0..63. `natural` may sit at any address.
void reorderToNatural(const int16_t* zigzag, Nuqi16u* natural);

// Replaces each of `count` steps Q by 32768 / Q rounded to nearest (ties to even), a step of 0
// by 65535; returns StatusDivideByZeroWarning if a step was 0, else StatusOk. `table` may sit at
// any address.
Status reciprocalTable(Nuqi16u* table, int32_t count);

}  // namespace kelvor
