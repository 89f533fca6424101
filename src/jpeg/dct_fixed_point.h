// The 32-bit two's-complement arithmetic of the 8x8 transforms. Values travel as uint32_t, so
// sums and products wrap modulo 2^32 as defined behaviour; only a right shift needs the signed
// value, and sar() reinterprets the 32 bits (modular in C++20) before shifting arithmetically
// (floor). Where the true value of every shifted sum fits in 32 bits, as in the forward
// transform, the result is exact even though single products on the way may pass 2^31.
#pragma once

#include <cstdint>

namespace kelvor {

// A 16-bit element sign-extended to 32 bits.
inline uint32_t widen(int16_t v) { return static_cast<uint32_t>(int32_t{v}); }

// floor(v / 2^s) of the signed 32-bit value held in v.
inline int32_t sar(uint32_t v, int s) { return static_cast<int32_t>(v) >> s; }

// The low 16 bits of a 32-bit result, as the transforms store between passes.
inline int16_t low16(int32_t v) { return static_cast<int16_t>(v); }

}  // namespace kelvor
