// Code lengths by repeatedly joining the two least frequent trees.
#include "huffman_optimal.h"

#include <algorithm>

namespace kelvor::tool {

OwnedHuffmanTable optimalHuffmanTable(const uint32_t frequency[256]) {
    uint64_t freq[257];
    int32_t codeSize[257] = {};
    int32_t next[257];  // the symbols of one tree, chained
    for (int i = 0; i < 256; ++i) freq[i] = frequency[i];
    freq[256] = 1;
    std::fill_n(next, 257, -1);
    for (;;) {
        // The least frequent tree, then the next least; on a tie the higher symbol, so the
        // reserved symbol ends up with the longest code.
        int32_t a = -1, b = -1;
        for (int32_t i = 0; i <= 256; ++i)
            if (freq[i] && (a < 0 || freq[i] <= freq[a])) a = i;
        for (int32_t i = 0; i <= 256; ++i)
            if (freq[i] && i != a && (b < 0 || freq[i] <= freq[b])) b = i;
        if (b < 0) break;
        freq[a] += freq[b];
        freq[b] = 0;
        int32_t s = a;
        for (++codeSize[s]; next[s] >= 0; ++codeSize[s]) s = next[s];
        next[s] = b;
        for (s = b, ++codeSize[s]; next[s] >= 0; ++codeSize[s]) s = next[s];
    }
    int32_t lengths[64] = {};
    for (int32_t i = 0; i <= 256; ++i)
        if (codeSize[i]) ++lengths[std::min(codeSize[i], 63)];
    // Lengths above 16: two codes of the longest length go, their prefix becomes a code one bit
    // shorter, and a shorter code splits in two to take the other.
    for (int32_t i = 63; i > 16; --i) {
        while (lengths[i] > 0) {
            int32_t j = i - 2;
            while (lengths[j] == 0) --j;
            lengths[i] -= 2;
            lengths[i - 1] += 1;
            lengths[j + 1] += 2;
            lengths[j] -= 1;
        }
    }
    // The reserved symbol gives up its code, one of the longest.
    int32_t longest = 16;
    while (longest > 0 && lengths[longest] == 0) --longest;
    if (longest > 0) --lengths[longest];
    OwnedHuffmanTable t;
    for (int32_t l = 1; l <= 16; ++l) t.counts[l - 1] = static_cast<uint8_t>(lengths[l]);
    // Symbols by code length, then by value. The lengths after folding differ from codeSize, but
    // the order by codeSize stays right: a longer original code never gets a shorter one.
    for (int32_t size = 1; size < 64; ++size)
        for (int32_t i = 0; i < 256; ++i)
            if (std::min(codeSize[i], 63) == size) t.symbols[t.symbolCount++] = static_cast<uint8_t>(i);
    return t;
}

}  // namespace kelvor::tool
