// The instruction-set versions of the arithmetic kernels, called directly: every column of the
// kernel table this build and processor can run (the baseline, SSE2 on x86, always; AVX2 where
// it is built and the processor has it), and the plain C++ vectors that stand in for SSE2 on
// other processors, instantiated here. The exports reach only the version the load hook
// installed, so these tests cover the others too. Each kernel runs
// over every 16-bit (or 8-bit) input at an odd address with a partial last vector, for every
// scale path it can be given, against the exact models of arith_reference.h.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "arith/arith_kernel_table.h"
#include "arith/arith_reference.h"
#include "arith/compare_bytes.h"
#include "arith/division.h"
#include "arith/division_vectors.h"
#include "arith/scaled_rows.h"
#include "arith/scaled_vectors.h"
#include "common/simd/simd_portable.h"
#include "support/best_kernels.h"
#include "support/guarded_image.h"

KELVOR_TEST_INSTALLS_BEST_KERNELS(kelvor::installArithKernels)

namespace {

using kelvor::DivCPlan;
using kelvor::ScalePath;
using kelvor::ScaleStep;
using testimg::GuardedImage;

// One column of the kernel table, under the name of its instruction set.
struct Isa {
    std::string name;
    kelvor::ArithKernels kernels;
};

// The kernels over the plain C++ vectors.
namespace portable {
using kelvor::Portable;
void add(const int16_t* a, int32_t as, const int16_t* b, int32_t bs, int16_t* d, int32_t ds, ImageSize r, ScaleStep s) {
    kelvor::vec::addRows16s<Portable>(a, as, b, bs, d, ds, r, s);
}
void sub(const int16_t* a, int32_t as, const int16_t* b, int32_t bs, int16_t* d, int32_t ds, ImageSize r, ScaleStep s) {
    kelvor::vec::subRows16s<Portable>(a, as, b, bs, d, ds, r, s);
}
void mul(const int16_t* a, int32_t as, const int16_t* b, int32_t bs, int16_t* d, int32_t ds, ImageSize r, ScaleStep s) {
    kelvor::vec::mulRows16s<Portable>(a, as, b, bs, d, ds, r, s);
}
void addConst(int16_t v, int16_t* d, int32_t ds, ImageSize r, ScaleStep s) {
    kelvor::vec::addConstRows16s<Portable>(v, d, ds, r, s);
}
void mulConst(int16_t v, int16_t* d, int32_t ds, ImageSize r, ScaleStep s) {
    kelvor::vec::mulConstRows16s<Portable>(v, d, ds, r, s);
}
void mulConst8u(uint8_t v, uint8_t* d, int32_t ds, ImageSize r, ScaleStep s) {
    kelvor::vec::mulConstRows8u<Portable>(v, d, ds, r, s);
}
Status div32f(const float* d, const float* n, float* q, int32_t w) { return kelvor::vec::div32fRow<Portable>(d, n, q, w); }
void divC(const DivCPlan& p, const int16_t* s, int16_t* d, int32_t w) {
    kelvor::vec::divC16sRow<Portable>(p, s, d, w);
}
void divCSaturate(int16_t v, const int16_t* s, int16_t* d, int32_t w) {
    kelvor::vec::mapRow16s<Portable>(s, d, w, kelvor::vec::SaturateBySign<Portable>{v < 0});
}
}  // namespace portable

// Every column this processor runs (baseline first), and the portable vectors, which stand in
// for SSE2 on other processors.
std::vector<Isa> isas() {
    std::vector<Isa> out;
    for (const auto& column : testisa::columnsOnThisProcessor())
        out.push_back({column.name, kelvor::arithKernelsFor(column.isa)});
    out.push_back({"portable",
                   {portable::add, portable::sub, portable::mul, portable::addConst, portable::mulConst,
                    portable::mulConst8u, portable::div32f, portable::divC, portable::divCSaturate}});
    return out;
}

void PrintTo(const Isa& isa, std::ostream* os) { *os << isa.name; }

class IsaKernels : public ::testing::TestWithParam<Isa> {
protected:
    const kelvor::ArithKernels& k() const { return GetParam().kernels; }
};

// Every step a kernel can be given, up to its operation's zero and sign bounds, with the scale
// factor that selects it.
struct Scaled {
    ScaleStep step;
    int32_t scaleFactor;
};
std::vector<Scaled> stepsUpTo(int32_t zeroBound, int32_t signBound) {
    std::vector<Scaled> out = {{{ScalePath::Exact, 0}, 0}, {{ScalePath::SignOnly, 0}, -signBound}};
    for (int32_t n = 1; n <= zeroBound; ++n) out.push_back({{ScalePath::RoundShift, n}, n});
    for (int32_t n = 1; n < signBound; ++n) out.push_back({{ScalePath::ShiftUp, n}, -n});
    return out;
}
std::string nameOf(const Scaled& s) { return "scaleFactor " + std::to_string(s.scaleFactor); }

// One row holding every 16-bit value once, then five more, at an odd address: the row ends in a
// partial vector for both register widths.
constexpr int32_t kAll16 = 65536 + 5;
int16_t sweep16(int32_t x) { return int16_t(uint16_t(uint32_t(x) + 32768u)); }

// --- Sfs kernels --------------------------------------------------------------------------------

using Op = int64_t (*)(int64_t, int64_t);

void checkZip(kelvor::ZipRows16s* kernel, Op op, int32_t zeroBound, int32_t signBound) {
    const int16_t partners[] = {0, 1, -1, 3, -7, 181, 255, -256, 16384, 32767, -32768, 12345};
    for (const Scaled& s : stepsUpTo(zeroBound, signBound)) {
        for (int16_t partner : partners) {
            SCOPED_TRACE(nameOf(s) + ", second operand " + std::to_string(partner));
            GuardedImage<int16_t> a(kAll16, 1, kAll16 * 2, 65, 0), b(kAll16, 1, kAll16 * 2, 67, 0);
            GuardedImage<int16_t> d(kAll16, 1, kAll16 * 2, 69, 0);
            a.fill([](int32_t x, int32_t) { return sweep16(x); });
            b.fill([partner](int32_t, int32_t) { return partner; });
            auto expected = d.snapshot();
            const ref::View<int16_t> out{expected.data() + 69, d.step()};
            for (int32_t x = 0; x < kAll16; ++x)
                out.set(x, 0, ref::scaleAndSaturate<int16_t>(op(a.get(x, 0), partner), s.scaleFactor));
            kernel(a.ptr(), a.step(), b.ptr(), b.step(), d.ptr(), d.step(), {kAll16, 1}, s.step);
            ASSERT_TRUE(testimg::sameBytes(d.snapshot(), expected, 69));
        }
    }
}

TEST_P(IsaKernels, AddEveryPixel) { checkZip(k().addRows16s, [](int64_t x, int64_t y) { return x + y; }, 16, 16); }
TEST_P(IsaKernels, SubEveryPixel) { checkZip(k().subRows16s, [](int64_t x, int64_t y) { return x - y; }, 16, 16); }
TEST_P(IsaKernels, MulEveryPixel) { checkZip(k().mulRows16s, [](int64_t x, int64_t y) { return x * y; }, 30, 15); }

TEST_P(IsaKernels, ConstantsEveryPixel) {
    const int16_t values[] = {1, -1, 2, 3, -3, 100, 181, -256, 16384, 32767, -32768};
    struct Kernel {
        kelvor::ConstRows16s* fn;
        Op op;
        int32_t zeroBound, signBound;
    };
    const Kernel kernels[] = {{k().addConstRows16s, [](int64_t x, int64_t v) { return x + v; }, 16, 16},
                              {k().mulConstRows16s, [](int64_t x, int64_t v) { return x * v; }, 30, 15}};
    for (const Kernel& k : kernels)
        for (const Scaled& s : stepsUpTo(k.zeroBound, k.signBound))
            for (int16_t value : values) {
                SCOPED_TRACE(nameOf(s) + ", value " + std::to_string(value));
                GuardedImage<int16_t> img(kAll16, 1, kAll16 * 2, 65, 0);
                img.fill([](int32_t x, int32_t) { return sweep16(x); });
                auto expected = img.snapshot();
                const ref::View<int16_t> out{expected.data() + 65, img.step()};
                for (int32_t x = 0; x < kAll16; ++x)
                    out.set(x, 0, ref::scaleAndSaturate<int16_t>(k.op(sweep16(x), value), s.scaleFactor));
                k.fn(value, img.ptr(), img.step(), {kAll16, 1}, s.step);
                ASSERT_TRUE(testimg::sameBytes(img.snapshot(), expected, 65));
            }
}

// Every pixel against every factor (0 excluded: the export fills the region itself).
TEST_P(IsaKernels, MulConst8uEveryPixelAndFactor) {
    constexpr int32_t kWidth = 256 + 37;
    for (const Scaled& s : stepsUpTo(16, 8))
        for (int32_t value = 1; value < 256; ++value) {
            GuardedImage<uint8_t> img(kWidth, 1, kWidth, 65, 0);
            img.fill([](int32_t x, int32_t) { return uint8_t(x); });
            auto expected = img.snapshot();
            for (int32_t x = 0; x < kWidth; ++x)
                expected[65 + size_t(x)] = ref::scaleAndSaturate<uint8_t>(int64_t(uint8_t(x)) * value, s.scaleFactor);
            k().mulConstRows8u(uint8_t(value), img.ptr(), img.step(), {kWidth, 1}, s.step);
            ASSERT_TRUE(testimg::sameBytes(img.snapshot(), expected, 65)) << nameOf(s) << ", value " << value;
        }
}

// Rows with odd steps and the source as the destination, for the two-image kernels: the
// partial vector of each row, and rows that meet themselves.
TEST_P(IsaKernels, RowsWithOddStepsAndTheSourceAsDestination) {
    std::mt19937 rng(99);
    for (int32_t width : {1, 7, 8, 9, 15, 16, 17, 31, 33, 100}) {
        const int32_t step = width * 2 + 3;
        GuardedImage<int16_t> img(width, 3, step, 65, 0);
        img.fillRandom(rng);
        auto expected = img.snapshot();
        const ref::View<int16_t> out{expected.data() + 65, step};
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const int64_t v = out.get(x, y);
                out.set(x, y, ref::scaleAndSaturate<int16_t>(v * v, 3));
            }
        k().mulRows16s(img.ptr(), step, img.ptr(), step, img.ptr(), step, {width, 3}, {ScalePath::RoundShift, 3});
        ASSERT_TRUE(testimg::sameBytes(img.snapshot(), expected, 65)) << "width " << width;
    }
}

