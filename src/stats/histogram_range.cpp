// The range histogram export: checks, the method choice, the cleared output, then the count.
// The output is cleared before the lookup table's scratch is taken, so a failed allocation
// leaves levelCount - 1 zeros behind (and holds no memory).
#include <cstddef>
#include <cstring>

#include "frame/generic_ops.h"
#include "memory/aligned_alloc.h"
#include "stats/histogram_kernels.h"
#include "stats/histogram_method.h"

namespace generic {

Status HistogramRange_16s_C1R(const Nuqi16s* src, int32_t srcStep, ImageSize roiSize, Nuqi32s* histOut,
                              const Nuqi32s* levels, int32_t levelCount) {
    if (!src || !histOut || !levels)             return StatusNullPointerError;
    if (roiSize.width < 1 || roiSize.height < 1) return StatusSizeError;
    if (srcStep < 1)                             return StatusStepError;
    if (levelCount < 2)                          return StatusHistogramLevelsError;

    using kelvor::HistogramMethod;
    const int64_t pixelCount = int64_t{roiSize.width} * int64_t{roiSize.height};  // up to 2^62
    const HistogramMethod method =
        kelvor::chooseHistogramMethod(pixelCount, levelCount, kelvor::levelsRiseStrictly(levels, levelCount));

    std::memset(histOut, 0, size_t(levelCount - 1) * sizeof(Nuqi32s));
    // Counting wraps modulo 2^32, so the signed cells are updated as their unsigned
    // counterparts (an int32_t may be accessed as uint32_t).
    uint32_t* hist = reinterpret_cast<uint32_t*>(histOut);
    switch (method) {
        case HistogramMethod::DirectComparison:
            kelvor::HistogramDirect_16s(src, srcStep, roiSize, levels, levelCount, hist);
            break;
        case HistogramMethod::LinearSearch:
            kelvor::HistogramLinear_16s(src, srcStep, roiSize, levels, levelCount, hist);
            break;
        case HistogramMethod::BinarySearch:
            kelvor::HistogramBinary_16s(src, srcStep, roiSize, levels, levelCount, hist);
            break;
        case HistogramMethod::LookupTable: {
            kelvor::ScratchBuffer counters(kelvor::alignedAlloc32(kelvor::kHistogramValueCount));
            if (!counters) return StatusMemoryError;
            kelvor::HistogramLookup_16s(src, srcStep, roiSize, levels, levelCount, hist, counters.as<uint32_t>());
            break;
        }
    }
    return StatusOk;
}

}  // namespace generic
