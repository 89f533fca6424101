// The extraction and fill rows of the memory table (movement_rows.h) as vector code, written once
// over an instruction-set wrapper V and instantiated by movement_rows_baseline.cpp (the fill
// past the caches, SSE2), movement_rows_ssse3.cpp (the extraction), movement_rows_avx2.cpp and
// movement_rows_neon.cpp (all four).
//
// Extraction: kBytes destination bytes come from 3 * kBytes source bytes, loaded so that each
// 16-byte half of three vectors holds three consecutive 16-byte pieces (loadThirds). Three byte
// shuffles with one mask each (bytes 0, 3, .. 15 of the first piece, 2, 5, .. 14 of the second,
// 1, 4, .. 13 of the third, every other byte cleared) and two ORs give each 16-byte half of the
// destination.
//
// Templates only: the including file decides the instruction set they are compiled for, and
// instantiates them with its own wrapper only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "memory/movement_rows.h"
#include "memory/row_ops.h"

namespace kelvor::vec {

template <class V> struct PickMasks {
    typename V::I first, second, third;
};

template <class V> PickMasks<V> pickMasks() {
    alignas(16) static constexpr signed char kMasks[3][16] = {
        {0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
        {-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1},
        {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13}};
    return {V::loadRepeated16(kMasks[0]), V::loadRepeated16(kMasks[1]), V::loadRepeated16(kMasks[2])};
}

template <class V>
typename V::I pickOfThirds(typename V::I a, typename V::I b, typename V::I c, const PickMasks<V>& m) {
    return V::bitOr(V::bitOr(V::shuffle8(a, m.first), V::shuffle8(b, m.second)), V::shuffle8(c, m.third));
}

// Destination bytes of the kBytes pixels from p on. Reads p[0 .. 3 kBytes - 1]: two bytes more
// than the last pixel needs, so a block runs only while a pixel follows it.
template <class V> typename V::I pickBlock(const unsigned char* p, const PickMasks<V>& m) {
    typename V::I a, b, c;
    V::loadThirds(p, a, b, c);
    return pickOfThirds<V>(a, b, c, m);
}

// The same for 16 pixels in the low 16 bytes (reads p[0 .. 47]).
template <class V> typename V::I pickLow16(const unsigned char* p, const PickMasks<V>& m) {
    return pickOfThirds<V>(V::loadLow16(p), V::loadLow16(p + 16), V::loadLow16(p + 32), m);
}

// Pixels x .. width - 1 with cached stores: blocks while a pixel follows them, then one block
// that ends just before the last pixel (it rewrites some bytes with the values they already
// hold, which is sound because source and destination share no byte), then the last pixel on
// its own. Rows of 17 .. kBytes pixels take 16-pixel blocks the same way (wide vectors only).
template <class V>
void extractRest(const unsigned char* src, unsigned char* dst, size_t x, size_t width, const PickMasks<V>& m) {
    constexpr size_t kB = V::kBytes;
    for (; x + kB < width; x += kB) V::store(dst + x, pickBlock<V>(src + 3 * x, m));
    if (x + 1 < width) {
        if (width > kB) {
            const size_t last = width - kB - 1;
            V::store(dst + last, pickBlock<V>(src + 3 * last, m));
            x = width - 1;
        } else if (width > 16) {
            for (; x + 16 < width; x += 16) V::storeLow16(dst + x, pickLow16<V>(src + 3 * x, m));
            const size_t last = width - 17;
            V::storeLow16(dst + last, pickLow16<V>(src + 3 * last, m));
            x = width - 1;
        }
    }
    for (; x < width; ++x) dst[x] = src[3 * x];
}

template <class V> void extractRow(const unsigned char* src, unsigned char* dst, size_t width) {
    extractRest<V>(src, dst, 0, width, pickMasks<V>());
}

// From the first kBytes boundary of the destination on, blocks are stored past the caches; the
// bytes before it and the row's end (at least its last pixel) are stored as in extractRow.
template <class V> void extractRowStreaming(const unsigned char* src, unsigned char* dst, size_t width) {
    constexpr size_t kB = V::kBytes;
    const PickMasks<V> m = pickMasks<V>();
    const size_t head = (kB - (reinterpret_cast<uintptr_t>(dst) & (kB - 1))) & (kB - 1);
    if (head + kB >= width) {
        extractRest<V>(src, dst, 0, width, m);
        return;
    }
    for (size_t x = 0; x < head; ++x) dst[x] = src[3 * x];
    size_t x = head;
    for (; x + kB < width; x += kB) V::storeStreaming(dst + x, pickBlock<V>(src + 3 * x, m));
    V::fenceStores();
    extractRest<V>(src, dst, x, width, m);
}

// Runs of 2 kBytes and more: one unaligned store of the pattern at the start, aligned stores of
// the pattern phase-shifted to the first kBytes boundary from there on, and one unaligned store
// that ends at the run's last byte (the overlapping stores write the bytes they overlap with the
// values they already hold). Shorter runs go element by element.
template <class V> void fillRun(unsigned char* dst, size_t count, uint32_t bits) {
    constexpr size_t kB = V::kBytes;
    const size_t bytes = count * 4;
    if (bytes < 2 * kB) {
        FillElems<uint32_t>(dst, count, bits);
        return;
    }
    const FillPattern pattern = fillPattern(bits);
    const size_t head = (kB - (reinterpret_cast<uintptr_t>(dst) & (kB - 1))) & (kB - 1);
    const typename V::I start = V::load(pattern.bytes);
    const typename V::I aligned = V::load(pattern.bytes + head % 4);
    V::store(dst, start);
    const size_t blocks = (bytes - head) / kB;
    for (size_t b = 0; b < blocks; ++b) V::storeAligned(dst + head + kB * b, aligned);
    // The last kBytes start at bytes - kBytes, a whole number of elements from dst: phase 0.
    V::store(dst + bytes - kB, start);
}

// The pattern is stored past the caches from the first kBytes boundary of the destination on,
// phase-shifted to that boundary's byte position within its element (so any start works, odd
// ones included); the bytes before the boundary and the fewer than kBytes after the last block
// are copied from the pattern at their own phase.
template <class V> void fillLargeRun(unsigned char* dst, size_t count, uint32_t bits) {
    constexpr size_t kB = V::kBytes;
    const size_t bytes = count * 4;
    const size_t head = (kB - (reinterpret_cast<uintptr_t>(dst) & (kB - 1))) & (kB - 1);
    if (bytes < head + kB) {
        FillElems<uint32_t>(dst, count, bits);
        return;
    }
    const FillPattern pattern = fillPattern(bits);
    const size_t phase = head % 4;  // the boundary's byte within its element
    const size_t blocks = (bytes - head) / kB;
    std::memcpy(dst, pattern.bytes, head);
    unsigned char* body = dst + head;
    const typename V::I v = V::load(pattern.bytes + phase);
    for (size_t b = 0; b < blocks; ++b) V::storeStreaming(body + kB * b, v);
    V::fenceStores();
    std::memcpy(body + kB * blocks, pattern.bytes + phase, bytes - head - kB * blocks);
}

}  // namespace kelvor::vec
