// The fuzz input as a stream of choices. Every draw takes a few bytes; an exhausted input reads
// as zero bytes, and a zero byte always means the ordinary choice (a small size, a valid step, a
// non-null pointer, no injected failure), so short inputs make plain valid calls and the fuzzer
// reaches the extremes by setting bytes.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

#include "kelvorfuncs.h"

namespace fuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

    uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
    uint16_t u16() { return uint16_t(byte() | (unsigned(byte()) << 8)); }
    uint32_t u32() { return uint32_t(u16()) | (uint32_t(u16()) << 16); }
    uint64_t u64() { return uint64_t(u32()) | (uint64_t(u32()) << 32); }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    bool flag() { return (byte() & 1) != 0; }

    // True about once in `outOf` draws (never for a zero byte).
    bool rare(int outOf = 16) { return byte() % outOf == uint8_t(outOf - 1); }

    // One of the N values of a table; a zero byte picks the first.
    template <typename T, size_t N> T pick(const T (&table)[N]) { return table[byte() % N]; }

    // A pixel count of one side: mostly 1 .. 16 or up to a few hundred, sometimes an extreme
    // (zero, negative, 2^31 - 1, sizes whose products pass 32 bits).
    int32_t extent() {
        static constexpr int32_t kExtremes[] = {
            0, -1, -2, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
            std::numeric_limits<int32_t>::max() - 1, 1 << 30, 1 << 16, (1 << 16) + 1, 46341, 65535,
            2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 111, 112, 113, 127, 129};
        const uint8_t b = byte();
        if (b < 0x80) return 1 + b % 16;
        if (b < 0xE0) return 1 + (b - 0x80) * 3;
        return kExtremes[b - 0xE0];
    }

    // A row step in bytes for rows of rowBytes bytes: mostly the row plus a little padding (odd
    // amounts included), sometimes a multiple of 8, a step shorter than the row (overlapping
    // rows), or an extreme (0, negative, 1, 2^31 - 1).
    int32_t step(int64_t rowBytes) {
        static constexpr int32_t kExtremes[] = {1, 2, 3, 0, -1, -2, std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max(),
                                                std::numeric_limits<int32_t>::max() - 1, 65536, 4, 8};
        const uint8_t b = byte();
        const int64_t row = rowBytes < 1 ? 1 : rowBytes;
        int64_t s;
        switch (b >> 5) {
        case 0: case 1: case 2: case 3: s = row + (b & 31); break;
        case 4: s = (row + 7) / 8 * 8 + 8 * (b & 31); break;
        case 5: s = row - (b & 31); if (s < 1) s = 1; break;
        case 6: return kExtremes[(b & 31) % std::size(kExtremes)];
        default: return i32();
        }
        return s > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : int32_t(s);
    }

    // A resize factor: the whole and simple ratios, the values at the method boundaries, the
    // documented extremes (NaN, infinities, zero, negatives, subnormals, 1e300), a ratio of two
    // small integers, or any bit pattern.
    double factor() {
        static constexpr double kSpecial[] = {
            1.0, 2.0, 0.5, 0.25, 1.5, 3.0, 0.3, 1.0 / 3.0, double(float(1.0 / 3.0)), 0.2, double(0.2f),
            0.1, 0.4, 0.75, 0.999999999, 1.000000001, 1e-7, 1e7, 1e7 + 1, 1e10, 1e300, 1e-300,
            std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
            std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(), 0.0, -0.0,
            -0.5, -1.0, 0.0499999999, 0.05, 10.0, 16.0, 2147483648.0, 4294967296.0, 0.0625, 0.125,
            1.0 / 4096.0, 1.0 / 65536.0, 1e-9, 4096.0, 65536.0};
        const uint8_t b = byte();
        if (b < std::size(kSpecial)) return kSpecial[b];
        if (b < 0xF0) return double(1 + byte()) / double(1 + byte());
        const uint64_t bits = u64();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

    // A 32-bit value that is mostly small, sometimes an extreme.
    int32_t smallOrExtreme(int32_t lo, int32_t hi) {
        static constexpr int32_t kExtremes[] = {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                                                -1, 0, 1, 2, 65535, 65536, -65536, 1 << 30, -(1 << 30), 32767, -32768};
        const uint8_t b = byte();
        if (b < 0xE0) return lo + int32_t(b % uint32_t(hi - lo + 1));
        if (b < 0xF0) return i32();
        return kExtremes[(b - 0xF0) % std::size(kExtremes)];
    }

    // Which heap request of the call fails: 0 (none) for most inputs, else 1 .. 9.
    int32_t failingRequest() {
        const uint8_t b = byte();
        return b < 0xC0 ? 0 : 1 + (b - 0xC0) % 9;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

// splitmix64: the pixel data of one input, from a seed the input gives.
class PixelRng {
public:
    explicit PixelRng(uint64_t seed) : s_(seed) {}
    uint64_t next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    uint64_t s_;
};

}  // namespace fuzz
