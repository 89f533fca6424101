// Canonical Huffman codes of JPEG (the code assignment of the standard's Annex C): codes of
// each length are consecutive integers, the first code of length l + 1 is twice the one after
// the last code of length l.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

#include "jpeg_tables.h"

namespace kelvor::tool {

// The low n bits (n at most 31).
constexpr uint32_t lowBits(int n) { return (1u << n) - 1; }

// A coefficient or difference as coded after its symbol: its size category is the bit width of
// its magnitude, and its extra bits are the value itself when positive, else value - 1 (the
// one's complement of the magnitude), cut to the size.
constexpr int sizeOf(int32_t value) { return std::bit_width(static_cast<uint32_t>(value < 0 ? -value : value)); }
constexpr uint32_t extraBits(int32_t value, int size) {
    return static_cast<uint32_t>(value < 0 ? value - 1 : value) & lowBits(size);
}

struct HuffmanEncoder {
    uint16_t code[256];   // right-aligned code of each symbol
    uint8_t length[256];  // its length in bits; 0 for a symbol the table does not have
    // Both in one word, code << 8 | length, so the block coder finds a symbol's bits with one
    // load (a (run, size) symbol of the AC tables is one lookup).
    uint32_t codeAndLength[256];
    // The code shifted left by the symbol's extra bits (size = symbol & 15, the low nibble of
    // both DC and AC symbols) with the total length in the low 5 bits: (code << size) << 5 |
    // (length + size). The block coder ors the extra bits in: one load, two shifts, one or.
    uint32_t withExtra[256];
};

struct HuffmanDecoder {
    // Codes of up to kFastBits bits are found with one lookup of the next kFastBits bits:
    // entry = length << 8 | symbol, 0 when the code is longer (or the bits are no code).
    static constexpr int kFastBits = 9;
    uint16_t fast[1 << kFastBits];
    // For longer codes, per length l: the codes run from minCode[l] to maxCode[l] (maxCode -1
    // when there are none), and symbol index = code - minCode[l] + first[l].
    int32_t minCode[17];
    int32_t maxCode[17];
    int32_t first[17];
    uint8_t symbols[256];
    int32_t symbolCount;
    // For AC tables: a coefficient whose code and extra bits together take at most kFastBits
    // bits, decoded in one lookup: its zero run, its value, and the bits it takes (0 when the
    // next kFastBits bits hold no such coefficient, e.g. an end of block or a longer code).
    struct FastCoefficient {
        int16_t value;
        uint8_t run;
        uint8_t length;
    };
    FastCoefficient fastAc[1 << kFastBits];
};

// Empty when `counts` describes a usable code (at most 256 symbols, no length overfull), else
// what is wrong.
std::string checkHuffmanCounts(const uint8_t counts[16]);

// Tables for a checked table.
HuffmanEncoder makeHuffmanEncoder(const HuffmanTable& table);
HuffmanDecoder makeHuffmanDecoder(const uint8_t counts[16], const uint8_t* symbols);

}  // namespace kelvor::tool
