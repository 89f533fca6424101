// The waterfall and the binder. Classes try their own variant first and fall back towards the
// generic column 0; a later attempt overwrites whatever a failed one wrote.
#include <cstring>

#include "dispatch.h"

namespace kelvor {
namespace {

constexpr int32_t kWaterfall[kCpuClassCount][kWaterfallWidth] = {
    {0, kWaterfallEnd, 0, 0, 0},
    {1, 0, kWaterfallEnd, 0, 0},
    {2, 1, 0, kWaterfallEnd, 0},
    {3, 2, 1, 0, kWaterfallEnd},
};

}  // namespace

const int32_t* waterfallRow(int cpuClass) { return kWaterfall[cpuClass]; }

bool bindVariant(const DispatchEntry* rows, size_t rowCount, int variant) {
    for (size_t i = 0; i < rowCount; ++i) {
        const AnyFn fn = rows[i].variant[variant];
        if (!fn) return false;
        *rows[i].slot = fn;
    }
    return true;
}

bool attachProcess(const DispatchEntry* rows, size_t rowCount, int cpuClass, const RefusalReporter& reporter) {
    const int32_t* order = waterfallRow(cpuClass);
    for (int i = 0; i < kWaterfallWidth && order[i] != kWaterfallEnd; ++i) {
        if (bindVariant(rows, rowCount, order[i])) return true;
    }
    char message[kRefusalBufferSize];
    std::memset(message, 0, sizeof message);
    reporter.copyText(message, kRefusalText);
    reporter.beep(kRefusalBeep);
    reporter.showBox(message, kRefusalCaption, kRefusalStyle);
    return false;
}

}  // namespace kelvor
