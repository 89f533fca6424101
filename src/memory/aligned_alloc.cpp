// AlignedBuffer: the raw heap block is the request plus kAlignedSlack bytes; the caller gets the
// first 32-byte boundary at least one pointer cell past the raw start, and that cell holds the
// raw address for the release. raw + cell + 31 rounded down to 32 lies in [raw + cell,
// raw + cell + 31], so the request still ends within the raw block.
#include "aligned_alloc.h"

#include <cstring>
#include <limits>

#include "heap.h"

namespace kelvor {
namespace {

void* alignedAllocBytes(int64_t count, int64_t elementSize) {
    if (count <= 0) return nullptr;
    // Block sizes are signed 32-bit quantities: refuse rather than hand out a smaller block.
    constexpr int64_t kMaxBlock = std::numeric_limits<int32_t>::max();
    if (count > (kMaxBlock - static_cast<int64_t>(kAlignedSlack)) / elementSize) return nullptr;
    const size_t bytes = static_cast<size_t>(count * elementSize) + kAlignedSlack;

    void* raw = heapAllocate(bytes);
    if (!raw) return nullptr;
    const uintptr_t rawAddress = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (rawAddress + kAlignedHeaderCell + 31) & ~uintptr_t{31};
    auto* out = reinterpret_cast<unsigned char*>(raw) + (aligned - rawAddress);
    std::memcpy(out - kAlignedHeaderCell, &raw, sizeof raw);
    return out;
}

}  // namespace

void* alignedAlloc8(int64_t count) { return alignedAllocBytes(count, 1); }
void* alignedAlloc16(int64_t count) { return alignedAllocBytes(count, 2); }
void* alignedAlloc32(int64_t count) { return alignedAllocBytes(count, 4); }

void alignedFree(void* block) {
    if (!block) return;
    void* raw;
    std::memcpy(&raw, static_cast<unsigned char*>(block) - kAlignedHeaderCell, sizeof raw);
    heapRelease(raw);
}

}  // namespace kelvor
