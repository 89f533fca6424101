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

// The columns of the kernel tables this processor and build can run, baseline first: every
// version comparison runs each of them against the baseline.
struct Column {
    std::string name;
    kelvor::IsaSupport isa;
};
inline std::vector<Column> columnsOnThisProcessor() {
    const kelvor::IsaSupport best = kelvor::detectIsaSupport();
    std::vector<Column> columns{{"baseline", {}}};
    kelvor::IsaSupport isa;
    if (best.ssse3) isa.ssse3 = true, columns.push_back({"ssse3", isa});
    if (best.sse41) isa.sse41 = true, columns.push_back({"sse41", isa});
    if (best.avx2) isa.avx2 = true, columns.push_back({"avx2", isa});
    if (best.fma) isa.fma = true, columns.push_back({"avx2fma", isa});
    return columns;
}

}  // namespace testisa
