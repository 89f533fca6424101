// JPEG decoding. The marker layer walks the segments; each sequential scan is decoded
// MCU by MCU straight into padded component planes, every block through the library's
// dequantizing inverse DCT. The planes are allocated only for the scan that fills them, after
// a check that the scan's data can hold that many blocks (every block takes at least two bits,
// one DC code and one end-of-block code), so a short file cannot claim a huge image. Output
// rows are converted (up-sampled, YCbCr to RGB) as soon as the rows they read are decoded,
// while those are still in cache. Progressive scans (progressive_scan.h) fill whole-image
// coefficient planes instead, transformed after the last scan.
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "chroma_upsample.h"
#include "colour_convert.h"
#include "common/tool_error.h"
#include "entropy_reader.h"
#include "jpeg_codec.h"
#include "jpeg_markers.h"
#include "jpeg_tables.h"
#include "kelvorfuncs.h"
#include "progressive_scan.h"
#include "scan_walk.h"

namespace kelvor::tool {
namespace {

[[noreturn]] [[gnu::cold]] void corrupt(const std::string& what) { corruptJpeg(what); }

// A decoding failure: at the end of the data it is a truncation, else garbled data.
[[noreturn]] [[gnu::cold]] void badData(const EntropyReader& in, const char* what) {
    if (in.nearEnd() || in.overrun()) corrupt("the entropy-coded data end early (truncated file?)");
    corrupt(what);
}

int32_t ceilDiv(int32_t a, int32_t b) { return (a + b - 1) / b; }

// A scan whose data (of a file of known length) cannot hold its blocks is refused before its
// planes are allocated, so a short file cannot claim a huge image; up to this many blocks
// (16 MiB of samples) it is decoded as a damaged file instead.
constexpr int64_t kBlocksAlwaysDecoded = int64_t{1} << 18;

// Blocks with no AC coefficient (flat areas, much of chroma) decode to the same samples for the
// same DC coefficient: the samples the library's inverse transform gave for a DC value are kept
// and copied for the next block with it, so each DC value costs one transform. The copies are
// the library's own samples, whatever its rounding. A small direct-mapped table: a quantized
// DC coefficient of 8-bit samples spans a few hundred values, and a collision only costs a
// transform.
class FlatBlockCache {
public:
    // Forgets every block: the quantization table has changed.
    void reset() { std::fill_n(tags_, kEntries, kNoBlock); }

    // The samples of the block whose only coefficient is `coef[0]`, into dst (step `step`).
    void inverse(const int16_t* coef, uint8_t* dst, int32_t step, const uint16_t* invTable) {
        const int32_t dc = coef[0];
        const size_t slot = static_cast<uint32_t>(dc) & (kEntries - 1);
        uint8_t* kept = samples_ + slot * 64;
        if (tags_[slot] == dc) {
            for (int32_t r = 0; r < 8; ++r) std::memcpy(dst + static_cast<ptrdiff_t>(r) * step, kept + 8 * r, 8);
            return;
        }
        transform(coef, dst, step, invTable);
        for (int32_t r = 0; r < 8; ++r) std::memcpy(kept + 8 * r, dst + static_cast<ptrdiff_t>(r) * step, 8);
        tags_[slot] = dc;
    }

    static void transform(const int16_t* coef, uint8_t* dst, int32_t step, const uint16_t* invTable) {
        const Status st = nuqiDCTQuantInv8x8LS_JPEG_16s8u_C1R(coef, dst, step, invTable);
        if (st != StatusOk) checkStatus(st, "nuqiDCTQuantInv8x8LS_JPEG_16s8u_C1R");
    }

private:
    static constexpr size_t kEntries = 512;
    static constexpr int32_t kNoBlock = INT32_MIN;  // no int16_t DC coefficient
    int32_t tags_[kEntries];
    uint8_t samples_[kEntries * 64];
};

// True when the 63 AC coefficients of a natural-order block are all zero.
inline bool onlyDc(const int16_t* coef) {
    uint64_t any = static_cast<uint16_t>(coef[1] | coef[2] | coef[3]);
    for (int i = 1; i < 16; ++i) {
        uint64_t w;
        std::memcpy(&w, coef + 4 * i, 8);
        any |= w;
    }
    return any == 0;
}

struct ComponentState {
    int32_t width = 0;   // samples that belong to the image
    int32_t height = 0;
    Plane8 plane;        // whole MCUs of samples: all rows, or the last few (ringRows)
    // Rows that `plane` holds when it is a ring of the last rows decoded (0: all of them). A
    // scan that completes the frame hands its rows to the output as it goes, so its planes
    // keep only the MCU row being decoded and those before it that output rows still read.
    int32_t ringRows = 0;
    int32_t planeRows = 0;  // rows of whole MCUs, whether kept or not
    bool decoded = false;
    int32_t rowsReady = 0;  // rows decoded so far
    uint16_t invTable[64];
    int32_t dcPredictor = 0;
    CoefficientPlane coefficients;  // progressive frames: every block, until the last scan
    std::unique_ptr<FlatBlockCache> flatBlocks = std::make_unique<FlatBlockCache>();

