// Both filters over a 1920x1080 region, every column of the kernel table this processor runs
// (bench_columns.h; the table is set to the column before the timing, and the 8-bit filter is
// timed only in the columns that change its entries), with the kernels of the speed table:
// 3x3 binomial over 16 (the 8-bit shift rule; the exact integer path of the 16-bit filter),
// 3x3 box over 9, 5x5 and 7x7 boxes over 25 and 49, and the 7x7 kernel 1 3 6 7 6 3 1 (squared)
// over 729 and over 224 (reciprocal rule; the 16-bit kernel plus correction form), a 7x7
// binomial over 4096 (exact), and the 7x7 kernel times 10000 over 2240000, whose coefficients
// pass 16 bits (the 16-bit filter's double sums).
// Images are aligned, with the kernel's margin, pixels of 0..127 (8u) or 0..4095 (16s).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench_columns.h"
#include "filter/filter_kernel_table.h"
#include "frame/generic_ops.h"
#include "frame/isa_support.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

struct KernelCase {
    const char* name;
    int32_t size;
    std::vector<int32_t> row;  // separable taps (the kernel is their outer product)
    int32_t divisor;
};
const KernelCase kKernels[] = {
    {"3x3/16", 3, {1, 2, 1}, 16},
    {"3x3/9", 3, {1, 1, 1}, 9},
    {"5x5/25", 5, {1, 1, 1, 1, 1}, 25},
    {"7x7/49", 7, {1, 1, 1, 1, 1, 1, 1}, 49},
    {"7x7/729", 7, {1, 3, 6, 7, 6, 3, 1}, 729},
    {"7x7/224", 7, {1, 3, 6, 7, 6, 3, 1}, 224},
    {"7x7/4096", 7, {1, 6, 15, 20, 15, 6, 1}, 4096},
    {"7x7x10000/2240000", 7, {100, 300, 600, 700, 600, 300, 100}, 2240000},
};

using Column = benchcols::Column<kelvor::FilterKernels>;

// Whether a column changes the 8-bit entries from those of the column before it (the AVX2+FMA
// column has only the 16-bit double sums of its own).
bool new8u(const std::vector<Column>& columns, size_t i) {
    if (i == 0) return true;
    const kelvor::FilterKernels &a = columns[i - 1].kernels, &b = columns[i].kernels;
    return a.rows8uOne != b.rows8uOne || a.rows8uShift != b.rows8uShift ||
           a.rows8uReciprocal != b.rows8uReciprocal;
}

template <typename T, typename Alloc, typename Filter>
void runFilter(benchmark::State& state, const KernelCase& kc, const Column& column, Alloc alloc,
               Filter filter) {
    kelvor::filterKernels = column.kernels;
    const int32_t k = kc.size;
    const int32_t a = k / 2;  // centred anchor: margins of a on every side
    int32_t srcStep = 0, dstStep = 0;
    T* src = alloc(kWidth + k - 1, kHeight + k - 1, &srcStep);
    T* dst = alloc(kWidth, kHeight, &dstStep);
    std::mt19937 rng(5);
    for (int32_t y = 0; y < kHeight + k - 1; ++y) {
        T* row = reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(src) + ptrdiff_t(y) * srcStep);
        for (int32_t i = 0; i < kWidth + k - 1; ++i) row[i] = T(rng() % (sizeof(T) == 1 ? 128 : 4096));
    }
    std::vector<int32_t> kernel;
    for (int32_t p : kc.row)
        for (int32_t q : kc.row) kernel.push_back(p * q);
    const T* origin =
        reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(src) + ptrdiff_t(a) * srcStep +
                                   ptrdiff_t(a) * ptrdiff_t(sizeof(T)));
    for (auto _ : state) {
        const Status s = filter(origin, srcStep, dst, dstStep, ImageSize{kWidth, kHeight}, kernel.data(),
                                ImageSize{k, k}, ImagePoint{a, a}, kc.divisor);
        benchmark::DoNotOptimize(s);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
    generic::Free(src);
    generic::Free(dst);
    kelvor::filterKernels = kelvor::filterKernelsFor({});
}

const bool kRegistered = [] {
    const std::vector<Column> columns = benchcols::columnsToTime(kelvor::filterKernelsFor);
    for (size_t i = 0; i < columns.size(); ++i) {
        const Column& column = columns[i];
        for (const KernelCase& kc : kKernels) {
            const std::string suffix = std::string(kc.name) + "/" + column.name;
            if (new8u(columns, i))
                benchmark::RegisterBenchmark(("Filter_8u/" + suffix).c_str(), [&kc,
                                                                               column](benchmark::State& s) {
                    runFilter<Nuqi8u>(s, kc, column, generic::Malloc_8u_C1, generic::Filter_8u_C1R);
                })->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Filter_16s/" + suffix).c_str(), [&kc,
                                                                            column](benchmark::State& s) {
                runFilter<Nuqi16s>(s, kc, column, generic::Malloc_16s_C1, generic::Filter_16s_C1R);
            })->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

}  // namespace
