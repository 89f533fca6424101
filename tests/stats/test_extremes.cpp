// Minimum, maximum and both: check order, exact agreement with a plain scan on random images
// with odd sizes and steps, every position of a row, and the early stop at row boundaries.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstring>
#include <random>

#include "frame/generic_ops.h"
#include "stats/reference.h"
#include "support/guarded_image.h"

namespace {

using testimg::GuardedImage;

constexpr Nuqi8u kSentinel = 0x77;

// The three operations behind one signature; Min and Max report through `a`.
enum class Op { Min, Max, MinMax };
const char* name(Op op) { return op == Op::Min ? "Min" : op == Op::Max ? "Max" : "MinMax"; }

Status run(Op op, const Nuqi8u* src, int32_t step, ImageSize roi, Nuqi8u* a, Nuqi8u* b) {
    switch (op) {
        case Op::Min: return generic::Min_8u_C1R(src, step, roi, a);
        case Op::Max: return generic::Max_8u_C1R(src, step, roi, a);
        case Op::MinMax: return generic::MinMax_8u_C1R(src, step, roi, a, b);
    }
    return StatusOk;
}

struct CheckCase {
    const char* what;
    bool nullSrc, nullA, nullB;
    ImageSize roi;
    int32_t step;
    Status expect;
};

const CheckCase kChecks[] = {
    {"null src beats zero width", true, false, false, {0, 3}, 8, StatusNullPointerError},
    {"null output beats zero step", false, true, false, {4, 3}, 0, StatusNullPointerError},
    {"zero height beats zero step", false, false, false, {4, 0}, 0, StatusSizeError},
    {"negative width", false, false, false, {-1, 3}, 8, StatusSizeError},
    {"zero step", false, false, false, {4, 3}, 0, StatusStepError},
    {"negative step", false, false, false, {4, 3}, -8, StatusStepError},
};

TEST(Extremes, ChecksWriteNothing) {
    const Nuqi8u img[32] = {1, 2, 3};
    for (Op op : {Op::Min, Op::Max, Op::MinMax})
        for (const CheckCase& c : kChecks) {
            Nuqi8u a = kSentinel, b = kSentinel;
            const Status s = run(op, c.nullSrc ? nullptr : img, c.step, c.roi, c.nullA ? nullptr : &a,
                                 c.nullB ? nullptr : &b);
            EXPECT_EQ(s, c.expect) << name(op) << ": " << c.what;
            EXPECT_EQ(a, kSentinel) << name(op) << ": " << c.what;
            EXPECT_EQ(b, kSentinel) << name(op) << ": " << c.what;
        }
}

TEST(Extremes, MinMaxWithNullMaxWritesNoMinimum) {
    const Nuqi8u img[4] = {9, 8, 7, 6};
    Nuqi8u lo = kSentinel;
    EXPECT_EQ(generic::MinMax_8u_C1R(img, 4, {4, 1}, &lo, nullptr), StatusNullPointerError);
    EXPECT_EQ(lo, kSentinel);
}

TEST(Extremes, OnePixel) {
    for (int v : {0, 1, 128, 254, 255}) {
        const Nuqi8u px = Nuqi8u(v);
        Nuqi8u lo = kSentinel, hi = kSentinel, a = kSentinel, b = kSentinel;
        ASSERT_EQ(generic::Min_8u_C1R(&px, 1, {1, 1}, &lo), StatusOk);
        ASSERT_EQ(generic::Max_8u_C1R(&px, 1, {1, 1}, &hi), StatusOk);
        ASSERT_EQ(generic::MinMax_8u_C1R(&px, 1, {1, 1}, &a, &b), StatusOk);
        EXPECT_EQ(lo, px);
        EXPECT_EQ(hi, px);
        EXPECT_EQ(a, px);
        EXPECT_EQ(b, px);
    }
}

// One cell for both results: the minimum is written first, the maximum last.
TEST(Extremes, MinMaxIntoOneCellKeepsTheMaximum) {
    const Nuqi8u img[5] = {40, 3, 90, 12, 7};
    Nuqi8u cell = kSentinel;
    ASSERT_EQ(generic::MinMax_8u_C1R(img, 5, {5, 1}, &cell, &cell), StatusOk);
    EXPECT_EQ(cell, 90);
}

void expectMatchesScan(const GuardedImage<uint8_t>& img, const std::string& what) {
    const statsref::Extremes want = statsref::extremes(img);
    const ImageSize roi{img.width(), img.height()};
    Nuqi8u lo = kSentinel, hi = kSentinel, a = kSentinel, b = kSentinel;
    ASSERT_EQ(generic::Min_8u_C1R(img.ptr(), img.step(), roi, &lo), StatusOk) << what;
    ASSERT_EQ(generic::Max_8u_C1R(img.ptr(), img.step(), roi, &hi), StatusOk) << what;
    ASSERT_EQ(generic::MinMax_8u_C1R(img.ptr(), img.step(), roi, &a, &b), StatusOk) << what;
    EXPECT_EQ(lo, want.min) << what;
    EXPECT_EQ(hi, want.max) << what;
    EXPECT_EQ(a, want.min) << what;
    EXPECT_EQ(b, want.max) << what;
}

// Widths around the vector (16) and block (256) lengths, padded and odd steps, a step shorter
// than the row, and value ranges with and without 0 and 255 (the early stop).
TEST(Extremes, MatchPlainScanOnRandomImages) {
    std::mt19937 rng(5101);
    const int32_t widths[] = {1, 2, 15, 16, 17, 31, 255, 256, 257, 271, 529};
    const int32_t heights[] = {1, 2, 5};
    const int32_t pads[] = {0, 1, 3, 32};
    const int ranges[][2] = {{0, 255}, {1, 254}, {40, 90}, {0, 254}, {1, 255}};
    for (int32_t w : widths)
        for (int32_t h : heights)
            for (int32_t pad : pads)
                for (const auto& r : ranges) {
                    GuardedImage<uint8_t> img(w, h, testimg::stepFor<uint8_t>(w, pad), 64, 0);
                    std::uniform_int_distribution<int> value(r[0], r[1]);
                    img.fill([&](int32_t, int32_t) { return uint8_t(value(rng)); });
                    expectMatchesScan(img, "w" + std::to_string(w) + " h" + std::to_string(h) + " pad" +
                                               std::to_string(pad) + " values " + std::to_string(r[0]) +
                                               ".." + std::to_string(r[1]));
                }
}

TEST(Extremes, OverlappingRows) {
    std::mt19937 rng(5102);
    GuardedImage<uint8_t> img(300, 40, 7, 64, 0);  // rows of 300 bytes, 7 bytes apart
    std::uniform_int_distribution<int> value(1, 254);
    for (size_t i = 64; i < img.size(); ++i) img.bytes()[i] = uint8_t(value(rng));
    expectMatchesScan(img, "step 7");
}

// Each position of a row that spans a wide block, two vectors and a scalar tail holds the
// minimum once and the maximum once, on the first row and on a later one.
TEST(Extremes, ExtremeAtEveryPosition) {
    constexpr int32_t kWidth = 256 + 2 * 16 + 11;
    GuardedImage<uint8_t> img(kWidth, 3, kWidth + 5, 64, 0);
    for (int32_t row : {0, 2})
        for (int32_t p = 0; p < kWidth; ++p) {
            img.fill([](int32_t, int32_t) { return uint8_t(100); });
            img.set(p, row, 7);
            img.set(kWidth - 1 - p, row, p == kWidth - 1 - p ? 7 : 200);
            expectMatchesScan(img, "row " + std::to_string(row) + " position " + std::to_string(p));
        }
}

// Rows 0 and 1 lie in a readable page, rows 2 and 3 in an inaccessible one: a scan that reads
// past the row boundary after its result reached the end of the value range faults.
class EarlyStop : public ::testing::Test {
protected:
#ifdef _WIN32
    void SetUp() override {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        page_ = info.dwPageSize;
        void* p = VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        ASSERT_NE(p, nullptr);
        base_ = static_cast<Nuqi8u*>(p);
        std::memset(base_, 100, page_);
        DWORD previous;
        ASSERT_TRUE(VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &previous));
    }
    void TearDown() override { VirtualFree(base_, 0, MEM_RELEASE); }
#else
    void SetUp() override {
        page_ = size_t(sysconf(_SC_PAGESIZE));
        void* p = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(p, MAP_FAILED);
        base_ = static_cast<Nuqi8u*>(p);
        std::memset(base_, 100, page_);
        ASSERT_EQ(mprotect(base_ + page_, page_, PROT_NONE), 0);
    }
    void TearDown() override { munmap(base_, 2 * page_); }
#endif