    // Sets the steps the component is decoded with.
    void setSteps(const QuantSlot& q);

    uint8_t* row(int32_t y) { return plane.row(ringRows ? y % ringRows : y); }
    const uint8_t* row(int32_t y) const { return plane.row(ringRows ? y % ringRows : y); }
};

// MCU rows a ring plane keeps. Output row y reads the source rows of its two vertical taps,
// which lie at most one row behind the row at y's own position, so rows of the MCU row before
// the one being decoded may still be read; the third MCU row is a margin for ratios up to 4.
constexpr int32_t kRingMcuRows = 3;

// The AC lookahead of sequential scans: the next kBits bits of the data decode in one lookup to
// a whole coefficient (code and extra bits), an end of block, or sixteen zeros, whenever all
// their bits lie within them. Eleven bits take most coefficients of photographs at usual
// qualities whole (a 4-8 bit code and its 1-5 extra bits) and stay 8 KiB, in the first-level
// cache beside the rest of the block loop. Made from the table's codes for each scan.
struct AcLookahead {
    static constexpr int kBits = 11;
    // value != 0: a coefficient after `run` zeros; value 0 with length: an end of block (run 0)
    // or sixteen zeros (run 16); length 0: no such entry, the long way decodes the bits.
    struct Entry {
        int16_t value;
        uint8_t run;
        uint8_t length;
    };
    Entry entries[1 << kBits];

