// Row primitives of the data-movement operations: a forward element copy that stays exact when
// source and destination overlap, and a fill with one element's bit pattern.
//
// Forward means element 0 first: element i is read after elements 0..i-1 were written. When the
// two byte ranges share no byte the order cannot be seen, and memcpy does the copy. Otherwise the
// copy is done in blocks or element by element, in a way that gives that element-by-element
// result exactly (dst = src + 1 smears element 0 over the row, unlike memmove).
//
// Pointers are compared as integers: relational comparison of pointers into different objects
// is unspecified in C++, while their addresses are plain numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/image_access.h"

namespace kelvor {

// True when the byte ranges [a, a + aBytes) and [b, b + bBytes) have no byte in common.
inline bool bytesDisjoint(const void* a, size_t aBytes, const void* b, size_t bBytes) {
    const uintptr_t pa = reinterpret_cast<uintptr_t>(a);
    const uintptr_t pb = reinterpret_cast<uintptr_t>(b);
    return pa + aBytes <= pb || pb + bBytes <= pa;
}

// Bytes moved per block of the overlapping copy: a whole number of elements of every type.
inline constexpr size_t kForwardBlock = 32;

// Copies count elements of type T from src to dst, element 0 first (see the file comment).
//
// A block of kForwardBlock bytes that is read completely before it is written gives the
// element-by-element result when the destination starts below the source (every write lands on
// bytes that were read already, never on bytes still to be read) or at least one block above it
// (the block's writes land past the bytes it reads, and the bytes it reads that earlier elements
// wrote were written by earlier blocks). A destination less than one block above the source
// repeats a short pattern and is copied element by element.
template <typename T> inline void CopyElemsForward(const unsigned char* src, unsigned char* dst, size_t count) {
    const size_t bytes = count * sizeof(T);
    if (bytesDisjoint(src, bytes, dst, bytes)) {
        std::memcpy(dst, src, bytes);
        return;
    }
    const uintptr_t s = reinterpret_cast<uintptr_t>(src);
    const uintptr_t d = reinterpret_cast<uintptr_t>(dst);
    if (d == s) return;  // every element would receive its own value
    size_t done = 0;  // bytes
    if (d < s || d - s >= kForwardBlock) {
        for (; done + kForwardBlock <= bytes; done += kForwardBlock) {
            unsigned char block[kForwardBlock];
            std::memcpy(block, src + done, kForwardBlock);
            std::memcpy(dst + done, block, kForwardBlock);
        }
    }
    for (; done < bytes; done += sizeof(T)) storeAt<T>(dst + done, loadAt<T>(src + done));
}

// Stores the bit pattern `bits` into count consecutive elements starting at dst (any address).
// A 64-byte run of the pattern is built once and stored whole; every run starts a whole number
// of elements into the row, so the pattern stays in phase. Bits are only copied: a float's
// pattern passes through as an integer, so signalling NaNs and -0.0 survive.
template <typename T> inline void FillElems(unsigned char* dst, size_t count, T bits) {
    if constexpr (sizeof(T) == 1) {
        std::memset(dst, bits, count);
    } else {
        constexpr size_t kRunElems = 64 / sizeof(T);
        T run[kRunElems];
        for (size_t i = 0; i < kRunElems; ++i) run[i] = bits;
        size_t done = 0;  // elements
        for (; done + kRunElems <= count; done += kRunElems) std::memcpy(dst + done * sizeof(T), run, sizeof run);
        std::memcpy(dst + done * sizeof(T), run, (count - done) * sizeof(T));
    }
}

// The fill pattern as bytes in memory order: byte i is byte i mod 4 of the element. A run of up to
// 64 bytes that starts `phase` bytes into an element (phase 0 .. 3) is pattern.bytes + phase, so
// a vector store at any address, not only at whole elements from the start, stays in phase.
struct FillPattern {
    unsigned char bytes[64 + 4];
};
inline FillPattern fillPattern(uint32_t bits) {
    FillPattern p;
    for (size_t i = 0; i < sizeof p.bytes; i += 4) std::memcpy(p.bytes + i, &bits, 4);
    return p;
}

}  // namespace kelvor
