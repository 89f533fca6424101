// Scans over stored coefficients: each is walked twice, once counting its symbols for the
// optimised Huffman tables, once writing them.
#include "progressive_encode.h"

#include <algorithm>
#include <bit>

#include "entropy_writer.h"
#include "huffman_code.h"
#include "huffman_optimal.h"
#include "jpeg_markers.h"
#include "jpeg_tables.h"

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

void putHuffmanTable(std::vector<uint8_t>& out, int32_t classAndSlot, const HuffmanTable& table) {
    out.push_back(static_cast<uint8_t>(classAndSlot));
    out.insert(out.end(), table.counts, table.counts + 16);
    out.insert(out.end(), table.symbols, table.symbols + table.symbolCount);
}

// Where the symbols of a scan go: counted (for optimised tables) or written. Slots 0..3 are
// luma DC, luma AC, chroma DC, chroma AC.
struct CountingSink {
    uint32_t frequency[4][256] = {};
    void symbol(int slot, int s) { ++frequency[slot][s]; }
    void bits(uint32_t, int) {}
};

struct WritingSink {
    EntropyWriter& w;
    const HuffmanEncoder* tables[4];
    void symbol(int slot, int s) { w.put(tables[slot]->code[s], tables[slot]->length[s]); }
    void bits(uint32_t v, int n) {
        if (n) w.put(v & ((1u << n) - 1), n);
    }
};

// The extra bits of a value of size category `size`: the value itself when positive, else
// value - 1 in that many bits.
inline uint32_t extraBits(int32_t value) { return static_cast<uint32_t>(value < 0 ? value - 1 : value); }
inline int sizeOf(int32_t value) { return std::bit_width(static_cast<uint32_t>(value < 0 ? -value : value)); }

// The band ss..se of one block, coefficients shifted down by al (magnitudes, sign kept).
inline int32_t pointTransform(int32_t v, int32_t al) { return v < 0 ? -((-v) >> al) : v >> al; }

template <class Sink>
class ScanEncoder {
public:
    ScanEncoder(Sink& sink, std::vector<StoredComponent>& comps, const ScanSpec& scan, int32_t mcusX, int32_t mcusY,
                int32_t restartInterval, std::vector<uint8_t>* out, EntropyWriter* w)
        : sink_(sink), comps_(comps), scan_(scan), mcusX_(mcusX), mcusY_(mcusY), restart_(restartInterval), out_(out),
          w_(w) {}

    void run() {
        for (int32_t c : scan_.components) comps_[c].predictor = 0;
        int64_t mcu = 0;
        int32_t restarts = 0;
        auto restartIfDue = [&] {
            if (restart_ == 0 || mcu == 0 || mcu % restart_ != 0) return;
            flushEob();
            if (w_) {
                w_->flush();
                out_->push_back(0xFF);
                out_->push_back(static_cast<uint8_t>(kRst0 + (restarts & 7)));
            }
            ++restarts;
            for (int32_t c : scan_.components) comps_[c].predictor = 0;
        };
        if (scan_.components.size() > 1) {
            for (int32_t my = 0; my < mcusY_; ++my)
                for (int32_t mx = 0; mx < mcusX_; ++mx, ++mcu) {
                    restartIfDue();
                    for (int32_t ci : scan_.components) {
                        StoredComponent& c = comps_[ci];
                        for (int32_t v = 0; v < c.v; ++v)
                            for (int32_t h = 0; h < c.h; ++h) block(c, c.plane.block(mx * c.h + h, my * c.v + v));
                    }
                }
        } else {
            StoredComponent& c = comps_[scan_.components.front()];
            for (int32_t by = 0; by < c.plane.scanBlocksHigh; ++by)
                for (int32_t bx = 0; bx < c.plane.scanBlocksWide; ++bx, ++mcu) {
                    restartIfDue();
                    block(c, c.plane.block(bx, by));
                }
        }
        flushEob();
    }

private:
    void block(StoredComponent& c, const int16_t* coef) {
        if (scan_.ss == 0 && scan_.se == 63) {
            sequential(c, coef);
        } else if (scan_.ss == 0) {
            if (scan_.ah == 0) {
                const int32_t value = coef[0] >> scan_.al;  // arithmetic shift, as decoders undo it
                const int32_t diff = value - c.predictor;
                c.predictor = value;
                const int size = sizeOf(diff);
                sink_.symbol(c.slot, size);
                sink_.bits(extraBits(diff), size);
            } else {
                sink_.bits(static_cast<uint32_t>(coef[0] >> scan_.al) & 1, 1);
            }
        } else if (scan_.ah == 0) {
            acFirst(c.slot + 1, coef);
        } else {
            acRefine(c.slot + 1, coef);
        }
    }