    explicit AcLookahead(const HuffmanDecoder& t) {
        std::memset(entries, 0, sizeof entries);
        for (int32_t l = 1; l <= kBits; ++l) {
            if (t.maxCode[l] < 0) continue;
            for (int32_t code = t.minCode[l]; code <= t.maxCode[l]; ++code) {
                const int32_t symbol = t.symbols[t.first[l] + code - t.minCode[l]];
                const int32_t run = symbol >> 4, size = symbol & 15;
                const int32_t spare = kBits - l;
                if (size == 0) {
                    if (run != 0 && run != 15) continue;  // not in sequential scans: the long way refuses it
                    const Entry e{0, static_cast<uint8_t>(run ? 16 : 0), static_cast<uint8_t>(l)};
                    for (int32_t j = 0; j < (1 << spare); ++j) entries[(code << spare) | j] = e;
                    continue;
                }
                if (size > spare) continue;
                // After the code come `size` bits b, worth b when the top one is set, else
                // b - (2^size - 1).
                for (int32_t j = 0; j < (1 << spare); ++j) {
                    const int32_t b = j >> (spare - size);
                    const int32_t value = b < (1 << (size - 1)) ? b - (1 << size) + 1 : b;
                    entries[(code << spare) | j] = {static_cast<int16_t>(value), static_cast<uint8_t>(run),
                                                    static_cast<uint8_t>(l + size)};
                }
            }
        }
    }
};

// One block: the DC difference, then run/size coded AC coefficients in zigzag order, then the
// inverse transform into the plane.
// The coefficients are decoded into `coef`, which is all zero before each block and left so: a
// block clears the zigzag positions up to its last coefficient, which is cheaper than zeroing
// all 64 when most blocks have few (a block that stops on bad data leaves it for clear()).
struct BlockCoefficients {
    alignas(32) int16_t coef[64] = {};
    void clear() { std::memset(coef, 0, sizeof coef); }
};

inline void decodeBlock(EntropyReader& in, const HuffmanDecoder& dc, const HuffmanDecoder& ac,
                        const AcLookahead& lookahead, ComponentState& c, BlockCoefficients& block, uint8_t* dst) {
    int16_t* coef = block.coef;
    bool anyAc = false;  // an AC coefficient was decoded (every decoded one is non-zero)
    int32_t last = 0;    // zigzag position of the last one
    // The bits in registers while the lookups decode; the reader holds them again for anything
    // else.
    EntropyReader::Bits bits = in.take();
    in.ensure16(bits);
    int32_t s;
    if (const uint16_t f = dc.fast[bits.peek<HuffmanDecoder::kFastBits>()]) {
        bits.skip(f >> 8);
        s = f & 0xFF;
    } else {
        in.put(bits);
        s = in.decode(dc);
        bits = in.take();
    }
    if (s < 0 || s > 11) {
        in.put(bits);
        badData(in, "bad DC code");
    }
    if (s) {
        // The s bits b of the difference: b when its top bit is set, else b - (2^s - 1).
        in.ensure16(bits);
        const int32_t b = static_cast<int32_t>(bits.buffer >> (64 - s));
        bits.skip(s);
        const int32_t difference = b < (1 << (s - 1)) ? b - (1 << s) + 1 : b;
        // The predictor is kept within 16 bits: a corrupt stream must not walk it out of range.
        c.dcPredictor = std::clamp(c.dcPredictor + difference, -32768, 32767);
    }
    coef[0] = static_cast<int16_t>(c.dcPredictor);
    for (int32_t k = 1; k < 64;) {
        // Most coefficients are small: code and value in one lookup, and the end of the block.
        in.ensure16(bits);
        const AcLookahead::Entry f = lookahead.entries[bits.peek<AcLookahead::kBits>()];
        if (f.value) {
            k += f.run;
            if (k > 63) {
                in.put(bits);
                badData(in, "AC coefficient outside the block");
            }
            coef[kZigzagToNatural[k]] = f.value;
            anyAc = true;
            last = k;
            bits.skip(f.length);
            ++k;
            continue;
        }
        if (f.length) {
            bits.skip(f.length);
            if (f.run == 0) break;  // end of block
            k += 16;                // sixteen zeros
            continue;
        }
        in.put(bits);
        const int32_t rs = in.decode(ac);
        if (rs < 0) badData(in, "bad AC code");
        const int32_t run = rs >> 4;
        const int32_t size = rs & 15;
        if (size == 0) {
            bits = in.take();
            if (run != 15) break;  // end of block
            k += 16;               // sixteen zeros
            continue;
        }
        k += run;
        if (k > 63 || size > 10) badData(in, "AC coefficient outside the block");
        coef[kZigzagToNatural[k]] = static_cast<int16_t>(in.receiveExtend(size));
        bits = in.take();
        anyAc = true;
        last = k;
        ++k;
    }
    in.put(bits);
    if (anyAc) {
        FlatBlockCache::transform(coef, dst, c.plane.step, c.invTable);
        if (last < 32) {
            for (int32_t k = 1; k <= last; ++k) coef[kZigzagToNatural[k]] = 0;
        } else {
            std::memset(coef + 1, 0, sizeof block.coef - sizeof coef[0]);
        }
    } else {
        c.flatBlocks->inverse(coef, dst, c.plane.step, c.invTable);
    }
    coef[0] = 0;
}

// The inverse table (steps in natural order) of a quantization table: the library's table
// preparation for 8-bit steps; the library takes only 8-bit raw tables, so 16-bit ones (of
// extended sequential files) are reordered here the same way.
void inverseTable(const QuantSlot& q, uint16_t invTable[64]) {
    if (!q.wide) {
        uint8_t raw[64];
        for (int k = 0; k < 64; ++k) raw[k] = static_cast<uint8_t>(q.zigzag[k]);
        checkStatus(nuqiQuantInvTableInit_JPEG_8u16u(raw, invTable), "nuqiQuantInvTableInit_JPEG_8u16u");
        return;
    }
    for (int k = 0; k < 64; ++k) invTable[kZigzagToNatural[k]] = q.zigzag[k];
}

void ComponentState::setSteps(const QuantSlot& q) {
    inverseTable(q, invTable);
    flatBlocks->reset();
}

struct Decoder {
    ByteSource* source = nullptr;
    DecodeLimits limits;
    DecodeLog log;
    DecoderTables tables;
    Frame frame;
    std::vector<ComponentState> components;
    int32_t restartInterval = 0;
    int32_t adobeTransform = -1;
    // Entropy-coded data have been decoded: from then on damage keeps what was decoded.
    bool dataDecoded = false;

