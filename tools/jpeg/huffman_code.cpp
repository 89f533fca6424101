// Building canonical Huffman codes from the counts per length and the symbol list.
#include "huffman_code.h"

#include <cstring>

namespace kelvor::tool {

std::string checkHuffmanCounts(const uint8_t counts[16]) {
    int32_t total = 0;
    // `next` is the first free code of the current length; a length is overfull when its codes
    // run past 2^l - 1, i.e. the lengths break Kraft's inequality.
    int64_t next = 0;
    for (int l = 1; l <= 16; ++l) {
        total += counts[l - 1];
        next += counts[l - 1];
        if (next > (int64_t{1} << l)) return "Huffman table has more codes of length " + std::to_string(l) + " than fit";
        next <<= 1;
    }
    if (total > 256) return "Huffman table has " + std::to_string(total) + " symbols (at most 256)";
    return {};
}

HuffmanEncoder makeHuffmanEncoder(const HuffmanTable& table) {
    HuffmanEncoder e;
    std::memset(&e, 0, sizeof e);
    uint32_t code = 0;
    int32_t k = 0;
    for (int l = 1; l <= 16; ++l) {
        for (int i = 0; i < table.counts[l - 1]; ++i, ++k) {
            e.code[table.symbols[k]] = static_cast<uint16_t>(code++);
            e.length[table.symbols[k]] = static_cast<uint8_t>(l);
        }
        code <<= 1;
    }
    for (int s = 0; s < 256; ++s) {
        e.codeAndLength[s] = static_cast<uint32_t>(e.code[s]) << 8 | e.length[s];
        const uint32_t size = static_cast<uint32_t>(s & 15);
        e.withExtra[s] = (static_cast<uint32_t>(e.code[s]) << size) << 5 | (e.length[s] + size);
    }
    return e;
}

HuffmanDecoder makeHuffmanDecoder(const uint8_t counts[16], const uint8_t* symbols) {
    HuffmanDecoder d;
    std::memset(&d, 0, sizeof d);
    int32_t code = 0;
    int32_t k = 0;
    for (int l = 1; l <= 16; ++l) {
        d.first[l] = k;
        d.minCode[l] = code;
        d.maxCode[l] = counts[l - 1] ? code + counts[l - 1] - 1 : -1;
        for (int i = 0; i < counts[l - 1]; ++i, ++k, ++code) {
            d.symbols[k] = symbols[k];
            if (l <= HuffmanDecoder::kFastBits) {
                // Every kFastBits-bit value that starts with this code decodes to it.
                const int spare = HuffmanDecoder::kFastBits - l;
                const uint16_t entry = static_cast<uint16_t>(l << 8 | symbols[k]);
                for (int32_t j = 0; j < (1 << spare); ++j) d.fast[(code << spare) | j] = entry;
            }
        }
        code <<= 1;
    }
    d.symbolCount = k;
    // Coefficients that fit the fast lookup with their extra bits: after the code of length l
    // come `size` bits b, worth b when the top one is set, else b - (2^size - 1).
    for (int32_t index = 0; index < (1 << HuffmanDecoder::kFastBits); ++index) {
        const uint16_t entry = d.fast[index];
        if (!entry) continue;
        const int length = entry >> 8;
        const int symbol = entry & 0xFF;
        const int size = symbol & 15;
        if (size == 0 || length + size > HuffmanDecoder::kFastBits) continue;
        const int32_t bits = (index >> (HuffmanDecoder::kFastBits - length - size)) & ((1 << size) - 1);
        const int32_t value = bits < (1 << (size - 1)) ? bits - (1 << size) + 1 : bits;
        d.fastAc[index] = {static_cast<int16_t>(value), static_cast<uint8_t>(symbol >> 4),
                           static_cast<uint8_t>(length + size)};
    }
    return d;
}

}  // namespace kelvor::tool
