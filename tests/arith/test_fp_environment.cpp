// The two divisions under a caller's floating-point environment other than the default: SSE
// rounding down, up and toward zero, flush-to-zero with denormals-are-zero, and unmasked
// exceptions. Outputs and status must be those of the default environment, and the caller's
// MXCSR, its sticky flags included, must be exactly as it was before the call. The settings are
// loaded with ldmxcsr, so the test runs on every x86 target. Under unmasked exceptions a call
// that let its arithmetic trap would raise SIGFPE: on POSIX systems a handler turns that into a
// test failure; Windows builds skip only those cases.
#include <gtest/gtest.h>

#if defined(__i386__) || defined(__x86_64__)
#include <xmmintrin.h>

#if !defined(_WIN32)
#include <csetjmp>
#include <csignal>
#endif

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "arith/arith_kernel_table.h"
#include "arith/division.h"
#include "frame/generic_ops.h"
#include "support/guarded_image.h"
#include "support/mxcsr_settings.h"

namespace {

using testimg::GuardedImage;

using mxcsr::kDefault, mxcsr::kRoundDown, mxcsr::kRoundUp, mxcsr::kTowardZero, mxcsr::kFlushDenormals,
    mxcsr::kFlags, mxcsr::kTrapsUnmasked;

struct Env {
    const char* name;
    uint32_t mxcsr;
    bool unmasked;  // some exception unmasked: the call would trap if its arithmetic raised it
};
const Env kEnvs[] = {
    {"rounding down", kRoundDown, false},
    {"rounding up", kRoundUp, false},
    {"rounding toward zero", kTowardZero, false},
    {"flush-to-zero and denormals-are-zero", kFlushDenormals, false},
    {"every sticky flag already set", kDefault | kFlags, false},
    {"invalid, zero-divide and overflow unmasked", kTrapsUnmasked, true},
    {"every exception unmasked", 0x0000u, true},
    {"rounding up, FTZ+DAZ, every exception unmasked, every flag set", 0x4000u | 0x8040u | kFlags, true},
};

struct Outcome {
    Status status = StatusOk;
    uint32_t mxcsrAfter = 0;
    bool trapped = false;
};

#if !defined(_WIN32)
sigjmp_buf trapJump;
void onTrap(int) { siglongjmp(trapJump, 1); }
#endif

// call() with MXCSR = mxcsr; between the load and the read-back the test does no floating-point
// arithmetic of its own. A SIGFPE (POSIX) ends the call and is reported as trapped.
template <class Call> Outcome underMxcsr(uint32_t mxcsr, Call call) {
    Outcome out;
    const uint32_t saved = _mm_getcsr();
#if !defined(_WIN32)
    struct sigaction action {}, previous {};
    action.sa_handler = onTrap;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, &previous);
    if (sigsetjmp(trapJump, 1) == 0) {
        _mm_setcsr(mxcsr);
        out.status = call();
        out.mxcsrAfter = _mm_getcsr();
    } else {
        out.trapped = true;
    }
    _mm_setcsr(saved);
    sigaction(SIGFPE, &previous, nullptr);
#else
    _mm_setcsr(mxcsr);
    out.status = call();
    out.mxcsrAfter = _mm_getcsr();
    _mm_setcsr(saved);
#endif
    return out;
}

bool skipHere(const Env& env) {
#if defined(_WIN32)
    return env.unmasked;  // no handler that could turn a trap into a failure
#else
    (void)env;
    return false;
#endif
}

// --- float division -----------------------------------------------------------------------------

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kSub = 1e-40f;  // subnormal

// Pairs (dividend, divisor) whose quotients differ between the environments: inexact quotients
// (rounding), subnormal operands and quotients (FTZ, DAZ), overflow, inf / inf and 0 / 0
// (invalid), zero and NaN divisors (substitutes, zero-divide).
struct Pair {
    float n, d;
};
const Pair kPairs[] = {{1.0f, 3.0f},   {-1.0f, 3.0f},  {2.0f, 7.0f},   {-5.0f, 9.0f},   {kSub, 1.0f},
                       {1.0f, kSub},   {-kSub, 3.0f},  {1e-30f, 1e10f}, {3e-39f, 2.0f}, {1e30f, 1e-30f},
                       {-1e30f, 1e-9f}, {kInf, kInf},  {kInf, 2.0f},   {0.0f, 0.0f},    {5.0f, 0.0f},
                       {-5.0f, -0.0f}, {kNaN, 0.0f},   {1.0f, kNaN},   {kNaN, 3.0f},    {0.0f, kInf},
                       {kSub, kSub},   {7.0f, -kSub},  {1.1f, 1.3f},   {-1e38f, 0.1f}};