    void startFrame(const Segment& s, uint8_t marker) {
        if (frame.marker) corrupt("two frame headers");
        frame = parseSof(s, marker);
        if (static_cast<int64_t>(frame.width) * frame.height > limits.maxPixels)
            throw ToolError("JPEG image of " + std::to_string(frame.width) + "x" + std::to_string(frame.height) +
                            " pixels is above the limit of " + std::to_string(limits.maxPixels));
        components.resize(frame.components.size());
        const int32_t mcusX = ceilDiv(frame.width, 8 * frame.hMax);
        const int32_t mcusY = ceilDiv(frame.height, 8 * frame.vMax);
        int64_t coefficientBytes = 0;
        for (size_t i = 0; i < components.size(); ++i) {
            const FrameComponent& fc = frame.components[i];
            ComponentState& c = components[i];
            c.width = ceilDiv(frame.width * fc.h, frame.hMax);
            c.height = ceilDiv(frame.height * fc.v, frame.vMax);
            c.coefficients.blocksWide = mcusX * fc.h;
            c.coefficients.blocksHigh = mcusY * fc.v;
            c.coefficients.scanBlocksWide = ceilDiv(c.width, 8);
            c.coefficients.scanBlocksHigh = ceilDiv(c.height, 8);
            coefficientBytes += int64_t{c.coefficients.blocksWide} * c.coefficients.blocksHigh * 64 * 2;
        }
        if (isProgressive() && coefficientBytes > limits.maxCoefficientBytes)
            throw ToolError("progressive JPEG image of " + std::to_string(frame.width) + "x" +
                            std::to_string(frame.height) + " pixels needs " + std::to_string(coefficientBytes) +
                            " bytes of coefficients, above the limit of " + std::to_string(limits.maxCoefficientBytes));
    }

    bool isProgressive() const { return frame.marker == kSof2; }

    // A scan of a progressive frame: its coefficients go into the components' coefficient
    // planes, which the first DC scan of a component allocates.
    // Kept out of line, away from the sequential scan loop.
    [[gnu::noinline]] size_t decodeProgressive(const ScanHeader& scan, size_t pos) {
        ProgressiveScan p{{}, scan.ss, scan.se, scan.ah, scan.al, ceilDiv(frame.width, 8 * frame.hMax),
                          ceilDiv(frame.height, 8 * frame.vMax), restartInterval};
        int64_t newBlocks = 0;
        for (const ScanComponent& sc : scan.components) {
            const FrameComponent& fc = frame.components[sc.frameIndex];
            ComponentState& c = components[sc.frameIndex];
            if (!c.decoded && !(scan.isDc() && !scan.isRefinement()))
                corrupt("component " + std::to_string(fc.id) + " has a scan before its first DC scan");
            if (scan.isDc() && !scan.isRefinement() && !tables.dc[sc.dcTable].defined) corrupt("Huffman table not defined");
            if (!scan.isDc() && !tables.ac[sc.acTable].defined) corrupt("Huffman table not defined");
            if (!c.decoded) {
                if (!tables.quant[fc.quantTable].defined)
                    corrupt("quantization table " + std::to_string(fc.quantTable) + " is not defined");
                // The steps in force at a component's first scan are the ones it is decoded with.
                c.setSteps(tables.quant[fc.quantTable]);
                // The blocks this scan codes: whole MCUs when interleaved, else those with samples.
                newBlocks += scan.components.size() > 1
                                 ? int64_t{c.coefficients.blocksWide} * c.coefficients.blocksHigh
                                 : int64_t{c.coefficients.scanBlocksWide} * c.coefficients.scanBlocksHigh;
            }
            p.components.push_back({&c.coefficients, scan.components.size() > 1 ? fc.h : 1,
                                    scan.components.size() > 1 ? fc.v : 1,
                                    scan.isDc() ? &tables.dc[sc.dcTable].decoder : nullptr,
                                    scan.isDc() ? nullptr : &tables.ac[sc.acTable].decoder});
        }
        // A first DC scan takes at least one bit per block: a short file cannot claim more.
        const int64_t left = source->bytesLeft(pos);
        if (left >= 0 && newBlocks > kBlocksAlwaysDecoded && newBlocks > 8 * left + 64)
            corrupt("the scan data are too short for a " + std::to_string(frame.width) + "x" +
                    std::to_string(frame.height) + " image (truncated file?)");
        for (const ScanComponent& sc : scan.components) {
            ComponentState& c = components[sc.frameIndex];
            if (c.decoded) continue;
            c.coefficients.coefficients = std::make_unique<int16_t[]>(
                static_cast<size_t>(c.coefficients.blocksWide) * static_cast<size_t>(c.coefficients.blocksHigh) * 64);
            c.decoded = true;
        }
        dataDecoded = true;
        return decodeProgressiveScan(*source, pos, p, log);
    }

