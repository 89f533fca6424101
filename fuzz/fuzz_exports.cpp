// The libFuzzer entry: the first input byte picks the export (by dispatch row), the rest of the
// input is that export's arguments and pixels. After every input the fuzz heap must have released
// every block it handed out.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "frame/export_list.h"
#include "fuzz_drivers.h"
#include "fuzz_heap.h"
#include "fuzz_report.h"

namespace {

using Driver = void (*)(fuzz::FuzzInput&);

// In dispatch-row order (src/frame/exports.inc).
constexpr Driver kDrivers[] = {
    fuzz::fuzzQuantFwdRawTableInit,  fuzz::fuzzQuantFwdTableInit,    fuzz::fuzzQuantInvTableInit,
    fuzz::fuzzMalloc_8u_C1,          fuzz::fuzzMalloc_16s_C1,        fuzz::fuzzMalloc_32s_C1,
    fuzz::fuzzMalloc_32f_C1,         fuzz::fuzzFree,                 fuzz::fuzzDCTQuantFwd,
    fuzz::fuzzDCTQuantInv,           fuzz::fuzzCopy_8u_C1R,          fuzz::fuzzMulC_8u,
    fuzz::fuzzCopyReplicateBorder_8u, fuzz::fuzzCopyReplicateBorder_16s, fuzz::fuzzFilter_8u,
    fuzz::fuzzFilter_16s,            fuzz::fuzzMinMax_8u,            fuzz::fuzzMin_8u,
    fuzz::fuzzMax_8u,                fuzz::fuzzResize_8u,            fuzz::fuzzSub_16s,
    fuzz::fuzzMul_16s,               fuzz::fuzzSub_16s_I,            fuzz::fuzzConvert_8u16s,
    fuzz::fuzzConvert_16s8u,         fuzz::fuzzConvert_16s32f,       fuzz::fuzzConvert_32f16s,
    fuzz::fuzzAdd_16s,               fuzz::fuzzAddC_16s,             fuzz::fuzzResize_16u,
    fuzz::fuzzThreshold_LT_16s,      fuzz::fuzzMulC_16s,             fuzz::fuzzSet_32f_C1R,
    fuzz::fuzzDiv_32f,               fuzz::fuzzMalloc_8u_C3,         fuzz::fuzzCopy_8u_C3C1R,
    fuzz::fuzzAbs_16s,               fuzz::fuzzHistogramRange_16s,   fuzz::fuzzDivC_16s,
    fuzz::fuzzThreshold_LT_8u,       fuzz::fuzzThreshold_GT_8u,      fuzz::fuzzCountInRange_8u,
};
static_assert(std::size(kDrivers) == std::size(kelvor::kExportList), "one driver per export");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz::FuzzInput in(data, size);
    const size_t row = in.byte() % std::size(kDrivers);
    const std::string_view name = kelvor::kExportList[row].name;
    fuzz::setCurrentExport(name.data());  // the names come from string literals
    fuzzheap::reset();
    kDrivers[row](in);
    fuzzheap::failRequest(0);
    FUZZ_REQUIRE(fuzzheap::allocations() == fuzzheap::releases(), "%lld heap blocks handed out, %lld released",
                 (long long)fuzzheap::allocations(), (long long)fuzzheap::releases());
    return 0;
}
