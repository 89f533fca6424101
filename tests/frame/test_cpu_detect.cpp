// Processor type and class from made-up identification registers, one row per processor kind.
#include <gtest/gtest.h>

#include "frame/dispatch.h"
#include "support/test_names.h"

namespace {

using kelvor::CpuidRegs;

constexpr uint32_t kMmx = 1u << 23, kSse = 1u << 25, kSse2 = 1u << 26, kHtt = 1u << 28;
constexpr uint32_t kSse3 = 1u << 0;

CpuidRegs varno(uint32_t family, uint32_t edx, uint32_t ecx = 0, uint32_t logical = 1) {
    CpuidRegs r;
    r.hasCpuid = true;
    r.vendorEbx = 0x756E6547;  // "Genu"
    r.vendorEdx = 0x56656E69;  // "ineV"
    r.vendorEcx = 0x6F6E7261;  // "arno"
    r.eax = family << 8;
    r.ebx = logical << 16;
    r.ecx = ecx;
    r.edx = edx;
    return r;
}

struct TypeCase {
    const char* what;
    CpuidRegs regs;
    int type;
    int cpuClass;
};

CpuidRegs withoutCpuid() { return CpuidRegs{}; }
CpuidRegs otherVendor() {
    CpuidRegs r = varno(6, kSse2);
    r.vendorEcx = 0x6C65746E;  // "ntel": some other maker
    return r;
}
CpuidRegs extendedFamilyIgnored() {
    CpuidRegs r = varno(15, kSse2, kSse3);
    r.eax |= 0x0FF00000;  // extended family bits must not matter
    return r;
}

const TypeCase kTypeCases[] = {
    {"no identification instruction", withoutCpuid(), 0, 0},
    {"other vendor", otherVendor(), 0, 0},
    {"family 4", varno(4, kMmx), 0, 0},
    {"family 5 without MMX", varno(5, 0), 1, 0},
    {"family 5 with MMX", varno(5, kMmx), 2, 0},
    {"family 6 bare", varno(6, 0), 3, 0},
    {"family 6 MMX", varno(6, kMmx), 4, 1},
    {"family 6 SSE", varno(6, kMmx | kSse), 5, 2},
    {"family 6 SSE2", varno(6, kMmx | kSse | kSse2), 6, 3},
    {"family 6 SSE2 without MMX", varno(6, kSse2), 6, 3},
    {"family 7", varno(7, kMmx | kSse | kSse2), 16, 0},
    {"family 15 without SSE2", varno(15, kMmx | kSse), 17, 0},
    {"family 15 SSE2", varno(15, kSse2), 6, 3},
    {"family 15 SSE2, HTT flag but one logical", varno(15, kSse2 | kHtt, 0, 1), 6, 3},
    {"family 15 SSE2 multi-threading", varno(15, kSse2 | kHtt, 0, 2), 7, 3},
    {"family 15 logical count without HTT flag", varno(15, kSse2, 0, 8), 6, 3},
    {"family 15 SSE3", varno(15, kSse2 | kHtt, kSse3, 2), 8, 3},
    {"extended family ignored", extendedFamilyIgnored(), 8, 3},
};

class CpuType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(CpuType, ClassifiesTheRegisters) {
    const TypeCase& c = GetParam();
    EXPECT_EQ(kelvor::cpuTypeFromRegs(c.regs), c.type) << c.what;
    EXPECT_EQ(kelvor::cpuClassFromType(kelvor::cpuTypeFromRegs(c.regs)), c.cpuClass) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Detection, CpuType, ::testing::ValuesIn(kTypeCases),
                         [](const auto& info) { return testnames::ofCase(kTypeCases, info.index); });

TEST(CpuClass, EveryType) {
    const int expected[18] = {0, 0, 0, 0, 1, 2, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int t = 0; t < 18; ++t) EXPECT_EQ(kelvor::cpuClassFromType(t), expected[t]) << "type " << t;
}

TEST(CpuProbe, ThisMachineHasTheInstruction) {
#if defined(__i386__) || defined(__x86_64__)
    const CpuidRegs r = kelvor::probeCpuid();
    EXPECT_TRUE(r.hasCpuid);
    EXPECT_NE(r.vendorEbx, 0u);
#else
    GTEST_SKIP() << "not an x86 processor";
#endif
}

}  // namespace
