// Baseline sequential JPEG encoding, one row of MCUs at a time so the samples stay in cache:
// each strip of 8-bit RGB goes to YCbCr planes in one pass (colour_to_ycbcr.h; other input
// through the library's channel extraction and rgbToYcbcrRows), is padded to whole MCUs (the
// library's border replication), for 4:2:0 its chroma halved (in the same pass where no padding
// is needed, else the library's super-sampling resize), and every 8x8 block goes through the
// library's level-shifting, quantizing forward DCT. The tool adds the Huffman coding and the
// markers.
#include <algorithm>
#include <bit>
#include <cstring>

#include "coefficient_masks.h"
#include "colour_convert.h"
#include "colour_to_ycbcr.h"
#include "common/tool_error.h"
#include "entropy_writer.h"
#include "huffman_code.h"
#include "jpeg_codec.h"
#include "jpeg_markers.h"
#include "jpeg_tables.h"
#include "progressive_encode.h"
#include "kelvorfuncs.h"

namespace kelvor::tool {
namespace {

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

struct ComponentCoder {
    const Plane8* plane;  // the current strip
    const uint16_t* forward;
    const HuffmanEncoder* dc;
    const HuffmanEncoder* ac;
    int32_t h, v;
    int32_t predictor = 0;
};

// The extra bits and size category of every 16-bit AC value, indexed by the value's 16 bits
// (as unsigned): bits << 4 | size, the category the bit length of |v|, the bits v when
// positive, else v - 1 cut to that length (the one's complement of |v|). AC coefficients of
// 8-bit samples stay within category 10 (-1023..1023); a value beyond that gets the code of
// the nearest of those, which only guards the Huffman table's range. One lookup of the
// coefficient's own bits replaces the clamp and the bit counting; of the table's 128 KiB only
// the lines of small magnitudes (its two ends) are read in practice.
struct ValueCodes {
    uint16_t code[65536];
    constexpr ValueCodes() : code() {
        for (int32_t v = -1023; v <= 1023; ++v) {
            const int size = sizeOf(v);
            code[static_cast<uint16_t>(v)] = static_cast<uint16_t>(extraBits(v, size) << 4 | static_cast<uint32_t>(size));
        }
        // Beyond them the codes of 1023 (up to 32767) and of -1023 (from -32768); plain loops,
        // which keep the compile-time evaluation within the compilers' step limits.
        for (uint32_t i = 1024; i < 32768; ++i) code[i] = code[1023];
        for (uint32_t i = 32768; i < 65536 - 1023; ++i) code[i] = code[65536 - 1023];
    }
};
constexpr ValueCodes kValueCodes;

void encodeBlock(EntropyWriter& writer, ComponentCoder& c, const uint8_t* src) {
    const ZigzagBits& zigzag = zigzagBits();
    alignas(16) int16_t coef[64];  // 16 for the SSE2 loads; 32 would take a frame register
    const Status st = nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R(src, c.plane->step, coef, c.forward);
    if (st != StatusOk) checkStatus(st, "nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R");
    // The DC coefficient is coded below: only the AC ones are looked for.
    const uint64_t natural = nonZeroNatural(coef) & ~uint64_t{1};
    EntropyWriter::Block w(writer);
    // DC values of 8-bit samples lie in -1024 .. 1016, so differences need at most 11 bits
    // (category 11, the largest of the DC tables); the clamps only guard the tables' range.
    const int32_t dcValue = std::clamp<int32_t>(coef[0], -1024, 1023);
    {
        const int32_t diff = std::clamp(dcValue - c.predictor, -2047, 2047);
        const int size = sizeOf(diff);
        const uint32_t entry = c.dc->withExtra[size];
        w.put(entry >> 5 | extraBits(diff, size), static_cast<int>(entry & 31));
    }
    c.predictor = dcValue;
    const uint32_t* const ac = c.ac->codeAndLength;
    const uint32_t* const acWithExtra = c.ac->withExtra;
    if (natural == 0) {
        // Most blocks of a photograph at usual qualities: DC and the end of block.
        w.put(ac[0x00] >> 8, static_cast<int>(ac[0x00] & 0xFF));
        return;
    }
    // The AC coefficients are visited only where nonzero, in zigzag order: the run before
    // each is the distance from the previous one.
    uint64_t nonzero = zigzag(natural);
    int32_t last = 0;
    do {
        const int32_t k = std::countr_zero(nonzero);
        nonzero &= nonzero - 1;
        int32_t run = k - last - 1;
        last = k;
        if (run >= 16) [[unlikely]] {
            const uint32_t zrl = ac[0xF0];
            for (; run >= 16; run -= 16) w.put(zrl >> 8, static_cast<int>(zrl & 0xFF));
        }
        const uint32_t code = kValueCodes.code[static_cast<uint16_t>(coef[kZigzagToNatural[k]])];
        const uint32_t entry = acWithExtra[static_cast<uint32_t>(run) << 4 | (code & 15)];
        w.put(entry >> 5 | code >> 4, static_cast<int>(entry & 31));
    } while (nonzero);
    if (last != 63) w.put(ac[0x00] >> 8, static_cast<int>(ac[0x00] & 0xFF));
}

// Samples rescaled to 0..255 (JPEG has no maxval), rounded to nearest.
void toFullRange(Plane8& p, int32_t rows, int32_t maxval) {
    for (int32_t y = 0; y < rows; ++y) {
        uint8_t* r = p.row(y);
        for (int32_t x = 0; x < p.width; ++x) r[x] = static_cast<uint8_t>((r[x] * 255 + maxval / 2) / maxval);
    }
}

// The planes of one row of MCUs: Y (or gray), then Cb and Cr, each of whole blocks; chroma
// shrunk by the luma sampling factors h x v, each h x v group of samples averaged (the
// library's super-sampling resize, or for 4:2:0 the conversion's own halving, which gives the
// same bytes).
class StripMaker {
public:
    StripMaker(const Image& image, RowSource& source, int32_t mcuH, int32_t paddedW, int32_t h, int32_t v)
        : image_(image), source_(source), mcuH_(mcuH), paddedW_(paddedW), h_(h), v_(v) {
        for (int32_t c = 0; c < image.channels; ++c) {
            raw_.push_back(makePlane<uint8_t>(image.width, mcuH));
            padded_.push_back(makePlane<uint8_t>(paddedW, mcuH));
        }
        if (h > 1 || v > 1)
            for (int32_t c = 0; c < 2; ++c) small_.push_back(makePlane<uint8_t>(paddedW / h, mcuH / v));
    }

