// The resize exports under floating-point environments a caller may have set: cubic (whose rows
// and blends are double arithmetic, rounded to float and truncated) and super-sampling (float
// sums, double weights and means) give the default environment's bytes under every SSE rounding
// mode, with flush-to-zero and denormals-are-zero, and with the invalid, divide-by-zero and
// overflow exceptions unmasked (run in a child process, so that a trap is reported as a failure
// rather than ending the suite); the caller's control register, flags included, is as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "frame/generic_ops.h"
#include "support/mxcsr_settings.h"

#if defined(__i386__) || defined(__x86_64__)
#include <xmmintrin.h>

namespace {

struct Case {
    const char* name;
    Interpolation method;
    double factor;
};
// Super-sampling by 0.37 sums in single precision with edge weights; by 0.5 in integers.
const Case kCases[] = {{"cubic x0.37", InterpolationCubic, 0.37}, {"cubic x2", InterpolationCubic, 2.0},
                       {"cubic x0.71", InterpolationCubic, 0.71},  {"super x0.37", InterpolationSuper, 0.37},
                       {"super x0.3", InterpolationSuper, 0.3},    {"linear x0.37", InterpolationLinear, 0.37},
                       {"nearest x1.7", InterpolationNearest, 1.7}};

constexpr ImageSize kSize{97, 41};

// `kept` (when given) is set to whether the call left the control register exactly as it found it.
template <typename T> std::vector<T> resized(const std::vector<T>& src, const Case& c, bool* kept = nullptr) {
    const ImageSize out{int32_t(kSize.width * c.factor + 1e-7), int32_t(kSize.height * c.factor + 1e-7)};
    std::vector<T> dst(size_t(out.width) * size_t(out.height) + 1, T(0x5A));
    const int32_t srcStep = kSize.width * int32_t(sizeof(T));
    const int32_t dstStep = out.width * int32_t(sizeof(T));
    Status s;
    const uint32_t before = _mm_getcsr();
    if constexpr (sizeof(T) == 1)
        s = generic::Resize_8u_C1R(src.data(), kSize, srcStep, {0, 0, kSize.width, kSize.height}, dst.data(), dstStep,
                                   out, c.factor, c.factor, c.method);
    else
        s = generic::Resize_16u_C1R(src.data(), kSize, srcStep, {0, 0, kSize.width, kSize.height}, dst.data(), dstStep,
                                    out, c.factor, c.factor, c.method);
    if (kept) *kept = _mm_getcsr() == before;
    dst.back() = T(s);  // the status travels with the bytes
    return dst;
}

template <typename T> std::vector<T> source() {
    std::mt19937 rng(sizeof(T) == 1 ? 81 : 82);
    std::vector<T> src(size_t(kSize.width) * size_t(kSize.height));
    for (size_t i = 0; i < src.size(); ++i) src[i] = (i % 5 == 0) ? T(~T(0)) : (i % 7 == 0) ? T(0) : T(rng());
    return src;
}

const struct {
    const char* name;
    uint32_t mxcsr;
} kEnvironments[] = {
    {"rounding down", mxcsr::kRoundDown},
    {"rounding up", mxcsr::kRoundUp},
    {"toward zero", mxcsr::kTowardZero},
    {"flush-to-zero and denormals-are-zero", mxcsr::kFlushDenormals},
};

template <typename T> void underRounding() {
    const std::vector<T> src = source<T>();
    for (const Case& c : kCases) {
        const std::vector<T> expected = resized(src, c);
        for (const auto& env : kEnvironments) {
            SCOPED_TRACE(std::string(c.name) + " under " + env.name);
            const uint32_t saved = _mm_getcsr();
            _mm_setcsr(env.mxcsr | 0x01u);  // with a flag the caller has collected
            bool kept = false;
            const std::vector<T> got = resized(src, c, &kept);
            _mm_setcsr(saved);
            EXPECT_EQ(got, expected);
            EXPECT_TRUE(kept);
        }
    }
}

TEST(ResizeFpEnvironment, RoundingModesAndFlushToZeroChangeNothing8u) { underRounding<uint8_t>(); }
TEST(ResizeFpEnvironment, RoundingModesAndFlushToZeroChangeNothing16u) { underRounding<uint16_t>(); }

template <typename T> bool sameUnderUnmaskedExceptions() {
    const std::vector<T> src = source<T>();
    for (const Case& c : kCases) {
        const std::vector<T> expected = resized(src, c);
        _mm_setcsr(mxcsr::kTrapsUnmasked);
        bool kept = false;
        const std::vector<T> got = resized(src, c, &kept);
        _mm_setcsr(mxcsr::kDefault);
        if (got != expected || !kept) return false;
    }
    return true;
}

TEST(ResizeFpEnvironmentDeathTest, UnmaskedExceptionsDoNotTrap) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(sameUnderUnmaskedExceptions<uint8_t>() && sameUnderUnmaskedExceptions<uint16_t>() ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
}

}  // namespace
#endif