// --- the constant division ----------------------------------------------------------------------

// Divisors of every kind the plan distinguishes: powers of two, odd values (single precision
// where the scale allows it), even values and odd ones with a positive scale (double precision,
// with ties), and the two divisors whose double products reach +-0.49999999999999994.
const int16_t kDivisors[] = {1,  -1,  2,   -2,  4096, -32768, 3,   -3,   7,     63,    -63,  65,    999,
                             -999, 32767, -32767, 6, -10, 210, -998, 998, 1000, 32766, -32766, 181, 12};
const int32_t kDivScales[] = {-30, -17, -16, -15, -8, -3, -2, -1, 0, 1, 2, 3, 8, 14, 15};

TEST_P(IsaKernels, ConstantDivisionEveryPixel) {
    int32_t halfwayPlans = 0;
    for (int16_t value : kDivisors)
        for (int32_t sf : kDivScales) {
            const DivCPlan plan = kelvor::planDivC(value, sf);
            halfwayPlans += plan.hasHalfUp + plan.hasHalfDown;
            GuardedImage<int16_t> img(kAll16, 1, kAll16 * 2, 65, 0);
            img.fill([](int32_t x, int32_t) { return sweep16(x); });
            auto expected = img.snapshot();
            const ref::View<int16_t> out{expected.data() + 65, img.step()};
            for (int32_t x = 0; x < kAll16; ++x) out.set(x, 0, ref::divC(sweep16(x), value, sf));
            k().divC16sRow(plan, img.ptr(), img.ptr(), kAll16);
            ASSERT_TRUE(testimg::sameBytes(img.snapshot(), expected, 65))
                << "value " << value << ", scaleFactor " << sf << ", kind " << int(plan.kind);
        }
    EXPECT_GE(halfwayPlans, 2) << "no plan moved a +-0.49999999999999994 product";
}

