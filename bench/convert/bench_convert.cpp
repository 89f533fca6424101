// Throughput of each version of the convert table's row kernels (BM_Row_*, called directly on a
// 1920x1080 image as one row), of the conversion, threshold and absolute-value exports on gapless
// 1920x1080 and 7680x4320 images (with the table's baseline, as no load hook runs here), and of
// memcpy moving the same number of bytes. Every case reports the bytes
// it reads plus the bytes it writes, so the bytes-per-second figures compare directly: a memcpy
// of N bytes moves 2N, so the memcpy case for an export copies half its (source + destination)
// bytes. Buffers are 64-byte aligned and touched before timing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "bench_columns.h"
#include "convert/convert_kernel_table.h"
#include "common/fp_env.h"
#include "frame/generic_ops.h"

namespace {

class Buffer {
public:
    explicit Buffer(size_t bytes) : bytes_(bytes), p_(std::aligned_alloc(64, (bytes + 63) / 64 * 64)) {
        std::memset(p_, 0, bytes_);
    }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer() { std::free(p_); }
    template <typename T> T* as() { return static_cast<T*>(p_); }

private:
    size_t bytes_;
    void* p_;
};

template <typename T> void fillRandom(T* p, size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    for (size_t i = 0; i < n; ++i) {
        if constexpr (sizeof(T) == 4)
            p[i] = T(float(int32_t(rng() % 80000) - 40000) / 4.0f);  // quarters, halves, beyond range
        else
            p[i] = T(rng());
    }
}

template <typename S, typename D, typename Conv> void convertCase(benchmark::State& state, Conv conv) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    const size_t n = size_t(w) * size_t(h);
    Buffer src(n * sizeof(S)), dst(n * sizeof(D));
    fillRandom(src.as<S>(), n, 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(conv(src.as<S>(), int32_t(w * sizeof(S)), dst.as<D>(), int32_t(w * sizeof(D)),
                                      ImageSize{w, h}));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n * (sizeof(S) + sizeof(D))));
}

template <typename T, typename Op> void inPlaceCase(benchmark::State& state, Op op) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    const size_t n = size_t(w) * size_t(h);
    Buffer img(n * sizeof(T));
    fillRandom(img.as<T>(), n, 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(op(img.as<T>(), int32_t(w * sizeof(T)), ImageSize{w, h}));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(2 * n * sizeof(T)));
}

// memcpy of width x height x bytesPerPixel / 2 bytes: the same traffic as an export that reads
// and writes bytesPerPixel bytes per pixel in total.
void BM_Memcpy(benchmark::State& state) {
    const size_t copied = size_t(state.range(0)) * size_t(state.range(1)) * size_t(state.range(2)) / 2;
    Buffer a(copied), b(copied);
    for (auto _ : state) {
        std::memcpy(b.as<unsigned char>(), a.as<unsigned char>(), copied);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(2 * copied));
}

void BM_Convert_8u16s(benchmark::State& s) { convertCase<Nuqi8u, Nuqi16s>(s, generic::Convert_8u16s_C1R); }
void BM_Convert_16s8u(benchmark::State& s) { convertCase<Nuqi16s, Nuqi8u>(s, generic::Convert_16s8u_C1R); }
void BM_Convert_16s32f(benchmark::State& s) { convertCase<Nuqi16s, Nuqi32f>(s, generic::Convert_16s32f_C1R); }
void BM_Convert_32f16s_Nearest(benchmark::State& s) {
    convertCase<Nuqi32f, Nuqi16s>(s, [](const Nuqi32f* a, int32_t as, Nuqi16s* b, int32_t bs, ImageSize r) {
        return generic::Convert_32f16s_C1R(a, as, b, bs, r, RoundModeNearest);
    });
}
void BM_Convert_32f16s_Zero(benchmark::State& s) {
    convertCase<Nuqi32f, Nuqi16s>(s, [](const Nuqi32f* a, int32_t as, Nuqi16s* b, int32_t bs, ImageSize r) {
        return generic::Convert_32f16s_C1R(a, as, b, bs, r, RoundModeZero);
    });
}
void BM_Threshold_LT_16s(benchmark::State& s) {
    inPlaceCase<Nuqi16s>(s, [](Nuqi16s* p, int32_t st, ImageSize r) { return generic::Threshold_LT_16s_C1IR(p, st, r, -100); });
}
void BM_Threshold_LT_8u(benchmark::State& s) {
    inPlaceCase<Nuqi8u>(s, [](Nuqi8u* p, int32_t st, ImageSize r) { return generic::Threshold_LT_8u_C1IR(p, st, r, 64); });
}
void BM_Threshold_GT_8u(benchmark::State& s) {
    inPlaceCase<Nuqi8u>(s, [](Nuqi8u* p, int32_t st, ImageSize r) { return generic::Threshold_GT_8u_C1IR(p, st, r, 192); });
}
void BM_Abs_16s(benchmark::State& s) { inPlaceCase<Nuqi16s>(s, generic::Abs_16s_C1IR); }

