// Writing the entropy-coded segment of a JPEG scan: bits most significant first, every 0xFF
// byte followed by a stuffed 0x00, the last byte padded with 1 bits.
#pragma once

#include <cstdint>
#include <vector>

namespace kelvor::tool {

class EntropyWriter {
public:
    explicit EntropyWriter(std::vector<uint8_t>& out) : out_(out) {}

    // Appends the low `length` bits of `bits` (length 0..32, higher bits of `bits` zero).
    void put(uint32_t bits, int length) {
        // The accumulator holds fewer than 32 pending bits, so the shift keeps all of them.
        acc_ = (acc_ << length) | bits;
        pending_ += length;
        if (pending_ >= 32) {
            pending_ -= 32;
            emitWord(static_cast<uint32_t>(acc_ >> pending_));
        }
    }

    // Pads to a byte boundary with 1 bits and writes out everything pending.
    void flush() {
        const int pad = (8 - pending_ % 8) % 8;
        put((1u << pad) - 1, pad);
        while (pending_ >= 8) {
            pending_ -= 8;
            emitByte(static_cast<uint8_t>(acc_ >> pending_));
        }
    }

private:
    void emitByte(uint8_t b) {
        out_.push_back(b);
        if (b == 0xFF) out_.push_back(0x00);
    }
    void emitWord(uint32_t w) {
        // Most words hold no 0xFF byte and go out without stuffing checks per byte.
        const uint32_t ff = ~w;
        const bool hasFF = ((ff - 0x01010101u) & ~ff & 0x80808080u) != 0;  // a zero byte in ~w
        if (!hasFF) {
            out_.push_back(static_cast<uint8_t>(w >> 24));
            out_.push_back(static_cast<uint8_t>(w >> 16));
            out_.push_back(static_cast<uint8_t>(w >> 8));
            out_.push_back(static_cast<uint8_t>(w));
            return;
        }
        emitByte(static_cast<uint8_t>(w >> 24));
        emitByte(static_cast<uint8_t>(w >> 16));
        emitByte(static_cast<uint8_t>(w >> 8));
        emitByte(static_cast<uint8_t>(w));
    }

    std::vector<uint8_t>& out_;
    uint64_t acc_ = 0;
    int pending_ = 0;
};

}  // namespace kelvor::tool
