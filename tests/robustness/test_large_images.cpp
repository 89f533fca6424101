// Regions whose rows lie more than 2 GiB apart: copy, add, resize (every method, both element
// types) and filter must address them with 64-bit arithmetic. The caller's buffer is a reservation
// of several GiB (mmap with MAP_NORESERVE) of which only the rows a call uses are touched; each
// result must equal the same call on a compact copy of the same pixels, and the bytes around every
// destination row must keep their guard values. When the reservation is refused, the test skips.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "kelvorfuncs.h"

namespace {

constexpr int64_t kGiB = int64_t{1} << 30;
constexpr unsigned char kGuard = 0x5C;
constexpr int64_t kGuardBytes = 64;

// Address space reserved, never committed beyond the pages that are written.
class Reservation {
public:
    explicit Reservation(int64_t bytes) : bytes_(size_t(bytes)) {
        void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        base_ = p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
    }
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;
    ~Reservation() {
        if (base_) munmap(base_, bytes_);
    }
    explicit operator bool() const { return base_ != nullptr; }
    unsigned char* base() const { return base_; }

private:
    size_t bytes_;
    unsigned char* base_;
};

// Rows of `rowBytes` bytes, `step` bytes apart, starting kGuardBytes into a reservation; the
// bytes just before and after every row hold kGuard.
class SparseImage {
public:
    SparseImage(int64_t rows, int64_t rowBytes, int32_t step)
        : rows_(rows), rowBytes_(rowBytes), step_(step),
          space_((rows - 1) * int64_t{step} + rowBytes + 2 * kGuardBytes) {
        if (!space_) return;
        for (int64_t y = 0; y < rows_; ++y) {
            std::memset(row(y) - kGuardBytes, kGuard, size_t(kGuardBytes));
            std::memset(row(y) + rowBytes_, kGuard, size_t(kGuardBytes));
        }
    }
    explicit operator bool() const { return bool(space_); }
    int32_t step() const { return step_; }
    unsigned char* row(int64_t y) const { return space_.base() + kGuardBytes + y * int64_t{step_}; }
    template <typename T> T* origin() const { return reinterpret_cast<T*>(row(0)); }