    int32_t step() const { return int32_t(page_ / 2); }
    ImageSize roi() const { return {int32_t(page_ / 2), 4}; }
    Nuqi8u* row(int32_t y) { return base_ + size_t(y) * page_ / 2; }

    size_t page_ = 0;
    Nuqi8u* base_ = nullptr;
};

TEST_F(EarlyStop, MinimumZeroEndsTheScan) {
    row(1)[3] = 0;
    Nuqi8u lo = kSentinel;
    ASSERT_EQ(generic::Min_8u_C1R(base_, step(), roi(), &lo), StatusOk);
    EXPECT_EQ(lo, 0);
}

TEST_F(EarlyStop, MaximumFullEndsTheScan) {
    row(0)[step() - 1] = 255;
    Nuqi8u hi = kSentinel;
    ASSERT_EQ(generic::Max_8u_C1R(base_, step(), roi(), &hi), StatusOk);
    EXPECT_EQ(hi, 255);
}

TEST_F(EarlyStop, BothEndsEndTheScan) {
    row(0)[0] = 255;
    row(1)[step() - 1] = 0;
    Nuqi8u lo = kSentinel, hi = kSentinel;
    ASSERT_EQ(generic::MinMax_8u_C1R(base_, step(), roi(), &lo, &hi), StatusOk);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 255);
}

// The pair needs both ends: a 0 alone does not stop it, so it finds the 255 of a later row.
TEST(Extremes, PairContinuesUntilBothEndsAreReached) {
    GuardedImage<uint8_t> img(20, 4, 20, 64, 0);
    img.fill([](int32_t, int32_t) { return uint8_t(50); });
    img.set(0, 0, 0);
    img.set(19, 3, 255);
    Nuqi8u lo = kSentinel, hi = kSentinel;
    ASSERT_EQ(generic::MinMax_8u_C1R(img.ptr(), img.step(), {20, 4}, &lo, &hi), StatusOk);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 255);
}

}  // namespace