// The single-precision kind for every odd divisor below 64 in magnitude and a scale of 0 or
// below, where its margin is narrowest, and for odd divisors up to 32767 at scale 0.
TEST_P(IsaKernels, ConstantDivisionSinglePrecisionKind) {
    std::vector<std::pair<int16_t, int32_t>> calls;
    for (int32_t v = -63; v <= 63; v += 2)
        for (int32_t sf : {0, -1, -2, -5, -9, -16, -30}) calls.push_back({int16_t(v), sf});
    std::mt19937 rng(5);
    for (int i = 0; i < 64; ++i) calls.push_back({int16_t((rng() % 32768) | 1), 0});
    for (auto [value, sf] : calls) {
        const DivCPlan plan = kelvor::planDivC(value, sf);
        if (std::abs(value) != 1) {
            ASSERT_EQ(plan.kind, kelvor::DivCKind::Single) << value << " " << sf;
        }
        std::vector<int16_t> px(kAll16), expected(kAll16);
        for (int32_t x = 0; x < kAll16; ++x) {
            px[size_t(x)] = sweep16(x);
            expected[size_t(x)] = ref::divC(px[size_t(x)], value, sf);
        }
        k().divC16sRow(plan, px.data(), px.data(), kAll16);
        ASSERT_TRUE(px == expected) << "value " << value << ", scaleFactor " << sf;
    }
}

