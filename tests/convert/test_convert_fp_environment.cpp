// The float-to-16s conversion whatever floating-point environment the caller has set: the
// results of the default environment under every SSE rounding mode and flush-to-zero with
// denormals-are-zero, the caller's MXCSR exactly as it was afterwards (sticky flags included),
// and no trap with the invalid, zero-divide and overflow exceptions unmasked. Every version of
// the kernel table this processor allows is installed in turn, since each rounds with the
// processor's own conversion. The trap cases run in a child process, so a trap is reported as a
// failure rather than ending the test program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "convert/convert_kernel_table.h"
#include "convert_reference.h"
#include "frame/generic_ops.h"
#include "support/best_kernels.h"
#include "value_gen.h"
#include "support/mxcsr_settings.h"

#if defined(__i386__) || defined(__x86_64__)
#include <xmmintrin.h>
#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif
#define KELVOR_TEST_MXCSR 1
#else
#define KELVOR_TEST_MXCSR 0
#endif

namespace {

#if KELVOR_TEST_MXCSR

using mxcsr::kDefault, mxcsr::kRoundDown, mxcsr::kRoundUp, mxcsr::kTowardZero, mxcsr::kFlushDenormals,
    mxcsr::kTrapsUnmasked;

struct Caller {
    const char* name;
    uint32_t mxcsr;
};
const Caller kCallers[] = {
    {"default", kDefault},
    {"round down", kRoundDown},
    {"round up", kRoundUp},
    {"toward zero", kTowardZero},
    {"flush-to-zero and denormals-are-zero", kFlushDenormals},
    {"toward zero, flush-to-zero, denormals-are-zero, inexact flag set", kTowardZero | 0x8040 | 0x20},
};

// Every integer n near the bounds and a sample of the rest as n, n + 0.5 and their float
// neighbours, plus values of every kind; 1.5 and -2.5 first.
std::vector<float> interestingValues() {
    std::vector<float> values = {1.5f, -2.5f, 2.5f, -1.5f, 0.5f, -0.5f};
    for (int32_t n = -32770; n <= 32770; n += (n > -32760 && n < 32760) ? 7 : 1) {
        for (float v : {float(n), float(n) + 0.5f}) {
            values.push_back(v);
            values.push_back(std::nextafter(v, 1e9f));
            values.push_back(std::nextafter(v, -1e9f));
        }
    }
    std::mt19937 rng(105);
    for (int i = 0; i < 20000; ++i) values.push_back(gen::interestingFloat(rng));
    return values;
}

// The conversion of `values` in one run and as rows of 36 elements 37 apart (so every vector
// loop ends in a tail), under `mxcsr`; a description of every difference from the rule and of
// any change to the caller's register.
std::vector<std::string> mismatches(const std::vector<float>& values, int32_t mode, uint32_t mxcsr) {
    std::vector<std::string> bad;
    const int32_t count = int32_t(values.size());
    const int32_t width = 36, stride = 37, height = count / stride;
    std::vector<int16_t> run(values.size()), rows(values.size());
    _mm_setcsr(mxcsr);
    const Status a = generic::Convert_32f16s_C1R(values.data(), count * 4, run.data(), count * 2,
                                                 ImageSize{count, 1}, mode);
    const uint32_t afterRun = _mm_getcsr();
    const Status b = generic::Convert_32f16s_C1R(values.data(), stride * 4, rows.data(), stride * 2,
                                                 ImageSize{width, height}, mode);
    const uint32_t afterRows = _mm_getcsr();
    _mm_setcsr(kDefault);
    if (a != StatusOk || b != StatusOk) bad.push_back("status not ok");
    if (afterRun != mxcsr || afterRows != mxcsr) bad.push_back("the caller's MXCSR changed");
    for (int32_t i = 0; i < count && bad.size() < 10; ++i) {
        const int16_t want = ref::convert32f16s(values[size_t(i)], mode);
        if (run[size_t(i)] != want || (i / stride < height && i % stride < width && rows[size_t(i)] != want))
            bad.push_back("value " + std::to_string(values[size_t(i)]) + " gave " + std::to_string(run[size_t(i)]) +
                          ", expected " + std::to_string(want));
    }
    return bad;
}

TEST(ConvertFpEnvironment, NearestGivesTheEvenNeighbourOfHalves) {
    for (uint32_t mxcsr : {kDefault, kRoundDown, kRoundUp, kTowardZero}) {
        const float src[2] = {1.5f, -2.5f};
        int16_t dst[2] = {};
        _mm_setcsr(mxcsr);
        const Status s = generic::Convert_32f16s_C1R(src, 8, dst, 4, ImageSize{2, 1}, RoundModeNearest);
        _mm_setcsr(kDefault);
        ASSERT_EQ(s, StatusOk);
        EXPECT_EQ(dst[0], 2) << std::hex << mxcsr;
        EXPECT_EQ(dst[1], -2) << std::hex << mxcsr;
    }
}

TEST(ConvertFpEnvironment, EveryCallerSettingEveryVersion) {
    const std::vector<float> values = interestingValues();
    for (const auto& column : testisa::columnsOnThisProcessor()) {
        kelvor::installConvertKernels(column.isa);
        for (const Caller& c : kCallers)
            for (int32_t mode : {RoundModeNearest, RoundModeZero})
                for (const std::string& b : mismatches(values, mode, c.mxcsr))
                    ADD_FAILURE() << column.name << ", " << c.name << ", mode " << mode << ": " << b;
    }
    kelvor::installConvertKernels(kelvor::detectIsaSupport());
}

#if !defined(_WIN32)
// NaNs, infinities and values far beyond the 32-bit range, in both modes, with the invalid,
// zero-divide and overflow exceptions unmasked, in a child process: its exit code counts the
// mismatches, and a trap ends it by a signal.
TEST(ConvertFpEnvironment, UnmaskedExceptionsDoNotTrap) {
    std::vector<float> values = {std::numeric_limits<float>::quiet_NaN(), gen::bitsToFloat(0xFFC00000u),
                                 gen::bitsToFloat(0x7F800001u), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), 1e10f, -1e10f, 3e38f, -3e38f,
                                 2147483648.0f, -2147483904.0f, 1.5f, -2.5f};
    while (values.size() < 77) values.push_back(values[values.size() % 13]);
    const pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        int bad = 0;
        for (const auto& column : testisa::columnsOnThisProcessor()) {
            kelvor::installConvertKernels(column.isa);
            for (int32_t mode : {RoundModeNearest, RoundModeZero})
                bad += int(mismatches(values, mode, kTrapsUnmasked).size());
        }
        _exit(bad > 100 ? 100 : bad);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_FALSE(WIFSIGNALED(status)) << "the conversion trapped: signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "mismatches under unmasked exceptions";
}
#endif

#endif  // KELVOR_TEST_MXCSR

}  // namespace