// Three rows of 37 elements (partial last vectors): the pairs in the first, the same without
// the zero and NaN divisors in the second (the one-pass rows), then the first again.
struct DivImages {
    GuardedImage<float> divisor{37, 3, 37 * 4 + 12, 65, 0}, srcDst{37, 3, 37 * 4 + 4, 67, 0};
    DivImages() {
        constexpr int32_t kCount = int32_t(sizeof kPairs / sizeof kPairs[0]);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 37; ++x) {
                const Pair p = kPairs[x % kCount];
                const bool substitute = p.d == 0.0f || p.d != p.d;
                divisor.set(x, y, y == 1 && substitute ? 4.0f : p.d);
                srcDst.set(x, y, p.n);
            }
    }
    Status divide() {
        return generic::Div_32f_C1IR(divisor.ptr(), divisor.step(), srcDst.ptr(), srcDst.step(), {37, 3});
    }
};

TEST(FpEnvironment, FloatDivisionAsUnderTheDefault) {
    DivImages reference;
    const Outcome base = underMxcsr(kDefault, [&] { return reference.divide(); });
    ASSERT_EQ(base.status, StatusDivideByZeroWarning);
    for (const Env& env : kEnvs) {
        SCOPED_TRACE(env.name);
        if (skipHere(env)) continue;
        DivImages images;
        const Outcome got = underMxcsr(env.mxcsr, [&] { return images.divide(); });
        ASSERT_FALSE(got.trapped) << "the division trapped";
        EXPECT_EQ(got.status, base.status);
        EXPECT_EQ(got.mxcsrAfter, env.mxcsr) << "the caller's MXCSR was not restored exactly";
        EXPECT_TRUE(images.srcDst.snapshot() == reference.srcDst.snapshot());
        EXPECT_TRUE(images.divisor.snapshot() == reference.divisor.snapshot());
    }
}

// The divisor image as the destination too (the single pass that substitutes as it divides).
TEST(FpEnvironment, FloatDivisionIntoTheDivisorAsUnderTheDefault) {
    const auto run = [](uint32_t mxcsr, std::vector<unsigned char>& bytes) {
        DivImages images;
        const Outcome out = underMxcsr(mxcsr, [&] {
            return generic::Div_32f_C1IR(images.srcDst.ptr(), images.srcDst.step(), images.srcDst.ptr(),
                                         images.srcDst.step(), {37, 3});
        });
        bytes = images.srcDst.snapshot();
        return out;
    };
    std::vector<unsigned char> expected, got;
    const Outcome base = run(kDefault, expected);
    for (const Env& env : kEnvs) {
        SCOPED_TRACE(env.name);
        if (skipHere(env)) continue;
        const Outcome out = run(env.mxcsr, got);
        ASSERT_FALSE(out.trapped) << "the division trapped";
        EXPECT_EQ(out.status, base.status);
        EXPECT_EQ(out.mxcsrAfter, env.mxcsr);
        EXPECT_TRUE(got == expected);
    }
}

// The inputs above reach what the environments change: the row kernel alone, without the
// export's guard, gives other quotients under every rounding mode and under FTZ+DAZ.
TEST(FpEnvironment, FloatInputsDependOnTheEnvironment) {
    constexpr int32_t kCount = int32_t(sizeof kPairs / sizeof kPairs[0]);
    std::vector<float> n(kCount), d(kCount);
    for (int32_t i = 0; i < kCount; ++i) n[size_t(i)] = kPairs[i].n, d[size_t(i)] = kPairs[i].d;
    const auto quotients = [&](uint32_t mxcsr) {
        std::vector<float> q(kCount);
        underMxcsr(mxcsr, [&] { return kelvor::arithKernels.div32fRow(d.data(), n.data(), q.data(), kCount); });
        std::vector<uint32_t> bits;
        for (float v : q) bits.push_back(std::bit_cast<uint32_t>(v));
        return bits;
    };
    const std::vector<uint32_t> base = quotients(kDefault);
    for (uint32_t mxcsr : {kRoundDown, kRoundUp, kTowardZero, kFlushDenormals})
        EXPECT_FALSE(quotients(mxcsr) == base) << "MXCSR " << std::hex << mxcsr;
}

