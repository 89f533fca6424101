// The entropy-coded segment: bit packing with 0xFF stuffing on the way out, and on the way in
// unstuffing, stopping at markers, and telling a complete stream from a truncated one.
#include <gtest/gtest.h>

#include <random>

#include "jpeg/entropy_reader.h"
#include "jpeg/entropy_writer.h"
#include "jpeg/huffman_code.h"
#include "jpeg/jpeg_tables.h"

namespace {

using namespace kelvor::tool;

TEST(EntropyWriter, PacksMsbFirstStuffsAndPadsWithOnes) {
    std::vector<uint8_t> out;
    EntropyWriter w(out);
    w.put(0b101, 3);
    w.put(0b11111, 5);    // completes 0xBF
    w.put(0xFF, 8);       // a data byte 0xFF: stuffed
    w.put(0b0, 1);        // then 0 and seven padding ones: 0x7F
    w.flush();
    EXPECT_EQ(out, (std::vector<uint8_t>{0xBF, 0xFF, 0x00, 0x7F}));
}

TEST(EntropyWriter, WholeWordsWithAndWithoutFF) {
    std::vector<uint8_t> out;
    EntropyWriter w(out);
    w.put(0x12345678, 32);
    w.put(0xFFFF, 16);
    w.put(0x00FF, 16);
    w.flush();
    EXPECT_EQ(out, (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00}));
}

// Block keeps the words it completes and hands them over at its end: runs of puts of a block's
// size through it (the largest block's worth among them, and runs of 0xFF bytes to be stuffed)
// must give the bytes of the writer's own put, also across the writer's buffer of 16 KiB.
TEST(EntropyWriter, BlockRunsWriteWhatPutWrites) {
    std::mt19937 rng(7);
    std::vector<uint8_t> viaPut, viaBlock;
    EntropyWriter a(viaPut), b(viaBlock);
    for (int block = 0; block < 3000; ++block) {
        // Up to 1 + 63 + 3 + 1 codes of up to 27 bits: more than any block of 8-bit samples.
        const int codes = block % 50 == 0 ? 68 : static_cast<int>(rng() % 24) + 1;
        const bool ones = block % 7 == 0;
        std::vector<std::pair<uint32_t, int>> run;
        for (int i = 0; i < codes; ++i) {
            const int length = block % 50 == 0 ? 26 : static_cast<int>(rng() % 28);
            const uint32_t bits = (ones ? 0xFFFFFFFFu : static_cast<uint32_t>(rng())) & ((uint64_t{1} << length) - 1);
            run.emplace_back(bits, length);
        }
        for (const auto& [bits, length] : run) a.put(bits, length);
        EntropyWriter::Block w(b);
        for (const auto& [bits, length] : run) w.put(bits, length);
    }
    a.flush();
    b.flush();
    EXPECT_GT(viaPut.size(), size_t{3} * 16384);
    EXPECT_EQ(viaBlock, viaPut);
}

TEST(EntropyRoundTrip, RandomSymbolsAndValuesThroughTheStandardTables) {
    const HuffmanEncoder enc = makeHuffmanEncoder(kLuminanceAc);
    const HuffmanDecoder dec = makeHuffmanDecoder(kLuminanceAc.counts, kLuminanceAc.symbols);
    std::mt19937 rng(12);
    struct Item {
        int symbol;
        int32_t value;
    };
    std::vector<Item> items;
    std::vector<uint8_t> out;
    EntropyWriter w(out);
    for (int i = 0; i < 20000; ++i) {
        const int symbol = kLuminanceAc.symbols[rng() % 162];
        const int size = symbol & 15;
        int32_t value = 0;
        if (size) {
            const int32_t magnitude = (1 << (size - 1)) + int32_t(rng() % (1u << (size - 1)));
            value = rng() % 2 ? magnitude : -magnitude;
        }
        items.push_back({symbol, value});
        w.put(enc.code[symbol], enc.length[symbol]);
        if (size) w.put(static_cast<uint32_t>(value < 0 ? value - 1 : value) & ((1u << size) - 1), size);
    }
    w.flush();
    out.push_back(0xFF);
    out.push_back(0xD9);
    EntropyReader r(out.data(), out.size(), 0);
    for (const Item& it : items) {
        ASSERT_EQ(r.decode(dec), it.symbol);
        if (it.symbol & 15) {
            ASSERT_EQ(r.receiveExtend(it.symbol & 15), it.value);
        }
    }
    EXPECT_FALSE(r.overrun());
    EXPECT_EQ(r.takeMarker(), 0xD9);
}