    // After the last scan of a progressive frame: the blocks through the inverse transform a row
    // of MCUs at a time, into ring planes as in a sequential scan that completes the frame, and
    // the output rows made from them as soon as they can be.
    [[gnu::noinline]] void finishProgressive() {
        const int32_t mcusY = ceilDiv(frame.height, 8 * frame.vMax);
        for (size_t i = 0; i < components.size(); ++i) {
            ComponentState& c = components[i];
            CoefficientPlane& q = c.coefficients;
            if (!c.decoded) {
                // A component whose scans were lost: no coefficients, mid gray.
                q.coefficients = std::make_unique<int16_t[]>(static_cast<size_t>(q.blocksWide) *
                                                             static_cast<size_t>(q.blocksHigh) * 64);
                std::fill_n(c.invTable, 64, uint16_t{1});
                c.flatBlocks->reset();
            }
            const int32_t rowsPerMcu = frame.components[i].v * 8;
            c.planeRows = q.blocksHigh * 8;
            c.ringRows = c.planeRows > kRingMcuRows * rowsPerMcu ? kRingMcuRows * rowsPerMcu : 0;
            c.plane = makePlane<uint8_t>(q.blocksWide * 8, c.ringRows ? c.ringRows : c.planeRows);
            c.rowsReady = 0;
        }
        startOutput();
        for (int32_t my = 0; my < mcusY; ++my) {
            for (size_t i = 0; i < components.size(); ++i) {
                ComponentState& c = components[i];
                CoefficientPlane& q = c.coefficients;
                const int32_t v = frame.components[i].v;
                for (int32_t by = my * v; by < (my + 1) * v; ++by) {
                    uint8_t* row = c.row(by * 8);  // a ring holds whole blocks: 8 rows in a row
                    for (int32_t bx = 0; bx < q.blocksWide; ++bx) {
                        const int16_t* coef = q.block(bx, by);
                        if (onlyDc(coef)) {
                            c.flatBlocks->inverse(coef, row + bx * 8, c.plane.step, c.invTable);
                        } else {
                            FlatBlockCache::transform(coef, row + bx * 8, c.plane.step, c.invTable);
                        }
                    }
                }
                c.rowsReady = (my + 1) * v * 8;
            }
            emitReadyRows();
        }
        for (ComponentState& c : components) c.coefficients.coefficients.reset();
    }

