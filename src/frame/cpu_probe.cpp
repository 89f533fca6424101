// The only code that touches the processor: the identification-flag toggle (bit 21 of the
// flags register) and leaves 0 and 1 of CPUID.
#include "dispatch.h"
#include "frame/isa_support.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace kelvor {
namespace {

#if defined(__i386__) || defined(__x86_64__)
// Flip the identification flag, read the flags back, restore them. The flag only changes on
// processors that implement CPUID (every x86-64 one does). The compiler's flags builtins keep
// the pushes and pops clear of the stack's red zone.
#if defined(__x86_64__)
using FlagsWord = unsigned long long;
inline FlagsWord readFlags() { return __builtin_ia32_readeflags_u64(); }
inline void writeFlags(FlagsWord f) { __builtin_ia32_writeeflags_u64(f); }
#else
using FlagsWord = unsigned int;
inline FlagsWord readFlags() { return __builtin_ia32_readeflags_u32(); }
inline void writeFlags(FlagsWord f) { __builtin_ia32_writeeflags_u32(f); }
#endif
constexpr FlagsWord kIdFlag = FlagsWord{1} << 21;

bool idFlagToggles() {
    const FlagsWord before = readFlags();
    writeFlags(before ^ kIdFlag);
    const FlagsWord after = readFlags();
    writeFlags(before);
    return ((before ^ after) & kIdFlag) != 0;
}
#endif

}  // namespace

CpuidRegs probeCpuid() {
    CpuidRegs regs;
#if defined(__i386__) || defined(__x86_64__)
    if (!idFlagToggles()) return regs;
    regs.hasCpuid = true;
    unsigned a, b, c, d;
    __cpuid(0, a, b, c, d);
    regs.vendorEbx = b;
    regs.vendorEdx = d;
    regs.vendorEcx = c;
    __cpuid(1, a, b, c, d);
    regs.eax = a;
    regs.ebx = b;
    regs.ecx = c;
    regs.edx = d;
#endif
    return regs;
}

IsaRegs probeIsaRegs() {
    IsaRegs regs;
#if defined(__i386__) || defined(__x86_64__)
    if (!idFlagToggles()) return regs;
    regs.hasCpuid = true;
    unsigned a, b, c, d;
    __cpuid(0, a, b, c, d);
    regs.maxLeaf = a;
    if (regs.maxLeaf < 1) return regs;
    __cpuid(1, a, b, c, d);
    regs.leaf1Ecx = c;
    regs.leaf1Edx = d;
    if (regs.maxLeaf >= 7) {
        __cpuid_count(7, 0, a, b, c, d);
        regs.leaf7Ebx = b;
    }
    // XGETBV exists only where the operating system has enabled XSAVE (OSXSAVE, leaf 1 ECX 27).
    if ((regs.leaf1Ecx >> 27) & 1u) {
        unsigned lo, hi;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        regs.xcr0 = lo;
    }
#endif
    return regs;
}

IsaSupport detectIsaSupport() {
    IsaSupport isa = isaSupportFromRegs(probeIsaRegs());
    if (!KELVOR_AVX2_BUILT) isa.avx2 = isa.fma = false;
#if defined(__aarch64__)
    isa.neon = true;  // Advanced SIMD is part of every 64-bit ARM processor
#endif
    return isa;
}

}  // namespace kelvor
