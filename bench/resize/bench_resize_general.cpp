// The resize exports on a 1920x1080 source with the general engine's three methods and
// super-sampling, shrinking (0.5, 0.37) and enlarging (2.0), 8u and 16u, once per column of the
// general engine's kernel table this processor allows (bench_columns.h: baseline, ssse3, avx2
// here; both engines' tables are set to that column for the run). Buffers come from the library's own aligned allocator, so rows start on 32-byte
// boundaries as a caller's nuqiMalloc images would.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_columns.h"
#include "frame/generic_ops.h"
#include "memory/aligned_alloc.h"
#include "resize/general/resize_kernel_table.h"
#include "resize/super/super_sample_kernel_table.h"

namespace {

constexpr ImageSize kSource{1920, 1080};

template <typename T> Status resize(const T* src, int32_t srcStep, T* dst, int32_t dstStep, ImageSize dstSize,
                                    double factor, Interpolation method) {
    if constexpr (sizeof(T) == 1)
        return generic::Resize_8u_C1R(src, kSource, srcStep, {0, 0, kSource.width, kSource.height}, dst, dstStep,
                                      dstSize, factor, factor, method);
    else
        return generic::Resize_16u_C1R(src, kSource, srcStep, {0, 0, kSource.width, kSource.height}, dst, dstStep,
                                       dstSize, factor, factor, method);
}

// Rows padded to 32 bytes; filled with a fixed pseudo-random pattern.
template <typename T> T* image(ImageSize size, int32_t* step) {
    *step = (size.width * int32_t(sizeof(T)) + 31) & ~31;
    auto* p = static_cast<unsigned char*>(kelvor::alignedAlloc8(int64_t{*step} * size.height));
    uint32_t x = 12345;
    for (int64_t i = 0; i < int64_t{*step} * size.height; ++i) {
        x = x * 1664525u + 1013904223u;
        p[i] = static_cast<unsigned char>(x >> 24);
    }
    return reinterpret_cast<T*>(p);
}

template <typename T>
void resizeBench(benchmark::State& state, Interpolation method, double factor, kelvor::ResizeKernels kernels,
                 kelvor::IsaSupport isa) {
    kelvor::resizeKernels = kernels;
    kelvor::superSampleKernels = kelvor::superSampleKernelsFor(isa);
    int32_t srcStep = 0;
    int32_t dstStep = 0;
    const ImageSize dstSize{int32_t(std::ceil(kSource.width * factor)), int32_t(std::ceil(kSource.height * factor))};
    T* src = image<T>(kSource, &srcStep);
    T* dst = image<T>(dstSize, &dstStep);
    for (auto _ : state) {
        benchmark::DoNotOptimize(resize(src, srcStep, dst, dstStep, dstSize, factor, method));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * dstSize.width * dstSize.height);
    kelvor::alignedFree(src);
    kelvor::alignedFree(dst);
}

int registerAll() {
    const struct {
        const char* name;
        Interpolation method;
    } kMethods[] = {{"nearest", InterpolationNearest}, {"linear", InterpolationLinear}, {"cubic", InterpolationCubic},
                   {"super", InterpolationSuper}};
    const double kFactors[] = {0.5, 2.0, 0.37};
    const auto columns = benchcols::columnsToTime(kelvor::resizeKernelsFor);
    // The processor column of each, for the super-sampling table.
    const auto isaOf = [](const char* name) {
        for (const kelvor::IsaColumn& c : kelvor::kIsaColumns)
            if (std::strcmp(c.name, name) == 0) return c.needs;
        return kelvor::IsaSupport{};
    };
    for (const auto& m : kMethods) {
        for (double f : kFactors) {
            if (m.method == InterpolationSuper && f > 1.0) continue;  // super-sampling only shrinks
            char factor[16];
            std::snprintf(factor, sizeof factor, "%.2f", f);
            for (const auto& c : columns) {
                const std::string tail = std::string(m.name) + "/x" + factor + "/" + c.name;
                benchmark::RegisterBenchmark(("Resize_8u/" + tail).c_str(), resizeBench<uint8_t>, m.method, f,
                                             c.kernels, isaOf(c.name))
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark(("Resize_16u/" + tail).c_str(), resizeBench<uint16_t>, m.method, f,
                                             c.kernels, isaOf(c.name))
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    return 0;
}
const int kRegistered = registerAll();

}  // namespace
