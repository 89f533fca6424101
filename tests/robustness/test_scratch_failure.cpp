// Scratch-memory failure, every allocation in turn: for each operation that takes scratch memory
// (the histogram's lookup table, the 16-bit filter's coefficients, every table and row buffer of
// the resize engine, the super-sampling row), a successful call is counted first; then each of
// its heap requests is made to fail in turn. Every such call must return StatusMemoryError, leave
// the destination as it was (the histogram: cleared, nothing else), release every block it held,
// and a later call must succeed with the same result as the first.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kelvorfuncs.h"
#include "support/guarded_image.h"
#include "support/test_heap.h"

namespace {

using testimg::GuardedImage;

// One scratch-taking call: it runs the export into its destination, which reset() brings back to
// the canary state, and state() reads back (destination bytes, canaries included).
struct ScratchCall {
    std::string name;
    int64_t requests;  // heap requests of a successful call
    std::function<Status()> run;
    std::function<void()> reset;
    std::function<std::vector<unsigned char>()> state;
    // What the destination holds after a memory error, if not its reset state (the histogram).
    std::function<std::vector<unsigned char>()> afterMemoryError;
};

template <typename T> std::shared_ptr<GuardedImage<T>> randomImage(int32_t w, int32_t h, int32_t pad, uint32_t seed) {
    auto img = std::make_shared<GuardedImage<T>>(w, h, testimg::stepFor<T>(w, pad));
    std::mt19937 rng(seed);
    img->fillRandom(rng);
    return img;
}

// A destination image plus its pristine bytes.
template <typename T> struct Destination {
    std::shared_ptr<GuardedImage<T>> image;
    std::vector<unsigned char> pristine;
    Destination(int32_t w, int32_t h, int32_t pad)
        : image(std::make_shared<GuardedImage<T>>(w, h, testimg::stepFor<T>(w, pad))), pristine(image->snapshot()) {}
    void reset() const { std::copy(pristine.begin(), pristine.end(), image->bytes()); }
    std::vector<unsigned char> state() const { return image->snapshot(); }
};

// Resize calls: the method decides the number of scratch blocks (nearest: the row and column
// tables; linear: those, two weight tables and two row buffers; cubic: those, two fraction
// tables and four row buffers; super-sampling: one row of column sums).
template <typename T, typename Fn>
ScratchCall resizeCall(const std::string& name, Fn resize, int64_t requests, ImageSize srcSize, ImageRect roi,
                       ImageSize dstSize, double xFactor, double yFactor, Interpolation method) {
    auto src = randomImage<T>(srcSize.width, srcSize.height, 3, 7);
    Destination<T> dst(dstSize.width, dstSize.height, 5);
    return {name,
            requests,
            [=] {
                return resize(src->ptr(), srcSize, src->step(), roi, dst.image->ptr(), dst.image->step(), dstSize,
                              xFactor, yFactor, method);
            },
            [=] { dst.reset(); },
            [=] { return dst.state(); },
            nullptr};
}

std::vector<ScratchCall> scratchCalls() {
    std::vector<ScratchCall> calls;
    for (const Interpolation m : {InterpolationNearest, InterpolationLinear, InterpolationCubic}) {
        const int64_t requests = m == InterpolationNearest ? 2 : m == InterpolationLinear ? 6 : 8;
        const std::string method = m == InterpolationNearest ? "nearest" : m == InterpolationLinear ? "linear" : "cubic";
        calls.push_back(resizeCall<Nuqi8u>("resize 8u " + method, nuqiResize_8u_C1R, requests, {23, 17}, {2, 1, 19, 15},
                                           {40, 30}, 1.7, 1.3, m));
        calls.push_back(resizeCall<Nuqi16u>("resize 16u " + method, nuqiResize_16u_C1R, requests, {23, 17},
                                            {1, 2, 20, 14}, {12, 40}, 0.6, 2.5, m));
    }
    // Super-sampling: whole reciprocals (integer sums) and fractional ones (float sums).
    calls.push_back(resizeCall<Nuqi8u>("super 8u whole", nuqiResize_8u_C1R, 1, {32, 24}, {0, 0, 32, 24}, {16, 12},
                                       0.5, 0.25, InterpolationSuper));
    calls.push_back(resizeCall<Nuqi8u>("super 8u fractional", nuqiResize_8u_C1R, 1, {33, 25}, {1, 1, 31, 23},
                                       {16, 12}, 0.4, 0.3, InterpolationSuper));
    calls.push_back(resizeCall<Nuqi16u>("super 16u whole", nuqiResize_16u_C1R, 1, {30, 20}, {0, 0, 30, 20}, {10, 10},
                                        1.0 / 3.0, 0.5, InterpolationSuper));
    calls.push_back(resizeCall<Nuqi16u>("super 16u fractional", nuqiResize_16u_C1R, 1, {30, 20}, {2, 0, 27, 20},
                                        {10, 10}, 0.35, 0.45, InterpolationSuper));

    {
        // 16-bit filter: the scaled coefficients. The source carries the window's margins.
        const ImageSize roi{13, 9};
        const ImageSize kernelSize{3, 5};
        const ImagePoint anchor{1, 2};
        auto src = randomImage<Nuqi16s>(roi.width + 2, roi.height + 4, 1, 11);
        auto kernel = std::make_shared<std::vector<Nuqi32s>>(15);
        for (int i = 0; i < 15; ++i) (*kernel)[size_t(i)] = i % 4 - 1;
        Destination<Nuqi16s> dst(roi.width, roi.height, 3);
        const auto at = [src](int32_t x, int32_t y) { return reinterpret_cast<const Nuqi16s*>(src->elemAddr(x, y)); };
        calls.push_back({"filter 16s",
                         1,
                         [=] {
                             return nuqiFilter_16s_C1R(at(1, 2), src->step(), dst.image->ptr(), dst.image->step(), roi,
                                                       kernel->data(), kernelSize, anchor, 3);
                         },
                         [=] { dst.reset(); },
                         [=] { return dst.state(); },
                         nullptr});
    }

    // Histogram lookup table: 112 x 112 pixels with 215 strictly rising levels, and 32 x 32 with
    // 443 levels that do not rise.
    for (const bool rising : {true, false}) {
        const int32_t side = rising ? 112 : 32;
        const int32_t levelCount = rising ? 215 : 443;
        auto src = randomImage<Nuqi16s>(side, side, 2, 13);
        auto levels = std::make_shared<std::vector<Nuqi32s>>(size_t(levelCount));
        for (int32_t k = 0; k < levelCount; ++k) (*levels)[size_t(k)] = rising ? -32768 + 300 * k : (k * 7919) % 60000 - 30000;
        auto hist = std::make_shared<std::vector<Nuqi32s>>(size_t(levelCount - 1), -1);
        const auto bytes = [hist] {
            const auto* p = reinterpret_cast<const unsigned char*>(hist->data());
            return std::vector<unsigned char>(p, p + hist->size() * sizeof(Nuqi32s));
        };
        calls.push_back({rising ? "histogram rising" : "histogram not rising",
                         1,
                         [=] {
                             return nuqiHistogramRange_16s_C1R(src->ptr(), src->step(), {side, side}, hist->data(),
                                                               levels->data(), levelCount);
                         },
                         [=] { std::fill(hist->begin(), hist->end(), -1); },
                         bytes,
                         [=] { return std::vector<unsigned char>(hist->size() * sizeof(Nuqi32s), 0); }});
    }
    return calls;
}

TEST(ScratchFailure, EveryAllocationFailingInTurnIsAMemoryErrorThatChangesNothing) {
    for (const ScratchCall& c : scratchCalls()) {
        SCOPED_TRACE(c.name);
        c.reset();
        const std::vector<unsigned char> before = c.state();
        testheap::reset();
        ASSERT_EQ(c.run(), StatusOk);
        ASSERT_EQ(testheap::requests(), c.requests);
        ASSERT_EQ(testheap::allocations(), testheap::releases());
        const std::vector<unsigned char> result = c.state();
        ASSERT_NE(result, before) << "the call wrote nothing";

        for (int64_t k = 1; k <= c.requests; ++k) {
            SCOPED_TRACE("request " + std::to_string(k) + " fails");
            c.reset();
            testheap::reset();
            testheap::failRequest(k);
            EXPECT_EQ(c.run(), StatusMemoryError);
            testheap::failRequest(0);
            EXPECT_EQ(testheap::requests(), k) << "no request may follow the failed one";
            EXPECT_EQ(testheap::allocations(), k - 1);
            EXPECT_EQ(testheap::releases(), k - 1) << "every block held must be released";
            EXPECT_EQ(c.state(), c.afterMemoryError ? c.afterMemoryError() : before);
        }

        // The heap works again: the same result as the first call.
        c.reset();
        testheap::reset();
        EXPECT_EQ(c.run(), StatusOk);
        EXPECT_EQ(c.state(), result);
        EXPECT_EQ(testheap::allocations(), testheap::releases());
    }
}

// The 16-bit filter allocates before it looks at the images: with no memory, a null source is
// reported as the memory error.
TEST(ScratchFailure, FilterWithoutMemoryReportsItBeforeANullImage) {
    const Nuqi32s kernel[1] = {1};
    Nuqi16s dst[4] = {1, 2, 3, 4};
    testheap::reset();
    testheap::failRequest(1);
    EXPECT_EQ(nuqiFilter_16s_C1R(nullptr, 8, dst, 8, {4, 1}, kernel, {1, 1}, {0, 0}, 2), StatusMemoryError);
    testheap::failRequest(0);
    EXPECT_EQ(testheap::allocations(), testheap::releases());
    EXPECT_EQ(dst[0], 1);
}

}  // namespace
