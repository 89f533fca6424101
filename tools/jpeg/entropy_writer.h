// Writing the entropy-coded segment of a JPEG scan: bits most significant first, every 0xFF
// byte followed by a stuffed 0x00, the last byte padded with 1 bits.
//
// The bits gather in a 64-bit accumulator that goes out eight bytes at a time, into a buffer of
// the writer's own that is appended to the output vector in large pieces: the vector sees one
// insert per few kilobytes instead of a push_back per byte. Callers touch the vector themselves
// (markers between scans and restart intervals) only after flush(), which empties both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kelvor::tool {

class EntropyWriter {
public:
    explicit EntropyWriter(std::vector<uint8_t>& out) : out_(out) {}
    ~EntropyWriter() { drain(); }
    EntropyWriter(const EntropyWriter&) = delete;
    EntropyWriter& operator=(const EntropyWriter&) = delete;

    // Appends the low `length` bits of `bits` (length 0..32, higher bits of `bits` zero).
    void put(uint32_t bits, int length) {
        putInto(acc_, free_, bits, length, [this](uint64_t word) { emitWord(word); });
    }

    // The accumulator in local variables for a run of puts (one block): stores of output bytes
    // may alias anything, so members would be reloaded after each; locals stay in registers.
    // Nothing else may use the writer while one exists; its destructor hands the bits back.
    class Local {
    public:
        explicit Local(EntropyWriter& w) : w_(w), acc_(w.acc_), free_(w.free_) {}
        ~Local() {
            w_.acc_ = acc_;
            w_.free_ = free_;
        }
        Local(const Local&) = delete;
        Local& operator=(const Local&) = delete;
        // As EntropyWriter::put.
        void put(uint32_t bits, int length) {
            putInto(acc_, free_, bits, length, [this](uint64_t word) { w_.emitWord(word); });
        }

    private:
        EntropyWriter& w_;
        uint64_t acc_;
        int free_;
    };

    // As Local, for the codes of one 8x8 block: at most kBlockWords * 64 bits, with the
    // accumulator's earlier bits. A block of 8-bit samples takes under 1800 bits (DC at most 27,
    // 63 AC codes of at most 26, 3 runs of 16 zeros and the end of block at most 16 each), so
    // 32 words are enough (the index wraps rather than run past them). The completed words wait
    // in the object and go out in its destructor: with no call left among the puts, the block
    // coder's loop keeps all its values in registers.
    class Block {
    public:
        static constexpr int kBlockWords = 32;
        explicit Block(EntropyWriter& w) : w_(w), acc_(w.acc_), free_(w.free_) {}
        ~Block() {
            for (int i = 0; i < words_; ++i) w_.emitWord(word_[i]);
            w_.acc_ = acc_;
            w_.free_ = free_;
        }
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;
        // As EntropyWriter::put; a completed word waits in the block.
        void put(uint32_t bits, int length) {
            putInto(acc_, free_, bits, length, [this](uint64_t word) { word_[words_++ & (kBlockWords - 1)] = word; });
        }

    private:
        EntropyWriter& w_;
        uint64_t acc_;
        int free_;
        int words_ = 0;
        uint64_t word_[kBlockWords];
    };

    // Pads to a byte boundary with 1 bits and writes out everything pending, to the vector too.
    void flush() {
        const int used = 64 - free_;
        const int pad = (8 - used % 8) % 8;
        put((1u << pad) - 1, pad);
        for (int pending = 64 - free_; pending >= 8; pending -= 8)
            emitByte(static_cast<uint8_t>(acc_ >> (pending - 8)));
        acc_ = 0;
        free_ = 64;
        drain();
    }

private:
    static constexpr size_t kBufferBytes = 16384;

    // The step of every put on an accumulator `acc` with `free` bits unused: the bits join it
    // while they fit (length < 64 there, and a shift by 0 leaves it as it is); otherwise their
    // top length - free bits complete it, the completed word goes to `emit`, and the rest start
    // the next one. Bits of `bits` above those stay in the new accumulator but are shifted out
    // of it before it is written (64 more bits come first).
    template <class Emit>
    [[gnu::always_inline]] static void putInto(uint64_t& acc, int& free, uint32_t bits, int length, Emit emit) {
        if (length <= free) [[likely]] {
            acc = (acc << length) | bits;
            free -= length;
            return;
        }
        const int rest = length - free;
        const uint64_t wide = bits;
        emit(free ? (acc << free) | (wide >> rest) : acc);
        acc = wide;
        free = 64 - rest;
    }

    void emitByte(uint8_t b) {
        buffer_[count_++] = b;
        if (b == 0xFF) buffer_[count_++] = 0x00;
    }
    void emitWord(uint64_t w) {
        // Most words hold no 0xFF byte and go out whole, without stuffing checks per byte.
        const uint64_t ff = ~w;
        const bool hasFF = ((ff - 0x0101010101010101u) & ~ff & 0x8080808080808080u) != 0;  // a zero byte in ~w
        if (!hasFF) {
            const uint64_t bigEndian = __builtin_bswap64(w);
            std::memcpy(buffer_ + count_, &bigEndian, 8);
            count_ += 8;
        } else {
            for (int shift = 56; shift >= 0; shift -= 8) emitByte(static_cast<uint8_t>(w >> shift));
        }
        if (count_ >= kBufferBytes) drain();
    }
    void drain() {
        out_.insert(out_.end(), buffer_, buffer_ + count_);
        count_ = 0;
    }

    std::vector<uint8_t>& out_;
    uint64_t acc_ = 0;
    int free_ = 64;  // bits of the accumulator not yet holding data
    size_t count_ = 0;
    // Room for a full buffer plus one stuffed word (16 bytes) and a flush (another 16).
    uint8_t buffer_[kBufferBytes + 32];
};

}  // namespace kelvor::tool
