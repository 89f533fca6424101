// The super-sampling driver and kernels shrinking 1920x1080 and 7680x4320 images by 0.5 and 0.25
// (whole reciprocals: integer sums; 0.5 takes the 2 x 2 rows of the kernel table) and 0.37
// (fractional: the edge-weight walk), 8u and 16u, once per column of the super-sampling table
// this processor runs (bench_columns.h; the table is set to that column for the run). Items are
// source pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>

#include "bench_columns.h"
#include "memory/aligned_alloc.h"
#include "resize/super/super_sample_internal.h"
#include "resize/super/super_sample_kernel_table.h"

namespace {

template <typename T> void runSuper(benchmark::State& state, kelvor::SuperSampleKernels kernels) {
    kelvor::superSampleKernels = kernels;
    const int32_t width = int32_t(state.range(0));
    const int32_t height = int32_t(state.range(1));
    const double factor = double(state.range(2)) / 100.0;  // 50, 25, 37: the nearest doubles to 0.5, 0.25, 0.37
    const int32_t step = (width * int32_t(sizeof(T)) + 31) & ~31;
    const int32_t dstWidth = int32_t(width * factor) + 1;
    const int32_t dstHeight = int32_t(height * factor) + 1;
    const int32_t dstStep = (dstWidth * int32_t(sizeof(T)) + 31) & ~31;
    kelvor::ScratchBuffer src(kelvor::alignedAlloc8(int64_t{step} * height));
    kelvor::ScratchBuffer dst(kelvor::alignedAlloc8(int64_t{dstStep} * dstHeight));
    if (!src || !dst) {
        state.SkipWithError("allocation failed");
        return;
    }
    std::mt19937 rng(5);
    auto* bytes = src.as<unsigned char>();
    for (int64_t i = 0; i < int64_t{step} * height; ++i) bytes[i] = static_cast<unsigned char>(rng());
    for (auto _ : state) {
        Status s;
        if constexpr (sizeof(T) == 1)
            s = kelvor::ResizeSuperSampling_8u(src.as<T>(), {width, height}, step, {0, 0, width, height},
                                               dst.as<T>(), dstStep, {dstWidth, dstHeight}, factor, factor);
        else
            s = kelvor::ResizeSuperSampling_16u(src.as<T>(), {width, height}, step, {0, 0, width, height},
                                                dst.as<T>(), dstStep, {dstWidth, dstHeight}, factor, factor);
        benchmark::DoNotOptimize(s);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{width} * height);
}

// The order must match range(0) to range(2) in runSuper; factors travel as percentages because
// benchmark arguments are integers.
void sizesAndFactors(benchmark::internal::Benchmark* b) {
    b->ArgNames({"w", "h", "percent"});
    for (const auto& size : {std::pair{1920, 1080}, std::pair{7680, 4320}})
        for (int64_t percent : {50, 25, 37}) b->Args({size.first, size.second, percent});
    b->Unit(benchmark::kMillisecond);
}

const bool kRegistered = [] {
    for (const auto& column : benchcols::columnsToTime(kelvor::superSampleKernelsFor)) {
        const std::string name = column.name;
        benchmark::RegisterBenchmark(("BM_ResizeSuper_8u/" + name).c_str(), runSuper<uint8_t>, column.kernels)
            ->Apply(sizesAndFactors);
        benchmark::RegisterBenchmark(("BM_ResizeSuper_16u/" + name).c_str(), runSuper<uint16_t>, column.kernels)
            ->Apply(sizesAndFactors);
    }
    return true;
}();

}  // namespace
