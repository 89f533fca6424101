// Every export that computes in floating point, called through the shipped library under
// floating-point environments a caller may have set: the SSE rounding modes, flush-to-zero with
// denormals-are-zero, unmasked exceptions, and x87 precision, rounding and exception settings.
// Each call must give exactly the bytes and the status it gives under the default environment,
// and leave the caller's control registers (flags included) exactly as they were.
//
// The inputs reach the cases that depend on the environment: quotients and conversions on
// halves, subnormal divisors and quotients, NaN, infinities and zero divisors, the 8-bit filter's
// reciprocal divisor over sums that fall on halves, and the float arithmetic of every resize
// method. The environments that unmask exceptions run in a child process, so that a trap is
// reported as a failure of its case rather than ending the test program.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "kelvorfuncs.h"
#include "support/mxcsr_settings.h"

namespace {

// ---- the caller's environment -------------------------------------------------------------

#if defined(__i386__) || defined(__x86_64__)
constexpr bool kHasX87 = true;
uint32_t readControl() {
    uint32_t v;
    asm volatile("stmxcsr %0" : "=m"(v));
    return v;
}
void writeControl(uint32_t v) { asm volatile("ldmxcsr %0" : : "m"(v)); }
uint16_t readX87() {
    uint16_t v;
    asm volatile("fnstcw %0" : "=m"(v));
    return v;
}
void writeX87(uint16_t v) { asm volatile("fldcw %0" : : "m"(v)); }
constexpr uint32_t kDefaultControl = mxcsr::kDefault;
constexpr uint32_t kRoundDown = mxcsr::kRoundDown, kRoundUp = mxcsr::kRoundUp, kRoundZero = mxcsr::kTowardZero;
constexpr uint32_t kFlushDenormals = mxcsr::kFlushDenormals;
constexpr uint32_t kTrapsUnmasked = mxcsr::kTrapsUnmasked;
// Sticky flags the caller has collected (inexact, underflow): they must survive every call.
constexpr uint32_t kCallerFlags = 0x0020 | 0x0010;
constexpr uint16_t kDefaultX87 = 0x037F;
constexpr uint16_t kX87Single = 0x007F;       // precision control 00: 24-bit significands
constexpr uint16_t kX87RoundDown = 0x077F;    // rounding control 01
constexpr uint16_t kX87InvalidTrap = 0x037E;  // invalid-operation exception unmasked
#elif defined(__aarch64__)
constexpr bool kHasX87 = false;
uint32_t readControl() { return uint32_t(__builtin_aarch64_get_fpcr64()); }
void writeControl(uint32_t v) { __builtin_aarch64_set_fpcr64(v); }
uint16_t readX87() { return 0; }
void writeX87(uint16_t) {}
constexpr uint32_t kDefaultControl = 0;
constexpr uint32_t kRoundDown = 2u << 22, kRoundUp = 1u << 22, kRoundZero = 3u << 22;
constexpr uint32_t kFlushDenormals = 1u << 24;
// Trap enables (invalid, division by zero, overflow); processors without trapping read them as
// zero, which the check of the register after the call accounts for by reading back.
constexpr uint32_t kTrapsUnmasked = (1u << 8) | (1u << 9) | (1u << 10);
constexpr uint32_t kCallerFlags = 0;
constexpr uint16_t kDefaultX87 = 0, kX87Single = 0, kX87RoundDown = 0, kX87InvalidTrap = 0;
#endif

struct Environment {
    const char* name;
    uint32_t control;
    uint16_t x87;
    bool mayTrap;
};

const Environment kEnvironments[] = {
    {"SSE rounding down", kRoundDown | kCallerFlags, kDefaultX87, false},
    {"SSE rounding up", kRoundUp | kCallerFlags, kDefaultX87, false},
    {"SSE rounding toward zero", kRoundZero | kCallerFlags, kDefaultX87, false},
    {"flush-to-zero and denormals-are-zero", kFlushDenormals | kCallerFlags, kDefaultX87, false},
    {"x87 single precision", kDefaultControl | kCallerFlags, kX87Single, false},
    {"x87 rounding down", kDefaultControl | kCallerFlags, kX87RoundDown, false},
    {"invalid, zero-divide and overflow unmasked", kTrapsUnmasked, kDefaultX87, true},
    {"x87 invalid unmasked", kDefaultControl, kX87InvalidTrap, true},
};

// ---- the calls ------------------------------------------------------------------------------

struct Outcome {
    Status status;
    std::vector<unsigned char> bytes;
    bool operator==(const Outcome&) const = default;
};

template <typename T> std::vector<unsigned char> bytesOf(const std::vector<T>& v) {
    std::vector<unsigned char> b(v.size() * sizeof(T));
    if (!b.empty()) std::memcpy(b.data(), v.data(), b.size());
    return b;
}

float bitsToFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Divisors and dividends that meet every special case of the float division.
std::vector<float> specialFloats() {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> v = {0.0f, -0.0f, 1.0f, -1.0f, 3.0f, 0.5f, 1.5f, 2.5f, -2.5f, -0.5f, inf, -inf, nan,
                            bitsToFloat(0x00000001), bitsToFloat(0x007FFFFF), bitsToFloat(0x00800000),
                            bitsToFloat(0x80400000), 1e-30f, 1e30f, 3.4e38f, -3.4e38f, 32767.5f, -32768.5f,
                            32766.5f, 65535.0f, 1e10f, 7.0f, 1e-38f};
    std::mt19937 rng(5);
    while (v.size() < 256) v.push_back(bitsToFloat(uint32_t(rng())));
    return v;
}

Outcome divideImages() {
    std::vector<float> divisors = specialFloats(), dividends = specialFloats();
    std::vector<float> grid;
    for (float a : dividends)
        for (float b : divisors) grid.push_back(a), (void)b;
    std::vector<float> by;
    for (size_t i = 0; i < dividends.size(); ++i) by.insert(by.end(), divisors.begin(), divisors.end());
    const int32_t w = int32_t(divisors.size()), h = int32_t(dividends.size());
    const Status s = nuqiDiv_32f_C1IR(by.data(), w * 4, grid.data(), w * 4, {w, h});
    return {s, bytesOf(grid)};
}

Outcome divideByConstant(Nuqi16s divisor, ScaleFactor scale) {
    std::vector<int16_t> all(65536);
    for (int i = 0; i < 65536; ++i) all[size_t(i)] = int16_t(i - 32768);
    const Status s = nuqiDivC_16s_C1IRSfs(divisor, all.data(), 512, {256, 256}, scale);
    return {s, bytesOf(all)};
}

Outcome convertFloats(RoundMode mode) {
    std::vector<float> src = specialFloats();
    for (int i = -40; i <= 40; ++i) src.push_back(float(i) * 0.5f);
    std::vector<int16_t> dst(src.size());
    const int32_t n = int32_t(src.size());
    const Status s = nuqiConvert_32f16s_C1R(src.data(), n * 4, dst.data(), n * 2, {n, 1}, mode);
    return {s, bytesOf(dst)};
}

Outcome widenToFloat() {
    std::vector<int16_t> src(65536);
    for (int i = 0; i < 65536; ++i) src[size_t(i)] = int16_t(i - 32768);
    std::vector<float> dst(src.size());
    const Status s = nuqiConvert_16s32f_C1R(src.data(), 512, dst.data(), 1024, {256, 256});
    return {s, bytesOf(dst)};
}

// A source with a margin of 8 on every side around a 61x37 region.
constexpr int kMargin = 8, kW = 61, kH = 37, kStride = kW + 2 * kMargin;
template <typename T> std::vector<T> filterSource(uint32_t seed, int lo, int hi) {
    std::mt19937 rng(seed);
    std::vector<T> v(size_t(kStride) * (kH + 2 * kMargin));
    for (auto& e : v) e = T(lo + int(rng() % uint32_t(hi - lo + 1)));
    return v;
}

Outcome filter8u(int32_t divisor, ImageSize kernelSize) {
    std::vector<uint8_t> src = filterSource<uint8_t>(7, 0, 255);
    std::vector<int32_t> kernel(size_t(kernelSize.width) * kernelSize.height, 1);
    kernel[0] = 2;
    std::vector<uint8_t> dst(size_t(kW) * kH);
    const Status s = nuqiFilter_8u_C1R(src.data() + kMargin * kStride + kMargin, kStride, dst.data(), kW, {kW, kH},
                                       kernel.data(), kernelSize, {kernelSize.width / 2, kernelSize.height / 2},
                                       divisor);
    return {s, bytesOf(dst)};
}

Outcome filter16s(int32_t divisor, ImageSize kernelSize) {
    std::vector<int16_t> src = filterSource<int16_t>(8, -32768, 32767);
    std::vector<int32_t> kernel(size_t(kernelSize.width) * kernelSize.height);
    for (size_t i = 0; i < kernel.size(); ++i) kernel[i] = int32_t(i % 5) - 1;
    std::vector<int16_t> dst(size_t(kW) * kH);
    const Status s = nuqiFilter_16s_C1R(src.data() + kMargin * kStride + kMargin, kStride * 2, dst.data(), kW * 2,
                                        {kW, kH}, kernel.data(), kernelSize,
                                        {kernelSize.width / 2, kernelSize.height / 2}, divisor);
    return {s, bytesOf(dst)};
}

template <typename T>
Outcome resize(Interpolation method, double xFactor, double yFactor,
               Status (*op)(const T*, ImageSize, int32_t, ImageRect, T*, int32_t, ImageSize, double, double,
                            Interpolation)) {
    constexpr int sw = 53, sh = 41;
    std::mt19937 rng(9);
    std::vector<T> src(size_t(sw) * sh);
    for (auto& e : src) e = T(rng());
    const int dw = 120, dh = 90;
    std::vector<T> dst(size_t(dw) * dh, T(0x5A));
    const Status s = op(src.data(), {sw, sh}, sw * int32_t(sizeof(T)), {1, 2, sw - 2, sh - 3}, dst.data(),
                        dw * int32_t(sizeof(T)), {dw, dh}, xFactor, yFactor, method);
    return {s, bytesOf(dst)};
}

Outcome forwardTables() {
    std::vector<uint8_t> raw(64);
    std::vector<uint16_t> all;
    for (int q = 1; q < 256; ++q) {
        for (int i = 0; i < 64; ++i) raw[size_t(i)] = uint8_t(1 + (q + i) % 255);
        std::vector<uint16_t> table(64);
        const Status s = nuqiQuantFwdTableInit_JPEG_8u16u(raw.data(), table.data());
        if (s != StatusOk) return {s, {}};
        all.insert(all.end(), table.begin(), table.end());
    }
    return {StatusOk, bytesOf(all)};
}

struct Call {
    std::string name;
    std::function<Outcome()> run;
};

std::vector<Call> floatingPointCalls() {
    std::vector<Call> calls = {
        {"Div_32f", divideImages},
        {"DivC_16s /3", [] { return divideByConstant(3, 0); }},
        {"DivC_16s /6 scale -1", [] { return divideByConstant(6, -1); }},
        {"DivC_16s /7 scale 1", [] { return divideByConstant(7, 1); }},
        {"DivC_16s /2", [] { return divideByConstant(2, 0); }},
        {"DivC_16s /-10", [] { return divideByConstant(-10, 0); }},
        {"Convert_32f16s nearest", [] { return convertFloats(RoundModeNearest); }},
        {"Convert_32f16s zero", [] { return convertFloats(RoundModeZero); }},
        {"Convert_16s32f", widenToFloat},
        {"Filter_8u /6 3x1", [] { return filter8u(6, {3, 1}); }},
        {"Filter_8u /7 3x3", [] { return filter8u(7, {3, 3}); }},
        {"Filter_8u /729 7x7", [] { return filter8u(729, {7, 7}); }},
        {"Filter_16s /224 7x7", [] { return filter16s(224, {7, 7}); }},
        {"Filter_16s /3 3x3", [] { return filter16s(3, {3, 3}); }},
        {"Filter_16s /16 3x3", [] { return filter16s(16, {3, 3}); }},
        {"QuantFwdTableInit", forwardTables},
    };
    const Interpolation methods[] = {InterpolationNearest, InterpolationLinear, InterpolationCubic, InterpolationSuper};
    const double factors[][2] = {{2.0, 2.0}, {0.37, 0.61}, {1.3, 0.5}, {0.5, 0.5}};
    for (Interpolation m : methods) {
        for (const auto& f : factors) {
            if (m == InterpolationSuper && (f[0] > 1 || f[1] > 1)) continue;
            const std::string tag = std::to_string(int(m)) + " x" + std::to_string(f[0]) + " y" + std::to_string(f[1]);
            calls.push_back({"Resize_8u " + tag, [=] { return resize<Nuqi8u>(m, f[0], f[1], nuqiResize_8u_C1R); }});
            calls.push_back({"Resize_16u " + tag, [=] { return resize<Nuqi16u>(m, f[0], f[1], nuqiResize_16u_C1R); }});
        }
    }
    return calls;
}

// Runs every call under one environment; returns the names of the calls that differ from the
// default's outcome or that left the control registers changed.
std::vector<std::string> mismatchesUnder(const Environment& env, const std::vector<Call>& calls,
                                         const std::vector<Outcome>& expected) {
    std::vector<std::string> bad;
    for (size_t i = 0; i < calls.size(); ++i) {
        writeControl(env.control);
        writeX87(env.x87);
        const uint32_t controlSet = readControl();
        const Outcome got = calls[i].run();
        const uint32_t controlAfter = readControl();
        const uint16_t x87After = readX87();
        writeControl(kDefaultControl);
        writeX87(kDefaultX87);
        if (!(got == expected[i])) bad.push_back(calls[i].name + ": different result");
        if (controlAfter != controlSet) bad.push_back(calls[i].name + ": control register changed");
        if (kHasX87 && x87After != env.x87) bad.push_back(calls[i].name + ": x87 control word changed");
    }
    return bad;
}

std::vector<Outcome> defaultOutcomes(const std::vector<Call>& calls) {
    writeControl(kDefaultControl);
    writeX87(kDefaultX87);
    std::vector<Outcome> out;
    for (const Call& c : calls) out.push_back(c.run());
    return out;
}

const char kChildFlag[] = "--fp-environment-child=";

// Runs the environment at `index` in a child process; the child's exit code is the number of
// mismatches (capped), and a trap ends it by a signal or an exception code.
int runChild(const char* self, size_t index, std::string& how) {
#if defined(_WIN32)
    std::string cmd = std::string("\"") + self + "\" " + kChildFlag + std::to_string(index);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        how = "could not start the child process";
        return -1;
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    if (code > 255) how = "ended by exception code " + std::to_string(code);
    return int(code);
#else
    (void)self;
    const pid_t pid = fork();
    if (pid == 0) {
        const std::vector<Call> calls = floatingPointCalls();
        const std::vector<Outcome> expected = defaultOutcomes(calls);
        const std::vector<std::string> bad = mismatchesUnder(kEnvironments[index], calls, expected);
        for (const auto& b : bad) std::fprintf(stderr, "%s\n", b.c_str());
        _exit(bad.size() > 100 ? 100 : int(bad.size()));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) {
        how = "ended by signal " + std::to_string(WTERMSIG(status));
        return 1000 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
#endif
}

const char* gSelf = nullptr;

class FpEnvironment : public ::testing::TestWithParam<size_t> {};

TEST_P(FpEnvironment, ResultsAndCallerStateUnchanged) {
    const Environment& env = kEnvironments[GetParam()];
    if (!kHasX87 && env.x87 != kDefaultX87) GTEST_SKIP() << "no x87 unit";
    if (env.mayTrap) {
        std::string how;
        const int code = runChild(gSelf, GetParam(), how);
        EXPECT_EQ(code, 0) << env.name << ": " << (how.empty() ? "mismatches (see stderr)" : how);
        return;
    }
    const std::vector<Call> calls = floatingPointCalls();
    const std::vector<Outcome> expected = defaultOutcomes(calls);
    for (const std::string& b : mismatchesUnder(env, calls, expected)) ADD_FAILURE() << env.name << ": " << b;
}

std::string environmentName(const ::testing::TestParamInfo<size_t>& info) {
    std::string n;
    for (const char* p = kEnvironments[info.param].name; *p; ++p)
        n += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    return n;
}

INSTANTIATE_TEST_SUITE_P(Callers, FpEnvironment,
                         ::testing::Range(size_t{0}, sizeof(kEnvironments) / sizeof(kEnvironments[0])),
                         environmentName);

// The default results themselves are the documented ones at the points that depend on the
// environment, so the table above compares against the right thing.
TEST(FpEnvironmentDefault, KnownValues) {
    float src[4] = {1.5f, -2.5f, 2.5f, 0.5f};
    int16_t dst[4];
    ASSERT_EQ(nuqiConvert_32f16s_C1R(src, 16, dst, 8, {4, 1}, RoundModeNearest), StatusOk);
    EXPECT_EQ(dst[0], 2);
    EXPECT_EQ(dst[1], -2);
    EXPECT_EQ(dst[2], 2);
    EXPECT_EQ(dst[3], 0);
    // Divisor 6 over a sum of 3: the 8-bit filter's reciprocal plan gives 1 (0 if it rounded down).
    uint8_t px[3] = {1, 1, 1};
    uint8_t out = 0;
    const int32_t ones[3] = {1, 1, 1};
    ASSERT_EQ(nuqiFilter_8u_C1R(px + 1, 3, &out, 1, {1, 1}, ones, {3, 1}, {1, 0}, 6), StatusOk);
    EXPECT_EQ(out, 1);
}

}  // namespace

int main(int argc, char** argv) {
    gSelf = argv[0];
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kChildFlag, sizeof kChildFlag - 1) == 0) {
            const size_t index = size_t(std::strtoul(argv[i] + sizeof kChildFlag - 1, nullptr, 10));
            const std::vector<Call> calls = floatingPointCalls();
            const std::vector<Outcome> expected = defaultOutcomes(calls);
            const std::vector<std::string> bad = mismatchesUnder(kEnvironments[index], calls, expected);
            for (const auto& b : bad) std::fprintf(stderr, "%s\n", b.c_str());
            return bad.size() > 100 ? 100 : int(bad.size());
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
