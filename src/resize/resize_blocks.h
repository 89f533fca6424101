// Row loops in fixed-size blocks. Each block of results is computed into a local array of a
// compile-time length and then copied out, so the compiler vectorises the per-block loop
// without run-time alias or trip-count checks (which it does not emit at -O2). The last, partial
// block runs the same rule one element at a time: every rule here is exact integer arithmetic
// or element-wise IEEE operations, so both paths give the same bits.
#pragma once

#include <cstddef>
#include <cstring>

#include "common/image_access.h"

namespace kelvor {

// Results per block: a multiple of every vector width, and at most 256 bytes of local array.
inline constexpr ptrdiff_t kResizeBlock = 64;

// out[k] = rule(k) for k = 0 .. n - 1; out may sit at any address (odd 16u rows included).
template <typename D, typename Rule> inline void blockedRow(D* out, ptrdiff_t n, Rule rule) {
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    D block[kResizeBlock];
    ptrdiff_t k = 0;
    for (; n - k >= kResizeBlock; k += kResizeBlock) {
        for (ptrdiff_t m = 0; m < kResizeBlock; ++m) block[m] = rule(k + m);
        std::memcpy(bytes + k * ptrdiff_t(sizeof(D)), block, sizeof block);
    }
    for (; k < n; ++k) storeElem<D>(out, k, rule(k));
}

}  // namespace kelvor
