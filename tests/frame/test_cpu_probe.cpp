// The probe against the processor it runs on. The kernel choice is tested on made-up registers
// (test_isa_support.cpp); this checks that the registers the probe reads are the right ones, by
// comparing them with the compiler's own feature check (__builtin_cpu_supports, libgcc's
// independent reading of the same leaves and of XCR0). A probe that reads a wrong word would
// otherwise switch off every version it should choose, and with them the tests that compare those
// versions, without any test failing.
//
// Under an emulator (qemu-user, Wine) both run on the same emulated or real processor, so they
// must agree there too; the CI legs on emulated processor models rely on it.
#include <gtest/gtest.h>

#include <cstdio>

#include "frame/isa_support.h"

namespace {

#if defined(__i386__) || defined(__x86_64__)

constexpr bool bit(uint32_t word, int n) { return ((word >> n) & 1u) != 0; }

// The compiler's answer for every flag the kernel tables read (SSE4.1 as well, since the choice
// of AVX2 depends on it). AVX, AVX2 and FMA include the operating system saving the YMM registers.
struct CompilerFlags {
    bool sse2, ssse3, sse41, avx, avx2, fma;
};

CompilerFlags compilerFlags() {
    __builtin_cpu_init();
    return {__builtin_cpu_supports("sse2") != 0, __builtin_cpu_supports("ssse3") != 0,
            __builtin_cpu_supports("sse4.1") != 0, __builtin_cpu_supports("avx") != 0,
            __builtin_cpu_supports("avx2") != 0, __builtin_cpu_supports("fma") != 0};
}

TEST(CpuProbe, RegistersAgreeWithTheCompilersFeatureCheck) {
    const kelvor::IsaRegs regs = kelvor::probeIsaRegs();
    const CompilerFlags cc = compilerFlags();
    ASSERT_TRUE(regs.hasCpuid);
    ASSERT_GE(regs.maxLeaf, 1u);
    const bool osSavesYmm = bit(regs.leaf1Ecx, 27) && (regs.xcr0 & 0x6u) == 0x6u;
    const struct {
        const char* flag;
        bool probe, compiler;
    } rows[] = {
        {"sse2 (leaf 1 EDX bit 26)", bit(regs.leaf1Edx, 26), cc.sse2},
        {"ssse3 (leaf 1 ECX bit 9)", bit(regs.leaf1Ecx, 9), cc.ssse3},
        {"sse4.1 (leaf 1 ECX bit 19)", bit(regs.leaf1Ecx, 19), cc.sse41},
        {"avx (leaf 1 ECX bit 28, YMM saved)", bit(regs.leaf1Ecx, 28) && osSavesYmm, cc.avx},
        {"fma (leaf 1 ECX bit 12, YMM saved)", bit(regs.leaf1Ecx, 12) && osSavesYmm, cc.fma},
        {"avx2 (leaf 7 EBX bit 5, YMM saved)", regs.maxLeaf >= 7 && bit(regs.leaf7Ebx, 5) && osSavesYmm, cc.avx2},
    };
    for (const auto& r : rows) EXPECT_EQ(r.probe, r.compiler) << r.flag;
}

TEST(CpuProbe, ChoiceAgreesWithTheCompilersFeatureCheck) {
    const CompilerFlags cc = compilerFlags();
    // The choice's own rules (each set needs the narrower ones), from the compiler's flags.
    kelvor::IsaSupport expected;
    expected.ssse3 = cc.sse2 && cc.ssse3;
    expected.sse41 = expected.ssse3 && cc.sse41;
    expected.avx2 = expected.sse41 && cc.avx && cc.avx2;
    expected.fma = expected.avx2 && cc.fma;

    const kelvor::IsaSupport probed = kelvor::isaSupportFromRegs(kelvor::probeIsaRegs());
    EXPECT_EQ(probed.ssse3, expected.ssse3) << "ssse3";
    EXPECT_EQ(probed.sse41, expected.sse41) << "sse4.1";
    EXPECT_EQ(probed.avx2, expected.avx2) << "avx2";
    EXPECT_EQ(probed.fma, expected.fma) << "fma";

    // What the load hooks install: the same, less what this build leaves out.
    const kelvor::IsaSupport installed = kelvor::detectIsaSupport();
    EXPECT_EQ(installed.ssse3, expected.ssse3) << "ssse3";
    EXPECT_EQ(installed.sse41, expected.sse41) << "sse4.1";
    EXPECT_EQ(installed.avx2, KELVOR_AVX2_BUILT && expected.avx2) << "avx2";
    EXPECT_EQ(installed.fma, KELVOR_AVX2_BUILT && expected.fma) << "fma";

    // One line for the CI legs on emulated processors, which check that the model they asked for
    // is the one the library sees.
    std::printf("kernel choice: ssse3 %d sse4.1 %d avx2 %d fma %d\n", int(installed.ssse3), int(installed.sse41),
                int(installed.avx2), int(installed.fma));
}

#else

// Elsewhere there is nothing to read and only the portable versions exist.
TEST(CpuProbe, OtherProcessorsChooseThePortableVersions) {
    EXPECT_FALSE(kelvor::probeIsaRegs().hasCpuid);
    const kelvor::IsaSupport isa = kelvor::detectIsaSupport();
    EXPECT_FALSE(isa.ssse3 || isa.sse41 || isa.avx2 || isa.fma);
}

#endif

}  // namespace
