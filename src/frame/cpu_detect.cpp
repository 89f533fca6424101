// Processor type and class from the identification registers. Only the base family field
// (leaf 1 EAX bits 8..11) is used: the extended family is deliberately ignored.
#include "dispatch.h"

namespace kelvor {
namespace {

// "GenuineVarno" as leaf 0 returns it: four little-endian characters each in EBX, EDX, ECX.
constexpr uint32_t fourChars(const char* s) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}
constexpr uint32_t kVendorEbx = fourChars("Genu");
constexpr uint32_t kVendorEdx = fourChars("ineV");
constexpr uint32_t kVendorEcx = fourChars("arno");

constexpr bool bit(uint32_t reg, int n) { return (reg >> n) & 1u; }

}  // namespace

CpuType cpuTypeFromRegs(const CpuidRegs& r) {
    if (!r.hasCpuid) return CpuType::Unidentified;
    if (r.vendorEbx != kVendorEbx || r.vendorEdx != kVendorEdx || r.vendorEcx != kVendorEcx)
        return CpuType::Unidentified;

    const uint32_t family = (r.eax >> 8) & 0xF;
    const bool mmx = bit(r.edx, 23);
    const bool sse = bit(r.edx, 25);
    const bool sse2 = bit(r.edx, 26);
    const bool sse3 = bit(r.ecx, 0);
    const uint32_t logicalCount = (r.ebx >> 16) & 0xFF;
    const bool multiThreading = bit(r.edx, 28) && logicalCount > 1;

    switch (family) {
    case 7: return CpuType::Family7;
    case 15:
        if (!sse2) return CpuType::Family15WithoutSse2;
        if (sse3) return CpuType::Family15Sse3;
        return multiThreading ? CpuType::Family15MultiThreading : CpuType::Sse2;
    case 5: return mmx ? CpuType::Family5Mmx : CpuType::Family5;
    case 6:
        if (sse2) return CpuType::Sse2;
        if (sse) return CpuType::Family6Sse;
        return mmx ? CpuType::Family6Mmx : CpuType::Family6;
    default: return CpuType::Unidentified;
    }
}

int cpuClassFromType(int cpuType) {
    switch (cpuType) {
    case int(CpuType::Family6Mmx): return 1;
    case int(CpuType::Family6Sse): return 2;
    case int(CpuType::Sse2): case int(CpuType::Family15MultiThreading): case int(CpuType::Family15Sse3): return 3;
    default: return 0;  // 0..3, the odd families 16 and 17, and every other value
    }
}

}  // namespace kelvor
