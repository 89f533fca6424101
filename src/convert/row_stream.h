// Drivers that run an element rule over image rows in fixed-size blocks. Each block of the
// source row is copied into a local array, converted into a second local array and copied out.
// The local arrays cannot alias the caller's buffers and their length is a compile-time
// constant, so the compiler turns the per-block loop into vector code without run-time alias
// or trip-count checks (which it refuses to emit at -O2). Source and destination may be the
// same buffer: a block is read completely before any of it is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frame/image_access.h"
#include "kelvorfuncs.h"

namespace kelvor {

// Elements per block: a multiple of every vector width, and small enough (at most 256 bytes
// per array) that both arrays stay in the first-level cache.
inline constexpr ptrdiff_t kStreamBlock = 64;

// Converts n elements of one row. op(const S* in, D* out) applies the element rule to a whole
// block of kStreamBlock elements; in and out are always the two local arrays here, never the
// caller's buffers, so op may declare them __restrict. The last, partial block is zero-padded, so the
// rule never sees an indeterminate value; only its first n - i results are stored.
template <typename S, typename D, typename Op>
inline void streamRow(const S* src, D* dst, ptrdiff_t n, Op op) {
    const auto* in = reinterpret_cast<const unsigned char*>(src);
    auto* out = reinterpret_cast<unsigned char*>(dst);
    S a[kStreamBlock];
    D b[kStreamBlock];
    ptrdiff_t i = 0;
    for (; n - i >= kStreamBlock; i += kStreamBlock) {
        std::memcpy(a, in + i * ptrdiff_t(sizeof(S)), sizeof a);
        op(a, b);
        std::memcpy(out + i * ptrdiff_t(sizeof(D)), b, sizeof b);
    }
    if (i < n) {
        const size_t rest = size_t(n - i);
        S tail[kStreamBlock] = {};
        std::memcpy(tail, in + i * ptrdiff_t(sizeof(S)), rest * sizeof(S));
        op(tail, b);
        std::memcpy(out + i * ptrdiff_t(sizeof(D)), b, rest * sizeof(D));
    }
}

// Runs the rule over every row of a region, top row first, each image advancing by its own
// byte step.
template <typename S, typename D, typename Op>
inline void streamRows(const S* src, int32_t srcStep, D* dst, int32_t dstStep, ImageSize roi, Op op) {
    for (int32_t y = 0; y < roi.height; ++y)
        streamRow(rowAt(src, y, srcStep), rowAt(dst, y, dstStep), roi.width, op);
}

// The element count of a region whose two images are both stored without gaps (each step is
// exactly the row's bytes: width x element size), so that the region is one contiguous run of
// width x height elements; 0 when either image has gaps. The products are 64-bit, since
// width x element size and width x height can pass 32 bits; a run whose byte count would not
// fit ptrdiff_t also gives 0 (only possible on 32-bit hosts, where no real image is so large).
inline int64_t gaplessRun(ImageSize roi, int32_t srcStep, int64_t srcElemSize, int32_t dstStep, int64_t dstElemSize) {
    const int64_t width = roi.width;
    if (int64_t{srcStep} != width * srcElemSize || int64_t{dstStep} != width * dstElemSize) return 0;
    const int64_t count = width * int64_t{roi.height};
    const int64_t largest = srcElemSize > dstElemSize ? srcElemSize : dstElemSize;
    return count <= int64_t(PTRDIFF_MAX) / largest ? count : 0;
}

// As streamRows, but a gapless region is converted as a single row of width x height elements,
// which saves the per-row overhead on narrow images; the results are the same.
template <typename S, typename D, typename Op>
inline void streamRegion(const S* src, int32_t srcStep, D* dst, int32_t dstStep, ImageSize roi, Op op) {
    if (const int64_t run = gaplessRun(roi, srcStep, sizeof(S), dstStep, sizeof(D)); run > 0)
        streamRow(src, dst, ptrdiff_t(run), op);
    else
        streamRows(src, srcStep, dst, dstStep, roi, op);
}

}  // namespace kelvor
