// The pure choice of kernel versions from the identification registers.
#include "frame/isa_support.h"

namespace kelvor {
namespace {

constexpr bool bit(uint32_t word, int n) { return ((word >> n) & 1u) != 0; }

}  // namespace

IsaSupport isaSupportFromRegs(const IsaRegs& regs) {
    IsaSupport isa;
    if (!regs.hasCpuid || regs.maxLeaf < 1 || !bit(regs.leaf1Edx, 26)) return isa;
    isa.ssse3 = bit(regs.leaf1Ecx, 9);
    isa.sse41 = isa.ssse3 && bit(regs.leaf1Ecx, 19);
    // AVX needs the processor (leaf 1 AVX) and the operating system: OSXSAVE says XGETBV
    // exists, and XCR0 bits 1 and 2 say the XMM and YMM halves are saved on a context switch.
    // Without them the YMM registers are unusable even where the processor has them.
    const bool osSavesYmm = bit(regs.leaf1Ecx, 27) && (regs.xcr0 & 0x6u) == 0x6u;
    const bool avx = osSavesYmm && bit(regs.leaf1Ecx, 28);
    const bool avx2Flag = regs.maxLeaf >= 7 && bit(regs.leaf7Ebx, 5);
    isa.avx2 = isa.sse41 && avx && avx2Flag;
    isa.fma = isa.avx2 && bit(regs.leaf1Ecx, 12);
    return isa;
}

}  // namespace kelvor
