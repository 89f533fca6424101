// A portable row driver: an element rule applied across a row in fixed-size blocks. Each block
// of the source row is copied into a local array, the rule fills a second local array, and that
// is copied out. The local arrays cannot alias the caller's buffers and their length is a
// compile-time constant, so the per-block loop becomes vector code without the run-time alias
// or trip-count checks that the compiler refuses to emit at -O2. The source may be the
// destination itself: a block is read completely before any of it is written. The hot kernels
// have hand-written vector versions instead (scaled_vectors.h, division_vectors.h); this driver
// serves the rare paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kelvor {

// Elements per block: a multiple of every vector width, and at most 256 bytes per array so the
// two arrays stay in the first-level cache.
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

}  // namespace kelvor
