// Both filters over a 1920x1080 region with square box kernels of 3, 5 and 7 (divisor kW x kH,
// the reciprocal class of the 8-bit filter), on aligned images with the kernel's margin.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "frame/generic_ops.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

template <typename T, typename Alloc, typename Filter>
void runFilter(benchmark::State& state, Alloc alloc, Filter filter) {
    const int32_t k = int32_t(state.range(0));
    const int32_t a = k / 2;  // centred anchor: margins of a on every side
    int32_t srcStep = 0, dstStep = 0;
    T* src = alloc(kWidth + k - 1, kHeight + k - 1, &srcStep);
    T* dst = alloc(kWidth, kHeight, &dstStep);
    std::mt19937 rng(5);
    for (int32_t y = 0; y < kHeight + k - 1; ++y) {
        auto* row = reinterpret_cast<unsigned char*>(src) + ptrdiff_t(y) * srcStep;
        for (int32_t i = 0; i < (kWidth + k - 1) * int32_t(sizeof(T)); ++i) row[i] = uint8_t(rng() & 0x7F);
    }
    const std::vector<int32_t> kernel(size_t(k) * size_t(k), 1);
    const T* origin = reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(src) +
                                                 ptrdiff_t(a) * srcStep + ptrdiff_t(a) * ptrdiff_t(sizeof(T)));
    for (auto _ : state) {
        const Status s = filter(origin, srcStep, dst, dstStep, ImageSize{kWidth, kHeight}, kernel.data(),
                                ImageSize{k, k}, ImagePoint{a, a}, k * k);
        benchmark::DoNotOptimize(s);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
    generic::Free(src);
    generic::Free(dst);
}

void BM_Filter_8u_C1R(benchmark::State& state) {
    runFilter<Nuqi8u>(state, generic::Malloc_8u_C1, generic::Filter_8u_C1R);
}
void BM_Filter_16s_C1R(benchmark::State& state) {
    runFilter<Nuqi16s>(state, generic::Malloc_16s_C1, generic::Filter_16s_C1R);
}

BENCHMARK(BM_Filter_8u_C1R)->Arg(3)->Arg(5)->Arg(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter_16s_C1R)->Arg(3)->Arg(5)->Arg(7)->Unit(benchmark::kMillisecond);

}  // namespace
