// The kernel-table columns a benchmark times: those this processor and build run, from the
// library's own list of columns (frame/isa_support.h), each kept only where it changes the
// subsystem's table (a column a subsystem has no versions for would time the lower one again).
#pragma once

#include <cstring>
#include <vector>

#include "frame/isa_support.h"

namespace benchcols {

template <class Kernels> struct Column {
    const char* name;
    Kernels kernels;
};

// kernelsFor: the subsystem's pure choice (arithKernelsFor, say).
template <class Kernels> std::vector<Column<Kernels>> columnsToTime(Kernels (*kernelsFor)(const kelvor::IsaSupport&)) {
    const kelvor::IsaSupport best = kelvor::detectIsaSupport();
    std::vector<Column<Kernels>> out;
    for (const kelvor::IsaColumn& c : kelvor::kIsaColumns) {
        if (!kelvor::runsColumn(best, c.needs)) continue;
        const Kernels k = kernelsFor(c.needs);
        if (!out.empty() && std::memcmp(&out.back().kernels, &k, sizeof k) == 0) continue;
        out.push_back({c.name, k});
    }
    return out;
}

}  // namespace benchcols