    // Rows of a compact image (rowBytes apart) into the sparse rows, and back.
    void load(const std::vector<unsigned char>& compact) {
        for (int64_t y = 0; y < rows_; ++y) std::memcpy(row(y), compact.data() + y * rowBytes_, size_t(rowBytes_));
    }
    std::vector<unsigned char> rows() const {
        std::vector<unsigned char> out(size_t(rows_ * rowBytes_));
        for (int64_t y = 0; y < rows_; ++y) std::memcpy(out.data() + y * rowBytes_, row(y), size_t(rowBytes_));
        return out;
    }
    bool guardsIntact() const {
        for (int64_t y = 0; y < rows_; ++y)
            for (int64_t i = 0; i < kGuardBytes; ++i)
                if (row(y)[-1 - i] != kGuard || row(y)[rowBytes_ + i] != kGuard) return false;
        return true;
    }

private:
    int64_t rows_, rowBytes_;
    int32_t step_;
    Reservation space_;
};

std::vector<unsigned char> randomBytes(size_t n, uint32_t seed) {
    std::vector<unsigned char> v(n);
    std::mt19937 rng(seed);
    for (auto& b : v) b = static_cast<unsigned char>(rng());
    return v;
}

#define SKIP_UNLESS_RESERVED(image) \
    if (!(image)) GTEST_SKIP() << "the address space for a region over 2 GiB could not be reserved"

TEST(LargeImage, CopyWithRowsTwoGiBApart) {
    const ImageSize roi{4099, 3};
    const int32_t step = std::numeric_limits<int32_t>::max();  // rows 2 GiB - 1 apart, 4 GiB in all
    SparseImage src(roi.height, roi.width, step), dst(roi.height, roi.width, step);
    SKIP_UNLESS_RESERVED(src && dst);
    const std::vector<unsigned char> pixels = randomBytes(size_t(roi.width) * roi.height, 1);
    src.load(pixels);
    ASSERT_EQ(nuqiCopy_8u_C1R(src.origin<Nuqi8u>(), step, dst.origin<Nuqi8u>(), step, roi), StatusOk);
    EXPECT_EQ(dst.rows(), pixels);
    EXPECT_TRUE(dst.guardsIntact());
}

TEST(LargeImage, AddWithOddStepsOverOneGiB) {
    const ImageSize roi{1001, 3};
    const int64_t rowBytes = 2 * int64_t{roi.width};
    const int32_t srcStep = int32_t(kGiB + 3), dstStep = int32_t(kGiB + 7);  // 16-bit elements at odd addresses
    SparseImage src(roi.height, rowBytes, srcStep), dst(roi.height, rowBytes, dstStep);
    SKIP_UNLESS_RESERVED(src && dst);
    std::vector<unsigned char> a = randomBytes(size_t(rowBytes) * roi.height, 2);
    std::vector<unsigned char> b = randomBytes(size_t(rowBytes) * roi.height, 3);
    src.load(a);
    dst.load(b);
    ASSERT_EQ(nuqiAdd_16s_C1IRSfs(src.origin<Nuqi16s>(), srcStep, dst.origin<Nuqi16s>(), dstStep, roi, 1), StatusOk);
    ASSERT_EQ(nuqiAdd_16s_C1IRSfs(reinterpret_cast<const Nuqi16s*>(a.data()), int32_t(rowBytes),
                                  reinterpret_cast<Nuqi16s*>(b.data()), int32_t(rowBytes), roi, 1),
              StatusOk);
    EXPECT_EQ(dst.rows(), b);
    EXPECT_TRUE(dst.guardsIntact());
}

// A region in the middle of a six-row source image whose rows are over 1 GiB apart (so the
// region's origin alone lies beyond 1 GiB and its rows span 5 GiB), into destination rows over
// 1 GiB apart: every method, both element types, against the same call on compact images.
template <typename T, typename Fn> void resizeAcrossGiB(Fn resize, int32_t srcStep, int32_t dstStep) {
    constexpr int64_t e = sizeof(T);
    const ImageSize srcSize{300, 6};
    const ImageRect roi{3, 1, 290, 5};
    const ImageSize dstSize{400, 3};
    const int64_t srcRow = e * srcSize.width, dstRow = e * dstSize.width;
    SparseImage src(srcSize.height, srcRow, srcStep);
    SKIP_UNLESS_RESERVED(src);
    const std::vector<unsigned char> pixels = randomBytes(size_t(srcRow) * srcSize.height, 4);
    src.load(pixels);

    struct Case {
        Interpolation method;
        double xFactor, yFactor;
    };
    const Case cases[] = {{InterpolationNearest, 1.3, 0.7},
                          {InterpolationLinear, 1.3, 0.7},
                          {InterpolationCubic, 1.37, 0.61},
                          {InterpolationSuper, 0.5, 0.4},
                          {InterpolationSuper, 0.7, 0.6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "method " << c.method << ", factors " << c.xFactor << ", " << c.yFactor);
        SparseImage dst(dstSize.height, dstRow, dstStep);
        SKIP_UNLESS_RESERVED(dst);
        std::vector<unsigned char> compactDst(size_t(dstRow) * dstSize.height, kGuard);
        dst.load(compactDst);
        ASSERT_EQ(resize(src.template origin<T>(), srcSize, srcStep, roi, dst.template origin<T>(), dstStep, dstSize,
                         c.xFactor, c.yFactor, c.method),
                  StatusOk);
        ASSERT_EQ(resize(reinterpret_cast<const T*>(pixels.data()), srcSize, int32_t(srcRow), roi,
                         reinterpret_cast<T*>(compactDst.data()), int32_t(dstRow), dstSize, c.xFactor, c.yFactor,
                         c.method),
                  StatusOk);
        EXPECT_EQ(dst.rows(), compactDst);
        EXPECT_TRUE(dst.guardsIntact());
    }
}

TEST(LargeImage, Resize8uEveryMethod) {
    resizeAcrossGiB<Nuqi8u>(nuqiResize_8u_C1R, int32_t(kGiB + 1), int32_t(kGiB + 5));
}

// Even steps: with an odd one the general engine would move 16-bit rows by its even part, a
// layout the compact image could not reproduce.
TEST(LargeImage, Resize16uEveryMethod) {
    resizeAcrossGiB<Nuqi16u>(nuqiResize_16u_C1R, int32_t(kGiB + 2), int32_t(kGiB + 6));
}

// A 5 x 3 kernel whose window reaches two rows above and one below, and columns on both sides:
// the source rows (over 1 GiB apart) span more than 5 GiB.
template <typename T, typename Fn> void filterAcrossGiB(Fn filter, int32_t srcStep, int32_t dstStep, int32_t divisor) {
    constexpr int64_t e = sizeof(T);
    const ImageSize roi{700, 3};
    const ImageSize kernelSize{5, 4};
    const ImagePoint anchor{1, 1};  // window: columns x - 3 .. x + 1, rows y - 2 .. y + 1
    const int64_t windowWidth = roi.width + kernelSize.width - 1, windowHeight = roi.height + kernelSize.height - 1;
    const int64_t srcRow = e * windowWidth, dstRow = e * roi.width;
    SparseImage src(windowHeight, srcRow, srcStep), dst(roi.height, dstRow, dstStep);
    SKIP_UNLESS_RESERVED(src && dst);
    const std::vector<unsigned char> window = randomBytes(size_t(srcRow) * windowHeight, 5);
    src.load(window);
    std::vector<Nuqi32s> kernel(size_t(kernelSize.width) * kernelSize.height);
    for (size_t i = 0; i < kernel.size(); ++i) kernel[i] = int32_t(i % 5) - 2 + int32_t(i % 3);
    // The region's first pixel is window column 3, row 2.
    const auto at = [e](unsigned char* rowStart, int64_t column) { return reinterpret_cast<T*>(rowStart + column * e); };
    ASSERT_EQ(filter(at(src.row(2), 3), srcStep, dst.template origin<T>(), dstStep, roi, kernel.data(), kernelSize,
                     anchor, divisor),
              StatusOk);
    std::vector<unsigned char> compactWindow(window);
    std::vector<unsigned char> compactDst(size_t(dstRow) * roi.height, kGuard);
    ASSERT_EQ(filter(at(compactWindow.data() + 2 * srcRow, 3), int32_t(srcRow), reinterpret_cast<T*>(compactDst.data()),
                     int32_t(dstRow), roi, kernel.data(), kernelSize, anchor, divisor),
              StatusOk);
    EXPECT_EQ(dst.rows(), compactDst);
    EXPECT_TRUE(dst.guardsIntact());
}

TEST(LargeImage, Filter8u) { filterAcrossGiB<Nuqi8u>(nuqiFilter_8u_C1R, int32_t(kGiB + 3), int32_t(kGiB + 9), 7); }
TEST(LargeImage, Filter16s) { filterAcrossGiB<Nuqi16s>(nuqiFilter_16s_C1R, int32_t(kGiB + 4), int32_t(kGiB + 10), 3); }

}  // namespace
