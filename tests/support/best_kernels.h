// Makes a test program run the kernel versions the shipped library would install on this
// processor: one line in a source file of the program,
//
//     KELVOR_TEST_INSTALLS_BEST_KERNELS(kelvor::installJpegKernels);
//
// installs them before main, as the load hook does. Tests of single versions call them directly.
#pragma once

#include "frame/isa_support.h"
#include "frame/kernel_tables.h"

#define KELVOR_TEST_INSTALLS_BEST_KERNELS(install)                      \
    namespace {                                                         \
    [[maybe_unused]] const bool kBestKernelsInstalled = (install(kelvor::detectIsaSupport()), true); \
    }

#include <string>
#include <vector>

namespace testisa {

// The columns of the kernel tables this processor and build can run, baseline first, from the
// library's own list (frame/isa_support.h): every version comparison runs each of them against
// the baseline.
struct Column {
    std::string name;
    kelvor::IsaSupport isa;
};
inline std::vector<Column> columnsOnThisProcessor() {
    const kelvor::IsaSupport best = kelvor::detectIsaSupport();
    std::vector<Column> columns;
    for (const kelvor::IsaColumn& c : kelvor::kIsaColumns)
        if (kelvor::runsColumn(best, c.needs)) columns.push_back({c.name, c.needs});
    return columns;
}

}  // namespace testisa
