// The Annex K tables and canonical Huffman codes: the tables' contents, the codes they give,
// and the checks of counts that a stream may carry.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "jpeg/huffman_code.h"
#include "jpeg/jpeg_tables.h"

namespace {

using namespace kelvor::tool;

// Writes the low `length` bits with the highest first. Leading zeros are kept because they belong
// to the code: code 0 of length 2 gives "00", not "0".
std::string bits(uint32_t code, int length) {
    std::string s;
    for (int i = length - 1; i >= 0; --i) s += (code >> i & 1) ? '1' : '0';
    return s;
}

TEST(AnnexK, ZigzagWalksTheAntiDiagonals) {
    // Reference walk: diagonal d = u + v from 0 to 14; odd diagonals go down-left (v rising),
    // even ones up-right (u rising), as the zigzag sequence alternates.
    int k = 0;
    for (int d = 0; d <= 14; ++d) {
        // From d = 8 on, a diagonal runs off the 8x8 block. Cells outside are skipped without
        // advancing k: at d = 8, i = 0 gives v = 8 and is dropped, so position 36 is v = 7, u = 1,
        // natural index 57.
        for (int i = 0; i <= d; ++i) {
            const int v = d % 2 ? i : d - i;
            const int u = d - v;
            if (u > 7 || v > 7) continue;
            EXPECT_EQ(kZigzagToNatural[k], 8 * v + u) << "zigzag position " << k;
            ++k;
        }
    }
    EXPECT_EQ(k, 64);
}

TEST(AnnexK, AcTablesHoldEveryRunSizeSymbolOnce) {
    for (const HuffmanTable* table : {&kLuminanceAc, &kChrominanceAc}) {
        int total = 0;
        for (int l = 0; l < 16; ++l) total += table->counts[l];
        // 16 runs times 10 sizes, plus 0x00 and 0xF0, which have size 0. Both totals are asserted
        // because the set below reads exactly 162 symbols.
        ASSERT_EQ(total, 162);
        ASSERT_EQ(table->symbolCount, 162);
        std::set<int> expected = {0x00, 0xF0};
        for (int run = 0; run < 16; ++run)
            for (int size = 1; size <= 10; ++size) expected.insert(run << 4 | size);
        const std::set<int> got(table->symbols, table->symbols + 162);
        // A set hides duplicates, but 162 symbols can only fill a set of 162 if none repeats.
        EXPECT_EQ(got, expected);
        EXPECT_TRUE(checkHuffmanCounts(table->counts).empty());
    }
    for (const HuffmanTable* table : {&kLuminanceDc, &kChrominanceDc}) {
        int total = 0;
        for (int l = 0; l < 16; ++l) total += table->counts[l];
        EXPECT_EQ(total, 12);
    }
}

TEST(AnnexK, KnownCodes) {
    struct Known {
        const HuffmanTable* table;
        int symbol;
        const char* code;
    };
    // Codes count up within a length, and a longer length continues from the next code with a zero
    // appended. In the luminance DC table symbol 5 is 110, so symbol 6 is 111 followed by 0.
    const Known known[] = {
        {&kLuminanceDc, 0, "00"},        {&kLuminanceDc, 1, "010"},      {&kLuminanceDc, 5, "110"},
        {&kLuminanceDc, 6, "1110"},      {&kLuminanceDc, 11, "111111110"},
        {&kChrominanceDc, 0, "00"},      {&kChrominanceDc, 2, "10"},     {&kChrominanceDc, 11, "11111111110"},
        {&kLuminanceAc, 0x01, "00"},     {&kLuminanceAc, 0x02, "01"},    {&kLuminanceAc, 0x03, "100"},
        {&kLuminanceAc, 0x00, "1010"},   {&kLuminanceAc, 0x11, "1100"},  {&kLuminanceAc, 0xF0, "11111111001"},
        {&kLuminanceAc, 0xFA, "1111111111111110"},
        {&kChrominanceAc, 0x00, "00"},   {&kChrominanceAc, 0x01, "01"},  {&kChrominanceAc, 0xF0, "1111111010"},
        {&kChrominanceAc, 0xFA, "1111111111111110"},
    };
    for (const Known& k : known) {
        const HuffmanEncoder e = makeHuffmanEncoder(*k.table);
        EXPECT_EQ(bits(e.code[k.symbol], e.length[k.symbol]), k.code) << "symbol " << k.symbol;
    }
}

TEST(HuffmanCounts, RefusesOverfullLengthsAndTooManySymbols) {
    uint8_t counts[16] = {};
    counts[0] = 2;  // "0" and "1": full, fine
    EXPECT_TRUE(checkHuffmanCounts(counts).empty());
    counts[0] = 3;
    EXPECT_NE(checkHuffmanCounts(counts).find("length 1"), std::string::npos);
    uint8_t counts2[16] = {};
    counts2[0] = 1;
    counts2[1] = 3;  // 0, then 10 11 and one more: overfull at length 2
    EXPECT_FALSE(checkHuffmanCounts(counts2).empty());
    // Two 15-bit codes take the room of four 16-bit ones, so 259 of 65536 slots are used and only
    // the symbol total can fail. A count is one byte, hence the second length.
    uint8_t many[16] = {};
    many[15] = 255;
    many[14] = 2;  // fits the code space but 257 symbols
    EXPECT_NE(checkHuffmanCounts(many).find("257 symbols"), std::string::npos);
}

// Repeats the table lookup by hand for each symbol. A short code fills every fast entry that
// begins with it; only the one padded with zeros is looked at here.
TEST(HuffmanDecoderTables, FastAndLongCodesAgreeWithTheEncoder) {
    for (const HuffmanTable* table : {&kLuminanceDc, &kLuminanceAc, &kChrominanceDc, &kChrominanceAc}) {
        const HuffmanEncoder e = makeHuffmanEncoder(*table);
        const HuffmanDecoder d = makeHuffmanDecoder(table->counts, table->symbols);
        for (int i = 0; i < table->symbolCount; ++i) {
            const int s = table->symbols[i];
            const int l = e.length[s];
            const uint32_t peek = uint32_t(e.code[s]) << (16 - l);  // the code followed by zeros
            int decoded = -1;
            const uint16_t f = d.fast[peek >> (16 - HuffmanDecoder::kFastBits)];
            // An entry holds the length in its high byte and the symbol in its low byte. Symbol
            // 0x00 with the 4-bit code 1010 is 0x0400, so zero is free to mean that no short code
            // matches.
            if (f) {
                EXPECT_LE(l, HuffmanDecoder::kFastBits);
                EXPECT_EQ(f >> 8, l);
                decoded = f & 0xFF;
            } else {
                EXPECT_GT(l, HuffmanDecoder::kFastBits);
                const int32_t code = static_cast<int32_t>(peek >> (16 - l));
                EXPECT_GE(code, d.minCode[l]);
                EXPECT_LE(code, d.maxCode[l]);
                // Codes of one length are consecutive, so the distance from the smallest one is
                // also the distance from that length's first symbol.
                decoded = d.symbols[d.first[l] + code - d.minCode[l]];
            }
            EXPECT_EQ(decoded, s);
        }
    }
}

}  // namespace
