// Baseline sequential JPEG encoding, one row of MCUs at a time so the samples stay in cache:
// each strip is split into planes (the library's channel extraction), converted to YCbCr,
// padded to whole MCUs (the library's border replication), for 4:2:0 its chroma halved (the
// library's super-sampling resize), and every 8x8 block goes through the library's
// level-shifting, quantizing forward DCT. The tool adds the Huffman coding and the markers.
#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "colour_convert.h"
#include "common/tool_error.h"
#include "entropy_writer.h"
#include "huffman_code.h"
#include "jpeg_codec.h"
#include "jpeg_markers.h"
#include "jpeg_tables.h"
#include "kelvorfuncs.h"

namespace kelvor::tool {
namespace {

void put16(std::vector<uint8_t>& out, int32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void putMarker(std::vector<uint8_t>& out, uint8_t code, int32_t payloadBytes) {
    out.push_back(0xFF);
    out.push_back(code);
    put16(out, payloadBytes + 2);
}

// Quality-scaled steps in zigzag order (the library's raw table and the DQT payload) and the
// matching forward table in natural order.
struct QuantTables {
    uint8_t zigzag[64];
    uint16_t forward[64];
};

QuantTables quantTables(const uint8_t natural[64], int32_t quality) {
    QuantTables q;
    for (int k = 0; k < 64; ++k) q.zigzag[k] = natural[kZigzagToNatural[k]];
    checkStatus(nuqiQuantFwdRawTableInit_JPEG_8u(q.zigzag, quality), "nuqiQuantFwdRawTableInit_JPEG_8u");
    checkStatus(nuqiQuantFwdTableInit_JPEG_8u16u(q.zigzag, q.forward), "nuqiQuantFwdTableInit_JPEG_8u16u");
    return q;
}

void putHuffmanTable(std::vector<uint8_t>& out, int32_t classAndSlot, const HuffmanTable& table) {
    out.push_back(static_cast<uint8_t>(classAndSlot));
    out.insert(out.end(), table.counts, table.counts + 16);
    out.insert(out.end(), table.symbols, table.symbols + table.symbolCount);
}

struct ComponentCoder {
    const Plane8* plane;  // the current strip
    const uint16_t* forward;
    const HuffmanEncoder* dc;
    const HuffmanEncoder* ac;
    int32_t h, v;
    int32_t predictor = 0;
};

// Size category of a value: the bit length of its magnitude; the extra bits are the value
// itself when positive, else value - 1 in that many bits (one's complement of the magnitude).
inline void putValue(EntropyWriter& w, const HuffmanEncoder& t, int32_t symbolHigh, int32_t value) {
    const uint32_t magnitude = static_cast<uint32_t>(value < 0 ? -value : value);
    const int size = std::bit_width(magnitude);
    const uint32_t extra = static_cast<uint32_t>(value < 0 ? value - 1 : value) & ((1u << size) - 1);
    const int32_t symbol = symbolHigh | size;
    w.put(static_cast<uint32_t>(t.code[symbol]) << size | extra, t.length[symbol] + size);
}

// Bit k set for each nonzero coefficient at zigzag position k, from the block in natural
// order: first a mask in natural order (bit n for coefficient n; SSE2 compares eight at a
// time where available), then its eight bytes mapped to zigzag positions through tables
// built once, kZigzagBits[row][byte] holding the zigzag bits of the byte's coefficients.
struct ZigzagBits {
    uint64_t bits[8][256];
    ZigzagBits() {
        for (int row = 0; row < 8; ++row)
            for (int byte = 0; byte < 256; ++byte) {
                uint64_t m = 0;
                for (int k = 0; k < 64; ++k) {
                    const int n = kZigzagToNatural[k];
                    if (n / 8 == row && (byte >> (n % 8) & 1)) m |= uint64_t{1} << k;
                }
                bits[row][byte] = m;
            }
    }
};

inline uint64_t naturalNonzeroMask(const int16_t* coef) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    uint64_t zeros = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(coef + 16 * i));
        const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(coef + 16 * i + 8));
        // Equal-to-zero lanes are all ones; packing keeps them -1, so one mask bit per lane.
        const __m128i eq = _mm_packs_epi16(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero));
        zeros |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(eq))) << (16 * i);
    }
    return ~zeros;
#else
    uint64_t m = 0;
    for (int n = 0; n < 64; ++n) m |= static_cast<uint64_t>(coef[n] != 0) << n;
    return m;
#endif
}

