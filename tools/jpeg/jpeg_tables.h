// Constant tables of baseline JPEG: the zigzag sequence, the example quantization tables and
// the typical Huffman tables of the JPEG standard's Annex K.
#pragma once

#include <cstdint>

namespace kelvor::tool {

// kZigzagToNatural[k] is the natural index 8 * v + u of the k-th coefficient of the zigzag
// sequence: the anti-diagonals u + v = 0 .. 14, walked in alternating directions, starting to
// the right along the top row (0, 1, 8, 16, 9, 2, ...).
extern const uint8_t kZigzagToNatural[64];

// Annex K.1 (luminance) and K.2 (chrominance) example quantization tables, in natural order as
// the standard prints them; the steps they give are suited to quality 50.
extern const uint8_t kLuminanceQuantNatural[64];
extern const uint8_t kChrominanceQuantNatural[64];

// A Huffman table as a JPEG stream carries it: counts[l] codes of length l + 1, then the
// symbols in order of increasing code.
struct HuffmanTable {
    uint8_t counts[16];
    const uint8_t* symbols;
    int32_t symbolCount;
};

// Annex K.3 to K.6: DC and AC tables for luminance and chrominance.
extern const HuffmanTable kLuminanceDc;
extern const HuffmanTable kLuminanceAc;
extern const HuffmanTable kChrominanceDc;
extern const HuffmanTable kChrominanceAc;

}  // namespace kelvor::tool
