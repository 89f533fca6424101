// The encoder's scans over coefficients kept for the whole image: progressive files (bands of
// zigzag positions and bits in several scans) and sequential files with Huffman tables made for
// the image, which need every block's symbols before the first is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kelvor::tool {

// Frees the memory of a stored plane's array.
struct StoredMemoryRelease {
    size_t mappedBytes = 0;  // 0 for memory from malloc
    void operator()(void* p) const;
};

// One component's quantized coefficients: 64 per block in zigzag order, so that a scan's band
// of positions is one run of memory; blocks of whole MCUs in raster order. Beside them, what
// the scans ask of every block: its DC coefficient again (a DC scan then reads two bytes per
// block, not a cache line) and masks of its non-zero coefficients after the point transforms
// the scan script uses (bit k of mask al set where |coefficient k| >> al is non-zero), so a scan
// touches the coefficients only where it has something to code.
struct StoredPlane {
    static constexpr int kMasks = 3;  // for al = 0, 1, 2

    int32_t blocksWide = 0;  // blocks per row, whole MCUs
    int32_t blocksHigh = 0;
    int32_t scanBlocksWide = 0;  // the blocks a scan of this component alone covers:
    int32_t scanBlocksHigh = 0;  // those holding samples of the image
    template <class T>
    using Array = std::unique_ptr<T[], StoredMemoryRelease>;

    Array<int16_t> coefficients;
    Array<int16_t> dc;
    Array<uint64_t> masks;  // kMasks per block
    // Coefficients far larger than the caches (and 16-byte aligned) are stored past them.
    static constexpr uint64_t kStreamBytes = uint64_t{8} << 20;
    bool streamStores = false;

    // Room for blocksWide x blocksHigh blocks, not cleared: storeBlock sets every one.
    void allocate();
    size_t index(int32_t bx, int32_t by) const {
        return static_cast<size_t>(by) * static_cast<size_t>(blocksWide) + static_cast<size_t>(bx);
    }
    const int16_t* block(size_t index) const { return coefficients.get() + index * 64; }
};

// Stores block (bx, by) of `p` from the forward transform's block `natural` (natural order),
// clamped to the ranges of 8-bit samples as the sequential coder clamps them.
void storeBlock(StoredPlane& p, int32_t bx, int32_t by, const int16_t natural[64]);

// Every block of every component, quantized, for encoders that visit them more than once.
struct StoredComponent {
    StoredPlane plane;
    int32_t h, v;  // blocks per MCU
    int32_t slot;  // 0 luma, 2 chroma (DC slot; AC is slot + 1)
    int32_t predictor = 0;
};

// A scan over stored coefficients; `progressive` scans code bands and bits, a sequential one
// everything of its blocks.
struct ScanSpec {
    std::vector<int32_t> components;
    int32_t ss, se, ah, al;
};

// The scan script of progressive files for `count` components (1 or 3).
std::vector<ScanSpec> progressiveScript(int32_t count);

// The SOS segment of `scan`; chroma components use tables 1 of both classes.
void putScanHeader(std::vector<uint8_t>& out, const ScanSpec& scan, bool colour);

// Each scan of `scans` with its optimised Huffman tables (a DHT segment before its SOS), the
// MCU grid mcusX x mcusY and restart markers every `restartInterval` MCUs (0 for none).
void encodeStoredScans(std::vector<uint8_t>& out, std::vector<StoredComponent>& comps,
                       const std::vector<ScanSpec>& scans, bool colour, int32_t mcusX, int32_t mcusY,
                       int32_t restartInterval);

}  // namespace kelvor::tool
