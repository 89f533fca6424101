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

int cpuTypeFromRegs(const CpuidRegs& r) {
    if (!r.hasCpuid) return 0;
    if (r.vendorEbx != kVendorEbx || r.vendorEdx != kVendorEdx || r.vendorEcx != kVendorEcx) return 0;

    const uint32_t family = (r.eax >> 8) & 0xF;
    const bool mmx = bit(r.edx, 23);
    const bool sse = bit(r.edx, 25);
    const bool sse2 = bit(r.edx, 26);
    const bool sse3 = bit(r.ecx, 0);
    const uint32_t logicalCount = (r.ebx >> 16) & 0xFF;
    const bool multiThreading = bit(r.edx, 28) && logicalCount > 1;

    switch (family) {
    case 7: return 16;
    case 15:
        if (!sse2) return 17;
        if (sse3) return 8;
        return multiThreading ? 7 : 6;
    case 5: return mmx ? 2 : 1;
    case 6:
        if (sse2) return 6;
        if (sse) return 5;
        return mmx ? 4 : 3;
    default: return 0;
    }
}

int cpuClassFromType(int cpuType) {
    switch (cpuType) {
    case 4: return 1;
    case 5: return 2;
    case 6: case 7: case 8: return 3;
    default: return 0;  // 0..3 and the odd families 16, 17
    }
}

}  // namespace kelvor
