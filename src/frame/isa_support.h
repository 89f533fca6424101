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
// not a choice; on other processors the x86 flags are false and the portable versions are the
// baseline.
struct IsaSupport {
    bool ssse3 = false;
    bool sse41 = false; // no column of its own: part of what the AVX2 column needs
    bool avx2 = false;  // AVX2 with the operating system saving the YMM registers
    bool fma = false;   // AVX2 and FMA; only for kernels whose fused products are proven exact
    bool neon = false;  // the 128-bit Advanced SIMD of every 64-bit ARM processor
};

// The columns of the kernel tables, lowest first: a column's name and the instruction sets its
// versions need. A table fills its columns in this order (common/kernel_table.h); the tests and
// benchmarks take their columns from this list.
struct IsaColumn {
    const char* name;
    IsaSupport needs;
};
inline constexpr IsaColumn kIsaColumns[] = {
    {"baseline", {}},
    {"ssse3", {.ssse3 = true}},
    {"avx2", {.ssse3 = true, .sse41 = true, .avx2 = true}},
    {"avx2fma", {.ssse3 = true, .sse41 = true, .avx2 = true, .fma = true}},
    {"neon", {.neon = true}},
};

// Whether a processor that supports `have` runs the versions that need `needs`.
constexpr bool runsColumn(const IsaSupport& have, const IsaSupport& needs) {
    return (have.ssse3 || !needs.ssse3) && (have.sse41 || !needs.sse41) && (have.avx2 || !needs.avx2) &&
           (have.fma || !needs.fma) && (have.neon || !needs.neon);
}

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
