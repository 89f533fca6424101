// Walking a row in blocks of compile-time length, so that reductions over a row vectorise.
// At -O2 the compiler only vectorises a loop whose trip count is a known multiple of the
// vector width; a fixed-length block loop is such a loop, and the reduction variable of one
// block becomes a vector accumulator that is folded once at the end of the block. The row is
// covered by wide blocks, then narrow blocks (one vector), then single elements.
#pragma once

#include <cstddef>
#include <type_traits>

namespace kelvor {

// Calls op(i, len) for consecutive blocks [i, i + len) covering [0, n), where len is a
// std::integral_constant of Wide, Narrow or 1, in ascending order of i.
template <ptrdiff_t Wide, ptrdiff_t Narrow, typename Op>
inline void forRowBlocks(ptrdiff_t n, Op op) {
    static_assert(Wide % Narrow == 0, "wide blocks are whole narrow blocks");
    ptrdiff_t i = 0;
    for (; n - i >= Wide; i += Wide) op(i, std::integral_constant<ptrdiff_t, Wide>{});
    for (; n - i >= Narrow; i += Narrow) op(i, std::integral_constant<ptrdiff_t, Narrow>{});
    for (; i < n; ++i) op(i, std::integral_constant<ptrdiff_t, 1>{});
}

}  // namespace kelvor
