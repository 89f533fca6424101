// Load-time binding of the exports: the dispatch table's shape, processor classification, the
// waterfall of variants per class and the binder. Everything here except probeCpuid() is a pure
// function of its arguments, so tests run it on synthetic tables and made-up registers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "frame/export_list.h"

namespace kelvor {

using AnyFn = void (*)();  // every slot and variant is stored as this type and cast back exactly
template <typename Fn> inline AnyFn asAny(Fn* fn) { return reinterpret_cast<AnyFn>(fn); }

inline constexpr int kVariantCount = 4;
// One row per line of exports.inc; the library's interface is exactly these 42 functions.
inline constexpr size_t kExportCount = std::size(kExportList);
static_assert(kExportCount == 42, "exports.inc must list the 42 exports");

struct DispatchEntry {
    AnyFn* slot;                   // the cell the export's entry jumps through
    AnyFn variant[kVariantCount];  // null where a variant has no implementation
};

// Register values of the processor identification instruction, as the probe read them.
struct CpuidRegs {
    bool hasCpuid = false;  // the identification flag of the flags register could be toggled
    uint32_t vendorEbx = 0, vendorEdx = 0, vendorEcx = 0;  // leaf 0
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;           // leaf 1
};

// The processor type: the number is what the classification below reads. Family is bits 8 to
// 11 of leaf 1's EAX; multi-threading is EDX bit 28 with more than one logical processor.
enum class CpuType : int {
    Unidentified = 0,             // no identification instruction, another vendor, or another family
    Family5 = 1,                  // without MMX
    Family5Mmx = 2,
    Family6 = 3,                  // with none of SSE2, SSE, MMX
    Family6Mmx = 4,               // without SSE and SSE2
    Family6Sse = 5,               // without SSE2
    Sse2 = 6,                     // family 6 with SSE2; family 15 with SSE2, no SSE3, no multi-threading
    Family15MultiThreading = 7,   // with SSE2, without SSE3
    Family15Sse3 = 8,             // with SSE2 and SSE3
    Family7 = 16,
    Family15WithoutSse2 = 17,
};

CpuType cpuTypeFromRegs(const CpuidRegs& regs);
// Class of any type value: 4 gives 1, 5 gives 2, 6 to 8 give 3, every other value 0.
int cpuClassFromType(int cpuType);
inline int cpuClassFromType(CpuType cpuType) { return cpuClassFromType(int(cpuType)); }

// The variants a class tries, left to right, ended by the value kWaterfallEnd.
inline constexpr int kWaterfallEnd = 4;
inline constexpr int kCpuClassCount = 4;
inline constexpr int kWaterfallWidth = 5;
const int32_t* waterfallRow(int cpuClass);

// Writes variant v of every row into its slot, in row order; stops at the first row without
// variant v and reports failure (the slots already written keep their values).
bool bindVariant(const DispatchEntry* rows, size_t rowCount, int variant);

// What the user sees when no variant can be bound. On Windows these are the beep, the message
// box and the string copy of the windowing system; elsewhere an equivalent report.
struct RefusalReporter {
    void (*copyText)(char* buffer, const char* text);
    void (*beep)(uint32_t type);
    void (*showBox)(const char* text, const char* caption, uint32_t style);
};
inline constexpr char kRefusalText[] = " No nuq matching to CPU was found during the Waterfall";
inline constexpr char kRefusalCaption[] = "Set nuq library error";
inline constexpr uint32_t kRefusalBeep = 16;   // the error icon's sound
inline constexpr uint32_t kRefusalStyle = 16;  // error icon, single OK button
inline constexpr size_t kRefusalBufferSize = 256;

// Process attach: bind the class's waterfall; on failure report and return false (refuse).
bool attachProcess(const DispatchEntry* rows, size_t rowCount, int cpuClass, const RefusalReporter& reporter);

// Reads the real processor (x86 only; elsewhere reports no identification instruction).
CpuidRegs probeCpuid();

// The shipped table: kExportCount rows in row order, column 0 the generic implementations.
const DispatchEntry* dispatchRows();

}  // namespace kelvor
