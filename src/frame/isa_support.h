// Which kernel versions this processor can run. The library's own table of kernel versions
// (each subsystem's `*_kernel_table`) starts out holding the baseline versions and is upgraded
// once, during the load notification, right after the dispatch table is bound. This changes no
// result: every version of a kernel gives the same bytes for every input, and the dispatch table
// still binds the generic variant of every export; the versions live inside it.
//
// The choice is a pure function of the identification registers, so tests run it on made-up
// values; probeIsaRegs() only reads them.
#pragma once

#include <cstdint>

#include "common/kernel_versions.h"

namespace kelvor {

// Register words the choice depends on.
struct IsaRegs {
    bool hasCpuid = false;
    uint32_t maxLeaf = 0;   // leaf 0 EAX: the highest standard leaf
    uint32_t leaf1Ecx = 0;  // SSSE3 bit 9, SSE4.1 bit 19, FMA bit 12, OSXSAVE bit 27, AVX bit 28
    uint32_t leaf1Edx = 0;  // SSE2 bit 26
    uint32_t leaf7Ebx = 0;  // leaf 7 sub-leaf 0: AVX2 bit 5 (read only when maxLeaf >= 7)
    uint32_t xcr0 = 0;      // XGETBV(0), low word: XMM state bit 1, YMM state bit 2 (only with OSXSAVE)
};

// Instruction sets a kernel version may use. SSE2 is the baseline of every x86 build, so it is
// not a choice; on other processors every flag is false and the portable versions run.
struct IsaSupport {
    bool ssse3 = false;
    bool sse41 = false;
    bool avx2 = false;  // AVX2 with the operating system saving the YMM registers
    bool fma = false;   // AVX2 and FMA; only for kernels whose fused products are proven exact
};

IsaSupport isaSupportFromRegs(const IsaRegs& regs);

// Reads the real processor (x86 only; elsewhere an empty set of registers).
IsaRegs probeIsaRegs();

// What this processor allows among the versions this build contains: the probe's registers
// through isaSupportFromRegs, without AVX2 and FMA where the build leaves them out (cmake
// KELVOR_AVX2). The load hooks install exactly this.
IsaSupport detectIsaSupport();

// Upgrades every subsystem's kernel table to the best versions `isa` allows (kernel_install.cpp:
// only in the shipped library and the tests that link every subsystem).
void installKernelVersions(const IsaSupport& isa);

}  // namespace kelvor
