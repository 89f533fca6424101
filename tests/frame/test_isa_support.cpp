// The choice of kernel versions from made-up identification registers: every bit the choice
// reads, and each condition that must hold for AVX2 (the operating system saving YMM state,
// leaf 7 present) failing alone.
#include <gtest/gtest.h>

#include "frame/isa_support.h"

namespace {

using kelvor::IsaRegs;

// This flag is read from EDX of leaf 1, the next group from ECX of leaf 1, and kAvx2 from EBX of
// leaf 7.
constexpr uint32_t kSse2 = 1u << 26;
constexpr uint32_t kSsse3 = 1u << 9, kFma = 1u << 12, kSse41 = 1u << 19, kOsxsave = 1u << 27, kAvx = 1u << 28;
constexpr uint32_t kAvx2 = 1u << 5;
// XCR0 bit 1 stands for XMM state and bit 2 for YMM state; the rows with 0x2 and 0x4 each leave
// one of them out.
constexpr uint32_t kXmmYmm = 0x6;

// SSE2 is present by default, so a row must pass 0 as the last argument to remove it.
IsaRegs regs(uint32_t maxLeaf, uint32_t ecx, uint32_t leaf7Ebx = 0, uint32_t xcr0 = 0, uint32_t edx = kSse2) {
    IsaRegs r;
    r.hasCpuid = true;
    r.maxLeaf = maxLeaf;
    r.leaf1Ecx = ecx;
    r.leaf1Edx = edx;
    r.leaf7Ebx = leaf7Ebx;
    r.xcr0 = xcr0;
    return r;
}

// The rows clear single bits from this full set, so each refusal can be traced to the one
// condition that is absent.
constexpr uint32_t kAllLeaf1 = kSsse3 | kSse41 | kOsxsave | kAvx | kFma;

struct IsaCase {
    const char* what;
    IsaRegs regs;
    bool ssse3, sse41, avx2, fma;
};

// Flags from a leaf above maxLeaf must be ignored even when set: with maximum 6 the AVX2 bit does
// not count, and with maximum 0 the leaf 1 flags do not count either.
const IsaCase kCases[] = {
    {"no identification instruction", IsaRegs{}, false, false, false, false},
    {"SSE2 only", regs(1, 0), false, false, false, false},
    {"no SSE2: nothing wider either", regs(7, kAllLeaf1, kAvx2, kXmmYmm, 0), false, false, false, false},
    {"SSSE3", regs(1, kSsse3), true, false, false, false},
    {"SSE4.1 without SSSE3 is not used", regs(1, kSse41), false, false, false, false},
    {"SSE4.1", regs(1, kSsse3 | kSse41), true, true, false, false},
    {"everything", regs(7, kAllLeaf1, kAvx2, kXmmYmm), true, true, true, true},
    {"everything but FMA", regs(7, kAllLeaf1 & ~kFma, kAvx2, kXmmYmm), true, true, true, false},
    {"leaf 7 beyond the maximum leaf", regs(6, kAllLeaf1, kAvx2, kXmmYmm), true, true, false, false},
    {"no AVX2 bit", regs(7, kAllLeaf1, 0, kXmmYmm), true, true, false, false},
    {"no AVX bit", regs(7, kAllLeaf1 & ~kAvx, kAvx2, kXmmYmm), true, true, false, false},
    {"system does not save YMM", regs(7, kAllLeaf1, kAvx2, 0x2), true, true, false, false},
    {"system does not save XMM", regs(7, kAllLeaf1, kAvx2, 0x4), true, true, false, false},
    {"no OSXSAVE: XCR0 is not trusted", regs(7, kAllLeaf1 & ~kOsxsave, kAvx2, kXmmYmm), true, true, false, false},
    {"FMA bit without AVX2 is not used", regs(7, kAllLeaf1, 0, kXmmYmm), true, true, false, false},
    {"maximum leaf 0", regs(0, kAllLeaf1, kAvx2, kXmmYmm), false, false, false, false},
};

TEST(IsaSupport, ChoiceFromRegisters) {
    for (const IsaCase& c : kCases) {
        const kelvor::IsaSupport isa = kelvor::isaSupportFromRegs(c.regs);
        EXPECT_EQ(isa.ssse3, c.ssse3) << c.what;
        EXPECT_EQ(isa.sse41, c.sse41) << c.what;
        EXPECT_EQ(isa.avx2, c.avx2) << c.what;
        EXPECT_EQ(isa.fma, c.fma) << c.what;
    }
}

TEST(IsaSupport, BuildWithoutAvx2NeverInstallsIt) {
    const kelvor::IsaSupport isa = kelvor::detectIsaSupport();
    // The macro is used as an ordinary expression, so it must be defined as a value in every
    // build, 0 included.
    if (!KELVOR_AVX2_BUILT) {
        EXPECT_FALSE(isa.avx2 || isa.fma);
    }
    // FMA implies AVX2; this must hold on any machine and in either build.
    EXPECT_TRUE(!isa.fma || isa.avx2);
}

}  // namespace
