// Full-HD (1920x1080) timings of the scaled arithmetic and division exports (bench_columns.cpp
// times each version of their kernels directly), on 32-byte-aligned
// images from the library's allocators. The in-place calls keep rewriting the same image; their
// kernels have no data-dependent branches, so the drifting values do not change the timing (the
// float division divides by +-1 so that its values stay normal).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "frame/generic_ops.h"
#include "frame/kernel_tables.h"

namespace {

// The exports run the kernel versions the shipped library would install on this processor.
const bool kInstalled = (kelvor::installArithKernels(kelvor::detectIsaSupport()), true);

constexpr ImageSize kFullHd{1920, 1080};

template <typename T> struct Image {
    T* data = nullptr;
    int32_t step = 0;
    Image() {
        if constexpr (sizeof(T) == 1) data = generic::Malloc_8u_C1(kFullHd.width, kFullHd.height, &step);
        else if constexpr (sizeof(T) == 2) data = reinterpret_cast<T*>(generic::Malloc_16s_C1(kFullHd.width, kFullHd.height, &step));
        else data = reinterpret_cast<T*>(generic::Malloc_32s_C1(kFullHd.width, kFullHd.height, &step));
    }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image() { generic::Free(data); }
    template <typename F> void fill(F valueAt) {
        for (int32_t y = 0; y < kFullHd.height; ++y)
            for (int32_t x = 0; x < kFullHd.width; ++x) {
                const T v = valueAt();
                std::memcpy(reinterpret_cast<unsigned char*>(data) + ptrdiff_t(y) * step + x * ptrdiff_t(sizeof(T)), &v,
                            sizeof v);
            }
    }
};

Image<int16_t>& randomImage16s(Image<int16_t>& img, uint32_t seed) {
    std::mt19937 rng(seed);
    img.fill([&] { return int16_t(uint16_t(rng())); });
    return img;
}

using TwoImageFn = Status (*)(const Nuqi16s*, int32_t, Nuqi16s*, int32_t, ImageSize, ScaleFactor);

template <TwoImageFn F> void twoImages(benchmark::State& state) {
    Image<int16_t> src, srcDst;
    randomImage16s(src, 1);
    randomImage16s(srcDst, 2);
    const auto sf = ScaleFactor(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(F(src.data, src.step, srcDst.data, srcDst.step, kFullHd, sf));
}

void sub3(benchmark::State& state) {
    Image<int16_t> src1, src2, dst;
    randomImage16s(src1, 1);
    randomImage16s(src2, 2);
    const auto sf = ScaleFactor(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            generic::Sub_16s_C1RSfs(src1.data, src1.step, src2.data, src2.step, dst.data, dst.step, kFullHd, sf));
}

template <typename T, Status (*F)(T, T*, int32_t, ImageSize, ScaleFactor), T kValue>
void constant(benchmark::State& state) {
    Image<T> srcDst;
    std::mt19937 rng(3);
    srcDst.fill([&] { return T(rng()); });
    const auto sf = ScaleFactor(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(F(kValue, srcDst.data, srcDst.step, kFullHd, sf));
}

void div32f(benchmark::State& state) {
    Image<float> divisor, srcDst;
    std::mt19937 rng(4);
    divisor.fill([&] { return (rng() & 1) ? 1.0f : -1.0f; });
    srcDst.fill([&] { return float(int32_t(rng() % 20001) - 10000) / 7.0f; });
    for (auto _ : state)
        benchmark::DoNotOptimize(generic::Div_32f_C1IR(divisor.data, divisor.step, srcDst.data, srcDst.step, kFullHd));
}

void divC16s(benchmark::State& state) {
    Image<int16_t> srcDst;
    randomImage16s(srcDst, 5);
    const auto sf = ScaleFactor(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(generic::DivC_16s_C1IRSfs(7, srcDst.data, srcDst.step, kFullHd, sf));
}

}  // namespace

// Argument: scaleFactor. 0 is the unscaled path, 1 the rounding shift, negative values the left
// shift, and values beyond the bounds the fixed-result paths.
BENCHMARK(twoImages<generic::Add_16s_C1IRSfs>)->Name("Add_16s_C1IRSfs")->Arg(0)->Arg(1)->Arg(-3)->Unit(benchmark::kMillisecond);
BENCHMARK(constant<int16_t, generic::AddC_16s_C1IRSfs, int16_t{100}>)->Name("AddC_16s_C1IRSfs")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(twoImages<generic::Sub_16s_C1IRSfs>)->Name("Sub_16s_C1IRSfs")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(sub3)->Name("Sub_16s_C1RSfs")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(twoImages<generic::Mul_16s_C1IRSfs>)->Name("Mul_16s_C1IRSfs")->Arg(0)->Arg(1)->Arg(8)->Arg(-3)->Unit(benchmark::kMillisecond);
BENCHMARK(constant<int16_t, generic::MulC_16s_C1IRSfs, int16_t{181}>)->Name("MulC_16s_C1IRSfs")->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(constant<uint8_t, generic::MulC_8u_C1IRSfs, uint8_t{3}>)->Name("MulC_8u_C1IRSfs")->Arg(0)->Arg(2)->Arg(-9)->Unit(benchmark::kMillisecond);
BENCHMARK(div32f)->Name("Div_32f_C1IR")->Unit(benchmark::kMillisecond);
BENCHMARK(divC16s)->Name("DivC_16s_C1IRSfs")->Arg(0)->Arg(1)->Arg(-3)->Arg(-40)->Arg(16)->Unit(benchmark::kMillisecond);