    // The planes of MCU row `my`.
    std::vector<const Plane8*> strip(int32_t my) {
        const int32_t y0 = my * mcuH_;
        const int32_t rows = std::min(mcuH_, image_.height - y0);
        const int32_t srcStep = image_.width * image_.channels;
        const uint8_t* src = source_.rows(y0, rows);
        const ImageSize size{image_.width, rows};
        if (image_.channels == 3 && image_.maxval == 255 && h_ == 2 && v_ == 2 && image_.width == paddedW_ &&
            rows == mcuH_) {
            // 4:2:0 of a strip that needs no padding: two rows at a time converted and their
            // chroma halved in the same pass.
            for (int32_t y = 0; y < rows / 2; ++y) {
                const uint8_t* rgb0 = src + static_cast<ptrdiff_t>(2 * y) * srcStep;
                rgbToYcbcr420Interleaved(rgb0, rgb0 + srcStep, raw_[0].row(2 * y), raw_[0].row(2 * y + 1),
                                         small_[0].row(y), small_[1].row(y), image_.width);
            }
            return {&raw_[0], &small_[0], &small_[1]};
        }
        if (image_.channels == 3 && image_.maxval == 255) {
            // Colour at full range: split and converted in one pass.
            for (int32_t y = 0; y < rows; ++y)
                rgbToYcbcrInterleaved(src + static_cast<ptrdiff_t>(y) * srcStep, raw_[0].row(y), raw_[1].row(y),
                                      raw_[2].row(y), image_.width);
        } else {
            splitAndConvert(src, srcStep, size, rows);
        }
        std::vector<const Plane8*> out;
        for (int32_t c = 0; c < image_.channels; ++c) {
            if (image_.width == paddedW_ && rows == mcuH_) {
                out.push_back(&raw_[c]);
                continue;
            }
            // The right and bottom edges repeated out to whole MCUs.
            checkStatus(nuqiCopyReplicateBorder_8u_C1R(raw_[c].data(), raw_[c].step, size, padded_[c].data(),
                                                       padded_[c].step, {paddedW_, mcuH_}, 0, 0),
                        "nuqiCopyReplicateBorder_8u_C1R");
            out.push_back(&padded_[c]);
        }
        if (!small_.empty()) {
            for (int32_t c = 0; c < 2; ++c) {
                const Plane8& p = *out[c + 1];
                Plane8& q = small_[c];
                if (h_ != v_) {
                    // The library's super-sampling shrinks in both directions only: the mean of
                    // each h x v group, rounded to nearest, halves up.
                    const uint32_t n = static_cast<uint32_t>(h_ * v_);
                    for (int32_t y = 0; y < q.height; ++y) {
                        uint8_t* d = q.row(y);
                        for (int32_t x = 0; x < q.width; ++x) {
                            uint32_t sum = n / 2;
                            for (int32_t j = 0; j < v_; ++j) {
                                const uint8_t* r = p.row(y * v_ + j) + x * h_;
                                for (int32_t i = 0; i < h_; ++i) sum += r[i];
                            }
                            d[x] = static_cast<uint8_t>(sum / n);
                        }
                    }
                    out[c + 1] = &q;
                    continue;
                }
                checkStatus(nuqiResize_8u_C1R(p.data(), {paddedW_, mcuH_}, p.step, {0, 0, paddedW_, mcuH_}, q.data(),
                                              q.step, {q.width, q.height}, 1.0 / h_, 1.0 / v_, InterpolationSuper),
                            "nuqiResize_8u_C1R");
                out[c + 1] = &q;
            }
        }
        return out;
    }

private:
    // The planes of a strip one channel at a time: extracted, rescaled to 0..255, converted.
    void splitAndConvert(const uint8_t* src, int32_t srcStep, ImageSize size, int32_t rows) {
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
    }

