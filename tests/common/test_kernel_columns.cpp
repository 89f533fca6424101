// Every subsystem's kernel table as chosen for made-up processors, whatever processor runs the
// suite: each entry holds the version of the highest column the processor runs that has a
// version of the entry (by address: kelvor::avx2::addRows16s), never one of a column above it.
// The version comparisons (tests/<folder>/test_*_versions.cpp) run the columns of this processor
// only; here a table that hands a processor without FMA the fused version, leaves a baseline
// version in the AVX2 column or puts an AVX2 version in the SSSE3 column fails on any machine.
#include <gtest/gtest.h>

#include <iterator>

#include "arith/arith_kernel_table.h"
#include "convert/convert_kernel_table.h"
#include "filter/filter_kernel_table.h"
#include "jpeg/jpeg_kernel_table.h"
#include "memory/memory_kernel_table.h"
#include "resize/general/resize_kernel_table.h"
#include "resize/super/super_sample_kernel_table.h"
#include "stats/stats_kernel_table.h"
#include "support/kernel_columns.h"

namespace {

using kelvor::IsaSupport;
using testcolumns::Column;
using testcolumns::kColumnCount;
using testcolumns::kColumnNames;
using testcolumns::TableVersions;

// A made-up processor and, by hand, the columns it runs.
struct Processor {
    const char* what;
    IsaSupport isa;
    bool runs[kColumnCount];  // baseline, ssse3, avx2, avx2fma, neon
};

const Processor kProcessors[] = {
    {"nothing beyond the baseline", {}, {true, false, false, false, false}},
    {"SSSE3 only", {.ssse3 = true}, {true, true, false, false, false}},
    {"SSSE3 and SSE4.1 without AVX2", {.ssse3 = true, .sse41 = true}, {true, true, false, false, false}},
    {"AVX2 without FMA", {.ssse3 = true, .sse41 = true, .avx2 = true}, {true, true, true, false, false}},
    {"AVX2 and FMA", {.ssse3 = true, .sse41 = true, .avx2 = true, .fma = true}, {true, true, true, true, false}},
    {"the FMA flag without AVX2", {.ssse3 = true, .sse41 = true, .fma = true}, {true, true, false, false, false}},
    {"NEON", {.neon = true}, {true, false, false, false, true}},
};
const Processor& kNothing = kProcessors[0];

// The tests' and benchmarks' columns (kIsaColumns, runsColumn) are the ones written above.
TEST(KernelColumns, LibraryColumnsAreTheTestsColumns) {
    ASSERT_EQ(std::size(kelvor::kIsaColumns), size_t(kColumnCount));
    for (int c = 0; c < kColumnCount; ++c) EXPECT_STREQ(kelvor::kIsaColumns[c].name, kColumnNames[c]);
    for (const Processor& p : kProcessors)
        for (int c = 0; c < kColumnCount; ++c)
            EXPECT_EQ(kelvor::runsColumn(p.isa, kelvor::kIsaColumns[c].needs), p.runs[c])
                << p.what << ", column " << kColumnNames[c];
}

const char* columnHolding(const testcolumns::Entry& e) {
    for (int c = kColumnCount - 1; c >= 0; --c)
        if (e.version[c] && e.version[c] == e.held) return kColumnNames[c];
    return e.held ? "a function that is no version of this entry" : "nothing";
}

void expectColumns(const char* table, const TableVersions& versions, const Processor& p) {
    ASSERT_FALSE(versions.entries().empty()) << table;
    for (const testcolumns::Entry& e : versions.entries()) {
        ASSERT_TRUE(e.read) << table << "." << e.name << ": a version of no entry of the table";
        ASSERT_NE(e.version[testcolumns::kBaseline], nullptr) << table << "." << e.name << ": no baseline";
        int expected = testcolumns::kBaseline;
        for (int c = 0; c < kColumnCount; ++c)
            if (p.runs[c] && e.version[c]) expected = c;
        EXPECT_TRUE(e.held == e.version[expected])
            << table << "." << e.name << " on " << p.what << ": holds " << columnHolding(e) << ", expected the "
            << kColumnNames[expected] << " version";
    }
}

// The versions of each table's entries, as declared in its versions' namespaces, and the
// entries `held` holds.
TableVersions arithVersions(const kelvor::ArithKernels& held) {
    TableVersions versions;
    KELVOR_ARITH_KERNELS(KELVOR_VERSION_BASELINE)
#if KELVOR_AVX2_BUILT
    KELVOR_ARITH_KERNELS(KELVOR_VERSION_AVX2)
#endif
#if KELVOR_NEON_BUILT
    KELVOR_ARITH_KERNELS(KELVOR_VERSION_NEON)
#endif
    KELVOR_ARITH_KERNELS(KELVOR_VERSION_HELD)
    return versions;
}

// The SSSE3 column has the extraction only (byte shuffles); the fills start at AVX2.
TableVersions memoryVersions(const kelvor::MemoryKernels& held) {
    TableVersions versions;
    KELVOR_MEMORY_KERNELS(KELVOR_VERSION_BASELINE)
#if KELVOR_X86
    KELVOR_VERSION_SSSE3(, extractRow)
    KELVOR_VERSION_SSSE3(, extractRowStreaming)
#endif
#if KELVOR_AVX2_BUILT
    KELVOR_MEMORY_KERNELS(KELVOR_VERSION_AVX2)
#endif
#if KELVOR_NEON_BUILT
    KELVOR_MEMORY_KERNELS(KELVOR_VERSION_NEON)
#endif
    KELVOR_MEMORY_KERNELS(KELVOR_VERSION_HELD)
    return versions;
}

TableVersions convertVersions(const kelvor::ConvertKernels& held) {
    TableVersions versions;
    KELVOR_CONVERT_KERNELS(KELVOR_VERSION_BASELINE)
#if KELVOR_AVX2_BUILT
    KELVOR_CONVERT_KERNELS(KELVOR_VERSION_AVX2)
#endif
#if KELVOR_NEON_BUILT
    KELVOR_CONVERT_KERNELS(KELVOR_VERSION_NEON)
#endif
    KELVOR_CONVERT_KERNELS(KELVOR_VERSION_HELD)
    return versions;
}

TableVersions statsVersions(const kelvor::StatsKernels& held) {
    TableVersions versions;
    KELVOR_STATS_KERNELS(KELVOR_VERSION_BASELINE)
#if KELVOR_AVX2_BUILT
    KELVOR_STATS_KERNELS(KELVOR_VERSION_AVX2)
#endif
#if KELVOR_NEON_BUILT
    KELVOR_STATS_KERNELS(KELVOR_VERSION_NEON)
#endif
    KELVOR_STATS_KERNELS(KELVOR_VERSION_HELD)
    return versions;
}

// The AVX2+FMA column has the double sums only.
TableVersions filterVersions(const kelvor::FilterKernels& held) {
    TableVersions versions;
    KELVOR_FILTER_KERNELS(KELVOR_VERSION_BASELINE)
#if KELVOR_AVX2_BUILT
    KELVOR_FILTER_KERNELS(KELVOR_VERSION_AVX2)
    KELVOR_VERSION_AVX2FMA(, rows16sDouble)
#endif
#if KELVOR_NEON_BUILT
    KELVOR_FILTER_KERNELS(KELVOR_VERSION_NEON)
#endif
    KELVOR_FILTER_KERNELS(KELVOR_VERSION_HELD)
    return versions;
}

// The SSSE3 column has the row passes (a lane group's samples from one window load by byte
// shuffles); the vertical blends start at AVX2. The NEON column has the row passes and the
// linear blends; the cubic blends keep the baseline.
TableVersions resizeVersions(const kelvor::ResizeKernels& held) {
    TableVersions versions;
    KELVOR_RESIZE_KERNELS(KELVOR_VERSION_BASELINE)
#if KELVOR_X86
    KELVOR_VERSION_SSSE3(, nearestRow8u)
    KELVOR_VERSION_SSSE3(, nearestRow16u)
    KELVOR_VERSION_SSSE3(, linearRow8u)
    KELVOR_VERSION_SSSE3(, linearRow16u)
    KELVOR_VERSION_SSSE3(, linearPair8u)
    KELVOR_VERSION_SSSE3(, linearPair16u)
    KELVOR_VERSION_SSSE3(, cubicRow8u)
    KELVOR_VERSION_SSSE3(, cubicRow16u)
#endif
#if KELVOR_AVX2_BUILT
    KELVOR_RESIZE_KERNELS(KELVOR_VERSION_AVX2)
#endif
#if KELVOR_NEON_BUILT
    KELVOR_VERSION_NEON(, nearestRow8u)
    KELVOR_VERSION_NEON(, nearestRow16u)
    KELVOR_VERSION_NEON(, linearRow8u)
    KELVOR_VERSION_NEON(, linearRow16u)
    KELVOR_VERSION_NEON(, linearPair8u)
    KELVOR_VERSION_NEON(, linearPair16u)
    KELVOR_VERSION_NEON(, linearBlend8u)
    KELVOR_VERSION_NEON(, linearBlend16u)
    KELVOR_VERSION_NEON(, cubicRow8u)
    KELVOR_VERSION_NEON(, cubicRow16u)
#endif
    KELVOR_RESIZE_KERNELS(KELVOR_VERSION_HELD)
    return versions;
}

TableVersions superSampleVersions(const kelvor::SuperSampleKernels& held) {
    TableVersions versions;
    KELVOR_SUPER_SAMPLE_KERNELS(KELVOR_VERSION_BASELINE)
#if KELVOR_AVX2_BUILT
    KELVOR_SUPER_SAMPLE_KERNELS(KELVOR_VERSION_AVX2)
#endif
#if KELVOR_NEON_BUILT
    KELVOR_SUPER_SAMPLE_KERNELS(KELVOR_VERSION_NEON)
#endif
    KELVOR_SUPER_SAMPLE_KERNELS(KELVOR_VERSION_HELD)
    return versions;
}

TableVersions jpegVersions(const kelvor::JpegKernels& held) {
    TableVersions versions;
    KELVOR_JPEG_KERNELS(KELVOR_VERSION_BASELINE)
#if KELVOR_AVX2_BUILT
    KELVOR_JPEG_KERNELS(KELVOR_VERSION_AVX2)
#endif
    KELVOR_JPEG_KERNELS(KELVOR_VERSION_HELD)
    return versions;
}

// A table of function pointers only: every field is one of the listed entries.
template <typename Table>
void expectEveryProcessor(const char* name, Table (*choose)(const IsaSupport&),
                          TableVersions (*versionsOf)(const Table&), const Table& installed) {
    const size_t entries = versionsOf(choose({})).entries().size();
    EXPECT_EQ(sizeof(Table), entries * sizeof(testcolumns::AnyFn)) << name << ": a field that is no listed entry";
    for (const Processor& p : kProcessors) expectColumns(name, versionsOf(choose(p.isa)), p);
    // This program links no load hook: the table as loaded holds the baseline.
    expectColumns(name, versionsOf(installed), kNothing);
}

TEST(KernelColumns, Arith) {
    expectEveryProcessor("arith", kelvor::arithKernelsFor, arithVersions, kelvor::arithKernels);
}
TEST(KernelColumns, Memory) {
    expectEveryProcessor("memory", kelvor::memoryKernelsFor, memoryVersions, kelvor::memoryKernels);
}
TEST(KernelColumns, Convert) {
    expectEveryProcessor("convert", kelvor::convertKernelsFor, convertVersions, kelvor::convertKernels);
}
TEST(KernelColumns, Stats) {
    expectEveryProcessor("stats", kelvor::statsKernelsFor, statsVersions, kelvor::statsKernels);
}
TEST(KernelColumns, Filter) {
    expectEveryProcessor("filter", kelvor::filterKernelsFor, filterVersions, kelvor::filterKernels);
}
TEST(KernelColumns, Resize) {
    expectEveryProcessor("resize", kelvor::resizeKernelsFor, resizeVersions, kelvor::resizeKernels);
}
TEST(KernelColumns, SuperSample) {
    expectEveryProcessor("super-sampling", kelvor::superSampleKernelsFor, superSampleVersions,
                         kelvor::superSampleKernels);
}
TEST(KernelColumns, Jpeg) {
    expectEveryProcessor("jpeg", kelvor::jpegKernelsFor, jpegVersions, kelvor::jpegKernels);
}

}  // namespace