TEST_P(IsaKernels, ConstantDivisionSaturationBySign) {
    for (int16_t value : {int16_t(5), int16_t(-5)}) {
        std::vector<int16_t> px(kAll16);
        for (int32_t x = 0; x < kAll16; ++x) px[size_t(x)] = sweep16(x);
        k().divCSaturateRow(value, px.data(), px.data(), kAll16);
        for (int32_t x = 0; x < kAll16; ++x)
            ASSERT_EQ(px[size_t(x)], ref::divC(sweep16(x), value, -40)) << "pixel " << sweep16(x) << " / " << value;
    }
}

// --- the float division -------------------------------------------------------------------------

// Every pair of special and ordinary floats, each pair once in every lane position: rows of 75
// elements (two blocks of four 8-float vectors, then whole and partial vectors) whose pair sits
// at each offset in turn.
TEST_P(IsaKernels, FloatDivisionSpecialPairs) {
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {0.0f, -0.0f, 1.0f, -3.5f, 1e-45f, -1e-40f, 3e38f, inf, -inf,
                            std::numeric_limits<float>::quiet_NaN(), std::bit_cast<float>(0xFFC12345u),
                            std::bit_cast<float>(0x7FA00001u)};
    constexpr int32_t kWidth = 75;
    for (float d : values)
        for (float n : values)
            for (int32_t at = 0; at < kWidth; ++at) {
                std::vector<float> divisor(kWidth, 2.0f), dividend(kWidth, 1.0f), dst(kWidth);
                divisor[size_t(at)] = d;
                dividend[size_t(at)] = n;
                const Status s = k().div32fRow(divisor.data(), dividend.data(), dst.data(), kWidth);
                const bool zero = d == 0.0f || std::isnan(d);
                ASSERT_EQ(s, zero ? StatusDivideByZeroWarning : StatusOk);
                for (int32_t i = 0; i < kWidth; ++i) {
                    const float expect = i == at ? ref::div32f(n, d) : 0.5f;
                    const uint32_t got = std::bit_cast<uint32_t>(dst[size_t(i)]);
                    if (std::isnan(expect) && !zero) {
                        ASSERT_TRUE(std::isnan(dst[size_t(i)])) << n << " / " << d;  // IEEE leaves the payload open
                    } else {
                        ASSERT_EQ(got, std::bit_cast<uint32_t>(expect)) << n << " / " << d << " at " << at;
                    }
                }
            }
}

// The divisor row being the destination row, and the dividend row being it: with a zero divisor
// the kernel must still see the divisors it is overwriting.
TEST_P(IsaKernels, FloatDivisionSharedRows) {
    constexpr int32_t kWidth = 21;
    std::vector<float> a(kWidth), b(kWidth);
    for (int32_t i = 0; i < kWidth; ++i) {
        a[size_t(i)] = i % 5 == 0 ? 0.0f : float(i) - 10.5f;
        b[size_t(i)] = float(3 * i) - 7.0f;
    }
    std::vector<float> expectA(kWidth), expectB(kWidth);
    for (int32_t i = 0; i < kWidth; ++i) {
        expectA[size_t(i)] = ref::div32f(b[size_t(i)], a[size_t(i)]);  // divisor a, result into a
        expectB[size_t(i)] = ref::div32f(b[size_t(i)], a[size_t(i)]);  // divisor a, result into b
    }
    std::vector<float> intoA = a, intoB = b;
    EXPECT_EQ(k().div32fRow(intoA.data(), b.data(), intoA.data(), kWidth), StatusDivideByZeroWarning);
    EXPECT_EQ(k().div32fRow(a.data(), intoB.data(), intoB.data(), kWidth), StatusDivideByZeroWarning);
    for (int32_t i = 0; i < kWidth; ++i) {
        EXPECT_EQ(std::bit_cast<uint32_t>(intoA[size_t(i)]), std::bit_cast<uint32_t>(expectA[size_t(i)])) << i;
        EXPECT_EQ(std::bit_cast<uint32_t>(intoB[size_t(i)]), std::bit_cast<uint32_t>(expectB[size_t(i)])) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, IsaKernels, ::testing::ValuesIn(isas()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
