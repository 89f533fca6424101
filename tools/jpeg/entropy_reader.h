// Reading the entropy-coded segment of a JPEG scan: bits most significant first, a 0xFF data
// byte followed by a stuffed 0x00, and any other byte after 0xFF starting a marker.
//
// At a marker (or at the end of the buffer) the reader stops and supplies zero bits, counting
// them. A correct stream never needs them, beyond peeking: so once a decode has *consumed* a
// supplied bit, the data were truncated or corrupt, and overrun() says so. The bits are kept
// left-aligned in a 64-bit buffer that refill() tops up to at least 57 bits, so a peek of 16
// bits and a read of up to 16 bits never need a second refill.
#pragma once

#include <cstddef>
#include <cstdint>

#include "byte_source.h"
#include "huffman_code.h"

namespace kelvor::tool {

class EntropyReader {
public:
    // Over a buffer that holds all the data.
    EntropyReader(const uint8_t* data, size_t size, size_t pos) : data_(data), size_(size), pos_(pos), ended_(true) {}
    // Over a source that is read as the data are needed; `pos` is a window index of it. Window
    // indices the reader returns are valid until the source is read again.
    EntropyReader(ByteSource& source, size_t pos)
        : source_(&source), data_(source.data()), size_(source.size()), pos_(pos) {}

    // The next Huffman symbol of table `t`, or -1 when the next 16 bits start no code of it.
    int32_t decode(const HuffmanDecoder& t) {
        if (bits_ < 16) refill();
        const uint32_t peek = static_cast<uint32_t>(buffer_ >> 48);
        const uint16_t f = t.fast[peek >> (16 - HuffmanDecoder::kFastBits)];
        if (f) {
            consume(f >> 8);
            return f & 0xFF;
        }
        return decodeLong(t, peek);
    }

    // The next kFastBits bits, not consumed; skip() consumes bits after such a peek.
    uint32_t peekFast() {
        if (bits_ < 16) refill();
        return static_cast<uint32_t>(buffer_ >> (64 - HuffmanDecoder::kFastBits));
    }
    void skip(int n) { consume(n); }
    // The next `n` (at most 16) bits, not consumed.
    template <int n>
    uint32_t peek() {
        static_assert(n >= 1 && n <= 16);
        if (bits_ < 16) refill();
        return static_cast<uint32_t>(buffer_ >> (64 - n));
    }

    // The bit buffer, for a decode loop that keeps it in registers: the reader's state lives in
    // memory, and its out-of-line refill keeps it there, so a loop of peeks and skips through
    // the reader would carry each symbol's shift through a store and a load. take() copies the
    // buffer out, put() back, which every other call of the reader needs first.
    struct Bits {
        uint64_t buffer;
        int count;

        template <int n>
        uint32_t peek() const {
            static_assert(n >= 1 && n <= 16);
            return static_cast<uint32_t>(buffer >> (64 - n));
        }
        void skip(int n) {
            buffer <<= n;
            count -= n;
        }
    };
    Bits take() const { return {buffer_, bits_}; }
    void put(const Bits& b) {
        buffer_ = b.buffer;
        bits_ = b.count;
    }
    // At least 16 bits in `b` (which the reader does not hold meanwhile). The common case, eight
    // plain data bytes ahead, goes straight into `b`, as refill() would put them into the
    // reader's buffer: the bits stay off memory, and only the position is stored.
    void ensure16(Bits& b) {
        if (b.count >= 16 || fillPlain(b)) return;
        put(b);
        refill();
        b = take();
    }

    // `n` (0..16) bits as an unsigned number.
    uint32_t bits(int n) {
        if (n == 0) return 0;
        if (bits_ < n) refill();
        const uint32_t v = static_cast<uint32_t>(buffer_ >> (64 - n));
        consume(n);
        return v;
    }

    // The coefficient or difference of size category s (1..15): the s bits b encode b when its
    // top bit is set, else b - (2^s - 1), the negative values.
    int32_t receiveExtend(int s) {
        const int32_t v = static_cast<int32_t>(bits(s));
        return v < (1 << (s - 1)) ? v - (1 << s) + 1 : v;
    }

    // True once a decode consumed a bit past the end of the entropy-coded data.
    bool overrun() const { return fabricated_ > bits_; }
    // True when fewer than 16 bits of the entropy-coded data are left: a code that does not
    // decode there means the data stop early, not that they are garbled.
    bool nearEnd() const { return atMarker_ && bits_ - fabricated_ < 16; }

    // Drops the buffered bits (the padding of the last byte) and moves past the next marker;
    // returns its code (the byte after 0xFF), or -1 when the data end first.
    int32_t takeMarker();
    // The same without moving past it: the code of the next marker (-1 at the end of the data),
    // whose 0xFF is then at markerPosition(); skipMarker() moves past it and starts reading
    // entropy-coded data again.
    int32_t findMarker();
    void skipMarker();

    // Position of the 0xFF that starts the next marker at or after the unread data, or the
    // window size when there is none. The buffered bits are dropped. Bytes that are no marker
    // are skipped, a bounded number of them: more is corrupt data, not a scan's padding.
    size_t markerPosition();
    // Bytes skipped by the last markerPosition() before its marker.
    uint64_t skippedBytes() const { return skipped_; }

    // Bytes of entropy-coded data a marker may follow by before the data count as corrupt.
    static constexpr uint64_t kMaxSkippedBytes = uint64_t{1} << 20;

    // Eight bytes as a big-endian number: the first byte in the top bits, where the bit buffer
    // wants it.
    static uint64_t loadBigEndian64(const uint8_t* p) {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v = v << 8 | p[i];
        return v;
    }
    // True when one of the eight bytes of v is 0xFF: the classic zero-byte test on ~v, exact (a
    // borrow can only start at a zero byte, and the lowest zero byte always sets its top bit).
    static bool hasByteFF(uint64_t v) {
        const uint64_t x = ~v;
        return ((x - 0x0101010101010101u) & ~x & 0x8080808080808080u) != 0;
    }

private:
    // Most of the data hold no 0xFF: when the next eight bytes are all plain data bytes, as
    // many whole bytes as `b` has room for go in at once. False, with nothing taken, when they
    // are not (or the window has fewer than eight left).
    bool fillPlain(Bits& b) {
        if (atMarker_ || size_ - pos_ < 8) return false;
        const uint64_t w = loadBigEndian64(data_ + pos_);
        if (hasByteFF(w)) return false;
        const int n = (64 - b.count) >> 3;  // 1..8 bytes: the count ends at 57..64
        b.buffer |= (w >> (64 - 8 * n)) << (64 - 8 * n - b.count);
        b.count += 8 * n;
        pos_ += static_cast<size_t>(n);
        return true;
    }
    void refill();
    // Reads more of the source; false when it has ended.
    bool fetch();
    int32_t decodeLong(const HuffmanDecoder& t, uint32_t peek);
    void consume(int n) {
        buffer_ <<= n;
        bits_ -= n;
    }

    ByteSource* source_ = nullptr;
    const uint8_t* data_;
    size_t size_;
    size_t pos_;
    bool ended_ = false;  // nothing more to read from the source
    uint64_t skipped_ = 0;
    uint64_t buffer_ = 0;
    int bits_ = 0;
    int64_t fabricated_ = 0;
    bool atMarker_ = false;
};

}  // namespace kelvor::tool