void encodeBlock(EntropyWriter& w, ComponentCoder& c, const uint8_t* src) {
    static const ZigzagBits zigzag;
    alignas(32) int16_t coef[64];
    const Status st = nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R(src, c.plane->step, coef, c.forward);
    if (st != StatusOk) checkStatus(st, "nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R");
    // DC values of 8-bit samples lie in -1024 .. 1016, so differences need at most 11 bits
    // (category 11, the largest of the DC tables); the clamps only guard the tables' range.
    const int32_t dcValue = std::clamp<int32_t>(coef[0], -1024, 1023);
    putValue(w, *c.dc, 0, std::clamp(dcValue - c.predictor, -2047, 2047));
    c.predictor = dcValue;
    // The AC coefficients are visited only where nonzero, in zigzag order: the run before
    // each is the distance from the previous one.
    const uint64_t natural = naturalNonzeroMask(coef);
    uint64_t nonzero = 0;
    for (int row = 0; row < 8; ++row) nonzero |= zigzag.bits[row][(natural >> (8 * row)) & 0xFF];
    nonzero &= ~uint64_t{1};  // the DC coefficient is coded above
    int32_t last = 0;
    while (nonzero) {
        const int32_t k = std::countr_zero(nonzero);
        nonzero &= nonzero - 1;
        int32_t run = k - last - 1;
        for (; run >= 16; run -= 16) w.put(c.ac->code[0xF0], c.ac->length[0xF0]);
        // AC coefficients of 8-bit samples stay below 1024 in magnitude (category 10).
        putValue(w, *c.ac, run << 4, std::clamp<int32_t>(coef[kZigzagToNatural[k]], -1023, 1023));
        last = k;
    }
    if (last != 63) w.put(c.ac->code[0x00], c.ac->length[0x00]);
}

// Samples rescaled to 0..255 (JPEG has no maxval), rounded to nearest.
void toFullRange(Plane8& p, int32_t rows, int32_t maxval) {
    for (int32_t y = 0; y < rows; ++y) {
        uint8_t* r = p.row(y);
        for (int32_t x = 0; x < p.width; ++x) r[x] = static_cast<uint8_t>((r[x] * 255 + maxval / 2) / maxval);
    }
}

// The planes of one row of MCUs: Y (or gray), then Cb and Cr, each of whole blocks.
class StripMaker {
public:
    StripMaker(const Image& image, int32_t mcuSize, int32_t paddedW, bool subsample)
        : image_(image), mcuSize_(mcuSize), paddedW_(paddedW), subsample_(subsample) {
        for (int32_t c = 0; c < image.channels; ++c) {
            raw_.push_back(makePlane<uint8_t>(image.width, mcuSize));
            padded_.push_back(makePlane<uint8_t>(paddedW, mcuSize));
        }
        if (subsample)
            for (int32_t c = 0; c < 2; ++c) half_.push_back(makePlane<uint8_t>(paddedW / 2, mcuSize / 2));
    }

    // The planes of MCU row `my`.
    std::vector<const Plane8*> strip(int32_t my) {
        const int32_t y0 = my * mcuSize_;
        const int32_t rows = std::min(mcuSize_, image_.height - y0);
        const int32_t srcStep = image_.width * image_.channels;
        const uint8_t* src = image_.samples8.data() + static_cast<size_t>(y0) * static_cast<size_t>(srcStep);
        const ImageSize size{image_.width, rows};
        for (int32_t c = 0; c < image_.channels; ++c) {
            Plane8& p = raw_[c];
            if (image_.channels == 1) {
                checkStatus(nuqiCopy_8u_C1R(src, srcStep, p.data(), p.step, size), "nuqiCopy_8u_C1R");
            } else {
                checkStatus(nuqiCopy_8u_C3C1R(src + c, srcStep, p.data(), p.step, size), "nuqiCopy_8u_C3C1R");
            }
            if (image_.maxval != 255) toFullRange(p, rows, image_.maxval);
        }
        if (image_.channels == 3)
            for (int32_t y = 0; y < rows; ++y) rgbToYcbcrRows(raw_[0].row(y), raw_[1].row(y), raw_[2].row(y), image_.width);
        std::vector<const Plane8*> out;
        for (int32_t c = 0; c < image_.channels; ++c) {
            if (image_.width == paddedW_ && rows == mcuSize_) {
                out.push_back(&raw_[c]);
                continue;
            }
            // The right and bottom edges repeated out to whole MCUs.
            checkStatus(nuqiCopyReplicateBorder_8u_C1R(raw_[c].data(), raw_[c].step, size, padded_[c].data(),
                                                       padded_[c].step, {paddedW_, mcuSize_}, 0, 0),
                        "nuqiCopyReplicateBorder_8u_C1R");
            out.push_back(&padded_[c]);
        }
        if (subsample_) {
            // Chroma halved in both directions by averaging 2x2 samples.
            for (int32_t c = 0; c < 2; ++c) {
                const Plane8& p = *out[c + 1];
                Plane8& h = half_[c];
                checkStatus(nuqiResize_8u_C1R(p.data(), {paddedW_, mcuSize_}, p.step, {0, 0, paddedW_, mcuSize_},
                                              h.data(), h.step, {h.width, h.height}, 0.5, 0.5, InterpolationSuper),
                            "nuqiResize_8u_C1R");
                out[c + 1] = &h;
            }
        }
        return out;
    }

private:
    const Image& image_;
    int32_t mcuSize_;
    int32_t paddedW_;
    bool subsample_;
    std::vector<Plane8> raw_;     // the strip's rows as extracted and converted
    std::vector<Plane8> padded_;  // the same padded to whole MCUs
    std::vector<Plane8> half_;    // 4:2:0 chroma
};

}  // namespace

