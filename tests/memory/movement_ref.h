// Plain models of the data-movement operations for the tests, and a twin byte arena that lets
// them run on buffers that overlap.
//
// The models go one element at a time in the documented order: rows top first, each row from
// its lowest address, every element read right before it is written. On overlapping buffers
// that order decides the result, so the library must match it byte for byte.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace movref {

template <typename T> T load(const unsigned char* row, ptrdiff_t i) {
    T v;
    std::memcpy(&v, row + i * ptrdiff_t(sizeof(T)), sizeof v);
    return v;
}
template <typename T> void store(unsigned char* row, ptrdiff_t i, T v) {
    std::memcpy(row + i * ptrdiff_t(sizeof(T)), &v, sizeof v);
}
inline unsigned char* row(unsigned char* base, ptrdiff_t y, int32_t step) { return base + y * step; }
inline const unsigned char* row(const unsigned char* base, ptrdiff_t y, int32_t step) { return base + y * step; }

inline void copy8u(const unsigned char* src, int32_t srcStep, unsigned char* dst, int32_t dstStep, int32_t w,
                   int32_t h) {
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) row(dst, y, dstStep)[x] = row(src, y, srcStep)[x];
}

inline void extractChannel(const unsigned char* src, int32_t srcStep, unsigned char* dst, int32_t dstStep, int32_t w,
                           int32_t h) {
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) row(dst, y, dstStep)[x] = row(src, y, srcStep)[3 * x];
}

inline void fill32(uint32_t bits, unsigned char* dst, int32_t dstStep, int32_t w, int32_t h) {
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) store<uint32_t>(row(dst, y, dstStep), x, bits);
}

// Middle rows (left border, source row, right border), then the bottom rows copied from the
// last middle row, then the top rows copied from the first middle row.
template <typename T>
void replicateBorder(const unsigned char* src, int32_t srcStep, int32_t sw, int32_t sh, unsigned char* dst,
                     int32_t dstStep, int32_t dw, int32_t dh, int32_t top, int32_t left) {
    for (int32_t i = 0; i < sh; ++i)
        for (int32_t c = 0; c < dw; ++c)
            store<T>(row(dst, top + i, dstStep), c, load<T>(row(src, i, srcStep), std::clamp(c - left, 0, sw - 1)));
    for (int32_t r = top + sh; r < dh; ++r)
        for (int32_t c = 0; c < dw; ++c)
            store<T>(row(dst, r, dstStep), c, load<T>(row(dst, top + sh - 1, dstStep), c));
    for (int32_t r = 0; r < top; ++r)
        for (int32_t c = 0; c < dw; ++c) store<T>(row(dst, r, dstStep), c, load<T>(row(dst, top, dstStep), c));
}

// Bytes from a region's first byte to its last: (h - 1) steps plus one row.
inline size_t span(int32_t rowBytes, int32_t h, int32_t step) { return size_t(h - 1) * size_t(step) + size_t(rowBytes); }

// Two byte arenas of equal random content: the library runs on one, the model on the other at
// the same offsets, and afterwards every byte must agree, the bytes outside the regions
// included. Each arena is allocated with exactly its size, so AddressSanitizer reports a read
// or write past its end.
class TwinArena {
public:
    TwinArena(size_t bytes, std::mt19937& rng)
        : size_(bytes), lib_(new unsigned char[bytes]), ref_(new unsigned char[bytes]) {
        for (size_t i = 0; i < bytes; ++i) lib_[i] = static_cast<unsigned char>(rng());
        std::memcpy(ref_.get(), lib_.get(), bytes);
    }
    unsigned char* lib(size_t offset) { return lib_.get() + offset; }
    unsigned char* ref(size_t offset) { return ref_.get() + offset; }

    // Empty when both arenas agree, else the first differing offset and the two bytes.
    std::string firstDifference() const {
        for (size_t i = 0; i < size_; ++i)
            if (lib_[i] != ref_[i])
                return "offset " + std::to_string(i) + ": library " + std::to_string(lib_[i]) + ", model " +
                       std::to_string(ref_[i]);
        return {};
    }

private:
    size_t size_;
    std::unique_ptr<unsigned char[]> lib_, ref_;
};

// Places two regions of the given spans so that the second starts `delta` bytes after the first
// (delta may be negative, and the regions may overlap), with `head` bytes before the lower one.
struct TwoRegions {
    size_t first, second, total;
};
inline TwoRegions placeTwo(size_t firstSpan, size_t secondSpan, ptrdiff_t delta, size_t head) {
    const size_t first = head + size_t(delta < 0 ? -delta : 0);
    const size_t second = size_t(ptrdiff_t(first) + delta);
    return {first, second, std::max(first + firstSpan, second + secondSpan)};
}

}  // namespace movref
