// Where each coefficient of an 8x8 block sits in the zigzag sequence in which a JPEG stream
// stores quantizer steps.
#pragma once

#include <cstdint>

namespace kelvor {

// kZigzagIndex[n] is the zigzag position of the coefficient with natural index n = 8 * v + u
// (v the vertical, u the horizontal frequency): the inverse of the zigzag sequence 0, 1, 8, 16,
// 9, 2, 3, 10, ... that walks the anti-diagonals u + v = 0, 1, ..., 14 in alternating
// directions, starting to the right along the top row.
inline constexpr int32_t kZigzagIndex[64] = {
     0,  1,  5,  6, 14, 15, 27, 28,
     2,  4,  7, 13, 16, 26, 29, 42,
     3,  8, 12, 17, 25, 30, 41, 43,
     9, 11, 18, 24, 31, 40, 44, 53,
    10, 19, 23, 32, 39, 45, 52, 54,
    20, 22, 33, 38, 46, 51, 55, 60,
    21, 34, 37, 47, 50, 56, 59, 61,
    35, 36, 48, 49, 57, 58, 62, 63,
};

}  // namespace kelvor
