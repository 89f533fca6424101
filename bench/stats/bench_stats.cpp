// Throughput of the statistics exports on a gapless 1920x1080 image, and of the histogram's
// four counting methods forced through their kernels. The extremes read values 1..254, so no
// early stop cuts a scan short. The range count is also timed against a 256-entry histogram
// summed over the range, the per-pixel table it replaces.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "frame/generic_ops.h"
#include "frame/kernel_tables.h"
#include "stats/histogram_kernels.h"

namespace {

// The exports run the kernel versions the shipped library would install on this processor
// (bench_stats_versions times every version).
[[maybe_unused]] const bool kBestKernelsInstalled = (kelvor::installStatsKernels(kelvor::detectIsaSupport()), true);

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr size_t kPixels = size_t(kWidth) * kHeight;

// A 64-byte-aligned image, filled once.
template <typename T> const T* image(uint32_t seed, T (*value)(uint32_t)) {
    auto* p = static_cast<T*>(std::aligned_alloc(64, (kPixels * sizeof(T) + 63) / 64 * 64));
    std::mt19937 rng(seed);
    for (size_t i = 0; i < kPixels; ++i) p[i] = value(rng());
    return p;  // lives as long as the process
}

const uint8_t* image8u() {
    static const uint8_t* img = image<uint8_t>(1, [](uint32_t r) { return uint8_t(1 + r % 254); });
    return img;
}

const int16_t* image16s() {
    static const int16_t* img = image<int16_t>(2, [](uint32_t r) { return int16_t(r); });
    return img;
}

// n boundaries spread evenly over the 16-bit range; not rising: two neighbours swapped.
std::vector<int32_t> levelsFor(int64_t n, bool rising) {
    std::vector<int32_t> v(static_cast<size_t>(n));
    for (int64_t k = 0; k < n; ++k) v[size_t(k)] = int32_t(-32768 + k * 65536 / n);
    if (!rising) std::swap(v[1], v[2]);
    return v;
}

void setBytes(benchmark::State& state, size_t bytesPerPixel) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixels * bytesPerPixel));
}

void BM_Min(benchmark::State& state) {
    Nuqi8u lo;
    for (auto _ : state) {
        benchmark::DoNotOptimize(generic::Min_8u_C1R(image8u(), kWidth, {kWidth, kHeight}, &lo));
        benchmark::DoNotOptimize(lo);
    }
    setBytes(state, 1);
}

void BM_Max(benchmark::State& state) {
    Nuqi8u hi;
    for (auto _ : state) {
        benchmark::DoNotOptimize(generic::Max_8u_C1R(image8u(), kWidth, {kWidth, kHeight}, &hi));
        benchmark::DoNotOptimize(hi);
    }
    setBytes(state, 1);
}

void BM_MinMax(benchmark::State& state) {
    Nuqi8u lo, hi;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            generic::MinMax_8u_C1R(image8u(), kWidth, {kWidth, kHeight}, &lo, &hi));
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
    }
    setBytes(state, 1);
}

void BM_CountInRange(benchmark::State& state) {
    Nuqi32s count;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            generic::CountInRange_8u_C1R(image8u(), kWidth, {kWidth, kHeight}, &count, 50, 200));
        benchmark::DoNotOptimize(count);
    }
    setBytes(state, 1);
}

// The per-pixel table the range count does without: 256 counters, then the range's sum.
void BM_CountInRangeByTable(benchmark::State& state) {
    const uint8_t* src = image8u();
    for (auto _ : state) {
        uint32_t table[256] = {};
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) ++table[src[size_t(y) * kWidth + size_t(x)]];
        uint32_t count = 0;
        for (int v = 50; v <= 200; ++v) count += table[v];
        benchmark::DoNotOptimize(count);
    }
    setBytes(state, 1);
}

// The export, which picks its method: at this size the lookup table above 6 levels.
void BM_HistogramRange(benchmark::State& state) {
    const std::vector<int32_t> levels = levelsFor(state.range(0), state.range(1) != 0);
    std::vector<Nuqi32s> hist(levels.size() - 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(generic::HistogramRange_16s_C1R(image16s(), 2 * kWidth,
                                                                 {kWidth, kHeight}, hist.data(), levels.data(),
                                                                 int32_t(levels.size())));
        benchmark::ClobberMemory();
    }
    setBytes(state, 2);
}

// One method forced: 0 direct, 1 linear, 2 binary, 3 lookup table; strictly rising levels.
void BM_HistogramMethod(benchmark::State& state) {
    const std::vector<int32_t> levels = levelsFor(state.range(1), true);
    std::vector<uint32_t> hist(levels.size() - 1);
    std::vector<uint32_t> counters(kelvor::kHistogramValueCount);
    const int16_t* src = image16s();
    const ImageSize roi{kWidth, kHeight};
    const int32_t n = int32_t(levels.size());
    for (auto _ : state) {
        std::fill(hist.begin(), hist.end(), 0u);
        switch (state.range(0)) {
            case 0: kelvor::HistogramDirect_16s(src, 2 * kWidth, roi, levels.data(), n, hist.data()); break;
            case 1: kelvor::HistogramLinear_16s(src, 2 * kWidth, roi, levels.data(), n, hist.data()); break;
            case 2: kelvor::HistogramBinary_16s(src, 2 * kWidth, roi, levels.data(), n, hist.data()); break;
            default:
                kelvor::HistogramLookup_16s(src, 2 * kWidth, roi, levels.data(), n, hist.data(), counters.data());
        }
        benchmark::ClobberMemory();
    }
    setBytes(state, 2);
}

}  // namespace

BENCHMARK(BM_Min)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Max)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MinMax)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CountInRange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CountInRangeByTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistogramRange)
    ->ArgNames({"levels", "rising"})
    ->ArgsProduct({{6, 16, 256, 1024}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistogramMethod)
    ->ArgNames({"method", "levels"})
    ->Args({0, 6})
    ->Args({0, 16})
    ->Args({1, 6})
    ->Args({1, 16})
    ->Args({1, 26})
    ->Args({2, 16})
    ->Args({2, 256})
    ->Args({2, 1024})
    ->Args({3, 16})
    ->Args({3, 1024})
    ->Unit(benchmark::kMicrosecond);