    const Image& image_;
    RowSource& source_;
    int32_t mcuH_;
    int32_t paddedW_;
    int32_t h_, v_;
    std::vector<Plane8> raw_;     // the strip's rows as extracted and converted
    std::vector<Plane8> padded_;  // the same padded to whole MCUs
    std::vector<Plane8> small_;   // sub-sampled chroma
};

}  // namespace

std::vector<uint8_t> encodeJpeg(const Image& image, const EncodeOptions& options) {
    ImageRows rows(image);
    return encodeJpeg(image, rows, options);
}

std::vector<uint8_t> encodeJpeg(const Image& image, RowSource& rows, const EncodeOptions& options, const ByteSink& sink) {
    if (image.width > 65535 || image.height > 65535)
        throw ToolError("JPEG images are at most 65535 pixels wide and high; this one is " +
                        std::to_string(image.width) + "x" + std::to_string(image.height));
    const bool colour = image.channels == 3 && !options.grayscale;
    int32_t lumaH = options.lumaH, lumaV = options.lumaV;
    if (lumaH == 0 || lumaV == 0) lumaH = lumaV = options.subsampleChroma ? 2 : 1;
    if (!colour) lumaH = lumaV = 1;
    const int32_t mcuW = 8 * lumaH, mcuH = 8 * lumaV;
    const int32_t mcusX = (image.width + mcuW - 1) / mcuW;
    const int32_t mcusY = (image.height + mcuH - 1) / mcuH;
    const int32_t paddedW = mcusX * mcuW;
    const QuantTables luma = quantTables(kLuminanceQuantNatural, options.quality);
    const QuantTables chroma = quantTables(kChrominanceQuantNatural, options.quality);
    const HuffmanEncoder dc0 = makeHuffmanEncoder(kLuminanceDc), ac0 = makeHuffmanEncoder(kLuminanceAc);
    const HuffmanEncoder dc1 = makeHuffmanEncoder(kChrominanceDc), ac1 = makeHuffmanEncoder(kChrominanceAc);
    const bool stored = options.optimize || options.progressive;

    std::vector<uint8_t> out;
    constexpr size_t kSinkPiece = size_t{1} << 20;
    out.reserve(sink ? kSinkPiece + 65536 : static_cast<size_t>(image.width) * image.height * image.channels / 4 + 1024);
    const auto handOver = [&] {
        if (!sink) return;
        sink(out.data(), out.size());
        out.clear();
    };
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
    putMarker(out, options.progressive ? kSof2 : kSof0, 6 + 3 * count);
    out.push_back(8);
    put16(out, image.height);
    put16(out, image.width);
    out.push_back(static_cast<uint8_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        out.push_back(static_cast<uint8_t>(i + 1));
        out.push_back(static_cast<uint8_t>(i == 0 ? lumaH << 4 | lumaV : 0x11));
        out.push_back(i == 0 ? 0 : 1);
    }

    if (!stored) {
        const auto tableBytes = [](const HuffmanTable& s) { return 17 + s.symbolCount; };
        putMarker(out, kDht, tableBytes(kLuminanceDc) + tableBytes(kLuminanceAc) +
                                 (colour ? tableBytes(kChrominanceDc) + tableBytes(kChrominanceAc) : 0));
        putHuffmanTable(out, 0x00, kLuminanceDc);
        putHuffmanTable(out, 0x10, kLuminanceAc);
        if (colour) {
            putHuffmanTable(out, 0x01, kChrominanceDc);
            putHuffmanTable(out, 0x11, kChrominanceAc);
        }
    }

    if (options.restartInterval > 0) {
        putMarker(out, kDri, 2);
        put16(out, options.restartInterval);
    }

    std::vector<ComponentCoder> coders;
    for (int32_t i = 0; i < count; ++i) {
        const bool isLuma = i == 0;
        coders.push_back({nullptr, isLuma ? luma.forward : chroma.forward, isLuma ? &dc0 : &dc1,
                          isLuma ? &ac0 : &ac1, isLuma ? lumaH : 1, isLuma ? lumaV : 1});
    }
    StripMaker strips(image, rows, mcuH, paddedW, lumaH, lumaV);
    const ScanSpec sequentialScan{colour ? std::vector<int32_t>{0, 1, 2} : std::vector<int32_t>{0}, 0, 63, 0, 0};

    if (!stored) {
        putScanHeader(out, sequentialScan, colour);
        EntropyWriter w(out);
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
            // The writer appends to `out` as it goes, so what `out` holds is final.
            if (out.size() >= kSinkPiece) handOver();
        }
        w.flush();
        out.push_back(0xFF);
        out.push_back(kEoi);
        handOver();
        return out;
    }

