// Row drivers of the arithmetic kernels: an element rule applied across rows in fixed-size
// blocks. Each block of every source row is copied into a local array, the rule fills a third
// local array, and that is copied out. The local arrays cannot alias the caller's buffers and
// their length is a compile-time constant, so the per-block loop becomes vector code without
// the run-time alias or trip-count checks that the compiler refuses to emit at -O2. A source
// may be the destination itself (same pointer and step): a block is read completely before any
// of it is written, so every element sees its own unmodified operands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frame/image_access.h"
#include "kelvorfuncs.h"

namespace kelvor {

// Elements per block: a multiple of every vector width, and at most 256 bytes per array so the
// three arrays stay in the first-level cache.
inline constexpr ptrdiff_t kArithBlock = 64;

// dst[i] = rule(src[i]) for the n elements of one row.
// The last, partial block is zero-padded so the rule never reads an indeterminate value; only
// its first n - i results are stored.
template <typename T, typename Rule>
inline void mapRow(const T* src, T* dst, ptrdiff_t n, Rule rule) {
    const auto* in = reinterpret_cast<const unsigned char*>(src);
    auto* out = reinterpret_cast<unsigned char*>(dst);
    T a[kArithBlock];
    T r[kArithBlock];
    ptrdiff_t i = 0;
    for (; n - i >= kArithBlock; i += kArithBlock) {
        std::memcpy(a, in + i * ptrdiff_t(sizeof(T)), sizeof a);
        for (ptrdiff_t k = 0; k < kArithBlock; ++k) r[k] = rule(a[k]);
        std::memcpy(out + i * ptrdiff_t(sizeof(T)), r, sizeof r);
    }
    if (i < n) {
        const size_t rest = size_t(n - i) * sizeof(T);
        std::memset(a, 0, sizeof a);
        std::memcpy(a, in + i * ptrdiff_t(sizeof(T)), rest);
        for (ptrdiff_t k = 0; k < kArithBlock; ++k) r[k] = rule(a[k]);
        std::memcpy(out + i * ptrdiff_t(sizeof(T)), r, rest);
    }
}

// dst[i] = rule(a[i], b[i]) for the n elements of one row; padding as in mapRow.
template <typename T, typename Rule>
inline void zipRow(const T* a, const T* b, T* dst, ptrdiff_t n, Rule rule) {
    const auto* inA = reinterpret_cast<const unsigned char*>(a);
    const auto* inB = reinterpret_cast<const unsigned char*>(b);
    auto* out = reinterpret_cast<unsigned char*>(dst);
    T x[kArithBlock];
    T y[kArithBlock];
    T r[kArithBlock];
    ptrdiff_t i = 0;
    for (; n - i >= kArithBlock; i += kArithBlock) {
        std::memcpy(x, inA + i * ptrdiff_t(sizeof(T)), sizeof x);
        std::memcpy(y, inB + i * ptrdiff_t(sizeof(T)), sizeof y);
        for (ptrdiff_t k = 0; k < kArithBlock; ++k) r[k] = rule(x[k], y[k]);
        std::memcpy(out + i * ptrdiff_t(sizeof(T)), r, sizeof r);
    }
    if (i < n) {
        const size_t rest = size_t(n - i) * sizeof(T);
        std::memset(x, 0, sizeof x);
        std::memset(y, 0, sizeof y);
        std::memcpy(x, inA + i * ptrdiff_t(sizeof(T)), rest);
        std::memcpy(y, inB + i * ptrdiff_t(sizeof(T)), rest);
        for (ptrdiff_t k = 0; k < kArithBlock; ++k) r[k] = rule(x[k], y[k]);
        std::memcpy(out + i * ptrdiff_t(sizeof(T)), r, rest);
    }
}

// The rule over every row of a region, top row first, each image advancing by its own step.
template <typename T, typename Rule>
inline void mapRows(const T* src, int32_t srcStep, T* dst, int32_t dstStep, ImageSize roi, Rule rule) {
    for (int32_t y = 0; y < roi.height; ++y)
        mapRow(rowAt(src, y, srcStep), rowAt(dst, y, dstStep), roi.width, rule);
}

template <typename T, typename Rule>
inline void zipRows(const T* a, int32_t aStep, const T* b, int32_t bStep, T* dst, int32_t dstStep,
                    ImageSize roi, Rule rule) {
    for (int32_t y = 0; y < roi.height; ++y)
        zipRow(rowAt(a, y, aStep), rowAt(b, y, bStep), rowAt(dst, y, dstStep), roi.width, rule);
}

}  // namespace kelvor
