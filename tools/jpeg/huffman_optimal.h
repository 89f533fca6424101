// Huffman tables built for the symbols an image uses (the encoder's optimised tables): code
// lengths from the symbols' counts, at most 16 bits, no code of all 1 bits.
#pragma once

#include <cstdint>

#include "jpeg_tables.h"

namespace kelvor::tool {

struct OwnedHuffmanTable {
    uint8_t counts[16] = {};
    uint8_t symbols[256] = {};
    int32_t symbolCount = 0;
    HuffmanTable view() const {
        HuffmanTable t{};
        for (int i = 0; i < 16; ++i) t.counts[i] = counts[i];
        t.symbols = symbols;
        t.symbolCount = symbolCount;
        return t;
    }
};

// The table for symbol counts `frequency` (symbols of count 0 get no code). A reserved extra
// symbol of count 1 takes the longest code, so no code is all 1 bits and a table of one used
// symbol still has codes of one bit; lengths above 16 are folded back by moving pairs of codes
// up, the standard way.
OwnedHuffmanTable optimalHuffmanTable(const uint32_t frequency[256]);

}  // namespace kelvor::tool
