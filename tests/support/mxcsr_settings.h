// MXCSR settings a caller may have made, for the tests that check that no result depends on them
// and that every call leaves the register as the caller set it.
// Bits: sticky flags 0-5, denormals-are-zero 6, exception masks 7-12 (invalid 7, denormal 8,
// zero-divide 9, overflow 10, underflow 11, inexact 12), rounding control 13-14, flush-to-zero 15.
#pragma once

#include <cstdint>

namespace mxcsr {

inline constexpr uint32_t kDefault = 0x1F80;  // every exception masked, round to nearest
inline constexpr uint32_t kRoundDown = kDefault | 0x2000;
inline constexpr uint32_t kRoundUp = kDefault | 0x4000;
inline constexpr uint32_t kTowardZero = kDefault | 0x6000;
inline constexpr uint32_t kFlushDenormals = kDefault | 0x8000 | 0x0040;  // what -ffast-math sets at start-up
inline constexpr uint32_t kFlags = 0x003F;
// Invalid operation, division by zero and overflow unmasked: a call that raised one would trap.
inline constexpr uint32_t kTrapsUnmasked = kDefault & ~uint32_t{0x0080 | 0x0200 | 0x0400};

}  // namespace mxcsr
