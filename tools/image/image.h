// The tool's two image shapes: `Image`, a Netpbm picture as it is stored (channels interleaved,
// rows packed), and `Plane`, one channel with 32-byte-aligned rows as the library's exports take
// it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kelvor::tool {

// Largest width or height the tool accepts. Rows of three 16-bit channels must fit the
// library's signed 32-bit steps with room for padding; 2^24 keeps every row below 2^27 bytes.
inline constexpr int32_t kMaxDimension = 1 << 24;
// Largest pixel count: counts of pixels (histograms, range counts) stay within signed 32 bits.
inline constexpr int64_t kMaxPixels = int64_t{1} << 30;

struct Image {
    int32_t width = 0;
    int32_t height = 0;
    int32_t channels = 1;  // 1 (PGM) or 3 (PPM)
    int32_t maxval = 255;  // above 255 the samples are 16-bit (one channel only)
    std::vector<uint8_t> samples8;    // maxval <= 255: width * channels bytes per row
    std::vector<uint16_t> samples16;  // maxval > 255: width values per row, host byte order

    bool is16() const { return maxval > 255; }
    // The size, channels and maxval without the samples.
    Image header() const {
        Image h;
        h.width = width;
        h.height = height;
        h.channels = channels;
        h.maxval = maxval;
        return h;
    }
    size_t sampleCount() const {
        return static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels);
    }
};

template <typename T>
struct Plane {
    int32_t width = 0;
    int32_t height = 0;
    int32_t step = 0;  // bytes between row starts, a multiple of 32
    // Not cleared on allocation: every producer of a plane writes all of its rows.
    std::unique_ptr<T[]> storage;

    T* data() { return storage.get(); }
    const T* data() const { return storage.get(); }
    T* row(int32_t y) { return storage.get() + static_cast<ptrdiff_t>(y) * (step / static_cast<int32_t>(sizeof(T))); }
    const T* row(int32_t y) const {
        return storage.get() + static_cast<ptrdiff_t>(y) * (step / static_cast<int32_t>(sizeof(T)));
    }
};

using Plane8 = Plane<uint8_t>;
using Plane16 = Plane<uint16_t>;

// A plane of width x height (both at least 1) with rows padded to 32 bytes; its samples are
// not initialised.
template <typename T>
Plane<T> makePlane(int32_t width, int32_t height) {
    Plane<T> p;
    p.width = width;
    p.height = height;
    const int64_t rowBytes = static_cast<int64_t>(width) * static_cast<int64_t>(sizeof(T));
    p.step = static_cast<int32_t>((rowBytes + 31) / 32 * 32);
    p.storage = std::make_unique_for_overwrite<T[]>(static_cast<size_t>(p.step / static_cast<int32_t>(sizeof(T))) *
                                                    static_cast<size_t>(height));
    return p;
}

}  // namespace kelvor::tool
