// Both filters under a caller's floating-point environment other than the default: the SSE
// control register set to rounding down, up or toward zero, to flush-to-zero with
// denormals-are-zero, or with the invalid, divide-by-zero and overflow exceptions unmasked. The
// results and statuses are those of the default environment, and the caller's register is
// exactly as set afterwards (flags included). The unmasked case runs in a child process, so
// that a trap is reported as a failure instead of ending the test program.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "frame/generic_ops.h"
#include "support/mxcsr_settings.h"

#if defined(__i386__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace {

// One call of each kind that computes in floating point, with its output and status.
struct Outcome {
    std::vector<Status> statuses;
    std::vector<int32_t> pixels;
    bool operator==(const Outcome&) const = default;
};

Outcome runCalls() {
    Outcome o;
    std::mt19937 rng(1717);
    const int32_t w = 45, h = 5;  // a run of 32 and a remainder
    // 8-bit: a sum of 3 over 6 is 0.50000001490116119 with single(1 / 6) rounded to nearest,
    // and 0.49999998 with it rounded down: 1 and 0.
    {
        const Nuqi8u p = 3;
        Nuqi8u out = 0;
        const Nuqi32s k = 1;
        o.statuses.push_back(generic::Filter_8u_C1R(&p, 1, &out, 1, {1, 1}, &k, {1, 1}, {0, 0}, 6));
        o.pixels.push_back(out);
    }
    std::vector<Nuqi8u> src8((w + 2) * (h + 2)), dst8(w * h);
    for (auto& v : src8) v = Nuqi8u(rng());
    std::vector<Nuqi16s> src16((w + 6) * (h + 6)), dst16(w * h);
    for (auto& v : src16) v = Nuqi16s(rng() % 4 ? rng() % 8192 : rng());
    const int32_t divisors[] = {3, 6, 7, 10, 729, -3};
    for (const int32_t d : divisors) {
        std::vector<Nuqi32s> k(9);
        for (auto& c : k) c = Nuqi32s(rng() % 7);
        o.statuses.push_back(generic::Filter_8u_C1R(src8.data() + (w + 2) + 1, w + 2, dst8.data(), w, {w, h},
                                                    k.data(), {3, 3}, {1, 1}, d));
        o.pixels.insert(o.pixels.end(), dst8.begin(), dst8.end());
    }
    // 16-bit: coefficients rounded to single and double sums (224, 729, 3, ...), the exact
    // integer path (16), and one over 50 where the single-precision reciprocal decides.
    const int32_t divisors16[] = {224, 729, 3, 10, 16, -7, 50};
    const int32_t smooth[] = {1, 3, 6, 7, 6, 3, 1};
    for (const int32_t d : divisors16) {
        std::vector<Nuqi32s> k;
        for (int32_t i = 0; i < 7; ++i)
            for (int32_t j = 0; j < 7; ++j) k.push_back(smooth[i] * smooth[j]);
        const int32_t step = 2 * (w + 6);
        o.statuses.push_back(generic::Filter_16s_C1R(src16.data() + 3 * (w + 6) + 3, step, dst16.data(),
                                                     2 * w, {w, h}, k.data(), {7, 7}, {3, 3}, d));
        o.pixels.insert(o.pixels.end(), dst16.begin(), dst16.end());
    }
    return o;
}

#if defined(__i386__) || defined(__x86_64__)

using mxcsr::kDefault;
struct Environment {
    const char* what;
    uint32_t mxcsr;
};
const Environment kEnvironments[] = {
    {"rounding down", mxcsr::kRoundDown},
    {"rounding up", mxcsr::kRoundUp},
    {"rounding toward zero", mxcsr::kTowardZero},
    {"flush-to-zero and denormals-are-zero", mxcsr::kFlushDenormals},
    {"rounding down with flush-to-zero", mxcsr::kRoundDown | mxcsr::kFlushDenormals},
};
constexpr uint32_t kUnmasked = mxcsr::kTrapsUnmasked;

// The calls under `mxcsr`; whether the register still held exactly that afterwards.
Outcome runUnder(uint32_t mxcsr, bool& registerKept) {
    _mm_setcsr(mxcsr);
    const Outcome o = runCalls();
    registerKept = _mm_getcsr() == mxcsr;
    _mm_setcsr(kDefault);
    return o;
}

TEST(FilterFpEnvironment, ResultsIgnoreTheCallersMode) {
    bool kept = false;
    const Outcome expected = runUnder(kDefault, kept);
    EXPECT_TRUE(kept) << "default";
    ASSERT_EQ(expected.pixels.front(), 1);  // 3 over 6
    for (const Environment& e : kEnvironments) {
        const Outcome got = runUnder(e.mxcsr, kept);
        EXPECT_TRUE(got == expected) << e.what;
        EXPECT_TRUE(kept) << e.what << ": the caller's register changed";
    }
    // Flags the caller had collected stay as they were, and the call adds none.
    const Outcome withFlags = runUnder(kDefault | 0x0001, kept);
    EXPECT_TRUE(withFlags == expected);
    EXPECT_TRUE(kept) << "flags";
}

TEST(FilterFpEnvironment, UnmaskedExceptionsDoNotTrap) {
    bool kept = false;
    const Outcome expected = runUnder(kDefault, kept);
    // The child exits with 0 only if no call trapped and every result and the register came out
    // right; a trap ends it by a signal, which the death test reports.
    EXPECT_EXIT(
        {
            bool childKept = false;
            const Outcome got = runUnder(kUnmasked, childKept);
            std::exit(got == expected && childKept ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

#else

TEST(FilterFpEnvironment, ResultsIgnoreTheCallersMode) {
    GTEST_SKIP() << "the environments tested are x86's";
}

#endif

}  // namespace
