// What the timed calls and the hashed calls share: images in the library's own aligned blocks
// with any step, a deterministic pseudo-random source that gives the same numbers on every
// target, and the FNV-1a hash of output bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kelvorfuncs.h"

namespace timing {

// xorshift32: unsigned 32-bit operations only, so every target draws the same sequence.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // A value in [lo, hi]; the span is at most 2^32 - 1.
    int64_t in(int64_t lo, int64_t hi) { return lo + int64_t(next() % uint64_t(hi - lo + 1)); }

private:
    uint32_t state_;
};

// FNV-1a, 64 bits, over bytes in the order they are fed.
class Hash {
public:
    void bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) value_ = (value_ ^ p[i]) * 0x100000001B3ull;
    }
    // Integers little-endian, whatever the target's byte order.
    void u32(uint32_t v) {
        const unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        bytes(b, 4);
    }
    void i32(int32_t v) { u32(uint32_t(v)); }
    uint64_t value() const { return value_; }

private:
    uint64_t value_ = 0xCBF29CE484222325ull;
};

// A region of width x height elements of `elementBytes` bytes whose rows lie `step` bytes apart
// (any step at least the row length: odd steps put 16- and 32-bit rows at odd addresses). The
// block comes from the library's allocator, which aligns its start to 32 bytes; `margin`
// elements of readable border surround the region (the filter reads around it).
class Image {
public:
    Image(int32_t width, int32_t height, int32_t elementBytes, int32_t stepPadding = 0, int32_t margin = 0);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t step() const { return step_; }
    ImageSize size() const { return ImageSize{width_, height_}; }
    // First element of the region (border excluded).
    template <typename T> T* at() const { return reinterpret_cast<T*>(origin_); }
    unsigned char* row(int32_t y) const { return origin_ + ptrdiff_t(y) * step_; }
    // Element x of row y, for any y or x inside the border as well.
    unsigned char* element(int32_t x, int32_t y) const { return row(y) + ptrdiff_t(x) * elementBytes_; }
    int32_t margin() const { return margin_; }

    // The region's bytes, row by row, padding excluded.
    void hashInto(Hash& h) const;
    // Every byte of the block, border and padding included.
    void copyFrom(const Image& other);

private:
    int32_t width_, height_, elementBytes_, step_, margin_;
    size_t blockBytes_;
    unsigned char* block_;
    unsigned char* origin_;
};

// Fills every element of the region and of its border.
void fill8u(Image& image, uint32_t seed, int lo = 0, int hi = 255);
void fill16(Image& image, uint32_t seed, int32_t lo, int32_t hi);  // 16s or 16u bit patterns
void fill32f(Image& image, uint32_t seed, int32_t lo, int32_t hi, float scale);
void put16(Image& image, int32_t x, int32_t y, int32_t value);
void put32f(Image& image, int32_t x, int32_t y, float value);
void put32fBits(Image& image, int32_t x, int32_t y, uint32_t bits);

// A named call: `run` performs it once.
struct TimedCall {
    std::string name;
    std::function<void()> run;
    std::function<void()> restore;  // puts in-place operands back before each run (may be empty)
};
// A named call whose status and outputs go into the hash.
struct HashedCall {
    std::string name;
    std::function<void(Hash&)> run;
};

// The calls at 1920x1080 (the objects they need live as long as the returned functions).
std::vector<TimedCall> timedCalls(int32_t width, int32_t height);
std::vector<HashedCall> hashedCalls();

}  // namespace timing
