// The super-sampling driver and kernels shrinking 1920x1080 and 7680x4320 images by 0.5 and 0.25
// (whole reciprocals: integer sums) and 0.37 (fractional: the edge-weight walk), 8u and 16u.
// Items are source pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <utility>

#include "memory/aligned_alloc.h"
#include "resize/super/super_sample_internal.h"

namespace {

// T picks the depth: one byte per sample runs the 8u driver, any other size the 16u one. Buffers
// are filled before the timed loop, so only the resize is measured.
template <typename T> void runSuper(benchmark::State& state) {
    const int32_t width = int32_t(state.range(0));
    const int32_t height = int32_t(state.range(1));
    const double factor = double(state.range(2)) / 100.0;  // 50, 25, 37: the nearest doubles to 0.5, 0.25, 0.37
    // Rounds the row's bytes up to a multiple of 32: a 711-byte row gives 742 & ~31 = 736.
    const int32_t step = (width * int32_t(sizeof(T)) + 31) & ~31;
    // Truncating and adding one never falls below the scaled size: 1920 * 0.37 = 710.4 gives 711,
    // while the exact 1920 * 0.5 = 960 gives 961.
    const int32_t dstWidth = int32_t(width * factor) + 1;
    const int32_t dstHeight = int32_t(height * factor) + 1;
    const int32_t dstStep = (dstWidth * int32_t(sizeof(T)) + 31) & ~31;
    kelvor::ScratchBuffer src(kelvor::alignedAlloc8(int64_t{step} * height));
    kelvor::ScratchBuffer dst(kelvor::alignedAlloc8(int64_t{dstStep} * dstHeight));
    // Must return before the fill below, which would write through a null pointer.
    if (!src || !dst) {
        state.SkipWithError("allocation failed");
        return;
    }
    std::mt19937 rng(5);
    auto* bytes = src.as<unsigned char>();
    // Fills row padding too; the fixed seed repeats the same pixels in every run.
    for (int64_t i = 0; i < int64_t{step} * height; ++i) bytes[i] = static_cast<unsigned char>(rng());
    for (auto _ : state) {
        Status s;
        // Resolved at compile time, since T's pointers fit only one of the two signatures.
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

void BM_ResizeSuper_8u(benchmark::State& state) { runSuper<uint8_t>(state); }
void BM_ResizeSuper_16u(benchmark::State& state) { runSuper<uint16_t>(state); }

// The order must match range(0) to range(2) in runSuper; factors travel as percentages because
// benchmark arguments are integers.
void sizesAndFactors(benchmark::internal::Benchmark* b) {
    b->ArgNames({"w", "h", "percent"});
    for (const auto& size : {std::pair{1920, 1080}, std::pair{7680, 4320}})
        for (int64_t percent : {50, 25, 37}) b->Args({size.first, size.second, percent});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ResizeSuper_8u)->Apply(sizesAndFactors);
BENCHMARK(BM_ResizeSuper_16u)->Apply(sizesAndFactors);

}  // namespace
