// Every column of the memory kernel table that this processor runs (bench_columns.h), each row
// kernel called directly over a 1920x1080 and a 7680x4320 image (one call per row, or one run
// for the gapless fill), so the cached and the streaming versions compare at both sizes.
// Throughput in destination bytes per second, as in bench_memory.cpp.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_columns.h"
#include "memory/memory_kernel_table.h"

namespace {

unsigned char* touched(size_t bytes) {
    auto* p = static_cast<unsigned char*>(std::aligned_alloc(64, (bytes + 63) / 64 * 64));
    std::memset(p, 0x5A, bytes);
    return p;
}

void extract(benchmark::State& state, kelvor::ExtractRowFn* fn, int32_t w, int32_t h) {
    unsigned char* src = touched(size_t(3) * w * h);
    unsigned char* dst = touched(size_t(w) * h);
    for (auto _ : state) {
        for (int32_t y = 0; y < h; ++y) fn(src + size_t(3) * w * y, dst + size_t(w) * y, size_t(w));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h);
    std::free(src);
    std::free(dst);
}

void fill(benchmark::State& state, kelvor::FillRunFn* fn, int32_t w, int32_t h) {
    unsigned char* dst = touched(size_t(4) * w * h);
    for (auto _ : state) {
        fn(dst, size_t(w) * h, 0x3FA00000u);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h * 4);
    std::free(dst);
}

const bool kRegistered = [] {
    for (const auto& c : benchcols::columnsToTime(kelvor::memoryKernelsFor)) {
        const kelvor::MemoryKernels& k = c.kernels;
        const std::string col = std::string("/") + c.name;
        for (auto [w, h] : {std::pair{1920, 1080}, std::pair{7680, 4320}}) {
            const std::string size = "/" + std::to_string(w) + "x" + std::to_string(h);
            benchmark::RegisterBenchmark(("extractRow" + col + size).c_str(), extract, k.extractRow, w, h)
                ->UseRealTime();
            benchmark::RegisterBenchmark(("fillRun" + col + size).c_str(), fill, k.fillRun, w, h)->UseRealTime();
            benchmark::RegisterBenchmark(("extractRowStreaming" + col + size).c_str(), extract,
                                         k.extractRowStreaming, w, h)
                ->UseRealTime();
            benchmark::RegisterBenchmark(("fillLargeRun" + col + size).c_str(), fill, k.fillLargeRun, w, h)
                ->UseRealTime();
        }
    }
    return true;
}();

}  // namespace
