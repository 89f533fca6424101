// Fixed-point constants of the 8x8 transforms. Each is the nearest integer to the real number
// in its comment times 2^bits; c(k) = cos(k pi / 16), s(k) = sin(k pi / 16).
// The even part is the three-multiplier rotation by 3 pi / 8 of the Loeffler-Ligtenberg-
// Moschytz factorisation, shared by both directions; the odd parts rotate by pi / 16 and
// 3 pi / 16 and carry a factor sqrt(2) separately.
#pragma once

#include <cstdint>

namespace kelvor {

// Even part, 15 fraction bits, both transforms.
inline constexpr uint32_t kEvenZ15 = 17734;   // sqrt(2) * c(6)          = 0.541196 * 2^15
inline constexpr uint32_t kEvenA15 = 25080;   // sqrt(2) * (c(2) - c(6)) = 0.765367 * 2^15
inline constexpr uint32_t kEvenB15 = 60547;   // sqrt(2) * (c(2) + c(6)) = 1.847759 * 2^15

// Forward odd part: sqrt(2) with 15 bits scales d07 and d34 (a shift by 12 leaves 3 fraction
// bits, the same as the factor 8 of the other differences); the rotations have 12 bits.
inline constexpr uint32_t kSqrt2_15  = 46341;  // sqrt(2)       = 1.414214 * 2^15
inline constexpr uint32_t kS1_12     = 799;    // s(1)          = 0.195090 * 2^12
inline constexpr uint32_t kC1mS1_12  = 3218;   // c(1) - s(1)   = 0.785695 * 2^12
inline constexpr uint32_t kC1pS1_12  = 4816;   // c(1) + s(1)   = 1.175876 * 2^12
inline constexpr uint32_t kC3_12     = 3406;   // c(3)          = 0.831470 * 2^12
inline constexpr uint32_t kC3pS3_12  = 5681;   // c(3) + s(3)   = 1.387040 * 2^12
inline constexpr uint32_t kC3mS3_12  = 1130;   // c(3) - s(3)   = 0.275899 * 2^12

// Inverse odd part: the rotations have 15 bits; sqrt(2) with 12 bits scales the sums
// r1 + r3 and q1 + q3 after they are brought down to 3 fraction bits.
inline constexpr uint32_t kS1_15     = 6393;   // s(1)          = 0.195090 * 2^15
inline constexpr uint32_t kC1mS1_15  = 25746;  // c(1) - s(1)   = 0.785695 * 2^15
inline constexpr uint32_t kC1pS1_15  = 38531;  // c(1) + s(1)   = 1.175876 * 2^15
inline constexpr uint32_t kC3_15     = 27246;  // c(3)          = 0.831470 * 2^15
inline constexpr uint32_t kC3mS3_15  = 9041;   // c(3) - s(3)   = 0.275899 * 2^15
inline constexpr uint32_t kC3pS3_15  = 45451;  // c(3) + s(3)   = 1.387040 * 2^15
inline constexpr uint32_t kSqrt2_12  = 5793;   // sqrt(2)       = 1.414214 * 2^12

}  // namespace kelvor
