// How kernels reach pixels. Steps are byte counts and may be odd, so a 16- or 32-bit element
// can sit at any address: elements are read and written through memcpy of their size, which
// compilers turn into plain (vectorisable) loads and stores without alignment assumptions.
// Row addresses widen the row index to ptrdiff_t before multiplying by the step, so regions
// whose rows lie more than 2 GiB apart are addressed correctly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace kelvor {

template <typename T> inline T loadAt(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename T> inline void storeAt(void* p, T v) { std::memcpy(p, &v, sizeof v); }

// Element i of a row that starts at any byte address.
template <typename T> inline T loadElem(const void* row, ptrdiff_t i) {
    return loadAt<T>(static_cast<const unsigned char*>(row) + i * ptrdiff_t(sizeof(T)));
}
template <typename T> inline void storeElem(void* row, ptrdiff_t i, T v) {
    storeAt<T>(static_cast<unsigned char*>(row) + i * ptrdiff_t(sizeof(T)), v);
}

// Start of row y of an image whose first row starts at base.
template <typename T> inline T* rowAt(T* base, ptrdiff_t y, int32_t step) {
    using Byte = std::conditional_t<std::is_const_v<T>, const unsigned char, unsigned char>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(base) + y * ptrdiff_t{step});
}

// 16-bit operations that step between rows in whole elements use the byte step rounded down
// to an even number of bytes (a step of 1 byte becomes 0: every row is the first row).
inline int32_t evenStep(int32_t step) { return step & ~int32_t{1}; }

}  // namespace kelvor
