// Test images with canaries: a region of width x height elements whose rows are `step` bytes
// apart (any positive step, odd ones included, and an optional odd start offset), inside one
// allocation. Every byte that is not part of the region holds a canary pattern, so a test can
// prove that an operation wrote nothing outside its region. With tailGuard 0 the last region
// byte is the last byte of the allocation, so AddressSanitizer catches any read past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace testimg {

inline constexpr unsigned char kCanary = 0xA5;

template <typename T> class GuardedImage {
public:
    GuardedImage(int32_t width, int32_t height, int32_t step, size_t headGuard = 64, size_t tailGuard = 64)
        : width_(width), height_(height), step_(step), head_(headGuard) {
        const size_t rowBytes = size_t(width) * sizeof(T);
        const size_t span = height > 0 ? size_t(height - 1) * size_t(step) + rowBytes : 0;
        size_ = head_ + span + tailGuard;
        data_ = new unsigned char[size_];  // exactly this size, so ASan sees any byte beyond it
        std::memset(data_, kCanary, size_);
    }
    GuardedImage(const GuardedImage&) = delete;
    GuardedImage& operator=(const GuardedImage&) = delete;
    ~GuardedImage() { delete[] data_; }

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t step() const { return step_; }
    T* ptr() { return reinterpret_cast<T*>(data_ + head_); }
    const T* ptr() const { return reinterpret_cast<const T*>(data_ + head_); }
    unsigned char* bytes() { return data_; }
    size_t size() const { return size_; }

    unsigned char* elemAddr(int32_t x, int32_t y) {
        return data_ + head_ + ptrdiff_t(y) * step_ + ptrdiff_t(x) * ptrdiff_t(sizeof(T));
    }
    T get(int32_t x, int32_t y) const {
        T v;
        std::memcpy(&v, data_ + head_ + ptrdiff_t(y) * step_ + ptrdiff_t(x) * ptrdiff_t(sizeof(T)), sizeof v);
        return v;
    }
    void set(int32_t x, int32_t y, T v) { std::memcpy(elemAddr(x, y), &v, sizeof v); }

    // Fills every region element with uniformly random bits.
    void fillRandom(std::mt19937& rng) {
        for (int32_t y = 0; y < height_; ++y)
            for (int32_t x = 0; x < width_; ++x) {
                unsigned char b[sizeof(T)];
                for (auto& c : b) c = static_cast<unsigned char>(rng());
                std::memcpy(elemAddr(x, y), b, sizeof(T));
            }
    }
    template <typename F> void fill(F valueAt) {
        for (int32_t y = 0; y < height_; ++y)
            for (int32_t x = 0; x < width_; ++x) set(x, y, valueAt(x, y));
    }

    // Takes a snapshot of every byte, so a later check can prove nothing changed.
    std::vector<unsigned char> snapshot() const { return std::vector<unsigned char>(data_, data_ + size_); }

    // True when every byte outside the region still holds the canary. Rows that overlap (a
    // step smaller than the row) make region bytes of one row padding of none: only bytes that
    // belong to no row are checked.
    bool canariesIntact(std::string* where = nullptr) const {
        std::vector<bool> inRegion(size_, false);
        for (int32_t y = 0; y < height_; ++y) {
            const size_t start = head_ + size_t(y) * size_t(step_);
            for (size_t i = 0; i < size_t(width_) * sizeof(T); ++i) inRegion[start + i] = true;
        }
        for (size_t i = 0; i < size_; ++i) {
            if (!inRegion[i] && data_[i] != kCanary) {
                if (where) *where = "byte " + std::to_string(ptrdiff_t(i) - ptrdiff_t(head_)) + " from the origin";
                return false;
            }
        }
        return true;
    }

private:
    int32_t width_, height_, step_;
    size_t head_;
    size_t size_ = 0;
    unsigned char* data_ = nullptr;
};

// A step of at least the row's bytes plus `pad` (pad may be odd).
template <typename T> inline int32_t stepFor(int32_t width, int32_t pad) {
    return width * int32_t(sizeof(T)) + pad;
}

}  // namespace testimg