    void sequential(StoredComponent& c, const int16_t* coef) {
        const int32_t diff = std::clamp(coef[0] - c.predictor, -2047, 2047);
        c.predictor = coef[0];
        int size = sizeOf(diff);
        sink_.symbol(c.slot, size);
        sink_.bits(extraBits(diff), size);
        int32_t run = 0;
        for (int k = 1; k < 64; ++k) {
            const int32_t v = coef[kZigzagToNatural[k]];
            if (v == 0) {
                ++run;
                continue;
            }
            for (; run >= 16; run -= 16) sink_.symbol(c.slot + 1, 0xF0);
            size = sizeOf(v);
            sink_.symbol(c.slot + 1, run << 4 | size);
            sink_.bits(extraBits(v), size);
            run = 0;
        }
        if (run) sink_.symbol(c.slot + 1, 0x00);
    }

    // End-of-band runs: r/0 codes 2^r + (r extra bits) blocks whose band is done.
    void flushEob() {
        if (eobRun_ == 0) return;
        const int r = std::bit_width(static_cast<uint32_t>(eobRun_)) - 1;
        sink_.symbol(eobSlot_, r << 4);
        sink_.bits(static_cast<uint32_t>(eobRun_), r);
        eobRun_ = 0;
        for (uint8_t b : pendingCorrections_) sink_.bits(b, 1);
        pendingCorrections_.clear();
    }

    void acFirst(int slot, const int16_t* coef) {
        eobSlot_ = slot;
        int32_t run = 0;
        for (int k = scan_.ss; k <= scan_.se; ++k) {
            const int32_t v = pointTransform(coef[kZigzagToNatural[k]], scan_.al);
            if (v == 0) {
                ++run;
                continue;
            }
            flushEob();
            for (; run >= 16; run -= 16) sink_.symbol(slot, 0xF0);
            const int size = sizeOf(v);
            sink_.symbol(slot, run << 4 | size);
            sink_.bits(extraBits(v), size);
            run = 0;
        }
        if (run > 0 && ++eobRun_ == 0x7FFF) flushEob();
    }

    // A refinement scan: coefficients new at bit al are +-1 codes (run/1 and a sign bit); those
    // already non-zero get one correction bit each, sent after the next code that passes them.
    void acRefine(int slot, const int16_t* coef) {
        eobSlot_ = slot;
        int32_t magnitude[64];
        int lastNew = -1;  // the last coefficient that becomes non-zero in this scan
        for (int k = scan_.ss; k <= scan_.se; ++k) {
            const int32_t v = coef[kZigzagToNatural[k]];
            magnitude[k] = (v < 0 ? -v : v) >> scan_.al;
            if (magnitude[k] == 1) lastNew = k;
        }
        int32_t run = 0;
        corrections_.clear();
        for (int k = scan_.ss; k <= scan_.se; ++k) {
            const int32_t m = magnitude[k];
            if (m == 0) {
                ++run;
                continue;
            }
            while (run > 15 && k <= lastNew) {
                flushEob();
                sink_.symbol(slot, 0xF0);
                run -= 16;
                for (uint8_t b : corrections_) sink_.bits(b, 1);
                corrections_.clear();
            }
            if (m > 1) {
                corrections_.push_back(static_cast<uint8_t>(m & 1));
                continue;
            }
            flushEob();
            sink_.symbol(slot, run << 4 | 1);
            sink_.bits(coef[kZigzagToNatural[k]] < 0 ? 0 : 1, 1);
            for (uint8_t b : corrections_) sink_.bits(b, 1);
            corrections_.clear();
            run = 0;
        }
        if (run > 0 || !corrections_.empty()) {
            ++eobRun_;
            pendingCorrections_.insert(pendingCorrections_.end(), corrections_.begin(), corrections_.end());
            if (eobRun_ == 0x7FFF) flushEob();
        }
    }

