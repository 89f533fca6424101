// Every column of the stats kernel table that this processor runs (bench_columns.h), each row
// reduction called directly over a 1920x1080 image, one call per row. The bytes hold 16 .. 239,
// so neither 0 nor 255 occurs (the region kernels would not stop early either).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_columns.h"
#include "stats/stats_kernel_table.h"

namespace {

// Times the row kernels of each table column under its own benchmark name. Static initialization
// walks the columns and registers five benchmarks for each; when one runs, its lambda hands a row
// functor to overRows, which supplies byte offsets into a shared image. The images are filled once
// from fixed seeds, so every column reads the same bytes.
constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

const unsigned char* randomBytes(size_t n, uint32_t seed) {
    // aligned_alloc wants a size that is a multiple of the alignment, so n is rounded up: 100
    // becomes 128.
    auto* p = static_cast<unsigned char*>(std::aligned_alloc(64, (n + 63) / 64 * 64));
    std::mt19937 rng(seed);
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<unsigned char>(16 + rng() % 224);
    return p;  // lives as long as the process
}

const unsigned char* image8u() {
    static const unsigned char* p = randomBytes(size_t(kWidth) * kHeight, 1);
    return p;
}
const unsigned char* image16s() {
    // Both bytes of an element lie in 16 .. 239, so no 16-bit value falls between -4112 and 4111.
    static const unsigned char* p = randomBytes(size_t(kWidth) * kHeight * 2, 2);
    return p;
}

// The functor receives a byte offset, not an element index: row 2 of the 16-bit image starts at 2
// * 1920 * 2 = 7680.
template <typename Row> void overRows(benchmark::State& state, size_t bytesPerPixel, Row row) {
    for (auto _ : state)
        for (int32_t y = 0; y < kHeight; ++y) row(size_t(y) * kWidth * bytesPerPixel);
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * int64_t(bytesPerPixel));
}

const bool kRegistered = [] {
    for (const auto& c : benchcols::columnsToTime(kelvor::statsKernelsFor)) {
        // Copied because the lambdas run after this loop has ended and c is gone.
        const kelvor::StatsKernels k = c.kernels;
        const std::string col = std::string("/") + c.name;
        benchmark::RegisterBenchmark(("minOfRow" + col).c_str(), [k](benchmark::State& s) {
            // Each row gets the same 200; no result carries over to the next row.
            overRows(s, 1, [&](size_t at) { benchmark::DoNotOptimize(k.minOfRow(image8u() + at, kWidth, 200)); });
        });
        benchmark::RegisterBenchmark(("maxOfRow" + col).c_str(), [k](benchmark::State& s) {
            overRows(s, 1, [&](size_t at) { benchmark::DoNotOptimize(k.maxOfRow(image8u() + at, kWidth, 20)); });
        });
        benchmark::RegisterBenchmark(("minMaxOfRow" + col).c_str(), [k](benchmark::State& s) {
            overRows(s, 1, [&](size_t at) {
                benchmark::DoNotOptimize(k.minMaxOfRow(image8u() + at, kWidth, {100, 100}));
            });
        });
        benchmark::RegisterBenchmark(("countInSpan8u" + col).c_str(), [k](benchmark::State& s) {
            overRows(s, 1, [&](size_t at) { benchmark::DoNotOptimize(k.countInSpan8u(image8u() + at, kWidth, 60, 120)); });
        });
        benchmark::RegisterBenchmark(("countInSpan16s" + col).c_str(), [k](benchmark::State& s) {
            overRows(s, 2, [&](size_t at) {
                benchmark::DoNotOptimize(k.countInSpan16s(image16s() + at, kWidth, -1000, 30000));
            });
        });
    }
    return true;
}();

}  // namespace