    // Optimised tables or progressive scans visit every block more than once: all of them are
    // transformed first and kept.
    std::vector<StoredComponent> comps(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        StoredComponent& c = comps[i];
        c.h = coders[i].h;
        c.v = coders[i].v;
        c.slot = i == 0 ? 0 : 2;
        c.plane.blocksWide = mcusX * c.h;
        c.plane.blocksHigh = mcusY * c.v;
        const int32_t w = (image.width * c.h + lumaH - 1) / lumaH, h = (image.height * c.v + lumaV - 1) / lumaV;
        c.plane.scanBlocksWide = (w + 7) / 8;
        c.plane.scanBlocksHigh = (h + 7) / 8;
        c.plane.allocate();
    }
    for (int32_t my = 0; my < mcusY; ++my) {
        const std::vector<const Plane8*> strip = strips.strip(my);
        for (int32_t i = 0; i < count; ++i) {
            StoredComponent& c = comps[i];
            for (int32_t by = 0; by < c.v; ++by)
                for (int32_t bx = 0; bx < c.plane.blocksWide; ++bx) {
                    alignas(32) int16_t block[64];
                    const Status st = nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R(strip[i]->row(by * 8) + bx * 8, strip[i]->step,
                                                                         block, coders[i].forward);
                    if (st != StatusOk) checkStatus(st, "nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R");
                    storeBlock(c.plane, bx, my * c.v + by, block);
                }
        }
    }
    const std::vector<ScanSpec> scans =
        options.progressive ? progressiveScript(count) : std::vector<ScanSpec>{sequentialScan};
    encodeStoredScans(out, comps, scans, colour, mcusX, mcusY, options.restartInterval);
    out.push_back(0xFF);
    out.push_back(kEoi);
    handOver();
    return out;
}

}  // namespace kelvor::tool
