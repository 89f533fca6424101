// A JPEG writer for the progressive decoder tests: a file of given quantized coefficients
// (quantization steps all 1), written either as one sequential interleaved scan or as a
// progressive frame of any scan script, with restart markers and with the AC table redefined
// before every scan. The same coefficients must decode to the same pixels either way.
//
// Tables: DC codes are the twelve categories as four-bit codes; AC codes are eight bits, for
// all 176 run/size symbols (run 0..15, size 0..10), in an order rotated by the scan's number,
// so every scan has a table of its own. Progressive coding follows the standard's G.1.2 and
// builds end-of-band runs and the buffered correction bits of refinement scans the usual way.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "jpeg/entropy_writer.h"
#include "jpeg/jpeg_tables.h"

namespace tooltest {

struct CoefficientComponent {
    uint8_t id;
    int h, v;
    int blocksWide = 0, blocksHigh = 0;  // whole MCUs
    // The blocks that a scan of this component alone codes: its own samples rounded up to whole
    // blocks, without the padding to whole MCUs.
    int scanBlocksWide = 0, scanBlocksHigh = 0;
    std::vector<int16_t> coefficients;  // 64 per block, natural order

    // Blocks lie row by row with blocksWide as the stride, also when a scan covers only
    // scanBlocksWide of them. The pointer is valid until the vector is resized.
    int16_t* block(int bx, int by) { return coefficients.data() + (size_t(by) * blocksWide + bx) * 64; }
};

struct CoefficientImage {
    int width = 0, height = 0;
    std::vector<CoefficientComponent> components;
    int hMax = 1, vMax = 1;

    // Each layout entry is {id, h, v}. The largest factors must be known before a component can be
    // sized, hence two passes over the layout.
    CoefficientImage(int w, int h, const std::vector<std::array<int, 3>>& layout) : width(w), height(h) {
        for (const auto& l : layout) {
            hMax = std::max(hMax, l[1]);
            vMax = std::max(vMax, l[2]);
        }
        // Rounds up to whole MCUs: 17 pixels with hMax 2 give (17 + 15) / 16 = 2 MCUs.
        const int mcusX = (w + 8 * hMax - 1) / (8 * hMax), mcusY = (h + 8 * vMax - 1) / (8 * vMax);
        for (const auto& l : layout) {
            CoefficientComponent c;
            c.id = static_cast<uint8_t>(l[0]);
            c.h = l[1];
            c.v = l[2];
            c.blocksWide = mcusX * c.h;
            c.blocksHigh = mcusY * c.v;
            // Rounds the component's own size up, first to samples and then to blocks. For w = 17
            // and c.h = hMax = 2, cw is 17 and needs 3 blocks, while the MCU grid above holds 4.
            const int cw = (w * c.h + hMax - 1) / hMax, ch = (h * c.v + vMax - 1) / vMax;
            c.scanBlocksWide = (cw + 7) / 8;
            c.scanBlocksHigh = (ch + 7) / 8;
            c.coefficients.assign(size_t(c.blocksWide) * c.blocksHigh * 64, 0);
            components.push_back(c);
        }
    }
};

// One scan: the zigzag band ss..se and the point transform al. An ah of 0 marks a first scan;
// otherwise the scan refines and sends one more bit, so ah should be al + 1.
struct ScanScript {
    std::vector<int> components;  // indices
    int ss, se, ah, al;
};

class CoefficientWriter {
public:
    // Keeps a reference, so the image must outlive the writer; changes to its coefficients show in
    // the next write().
    explicit CoefficientWriter(CoefficientImage& image) : im_(image) {}