    Sink& sink_;
    std::vector<StoredComponent>& comps_;
    const ScanSpec& scan_;
    int32_t mcusX_, mcusY_, restart_;
    std::vector<uint8_t>* out_;
    EntropyWriter* w_;
    int32_t eobRun_ = 0;
    int eobSlot_ = 1;
    std::vector<uint8_t> corrections_;         // of the current block, not yet sent
    std::vector<uint8_t> pendingCorrections_;  // of the blocks of the pending end-of-band run
};

void putTables(std::vector<uint8_t>& out, const std::vector<std::pair<int32_t, OwnedHuffmanTable>>& tables) {
    int32_t bytes = 0;
    for (const auto& t : tables) bytes += 17 + t.second.symbolCount;
    putMarker(out, kDht, bytes);
    for (const auto& t : tables) putHuffmanTable(out, t.first, t.second.view());
}

// Optimised tables for the slots a scan uses, from its symbol counts: written as a DHT segment
// and returned as encoders.
void optimisedTables(std::vector<uint8_t>& out, const CountingSink& counts, HuffmanEncoder encoders[4]) {
    std::vector<std::pair<int32_t, OwnedHuffmanTable>> tables;
    for (int slot = 0; slot < 4; ++slot) {
        bool used = false;
        for (uint32_t f : counts.frequency[slot]) used |= f != 0;
        if (!used) continue;
        const OwnedHuffmanTable t = optimalHuffmanTable(counts.frequency[slot]);
        encoders[slot] = makeHuffmanEncoder(t.view());
        tables.emplace_back((slot & 1) << 4 | slot >> 1, t);
    }
    if (!tables.empty()) putTables(out, tables);
}

}  // namespace

// The scan script of progressive files: DC first (its lowest bit later), luma's lowest
// frequencies early, each band's two lowest bits in refinement scans.
std::vector<ScanSpec> progressiveScript(int32_t count) {
    if (count == 1)
        return {{{0}, 0, 0, 0, 1}, {{0}, 1, 5, 0, 2}, {{0}, 6, 63, 0, 2},
                {{0}, 1, 63, 2, 1}, {{0}, 0, 0, 1, 0}, {{0}, 1, 63, 1, 0}};
    return {{{0, 1, 2}, 0, 0, 0, 1}, {{0}, 1, 5, 0, 2},  {{2}, 1, 63, 0, 1}, {{1}, 1, 63, 0, 1},
            {{0}, 6, 63, 0, 2},      {{0}, 1, 63, 2, 1}, {{0, 1, 2}, 0, 0, 1, 0}, {{2}, 1, 63, 1, 0},
            {{1}, 1, 63, 1, 0},      {{0}, 1, 63, 1, 0}};
}

void putScanHeader(std::vector<uint8_t>& out, const ScanSpec& scan, bool colour) {
    const int32_t n = static_cast<int32_t>(scan.components.size());
    putMarker(out, kSos, 1 + 2 * n + 3);
    out.push_back(static_cast<uint8_t>(n));
    for (int32_t c : scan.components) {
        out.push_back(static_cast<uint8_t>(c + 1));
        out.push_back(colour && c > 0 ? 0x11 : 0x00);
    }
    out.push_back(static_cast<uint8_t>(scan.ss));
    out.push_back(static_cast<uint8_t>(scan.se));
    out.push_back(static_cast<uint8_t>(scan.ah << 4 | scan.al));
}

void encodeStoredScans(std::vector<uint8_t>& out, std::vector<StoredComponent>& comps,
                       const std::vector<ScanSpec>& scans, bool colour, int32_t mcusX, int32_t mcusY,
                       int32_t restartInterval) {
    for (const ScanSpec& scan : scans) {
        CountingSink counts;
        ScanEncoder<CountingSink>(counts, comps, scan, mcusX, mcusY, restartInterval, nullptr, nullptr).run();
        HuffmanEncoder encoders[4];
        optimisedTables(out, counts, encoders);
        putScanHeader(out, scan, colour);
        EntropyWriter w(out);
        WritingSink sink{w, {&encoders[0], &encoders[1], &encoders[2], &encoders[3]}};
        ScanEncoder<WritingSink>(sink, comps, scan, mcusX, mcusY, restartInterval, &out, &w).run();
        w.flush();
    }
}

}  // namespace kelvor::tool