// Each version of a table entry called directly over a gapless 1920x1080 image as one run, for
// every column this processor runs (bench_columns.h).
using K = kelvor::ConvertKernels;
template <typename S, typename D, typename Pick> void rowCase(benchmark::State& state, const K& k, Pick pick) {
    constexpr size_t n = size_t(1920) * 1080;
    Buffer src(n * sizeof(S)), dst(n * sizeof(D));
    fillRandom(src.as<S>(), n, 3);
    const auto row = pick(k);
    const kelvor::FpEnvGuard fpEnv;
    for (auto _ : state) {
        row(src.as<unsigned char>(), dst.as<unsigned char>(), ptrdiff_t(n));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n * (sizeof(S) + sizeof(D))));
}
void BM_Row_8u16s(benchmark::State& s, const K& k) {
    rowCase<Nuqi8u, Nuqi16s>(s, k, [](const K& t) { return t.widen8u16s; });
}
void BM_Row_16s8u(benchmark::State& s, const K& k) {
    rowCase<Nuqi16s, Nuqi8u>(s, k, [](const K& t) { return t.clamp16s8u; });
}
void BM_Row_16s32f(benchmark::State& s, const K& k) {
    rowCase<Nuqi16s, Nuqi32f>(s, k, [](const K& t) { return t.widen16s32f; });
}
void BM_Row_32f16s_Nearest(benchmark::State& s, const K& k) {
    rowCase<Nuqi32f, Nuqi16s>(s, k, [](const K& t) { return t.nearest32f16s; });
}
void BM_Row_32f16s_Zero(benchmark::State& s, const K& k) {
    rowCase<Nuqi32f, Nuqi16s>(s, k, [](const K& t) { return t.truncate32f16s; });
}
void BM_Row_Threshold_LT_8u(benchmark::State& s, const K& k) {
    rowCase<Nuqi8u, Nuqi8u>(s, k, [](const K& t) {
        return [f = t.raise8u](const unsigned char* a, unsigned char* b, ptrdiff_t n) { f(a, b, n, 64, 64); };
    });
}
void BM_Row_Threshold_GT_8u(benchmark::State& s, const K& k) {
    rowCase<Nuqi8u, Nuqi8u>(s, k, [](const K& t) {
        return [f = t.lower8u](const unsigned char* a, unsigned char* b, ptrdiff_t n) { f(a, b, n, 192, 192); };
    });
}
void BM_Row_Threshold_LT_16s(benchmark::State& s, const K& k) {
    rowCase<Nuqi16s, Nuqi16s>(s, k, [](const K& t) {
        return [f = t.raise16s](const unsigned char* a, unsigned char* b, ptrdiff_t n) { f(a, b, n, -100, -100); };
    });
}
void BM_Row_Abs_16s(benchmark::State& s, const K& k) {
    rowCase<Nuqi16s, Nuqi16s>(s, k, [](const K& t) { return t.abs16s; });
}

const bool kRowsRegistered = [] {
    using Case = void (*)(benchmark::State&, const K&);
    const std::pair<const char*, Case> cases[] = {
        {"BM_Row_8u16s", BM_Row_8u16s},
        {"BM_Row_16s8u", BM_Row_16s8u},
        {"BM_Row_16s32f", BM_Row_16s32f},
        {"BM_Row_32f16s_Nearest", BM_Row_32f16s_Nearest},
        {"BM_Row_32f16s_Zero", BM_Row_32f16s_Zero},
        {"BM_Row_Threshold_LT_8u", BM_Row_Threshold_LT_8u},
        {"BM_Row_Threshold_GT_8u", BM_Row_Threshold_GT_8u},
        {"BM_Row_Threshold_LT_16s", BM_Row_Threshold_LT_16s},
        {"BM_Row_Abs_16s", BM_Row_Abs_16s},
    };
    for (const auto& [name, run] : cases)
        for (const auto& c : benchcols::columnsToTime(kelvor::convertKernelsFor))
            benchmark::RegisterBenchmark((std::string(name) + "/" + c.name).c_str(), run, c.kernels)
                ->Unit(benchmark::kMicrosecond);
    return true;
}();

void frameSizes(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({7680, 4320})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Convert_8u16s)->Apply(frameSizes);
BENCHMARK(BM_Convert_16s8u)->Apply(frameSizes);
BENCHMARK(BM_Convert_16s32f)->Apply(frameSizes);
BENCHMARK(BM_Convert_32f16s_Nearest)->Apply(frameSizes);
BENCHMARK(BM_Convert_32f16s_Zero)->Apply(frameSizes);
BENCHMARK(BM_Threshold_LT_16s)->Apply(frameSizes);
BENCHMARK(BM_Threshold_LT_8u)->Apply(frameSizes);
BENCHMARK(BM_Threshold_GT_8u)->Apply(frameSizes);
BENCHMARK(BM_Abs_16s)->Apply(frameSizes);
// Third argument: bytes read plus written per pixel (3: 8u16s and 16s8u; 6: 16s32f and 32f16s;
// 2: 8-bit in place; 4: 16-bit in place).
BENCHMARK(BM_Memcpy)
    ->Args({1920, 1080, 2})->Args({1920, 1080, 3})->Args({1920, 1080, 4})->Args({1920, 1080, 6})
    ->Args({7680, 4320, 2})->Args({7680, 4320, 3})->Args({7680, 4320, 4})->Args({7680, 4320, 6})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
