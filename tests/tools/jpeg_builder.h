// A small JPEG writer for the decoder tests: files of flat 8x8 blocks (DC coefficients only)
// with any frame layout, scan split, quantization precision and restart interval, so each
// decoded sample is known exactly. With a step of 1 a block of DC value 8 (v - 128) decodes
// to v everywhere.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "jpeg/entropy_writer.h"

namespace tooltest {

struct BuilderComponent {
    uint8_t id;
    int h, v;
    int value;  // the sample value of every block of this component
};

class JpegBuilder {
public:
    std::vector<uint8_t> out;

    void soi() { raw({0xFF, 0xD8}); }
    void eoi() { raw({0xFF, 0xD9}); }
    void raw(std::initializer_list<uint8_t> b) { out.insert(out.end(), b); }
    void segment(uint8_t marker, const std::vector<uint8_t>& payload) {
        out.push_back(0xFF);
        out.push_back(marker);
        const size_t n = payload.size() + 2;
        out.push_back(static_cast<uint8_t>(n >> 8));
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), payload.begin(), payload.end());
    }
    // Table 0 of all ones, 8-bit or 16-bit.
    void dqtOnes(bool wide) {
        std::vector<uint8_t> p = {static_cast<uint8_t>(wide ? 0x10 : 0x00)};
        for (int k = 0; k < 64; ++k) {
            if (wide) p.push_back(0);
            p.push_back(1);
        }
        segment(0xDB, p);
    }
    // DC table 0: the twelve categories as the 4-bit codes 0000 .. 1011; AC table 0: only the
    // end of block, code "0".
    void dhtSimple() {
        std::vector<uint8_t> dc = {0x00, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        for (int c = 0; c < 12; ++c) dc.push_back(static_cast<uint8_t>(c));
        std::vector<uint8_t> ac = {0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00};
        dc.insert(dc.end(), ac.begin(), ac.end());
        segment(0xC4, dc);
    }
    void sof(int width, int height, const std::vector<BuilderComponent>& comps, uint8_t marker = 0xC0) {
        std::vector<uint8_t> p = {8, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width),
                                  uint8_t(comps.size())};
        for (const auto& c : comps) {
            p.push_back(c.id);
            p.push_back(static_cast<uint8_t>(c.h << 4 | c.v));
            p.push_back(0);
        }
        segment(marker, p);
        width_ = width;
        height_ = height;
        comps_ = comps;
    }
    void dri(int interval) {
        segment(0xDD, {uint8_t(interval >> 8), uint8_t(interval)});
        interval_ = interval;
    }

    // A scan of the given frame components (indices), with `blocks` blocks coded (all of them
    // when negative); `rstFor(n)` gives the marker code written for the n-th restart.
    void scan(const std::vector<int>& which, int64_t blocks = -1,
              const std::function<uint8_t(int)>& rstFor = [](int n) { return uint8_t(0xD0 + (n & 7)); }) {
        std::vector<uint8_t> p = {uint8_t(which.size())};
        for (int i : which) {
            p.push_back(comps_[i].id);
            p.push_back(0x00);
        }
        p.push_back(0);
        p.push_back(63);
        p.push_back(0);
        segment(0xDA, p);
        int hMax = 1, vMax = 1;
        for (const auto& c : comps_) {
            hMax = std::max(hMax, c.h);
            vMax = std::max(vMax, c.v);
        }
        // The blocks of each MCU, as component indices in coding order.
        std::vector<int> mcu;
        int64_t mcus;
        if (which.size() == 1) {
            const auto& c = comps_[which[0]];
            const int cw = (width_ * c.h + hMax - 1) / hMax, ch = (height_ * c.v + vMax - 1) / vMax;
            mcus = int64_t((cw + 7) / 8) * ((ch + 7) / 8);
            mcu = {which[0]};
        } else {
            mcus = int64_t((width_ + 8 * hMax - 1) / (8 * hMax)) * ((height_ + 8 * vMax - 1) / (8 * vMax));
            for (int i : which)
                for (int k = 0; k < comps_[i].h * comps_[i].v; ++k) mcu.push_back(i);
        }
        kelvor::tool::EntropyWriter w(out);
        std::vector<int> predictor(comps_.size(), 0);
        int64_t written = 0;
        int restarts = 0;
        for (int64_t m = 0; m < mcus; ++m) {
            if (interval_ && m > 0 && m % interval_ == 0) {
                w.flush();
                out.push_back(0xFF);
                out.push_back(rstFor(restarts++));
                std::fill(predictor.begin(), predictor.end(), 0);
            }
            for (int i : mcu) {
                if (blocks >= 0 && written >= blocks) break;
                const int dc = 8 * (comps_[i].value - 128);
                putDc(w, dc - predictor[i]);
                predictor[i] = dc;
                w.put(0, 1);  // end of block
                ++written;
            }
        }
        w.flush();
    }

private:
    static void putDc(kelvor::tool::EntropyWriter& w, int diff) {
        const uint32_t magnitude = static_cast<uint32_t>(diff < 0 ? -diff : diff);
        int size = 0;
        while ((magnitude >> size) != 0) ++size;
        w.put(static_cast<uint32_t>(size), 4);
        if (size) w.put(static_cast<uint32_t>(diff < 0 ? diff - 1 : diff) & ((1u << size) - 1), size);
    }

    int width_ = 0, height_ = 0, interval_ = 0;
    std::vector<BuilderComponent> comps_;
};

}  // namespace tooltest
