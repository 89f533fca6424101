// Processor type and class from made-up identification registers, one row per processor kind.
#include <gtest/gtest.h>

#include "frame/dispatch.h"
#include "support/test_names.h"

namespace {

using kelvor::CpuidRegs;
using T = kelvor::CpuType;

// The documented type numbers.
static_assert(int(T::Unidentified) == 0 && int(T::Family5) == 1 && int(T::Family5Mmx) == 2 && int(T::Family6) == 3 &&
              int(T::Family6Mmx) == 4 && int(T::Family6Sse) == 5 && int(T::Sse2) == 6 &&
              int(T::Family15MultiThreading) == 7 && int(T::Family15Sse3) == 8 && int(T::Family7) == 16 &&
              int(T::Family15WithoutSse2) == 17);

constexpr uint32_t kMmx = 1u << 23, kSse = 1u << 25, kSse2 = 1u << 26, kHtt = 1u << 28;
// This flag is read from ECX, unlike the EDX flags above, so it belongs in the third argument of
// varno and not in the second.
constexpr uint32_t kSse3 = 1u << 0;

CpuidRegs varno(uint32_t family, uint32_t edx, uint32_t ecx = 0, uint32_t logical = 1) {
    CpuidRegs r;
    r.hasCpuid = true;
    // The vendor text runs through EBX, EDX and ECX in that order, lowest byte first: the low byte
    // 0x47 is the G.
    r.vendorEbx = 0x756E6547;  // "Genu"
    r.vendorEdx = 0x56656E69;  // "ineV"
    r.vendorEcx = 0x6F6E7261;  // "arno"
    // The family sits in bits 8 to 11, so family 15 gives 0xF00. The logical processor count
    // starts at bit 16 of EBX, so a count of 2 gives 0x20000.
    r.eax = family << 8;
    r.ebx = logical << 16;
    r.ecx = ecx;
    r.edx = edx;
    return r;
}

struct TypeCase {
    const char* what;
    CpuidRegs regs;
    T type;
    int cpuClass;
};

CpuidRegs withoutCpuid() { return CpuidRegs{}; }
CpuidRegs otherVendor() {
    CpuidRegs r = varno(6, kSse2);
    // Only the last of the three words differs, so a check that stopped after EBX or EDX would
    // wrongly accept this vendor.
    r.vendorEcx = 0x6C65746E;  // "ntel": some other maker
    return r;
}
CpuidRegs extendedFamilyIgnored() {
    CpuidRegs r = varno(15, kSse2, kSse3);
    // Sets bits 20 to 27 and leaves the base family at 15. Code that added the extended family
    // would get 15 + 255 = 270 and miss the family 15 cases.
    r.eax |= 0x0FF00000;  // extended family bits must not matter
    return r;
}

// Multi-threading needs both the HTT flag and a count above one, so the rows vary each alone. The
// SSE3 row has both as well and must still come out as Family15Sse3, which shows that SSE3 takes
// precedence.
const TypeCase kTypeCases[] = {
    {"no identification instruction", withoutCpuid(), T::Unidentified, 0},
    {"other vendor", otherVendor(), T::Unidentified, 0},
    {"family 4", varno(4, kMmx), T::Unidentified, 0},
    {"family 5 without MMX", varno(5, 0), T::Family5, 0},
    {"family 5 with MMX", varno(5, kMmx), T::Family5Mmx, 0},
    {"family 6 bare", varno(6, 0), T::Family6, 0},
    {"family 6 MMX", varno(6, kMmx), T::Family6Mmx, 1},
    {"family 6 SSE", varno(6, kMmx | kSse), T::Family6Sse, 2},
    {"family 6 SSE2", varno(6, kMmx | kSse | kSse2), T::Sse2, 3},
    {"family 6 SSE2 without MMX", varno(6, kSse2), T::Sse2, 3},
    {"family 7", varno(7, kMmx | kSse | kSse2), T::Family7, 0},
    {"family 15 without SSE2", varno(15, kMmx | kSse), T::Family15WithoutSse2, 0},
    {"family 15 SSE2", varno(15, kSse2), T::Sse2, 3},
    {"family 15 SSE2, HTT flag but one logical", varno(15, kSse2 | kHtt, 0, 1), T::Sse2, 3},
    {"family 15 SSE2 multi-threading", varno(15, kSse2 | kHtt, 0, 2), T::Family15MultiThreading, 3},
    {"family 15 logical count without HTT flag", varno(15, kSse2, 0, 8), T::Sse2, 3},
    {"family 15 SSE3", varno(15, kSse2 | kHtt, kSse3, 2), T::Family15Sse3, 3},
    {"extended family ignored", extendedFamilyIgnored(), T::Family15Sse3, 3},
};

class CpuType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(CpuType, ClassifiesTheRegisters) {
    const TypeCase& c = GetParam();
    EXPECT_EQ(int(kelvor::cpuTypeFromRegs(c.regs)), int(c.type)) << c.what;
    // The class is derived from the computed type, not from the expected one, so this checks the
    // two functions chained together.
    EXPECT_EQ(kelvor::cpuClassFromType(kelvor::cpuTypeFromRegs(c.regs)), c.cpuClass) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Detection, CpuType, ::testing::ValuesIn(kTypeCases),
                         [](const auto& info) { return testnames::ofCase(kTypeCases, info.index); });

TEST(CpuClass, EveryType) {
    // The index is the type number: 4 gives class 1, 5 gives class 2, and 6 to 8 give class 3.
    // Numbers 9 to 15 have no name in the assertion above but must still map to class 0.
    const int expected[18] = {0, 0, 0, 0, 1, 2, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int t = 0; t < 18; ++t) EXPECT_EQ(kelvor::cpuClassFromType(t), expected[t]) << "type " << t;
}

TEST(CpuProbe, ThisMachineHasTheInstruction) {
#if defined(__i386__) || defined(__x86_64__)
    const CpuidRegs r = kelvor::probeCpuid();
    EXPECT_TRUE(r.hasCpuid);
    // Any processor may run this, so the test asks only for a nonzero vendor word, not a
    // particular vendor.
    EXPECT_NE(r.vendorEbx, 0u);
#else
    GTEST_SKIP() << "not an x86 processor";
#endif
}

}  // namespace