    // Decodes the scan whose entropy-coded data start at `pos`; returns the position of the
    // marker that follows it.
    size_t decodeScan(const ScanHeader& scan, size_t pos) {
        if (isProgressive()) return decodeProgressive(scan, pos);
        const int32_t mcusX = ceilDiv(frame.width, 8 * frame.hMax);
        const int32_t mcusY = ceilDiv(frame.height, 8 * frame.vMax);
        const bool interleaved = scan.components.size() > 1;
        int64_t blocks = 0;
        for (const ScanComponent& sc : scan.components) {
            const FrameComponent& fc = frame.components[sc.frameIndex];
            ComponentState& c = components[sc.frameIndex];
            if (c.decoded) corrupt("component " + std::to_string(fc.id) + " in two scans");
            if (!tables.quant[fc.quantTable].defined) corrupt("quantization table " + std::to_string(fc.quantTable) + " is not defined");
            if (!tables.dc[sc.dcTable].defined || !tables.ac[sc.acTable].defined) corrupt("Huffman table not defined");
            c.setSteps(tables.quant[fc.quantTable]);
            blocks += interleaved ? int64_t{mcusX} * mcusY * fc.h * fc.v
                                  : int64_t{ceilDiv(c.width, 8)} * ceilDiv(c.height, 8);
        }
        const int64_t left = source->bytesLeft(pos);
        if (left >= 0 && blocks > kBlocksAlwaysDecoded && blocks > 4 * left + 8)
            corrupt("the scan data are too short for a " + std::to_string(frame.width) + "x" +
                    std::to_string(frame.height) + " image (truncated file?)");
        for (const ScanComponent& sc : scan.components) components[sc.frameIndex].decoded = true;
        const bool completesFrame = allDecoded();
        for (const ScanComponent& sc : scan.components) {
            const FrameComponent& fc = frame.components[sc.frameIndex];
            ComponentState& c = components[sc.frameIndex];
            const int32_t rowsPerMcu = interleaved ? fc.v * 8 : 8;
            c.planeRows = mcusY * fc.v * 8;
            c.ringRows = completesFrame && c.planeRows > kRingMcuRows * rowsPerMcu ? kRingMcuRows * rowsPerMcu : 0;
            c.plane = makePlane<uint8_t>(mcusX * fc.h * 8, c.ringRows ? c.ringRows : c.planeRows);
            c.dcPredictor = 0;
        }
        if (completesFrame) startOutput();
        // After a row of MCUs (or of blocks): the rows now decoded, and the output rows that
        // can be made from them.
        auto rowDone = [&](int64_t rowOfMcus) {
            for (const ScanComponent& sc : scan.components) {
                const int32_t rowsPerMcu = interleaved ? frame.components[sc.frameIndex].v * 8 : 8;
                components[sc.frameIndex].rowsReady = static_cast<int32_t>(rowOfMcus + 1) * rowsPerMcu;
            }
            if (completesFrame) emitReadyRows();
        };
        auto restart = [&] {
            for (const ScanComponent& sc : scan.components) components[sc.frameIndex].dcPredictor = 0;
        };

        EntropyReader in(*source, pos);
        BlockCoefficients block;
        std::unique_ptr<AcLookahead> lookaheads[4];  // per AC table the scan uses
        for (const ScanComponent& sc : scan.components)
            if (!lookaheads[sc.acTable]) lookaheads[sc.acTable] = std::make_unique<AcLookahead>(tables.ac[sc.acTable].decoder);
        dataDecoded = true;
        if (interleaved) {
            return walkScan(
                in, mcusX, mcusY, restartInterval, log,
                [&](int64_t mcu) {
                    const int32_t mx = static_cast<int32_t>(mcu % mcusX), my = static_cast<int32_t>(mcu / mcusX);
                    for (const ScanComponent& sc : scan.components) {
                        const FrameComponent& fc = frame.components[sc.frameIndex];
                        ComponentState& c = components[sc.frameIndex];
                        const HuffmanDecoder& dc = tables.dc[sc.dcTable].decoder;
                        const HuffmanDecoder& ac = tables.ac[sc.acTable].decoder;
                        for (int32_t v = 0; v < fc.v; ++v)
                            for (int32_t h = 0; h < fc.h; ++h)
                                decodeBlock(in, dc, ac, *lookaheads[sc.acTable], c, block, c.row((my * fc.v + v) * 8) + (mx * fc.h + h) * 8);
                    }
                },
                [&](int64_t mcu) {
                    const int32_t mx = static_cast<int32_t>(mcu % mcusX), my = static_cast<int32_t>(mcu / mcusX);
                    block.clear();
                    for (const ScanComponent& sc : scan.components) {
                        const FrameComponent& fc = frame.components[sc.frameIndex];
                        fillBlocks(components[sc.frameIndex], mx * fc.h * 8, my * fc.v * 8, fc.h * 8, fc.v * 8);
                    }
                },
                rowDone, restart);
        }
        // One component: its blocks in raster order, each block its own MCU.
        const ScanComponent& sc = scan.components.front();
        ComponentState& c = components[sc.frameIndex];
        const HuffmanDecoder& dc = tables.dc[sc.dcTable].decoder;
        const HuffmanDecoder& ac = tables.ac[sc.acTable].decoder;
        const int32_t bw = ceilDiv(c.width, 8);
        const int32_t bh = ceilDiv(c.height, 8);
        return walkScan(
            in, bw, bh, restartInterval, log,
            [&](int64_t mcu) {
                decodeBlock(in, dc, ac, *lookaheads[sc.acTable], c, block,
                            c.row(static_cast<int32_t>(mcu / bw) * 8) + static_cast<int32_t>(mcu % bw) * 8);
            },
            [&](int64_t mcu) {
                block.clear();
                fillBlocks(c, static_cast<int32_t>(mcu % bw) * 8, static_cast<int32_t>(mcu / bw) * 8, 8, 8);
            },
            rowDone, restart);
    }

    // Lost samples: mid gray, what a block without coefficients decodes to.
    static void fillBlocks(ComponentState& c, int32_t x, int32_t y, int32_t w, int32_t h) {
        for (int32_t r = y; r < y + h; ++r) std::memset(c.row(r) + x, 128, static_cast<size_t>(w));
    }

    // A sequential component whose scan was lost.
    void fillMissing(ComponentState& c, const FrameComponent& fc) {
        c.plane = makePlane<uint8_t>(ceilDiv(frame.width, 8 * frame.hMax) * fc.h * 8,
                                     ceilDiv(frame.height, 8 * frame.vMax) * fc.v * 8);
        c.planeRows = c.plane.height;
        c.ringRows = 0;
        fillBlocks(c, 0, 0, c.plane.width, c.plane.height);
        c.decoded = true;
    }

