// Row loops in blocks of compile-time length, so that -O2 vectorises them. At -O2 the compiler
// only vectorises a loop whose trip count is a known multiple of the vector width and whose
// operands cannot alias: a loop over a fixed-length block, reading or writing a local array,
// is such a loop, without the run-time alias or trip-count checks the compiler will not emit.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace kelvor {

// Elements per local block: a multiple of every vector width, and at most 256 bytes for the
// widest (32-bit) element, so the block stays in the first-level cache.
inline constexpr ptrdiff_t kRowBlock = 64;

// Calls op(i, len) for consecutive blocks [i, i + len) covering [0, n), where len is a
// std::integral_constant of Wide, Narrow or 1, in ascending order of i. The row is covered by
// wide blocks, then narrow blocks (one vector), then single elements; in a reduction, the
// reduction variable of one block becomes a vector accumulator folded once at the block's end.
template <ptrdiff_t Wide, ptrdiff_t Narrow, typename Op>
inline void forRowBlocks(ptrdiff_t n, Op op) {
    static_assert(Wide % Narrow == 0, "wide blocks are whole narrow blocks");
    ptrdiff_t i = 0;
    for (; n - i >= Wide; i += Wide) op(i, std::integral_constant<ptrdiff_t, Wide>{});
    for (; n - i >= Narrow; i += Narrow) op(i, std::integral_constant<ptrdiff_t, Narrow>{});
    for (; i < n; ++i) op(i, std::integral_constant<ptrdiff_t, 1>{});
}

// Fills the n elements of the row that starts at any byte address row from a local block of
// kRowBlock copies of one value: a whole block at a time, then the rest, plain copies whatever
// the row's alignment.
template <typename T> inline void fillRowFromBlock(void* row, ptrdiff_t n, const T (&block)[kRowBlock]) {
    auto* out = static_cast<unsigned char*>(row);
    ptrdiff_t i = 0;
    for (; n - i >= kRowBlock; i += kRowBlock) std::memcpy(out + i * ptrdiff_t(sizeof(T)), block, sizeof block);
    std::memcpy(out + i * ptrdiff_t(sizeof(T)), block, size_t(n - i) * sizeof(T));
}

}  // namespace kelvor
