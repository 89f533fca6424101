// roundEvenSat16s: a double to signed 16 bits, rounded to nearest with exact halves to the even
// neighbour, saturated. The steps are the ones the constant division has always used, and one of
// them is not a pure round-to-nearest-even: half is added away from zero in double precision
// before truncating, so y = 0.49999999999999994 (the largest double below 1/2) gives 1, because
// y + 0.5 rounds up to 1.0; likewise -0.49999999999999994 gives -1. Callers rely on this.
//
//   1. y >= 32767 gives 32767, y <= -32768 gives -32768.
//   2. a = y + 0.5 for y > 0, y - 0.5 otherwise (one IEEE double addition).
//   3. t = a truncated toward zero.
//   4. t odd and y exactly t - 0.5 (t > 0) or t + 0.5 (t < 0): t becomes the truncation of
//      y - 0.5 or y + 0.5, the even neighbour.
//
// The form below gives the same result for every |y| < 2^31 - 1 (callers bound y) and compiles
// to vector code inside a loop:
// - Step 1 is done last, on the integer: steps 2 to 4 never move a value across 32767 or
//   -32768 (y >= 32767 ends at t >= 32767; a tie lowers t only when y = t - 0.5 >= 32767, that
//   is t >= 32768), so saturating t afterwards is the same as saturating y first. The bound on
//   y keeps the truncation of a within 32 bits.
// - Step 2's half carries the sign of y (copysign is a bit operation, so no addition depends on
//   a condition). For y = +0 it adds +0.5 where the steps add -0.5; both truncate to 0.
// - At a tie y = t -/+ 0.5 exactly, so y -/+ 0.5 is exactly t -/+ 1 and its truncation is t
//   moved one toward zero: step 4 is done on the integer.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kelvor {

inline int16_t roundEvenSat16s(double y) {
    const double a = y + std::copysign(0.5, y);
    const int32_t t = static_cast<int32_t>(a);
    // t > 0 only for y > 0 and t < 0 only for y < 0, so the half-way point t -/+ 0.5 takes its
    // sign from t (t = 0 is even and never adjusted).
    const double td = double(t);
    const double halfway = td - std::copysign(0.5, td);
    const int32_t towardZero = t < 0 ? -(t & 1) : (t & 1);  // 0 for an even t
    const int32_t rounded = y == halfway ? t - towardZero : t;
    return static_cast<int16_t>(std::min(std::max(rounded, int32_t{-32768}), int32_t{32767}));
}

}  // namespace kelvor