    bool allDecoded() const {
        if (components.empty()) return false;
        for (const ComponentState& c : components)
            if (!c.decoded) return false;
        return true;
    }

    std::string layout() const {
        if (components.size() == 1) return "grayscale";
        const std::string space = isRgb() ? "RGB" : "YCbCr";
        const FrameComponent &a = frame.components[0], &b = frame.components[1], &c = frame.components[2];
        if (b.h == c.h && b.v == c.v && a.h == frame.hMax && a.v == frame.vMax) {
            const int32_t rx = a.h / b.h, ry = a.v / b.v;
            if (rx == 1 && ry == 1) return space + " 4:4:4";
            if (rx == 2 && ry == 2) return space + " 4:2:0";
            if (rx == 2 && ry == 1) return space + " 4:2:2";
            if (rx == 1 && ry == 2) return space + " 4:4:0";
        }
        std::string s = space + " sampling";
        for (const FrameComponent& fc : frame.components)
            s += " " + std::to_string(fc.h) + "x" + std::to_string(fc.v);
        return s;
    }

    // Three components are YCbCr unless an Adobe marker says "no transform" or the component
    // ids spell R, G, B.
    bool isRgb() const {
        if (adobeTransform == 0) return true;
        return frame.components.size() == 3 && frame.components[0].id == 'R' && frame.components[1].id == 'G' &&
               frame.components[2].id == 'B';
    }

    // Output: the image, the rows made so far, and the up-samplers of sub-sampled components.
    Image image;
    RowSink* sink = nullptr;      // where the rows go instead of `image`, when given
    std::vector<uint8_t> outRow;  // the row handed to the sink
    int32_t rowsEmitted = 0;
    std::vector<CentredUpsampler> upsamplers;  // one per component (ratio 1:1 ones unused)
    std::vector<uint8_t> fullRows;             // up-sampled rows of one output row

    bool outputStarted = false;
    void startOutput() {
        outputStarted = true;
        image.width = frame.width;
        image.height = frame.height;
        image.channels = static_cast<int32_t>(components.size());
        if (sink) {
            outRow.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.channels));
            sink->start(image.width, image.height, image.channels);
        } else {
            image.samples8.resize(image.sampleCount());
        }
        for (size_t i = 0; i < components.size(); ++i) {
            const FrameComponent& fc = frame.components[i];
            upsamplers.emplace_back(components[i].width, components[i].height, frame.hMax / fc.h, frame.vMax / fc.v,
                                    frame.width, frame.height);
        }
        fullRows.resize(3 * static_cast<size_t>(frame.width));
    }

    bool fullRate(size_t i) const {
        return frame.components[i].h == frame.hMax && frame.components[i].v == frame.vMax;
    }

    // The last plane row that output row y needs from component i.
    int32_t rowNeeded(size_t i, int32_t y) const { return fullRate(i) ? y : upsamplers[i].lastSourceRow(y); }

    void emitReadyRows() {
        while (rowsEmitted < frame.height) {
            for (size_t i = 0; i < components.size(); ++i)
                if (rowNeeded(i, rowsEmitted) >= components[i].rowsReady) return;
            emitRow(rowsEmitted++);
        }
    }

    void emitRow(int32_t y) {
        const size_t n = components.size();
        uint8_t* out = sink ? outRow.data() : image.samples8.data() + static_cast<size_t>(y) * frame.width * n;
        convertRow(y, out);
        if (sink) sink->row(out);
    }

    void convertRow(int32_t y, uint8_t* out) {
        const size_t n = components.size();
        if (n == 1) {
            std::memcpy(out, components[0].row(y), static_cast<size_t>(frame.width));
            return;
        }
        const uint8_t* rows[3];
        for (size_t i = 0; i < 3; ++i) {
            if (fullRate(i)) {
                rows[i] = components[i].row(y);
            } else {
                uint8_t* buffer = fullRows.data() + i * static_cast<size_t>(frame.width);
                const CentredUpsampler& up = upsamplers[i];
                upsamplers[i].row(components[i].row(up.firstSourceRow(y)), components[i].row(up.lastSourceRow(y)), y,
                                  buffer);
                rows[i] = buffer;
            }
        }
        if (isRgb()) {
            interleaveRow(rows[0], rows[1], rows[2], out, frame.width);
        } else {
            ycbcrToRgbRow(rows[0], rows[1], rows[2], out, frame.width);
        }
    }
};

bool isUnsupportedSof(uint8_t code) {
    return code >= 0xC3 && code <= 0xCF && code != kDht && code != 0xC8 && code != 0xCC;
}

}  // namespace

