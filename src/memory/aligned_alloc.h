// 32-byte-aligned heap blocks (AlignedBuffer): the image allocators and all scratch memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvor {

// Bytes of bookkeeping in front of the handed-out address: one cell holding the raw block's
// address, then up to 31 bytes of padding to the next 32-byte boundary.
inline constexpr size_t kAlignedHeaderCell = sizeof(void*);
inline constexpr size_t kAlignedSlack = 32 + kAlignedHeaderCell;  // 36 with 4-byte, 40 with 8-byte pointers

// The number in each name is the element size in bits (8, 16, 32: counts of 1-, 2- or 4-byte
// elements); every block, whichever the name, starts on a 32-byte boundary. A count of zero or
// less, or one whose byte count plus slack does not fit a signed 32-bit integer, gives null
// without calling the heap.
void* alignedAlloc8(int64_t count);
void* alignedAlloc16(int64_t count);
void* alignedAlloc32(int64_t count);
void alignedFree(void* block);

// Owns one aligned block for the length of a call, so every return path releases it.
class ScratchBuffer {
public:
    ScratchBuffer() = default;
    explicit ScratchBuffer(void* block) : block_(block) {}
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;
    ~ScratchBuffer() { alignedFree(block_); }

    explicit operator bool() const { return block_ != nullptr; }
    template <typename T> T* as() const { return static_cast<T*>(block_); }
    void reset(void* block) { alignedFree(block_); block_ = block; }

private:
    void* block_ = nullptr;
};

}  // namespace kelvor