    // A sequential file (scans empty) or a progressive one.
    std::vector<uint8_t> write(const std::vector<ScanScript>& scans, int restartInterval) {
        out_.clear();
        raw({0xFF, 0xD8});
        std::vector<uint8_t> q = {0x00};
        q.insert(q.end(), 64, 1);
        segment(0xDB, q);
        segment(0xC4, dcTable());
        if (restartInterval) segment(0xDD, {uint8_t(restartInterval >> 8), uint8_t(restartInterval)});
        std::vector<uint8_t> f = {8, uint8_t(im_.height >> 8), uint8_t(im_.height), uint8_t(im_.width >> 8),
                                  uint8_t(im_.width), uint8_t(im_.components.size())};
        for (const auto& c : im_.components) f.insert(f.end(), {c.id, uint8_t(c.h << 4 | c.v), 0});
        segment(scans.empty() ? 0xC0 : 0xC2, f);
        interval_ = restartInterval;
        if (scans.empty()) {
            std::vector<int> all;
            for (size_t i = 0; i < im_.components.size(); ++i) all.push_back(int(i));
            scan({all, 0, 63, 0, 0}, 0, false);
        } else {
            for (size_t n = 0; n < scans.size(); ++n) scan(scans[n], int(n), true);
        }
        raw({0xFF, 0xD9});
        return out_;
    }

private:
    void raw(std::initializer_list<uint8_t> b) { out_.insert(out_.end(), b); }
    void segment(uint8_t marker, const std::vector<uint8_t>& payload) {
        // A segment's length counts its own two bytes: the 65-byte quantization table is announced
        // as 67.
        const size_t n = payload.size() + 2;
        out_.insert(out_.end(), {0xFF, marker, uint8_t(n >> 8), uint8_t(n)});
        out_.insert(out_.end(), payload.begin(), payload.end());
    }
    static std::vector<uint8_t> dcTable() {
        std::vector<uint8_t> t = {0x00, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        for (int c = 0; c < 12; ++c) t.push_back(uint8_t(c));
        return t;
    }
    // AC table 0 for scan n: the 176 symbols rotated by 7n; code[symbol] is its position.
    std::vector<uint8_t> acTable(int n) {
        std::vector<uint8_t> symbols;
        for (int r = 0; r < 16; ++r)
            for (int s = 0; s <= 10; ++s) symbols.push_back(uint8_t(r << 4 | s));
        // With 176 codes, all of eight bits, canonical Huffman numbering is simply 0 to 175 in
        // list order, which is why the list position serves as the code. The all-ones code stays
        // unused, as JPEG demands.
        std::vector<uint8_t> t = {0x10, 0, 0, 0, 0, 0, 0, 0, 176, 0, 0, 0, 0, 0, 0, 0, 0};
        for (size_t i = 0; i < symbols.size(); ++i) {
            // In scan 1 the list starts at symbols[7], which is run 0 size 7, so that symbol gets
            // code 0. Coding with the codes of another scan would therefore give wrong symbols.
            const uint8_t sym = symbols[(i + size_t(7 * n)) % symbols.size()];
            t.push_back(sym);
            acCode_[sym] = int(i);
        }
        return t;
    }

    void symbol(int sym) { w_->put(uint32_t(acCode_[sym]), 8); }
    // The bits needed for the magnitude: -5 and 5 both give 3, and 0 gives 0.
    static int sizeOf(int v) {
        int m = std::abs(v), s = 0;
        while (m >> s) ++s;
        return s;
    }
    // Negative values are sent as v - 1 in the low s bits, so their first bit is 0: 5 in three
    // bits is 101, and -5 becomes -6, whose low bits are 010.
    void value(int v, int s) {
        if (s) w_->put(uint32_t(v < 0 ? v - 1 : v) & ((1u << s) - 1), s);
    }
    void dc(int diff) {
        const int s = sizeOf(diff);
        w_->put(uint32_t(s), 4);
        value(diff, s);
    }
    // The pending end-of-band run, and the correction bits buffered with it.
    void flushRun() {
        if (run_ == 0) return;
        int r = 0;
        while ((run_ >> (r + 1)) != 0) ++r;
        // The symbol gives the power of two and r further bits give the rest: a run of 5 blocks
        // has r = 2, so it is symbol 0x20 and then 5 - 4 = 1 in two bits.
        symbol(r << 4);
        if (r) w_->put(uint32_t(run_ - (1 << r)), r);
        // The correction bits belong to the blocks of the run, so a decoder expects them right
        // after the run's code.
        for (int b : runBits_) w_->put(uint32_t(b), 1);
        run_ = 0;
        runBits_.clear();
    }

    void scan(const ScanScript& s, int n, bool progressive) {
        // Must come before any coding of the scan: it writes the table and also fills acCode_,
        // which symbol() reads.
        segment(0xC4, acTable(n));
        std::vector<uint8_t> h = {uint8_t(s.components.size())};
        for (int i : s.components) h.insert(h.end(), {im_.components[i].id, 0x00});
        h.insert(h.end(), {uint8_t(s.ss), uint8_t(s.se), uint8_t(s.ah << 4 | s.al)});
        segment(0xDA, h);
        kelvor::tool::EntropyWriter w(out_);
        // The entropy writer lives only as long as this scan. The helpers reach it through w_,
        // which is cleared again at the end.
        w_ = &w;
        std::vector<int> predictor(im_.components.size(), 0);
        int64_t mcu = 0;
        int restarts = 0;
        auto restartIfDue = [&] {
            // Checked before an MCU is coded, so no marker comes before the first MCU or after the
            // last one.
            if (interval_ && mcu > 0 && mcu % interval_ == 0) {
                // An end-of-band run may not cross a restart marker, so it goes out first, then
                // the remaining bits, then the marker. DC prediction starts again from 0 after it.
                flushRun();
                w.flush();
                out_.insert(out_.end(), {0xFF, uint8_t(0xD0 + (restarts++ & 7))});
                std::fill(predictor.begin(), predictor.end(), 0);
            }
        };
        auto code = [&](int ci, int16_t* b) {
            if (!progressive) return sequential(b, predictor[ci]);
            if (s.ss == 0) {
                const int v = b[0] >> s.al;  // an arithmetic shift: the DC point transform
                if (s.ah == 0) {
                    dc(v - predictor[ci]);
                    predictor[ci] = v;
                } else {
                    // A DC refinement sends just bit al of the value, with no prediction and no
                    // Huffman code.
                    w.put(uint32_t(v & 1), 1);
                }
            } else if (s.ah == 0) {
                acFirst(b, s);
            } else {
                acRefine(b, s);
            }
        };
        if (s.components.size() > 1) {
            // Component 0 can stand for all of them, because the constructor sized every component
            // from the same MCU counts.
            const int mcusX = im_.components[0].blocksWide / im_.components[0].h;
            const int mcusY = im_.components[0].blocksHigh / im_.components[0].v;
            for (int my = 0; my < mcusY; ++my)
                for (int mx = 0; mx < mcusX; ++mx, ++mcu) {
                    restartIfDue();
                    for (int ci : s.components) {
                        CoefficientComponent& c = im_.components[ci];
                        for (int v = 0; v < c.v; ++v)
                            for (int hh = 0; hh < c.h; ++hh) code(ci, c.block(mx * c.h + hh, my * c.v + v));
                    }
                }
        } else {
            // In a scan of one component an MCU is a single block, so the restart interval counts
            // blocks here and the padding blocks are left out.
            CoefficientComponent& c = im_.components[s.components[0]];
            for (int by = 0; by < c.scanBlocksHigh; ++by)
                for (int bx = 0; bx < c.scanBlocksWide; ++bx, ++mcu) {
                    restartIfDue();
                    code(s.components[0], c.block(bx, by));
                }
        }
        // A pending run has to end with its scan, since the next scan replaces the AC codes.
        flushRun();
        w.flush();
        w_ = nullptr;
    }

    void sequential(const int16_t* b, int& predictor) {
        dc(b[0] - predictor);
        predictor = b[0];
        int r = 0;
        for (int k = 1; k < 64; ++k) {
            const int v = b[kelvor::tool::kZigzagToNatural[k]];
            if (v == 0) {
                ++r;
                continue;
            }
            // A symbol holds a run of at most 15; 0xF0 stands for 16 zeros. A run of 18 becomes
            // one 0xF0 and a run of 2.
            for (; r > 15; r -= 16) symbol(0xF0);
            const int sz = sizeOf(v);
            symbol(r << 4 | sz);
            value(v, sz);
            r = 0;
        }
        // End of block is sent only after trailing zeros; a block whose coefficient 63 is non-zero
        // ends by itself.
        if (r) symbol(0x00);
    }

    // The AC point transform divides, rounding toward zero.
    static int pointTransform(int v, int al) { return v < 0 ? -((-v) >> al) : v >> al; }

    void acFirst(const int16_t* b, const ScanScript& s) {
        int r = 0;
        for (int k = s.ss; k <= s.se; ++k) {
            const int v = pointTransform(b[kelvor::tool::kZigzagToNatural[k]], s.al);
            if (v == 0) {
                ++r;
                continue;
            }
            // Blocks counted in the run come before this one, so their code must be written before
            // the first symbol of this block.
            flushRun();
            for (; r > 15; r -= 16) symbol(0xF0);
            const int sz = sizeOf(v);
            symbol(r << 4 | sz);
            value(v, sz);
            r = 0;
        }
        // Trailing zeros add this block to the run instead of writing a code. 0x7FFF is the
        // longest run that symbol 14 with its 14 extra bits can express.
        if (r > 0 && ++run_ == 0x7FFF) flushRun();
    }

    void acRefine(const int16_t* b, const ScanScript& s) {
        int absolute[64] = {};
        int last = -1;  // the last coefficient that becomes non-zero in this scan
        for (int k = s.ss; k <= s.se; ++k) {
            // At this precision 0 means still zero, 1 newly non-zero, and more than 1 already
            // known from an earlier scan. With al = 1, a 3 gives 1 and is new, while a 5 gives 2
            // and needs only the correction bit 0.
            absolute[k] = std::abs(int(b[kelvor::tool::kZigzagToNatural[k]])) >> s.al;
            if (absolute[k] == 1) last = k;
        }
        int r = 0;
        std::vector<int> corrections;
        for (int k = s.ss; k <= s.se; ++k) {
            if (absolute[k] == 0) {
                ++r;
                continue;
            }
            // Runs of 16 are spelled out only while a new coefficient is still ahead. Past the
            // last one, the zeros are covered by the end-of-band run.
            while (r > 15 && k <= last) {
                flushRun();
                symbol(0xF0);
                r -= 16;
                // Correction bits of the known coefficients passed over follow the symbol that
                // covers them; a decoder reads them while it skips the zeros.
                for (int c : corrections) w_->put(uint32_t(c), 1);
                corrections.clear();
            }
            if (absolute[k] > 1) {
                corrections.push_back(absolute[k] & 1);
                continue;
            }
            flushRun();
            symbol(r << 4 | 1);
            // A new coefficient has magnitude 1 at this precision, so one sign bit is enough: 1
            // for positive.
            w_->put(b[kelvor::tool::kZigzagToNatural[k]] < 0 ? 0u : 1u, 1);
            for (int c : corrections) w_->put(uint32_t(c), 1);
            corrections.clear();
            r = 0;
        }
        if (r > 0 || !corrections.empty()) {
            ++run_;
            runBits_.insert(runBits_.end(), corrections.begin(), corrections.end());
            // Bounds the buffer: one block adds at most 63 bits, so a run never carries more than
            // 963.
            if (run_ == 0x7FFF || runBits_.size() > 900) flushRun();
        }
    }

    CoefficientImage& im_;
    std::vector<uint8_t> out_;
    kelvor::tool::EntropyWriter* w_ = nullptr;
    int acCode_[256] = {};
    int interval_ = 0;
    int run_ = 0;
    std::vector<int> runBits_;
};

}  // namespace tooltest
