// The shipped dispatch table: one row per export in row order; column 0 holds the generic
// implementation, the processor-specific columns 1..3 are empty.
#include <iterator>

#include "dispatch.h"
#include "export_list.h"
#include "generic_ops.h"
#include "slots.h"

namespace kelvor {

AnyFn g_slots[kExportCount] = {};

// A function-local static: reinterpret_cast is not a constant expression, so a namespace-scope
// table could still be uninitialised when the load hook runs.
const DispatchEntry* dispatchRows() {
    static const DispatchEntry rows[] = {
#define NUQI_EXPORT(row, ordinal, name, generic) {&g_slots[row], {asAny(&generic), nullptr, nullptr, nullptr}},
#include "exports.inc"
#undef NUQI_EXPORT
    };
    static_assert(std::size(rows) == kExportCount, "one row per export");
    return rows;
}

namespace {
constexpr bool rowsInOrder() {
    for (size_t i = 0; i < std::size(kExportList); ++i)
        if (kExportList[i].row != static_cast<int>(i)) return false;
    return std::size(kExportList) == kExportCount;
}
static_assert(rowsInOrder(), "exports.inc lists the rows 0..41 in order");
}  // namespace

}  // namespace kelvor