// --- division by a constant ---------------------------------------------------------------------

// Every 16-bit pixel once, at an odd address, for divisors and scale factors of every kernel
// kind: the single-precision products (odd divisors), the double ones with ties (even divisors,
// positive scales), the powers of two, saturation by sign, the zero fill.
struct DivCCall {
    int16_t value;
    int32_t scaleFactor;
};
const DivCCall kDivCCalls[] = {{3, 0},   {-7, 0},   {7, -3},   {10, 0},  {-998, 0}, {210, 0}, {2, 0},
                               {6, 1},   {1, 1},    {-4096, 3}, {1, -2}, {32767, 0}, {-32768, -5},
                               {3, 5},   {5, -40},  {9, 16},   {12, -1}};

constexpr int32_t kAll16 = 65536 + 3;

struct DivCImage {
    GuardedImage<int16_t> img{kAll16, 1, kAll16 * 2, 65, 0};
    DivCImage() {
        img.fill([](int32_t x, int32_t) { return int16_t(uint16_t(uint32_t(x) + 32768u)); });
    }
    Status divide(const DivCCall& c) {
        return generic::DivC_16s_C1IRSfs(c.value, img.ptr(), img.step(), {kAll16, 1}, c.scaleFactor);
    }
};

TEST(FpEnvironment, ConstantDivisionAsUnderTheDefault) {
    for (const DivCCall& c : kDivCCalls) {
        SCOPED_TRACE("value " + std::to_string(c.value) + ", scaleFactor " + std::to_string(c.scaleFactor));
        DivCImage reference;
        const Outcome base = underMxcsr(kDefault, [&] { return reference.divide(c); });
        ASSERT_EQ(base.status, StatusOk);
        for (const Env& env : kEnvs) {
            SCOPED_TRACE(env.name);
            if (skipHere(env)) continue;
            DivCImage image;
            const Outcome got = underMxcsr(env.mxcsr, [&] { return image.divide(c); });
            ASSERT_FALSE(got.trapped) << "the division trapped";
            EXPECT_EQ(got.status, StatusOk);
            EXPECT_EQ(got.mxcsrAfter, env.mxcsr) << "the caller's MXCSR was not restored exactly";
            ASSERT_TRUE(image.img.snapshot() == reference.img.snapshot());
        }
    }
}

// The argument errors return before any arithmetic and leave the caller's MXCSR as it was too.
TEST(FpEnvironment, ArgumentErrorsLeaveTheEnvironment) {
    int16_t px = 5;
    float f = 1.0f;
    for (const Env& env : kEnvs) {
        SCOPED_TRACE(env.name);
        if (skipHere(env)) continue;
        const Outcome zero = underMxcsr(env.mxcsr, [&] { return generic::DivC_16s_C1IRSfs(0, &px, 2, {1, 1}, 0); });
        EXPECT_EQ(zero.status, StatusDivideByZeroError);
        EXPECT_EQ(zero.mxcsrAfter, env.mxcsr);
        const Outcome size = underMxcsr(env.mxcsr, [&] { return generic::Div_32f_C1IR(&f, 4, &f, 4, {0, 1}); });
        EXPECT_EQ(size.status, StatusSizeError);
        EXPECT_EQ(size.mxcsrAfter, env.mxcsr);
    }
}

// Rounding-sensitive inputs: the plan's kernels alone, without the export's guard, give other
// results under rounding down (the conversions of the vector kernels round in MXCSR's mode).
TEST(FpEnvironment, ConstantInputsDependOnTheRoundingMode) {
    for (const DivCCall& c : {DivCCall{3, 0}, DivCCall{10, 0}}) {
        const kelvor::DivCPlan plan = kelvor::planDivC(c.value, c.scaleFactor);
        const auto run = [&](uint32_t mxcsr) {
            DivCImage image;
            underMxcsr(mxcsr, [&] {
                kelvor::arithKernels.divC16sRow(plan, image.img.ptr(), image.img.ptr(), kAll16);
                return StatusOk;
            });
            return image.img.snapshot();
        };
        EXPECT_FALSE(run(kRoundDown) == run(kDefault)) << "value " << c.value;
    }
}

}  // namespace

#endif