std::vector<uint8_t> encodeJpeg(const Image& image, const EncodeOptions& options) {
    if (image.width > 65535 || image.height > 65535)
        throw ToolError("JPEG images are at most 65535 pixels wide and high; this one is " +
                        std::to_string(image.width) + "x" + std::to_string(image.height));
    const bool colour = image.channels == 3;
    const bool subsample = colour && options.subsampleChroma;
    const int32_t mcuSize = subsample ? 16 : 8;
    const int32_t mcusX = (image.width + mcuSize - 1) / mcuSize;
    const int32_t mcusY = (image.height + mcuSize - 1) / mcuSize;
    const int32_t paddedW = mcusX * mcuSize;
    const QuantTables luma = quantTables(kLuminanceQuantNatural, options.quality);
    const QuantTables chroma = quantTables(kChrominanceQuantNatural, options.quality);
    const HuffmanEncoder dc0 = makeHuffmanEncoder(kLuminanceDc), ac0 = makeHuffmanEncoder(kLuminanceAc);
    const HuffmanEncoder dc1 = makeHuffmanEncoder(kChrominanceDc), ac1 = makeHuffmanEncoder(kChrominanceAc);

    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(image.width) * image.height * image.channels / 4 + 1024);
    out.push_back(0xFF);
    out.push_back(kSoi);
    // JFIF APP0: identifier, version 1.01, no units, square pixels (density 1:1), no thumbnail.
    static const uint8_t kJfif[14] = {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    putMarker(out, kApp0, sizeof kJfif);
    out.insert(out.end(), kJfif, kJfif + sizeof kJfif);

    putMarker(out, kDqt, colour ? 130 : 65);
    out.push_back(0x00);
    out.insert(out.end(), luma.zigzag, luma.zigzag + 64);
    if (colour) {
        out.push_back(0x01);
        out.insert(out.end(), chroma.zigzag, chroma.zigzag + 64);
    }

    const int32_t count = colour ? 3 : 1;
    putMarker(out, kSof0, 6 + 3 * count);
    out.push_back(8);
    put16(out, image.height);
    put16(out, image.width);
    out.push_back(static_cast<uint8_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        out.push_back(static_cast<uint8_t>(i + 1));
        out.push_back(i == 0 && subsample ? 0x22 : 0x11);
        out.push_back(i == 0 ? 0 : 1);
    }

    const auto tableBytes = [](const HuffmanTable& s) { return 17 + s.symbolCount; };
    putMarker(out, kDht, tableBytes(kLuminanceDc) + tableBytes(kLuminanceAc) +
                             (colour ? tableBytes(kChrominanceDc) + tableBytes(kChrominanceAc) : 0));
    putHuffmanTable(out, 0x00, kLuminanceDc);
    putHuffmanTable(out, 0x10, kLuminanceAc);
    if (colour) {
        putHuffmanTable(out, 0x01, kChrominanceDc);
        putHuffmanTable(out, 0x11, kChrominanceAc);
    }

    if (options.restartInterval > 0) {
        putMarker(out, kDri, 2);
        put16(out, options.restartInterval);
    }

    putMarker(out, kSos, 1 + 2 * count + 3);
    out.push_back(static_cast<uint8_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        out.push_back(static_cast<uint8_t>(i + 1));
        out.push_back(i == 0 ? 0x00 : 0x11);
    }
    out.push_back(0);   // first coefficient
    out.push_back(63);  // last coefficient
    out.push_back(0);   // no successive approximation

    std::vector<ComponentCoder> coders;
    for (int32_t i = 0; i < count; ++i) {
        const bool isLuma = i == 0;
        coders.push_back({nullptr, isLuma ? luma.forward : chroma.forward, isLuma ? &dc0 : &dc1,
                          isLuma ? &ac0 : &ac1, isLuma && subsample ? 2 : 1, isLuma && subsample ? 2 : 1});
    }

    EntropyWriter w(out);
    StripMaker strips(image, mcuSize, paddedW, subsample);
    int64_t mcu = 0;
    int32_t restarts = 0;
    // A one-component scan has one block per MCU; mcusX/mcusY count 8x8 blocks then.
    for (int32_t my = 0; my < mcusY; ++my) {
        const std::vector<const Plane8*> strip = strips.strip(my);
        for (int32_t i = 0; i < count; ++i) coders[i].plane = strip[i];
        for (int32_t mx = 0; mx < mcusX; ++mx, ++mcu) {
            if (options.restartInterval > 0 && mcu > 0 && mcu % options.restartInterval == 0) {
                w.flush();
                out.push_back(0xFF);
                out.push_back(static_cast<uint8_t>(kRst0 + (restarts++ & 7)));
                for (ComponentCoder& c : coders) c.predictor = 0;
            }
            for (ComponentCoder& c : coders)
                for (int32_t v = 0; v < c.v; ++v)
                    for (int32_t h = 0; h < c.h; ++h)
                        encodeBlock(w, c, c.plane->row(v * 8) + (mx * c.h + h) * 8);
        }
    }
    w.flush();
    out.push_back(0xFF);
    out.push_back(kEoi);
    return out;
}

}  // namespace kelvor::tool
