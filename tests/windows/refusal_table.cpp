// The dispatch table of the test-only refusal DLL: the shipped rows, except that the last row
// has no generic implementation either. Every waterfall row ends in variant 0, so whatever the
// processor, each attempt fails and the load is refused.
#include <iterator>

#include "frame/dispatch.h"
#include "frame/generic_ops.h"
#include "frame/slots.h"

namespace kelvor {

AnyFn g_slots[kExportCount] = {};

namespace {
constexpr size_t kRowWithoutVariants = kExportCount - 1;
}  // namespace

const DispatchEntry* dispatchRows() {
    static const DispatchEntry rows[] = {
#define NUQI_EXPORT(row, ordinal, name, generic) \
    {&g_slots[row], {size_t(row) == kRowWithoutVariants ? nullptr : asAny(&generic), nullptr, nullptr, nullptr}},
#include "frame/exports.inc"
#undef NUQI_EXPORT
    };
    static_assert(std::size(rows) == kExportCount, "one row per export");
    return rows;
}

}  // namespace kelvor