DecodedJpeg decodeJpeg(ByteSource& source, const DecodeLimits& limits, RowSink* sink) {
    size_t start = 0;
    if (!source.hasByteAt(start)) throw ToolError("the file is empty (not a JPEG file)");
    if (!source.ensure(start, 2) || source.data()[0] != 0xFF || source.data()[1] != kSoi)
        throw ToolError("not a JPEG file (no start-of-image marker)");
    Decoder d;
    d.source = &source;
    d.limits = limits;
    d.sink = sink;
    MarkerReader markers(source);
    markers.setPos(2);
    int64_t scans = 0;
    // Errors before the first scan's data (its header included) refuse the file; after them,
    // the decoded part is kept and the rest lost.
    try {
        for (;;) {
            // A file that ends right after its last complete scan is accepted without EOI.
            if (d.allDecoded() && markers.atEnd()) {
                d.log.warn("the data end without an end-of-image marker");
                break;
            }
            const uint8_t code = markers.nextMarker();
            if (code == kEoi) {
                size_t at = markers.pos();
                if (source.hasByteAt(at)) {
                    const int64_t left = source.bytesLeft(at);
                    d.log.warn(left > 0 ? "trailing data ignored (" + std::to_string(left) +
                                              " bytes after the end-of-image marker)"
                                        : std::string("trailing data after the end-of-image marker ignored"));
                }
                break;
            }
            if (code == kSof0 || code == kSof1 || code == kSof2) {
                d.startFrame(markers.readSegment("frame header"), code);
            } else if (isUnsupportedSof(code)) {
                throw ToolError("unsupported JPEG: " + markerName(code) +
                                " coding (the tool reads Huffman-coded baseline, extended sequential and progressive files)");
            } else if (code == kDht) {
                parseDht(markers.readSegment("DHT"), d.tables);
            } else if (code == kDqt) {
                parseDqt(markers.readSegment("DQT"), d.tables);
            } else if (code == kDri) {
                d.restartInterval = parseDri(markers.readSegment("DRI"));
            } else if (code == kSos) {
                if (!d.frame.marker) corrupt("scan before the frame header");
                const ScanHeader scan = parseSos(markers.readSegment("scan header"), d.frame);
                if (++scans > limits.maxScans)
                    throw ToolError("more than " + std::to_string(limits.maxScans) +
                                    " scans, the most the tool decodes unless --max-scans raises it");
                markers.setPos(d.decodeScan(scan, markers.pos()));
            } else if (code == kDnl) {
                throw ToolError("unsupported JPEG: DNL marker (height defined after the first scan)");
            } else if ((code >= kRst0 && code <= kRst0 + 7) || code == 0x01) {
                // Stray restart or TEM markers carry no segment; nothing to do.
            } else if (code == kApp14) {
                const int32_t t = parseAdobeTransform(markers.readSegment("APP14"));
                if (t >= 0) d.adobeTransform = t;
            } else {
                markers.readSegment(markerName(code).c_str());
            }
        }
    } catch (const CorruptJpegError& e) {
        if (!d.dataDecoded) throw;
        d.log.damage(std::string(e.what()) + "; the image stops there");
    }
    if (!d.frame.marker) corrupt("no frame header");
    for (size_t i = 0; i < d.components.size(); ++i) {
        if (d.components[i].decoded) continue;
        if (!d.dataDecoded) corrupt("component " + std::to_string(d.frame.components[i].id) + " has no scan");
        d.log.damage("component " + std::to_string(d.frame.components[i].id) + " has no scan; it is mid gray");
        if (!d.isProgressive()) d.fillMissing(d.components[i], d.frame.components[i]);
    }
    if (d.isProgressive()) {
        d.finishProgressive();
    } else {
        if (!d.outputStarted) d.startOutput();  // when a missing component completed the frame
        // Every row is ready once the last component is decoded.
        for (ComponentState& c : d.components) c.rowsReady = c.planeRows;
        d.emitReadyRows();
    }
    DecodedJpeg out;
    out.warnings = d.log.finish();
    out.damaged = d.log.damaged;
    out.image = std::move(d.image);
    out.layout = (d.isProgressive() ? "progressive " : "") + d.layout();
    out.restartInterval = d.restartInterval;
    return out;
}

DecodedJpeg decodeJpeg(const uint8_t* data, size_t size, const DecodeLimits& limits) {
    ByteSource source(data, size);
    return decodeJpeg(source, limits, nullptr);
}

}  // namespace kelvor::tool