TEST(HuffmanDecoderTables, FastCoefficientsMatchCodePlusExtraBits) {
    // Every fast entry must equal what the slow path reads: the symbol, then its extra bits.
    const HuffmanDecoder dec = makeHuffmanDecoder(kLuminanceAc.counts, kLuminanceAc.symbols);
    int fastEntries = 0;
    for (uint32_t index = 0; index < (1u << HuffmanDecoder::kFastBits); ++index) {
        const auto f = dec.fastAc[index];
        if (!f.length) continue;
        ++fastEntries;
        const std::vector<uint8_t> data = {static_cast<uint8_t>(index >> 1), static_cast<uint8_t>((index & 1) << 7),
                                           0x00, 0x00};
        EntropyReader r(data.data(), data.size(), 0);
        const int32_t symbol = r.decode(dec);
        ASSERT_GT(symbol & 15, 0);
        EXPECT_EQ(f.run, symbol >> 4);
        EXPECT_EQ(f.value, r.receiveExtend(symbol & 15));
        EXPECT_EQ(r.peekFast() >> 0, static_cast<uint32_t>((index << f.length) & 0x1FF)) << "length";
    }
    EXPECT_GT(fastEntries, 300);
}

TEST(EntropyReader, OverrunOnlyWhenBitsPastTheMarkerAreConsumed) {
    const std::vector<uint8_t> data = {0xA5, 0xFF, 0x00, 0xFF, 0xD0};
    EntropyReader r(data.data(), data.size(), 0);
    EXPECT_EQ(r.bits(8), 0xA5u);
    EXPECT_EQ(r.bits(8), 0xFFu);  // stuffed byte
    EXPECT_FALSE(r.overrun());    // the reader has looked past the marker, but used nothing
    EXPECT_EQ(r.bits(1), 0u);     // a supplied zero
    EXPECT_TRUE(r.overrun());
}

TEST(EntropyReader, EndOfBufferActsAsAMarker) {
    const std::vector<uint8_t> data = {0x80};
    EntropyReader r(data.data(), data.size(), 0);
    EXPECT_EQ(r.bits(8), 0x80u);
    EXPECT_FALSE(r.overrun());
    EXPECT_EQ(r.bits(16), 0u);
    EXPECT_TRUE(r.overrun());
    EXPECT_EQ(r.takeMarker(), -1);
}

TEST(EntropyReader, FillBytesBeforeAMarkerAndJunkBeforeIt) {
    const std::vector<uint8_t> data = {0x12, 0x34, 0xFF, 0x00, 0x56, 0xFF, 0xFF, 0xFF, 0xD3, 0x99};
    EntropyReader r(data.data(), data.size(), 0);
    EXPECT_EQ(r.bits(4), 0x1u);
    // The rest of 0x12, the bytes 0x34, a stuffed 0xFF and 0x56 are skipped; fill bytes too.
    EXPECT_EQ(r.takeMarker(), 0xD3);
    EXPECT_EQ(r.bits(8), 0x99u);
}

TEST(EntropyReader, NoCodeIsReported) {
    // A table with one code "0": the bits 1111... decode to nothing.
    const uint8_t counts[16] = {1};
    const uint8_t symbols[1] = {7};
    const HuffmanDecoder d = makeHuffmanDecoder(counts, symbols);
    const std::vector<uint8_t> zeros = {0x00}, ones = {0xFE, 0x00};
    EntropyReader a(zeros.data(), zeros.size(), 0);
    EXPECT_EQ(a.decode(d), 7);
    EntropyReader b(ones.data(), ones.size(), 0);
    EXPECT_EQ(b.decode(d), -1);
}

}  // namespace
