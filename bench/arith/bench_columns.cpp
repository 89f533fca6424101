// Every column of the arith kernel table that this processor runs, called directly at 1920x1080
// on 32-byte-aligned images from the library's allocators: the baseline/AVX2 ratios of the
// kernels. Names: column/kernel/case.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "arith/arith_kernel_table.h"
#include "bench_columns.h"
#include "frame/generic_ops.h"
#include "frame/isa_support.h"

namespace {

using kelvor::ArithKernels;
using kelvor::ScalePath;
using kelvor::ScaleStep;

// At 1920 pixels a row is a whole number of 32-byte vectors for each element size used here: 60
// for 8-bit, 120 for 16-bit and 240 for float, so a changed width could add tail work to the
// timings.
constexpr ImageSize kFullHd{1920, 1080};

// A full-HD image of T with random bits (floats: values in [-1000, 1000] or, as divisors,
// +-[0.5, 2), which keep the repeated in-place quotients normal).
template <typename T> struct Image {
    T* data = nullptr;
    // Distance between rows in bytes, not elements, filled in by the allocator.
    int32_t step = 0;
    // The allocator is picked by element size alone, so float images use the 32-bit integer one.
    // The fixed seed gives each column the same pixels, which keeps their timings comparable.
    explicit Image(uint32_t seed, bool divisor = false) {
        if constexpr (sizeof(T) == 1) data = generic::Malloc_8u_C1(kFullHd.width, kFullHd.height, &step);
        else if constexpr (sizeof(T) == 2)
            data = reinterpret_cast<T*>(generic::Malloc_16s_C1(kFullHd.width, kFullHd.height, &step));
        else data = reinterpret_cast<T*>(generic::Malloc_32s_C1(kFullHd.width, kFullHd.height, &step));
        std::mt19937 rng(seed);
        for (int32_t y = 0; y < kFullHd.height; ++y)
            for (int32_t x = 0; x < kFullHd.width; ++x) {
                T v;
                if constexpr (sizeof(T) == 4) {
                    const float u = float(rng() % 1000000) / 1000000.0f;
                    // With u in [0, 1), a divisor's magnitude is 0.5 + 1.5u: u = 0 gives 0.5 and u
                    // = 0.5 gives 1.25. It is never zero, so its reciprocal is finite too.
                    v = divisor ? ((rng() & 1) ? 1.0f : -1.0f) * (0.5f + 1.5f * u) : 2000.0f * u - 1000.0f;
                } else {
                    v = T(rng());
                }
                std::memcpy(reinterpret_cast<unsigned char*>(data) + ptrdiff_t(y) * step + x * ptrdiff_t(sizeof(T)),
                            &v, sizeof v);
            }
    }
    // The destructor frees the buffer, so a copied image would free it twice.
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image() { generic::Free(data); }
    T* row(int32_t y) { return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(data) + ptrdiff_t(y) * step); }
};

// Image b is both an operand and the destination, so each pass starts from the previous result.
// One kernel call covers the whole image.
void zip(benchmark::State& state, kelvor::ZipRows16s* kernel, ScaleStep scale) {
    Image<int16_t> a(1), b(2);
    for (auto _ : state) kernel(b.data, b.step, a.data, a.step, b.data, b.step, kFullHd, scale);
}

void constant16s(benchmark::State& state, kelvor::ConstRows16s* kernel, int16_t value, ScaleStep scale) {
    Image<int16_t> img(3);
    for (auto _ : state) kernel(value, img.data, img.step, kFullHd, scale);
}

void constant8u(benchmark::State& state, kelvor::ConstRows8u* kernel, uint8_t value, ScaleStep scale) {
    Image<uint8_t> img(4);
    for (auto _ : state) kernel(value, img.data, img.step, kFullHd, scale);
}

// Divisor and its reciprocal alternate, so the in-place quotients stay where they started.
void div32f(benchmark::State& state, kelvor::Div32fRow* kernel) {
    Image<float> divisor(5, true), srcDst(6);
    Image<float> inverse(5, true);
    // Overwrites every pixel drawn by the constructor, so the seed given to inverse has no effect
    // on the timing.
    for (int32_t y = 0; y < kFullHd.height; ++y)
        for (int32_t x = 0; x < kFullHd.width; ++x) inverse.row(y)[x] = 1.0f / divisor.row(y)[x];
    bool flip = false;
    for (auto _ : state) {
        // The flag toggles before it is tested, so the first pass uses divisor and the second
        // inverse: 100 / 1.25 = 80, then 80 / 0.8 = 100, up to rounding.
        Image<float>& d = (flip = !flip) ? divisor : inverse;
        for (int32_t y = 0; y < kFullHd.height; ++y)
            benchmark::DoNotOptimize(kernel(d.row(y), srcDst.row(y), srcDst.row(y), kFullHd.width));
    }
}

void divC(benchmark::State& state, kelvor::DivCRow* kernel, int16_t value, int32_t scaleFactor) {
    Image<int16_t> img(7);
    // The plan is built once outside the timed loop, so only the row work is measured.
    const kelvor::DivCPlan plan = kelvor::planDivC(value, scaleFactor);
    for (auto _ : state)
        for (int32_t y = 0; y < kFullHd.height; ++y) kernel(plan, img.row(y), img.row(y), kFullHd.width);
}

// This kernel takes the constant itself and no plan, so there is nothing to prepare before the
// loop.
void divCSaturate(benchmark::State& state, kelvor::DivCSaturateRow* kernel) {
    Image<int16_t> img(8);
    for (auto _ : state)
        for (int32_t y = 0; y < kFullHd.height; ++y) kernel(5, img.row(y), img.row(y), kFullHd.width);
}

void registerColumn(const std::string& column, const ArithKernels& k) {
    // Arguments are taken by value and copied again into the registered benchmark, so the kernel
    // pointers stay usable after the column list is gone.
    const auto add = [&](const std::string& name, auto fn, auto... args) {
        benchmark::RegisterBenchmark((column + "/" + name).c_str(), fn, args...)->Unit(benchmark::kMillisecond);
    };
    const ScaleStep exact{ScalePath::Exact, 0};
    add("add16s/scale0", zip, k.addRows16s, exact);
    add("add16s/scale1", zip, k.addRows16s, ScaleStep{ScalePath::RoundShift, 1});
    // The path carries the direction and the count is positive, so scale factor -3 becomes ShiftUp
    // by 3.
    add("add16s/scale-3", zip, k.addRows16s, ScaleStep{ScalePath::ShiftUp, 3});
    add("sub16s/scale0", zip, k.subRows16s, exact);
    add("sub16s/scale1", zip, k.subRows16s, ScaleStep{ScalePath::RoundShift, 1});
    add("mul16s/scale0", zip, k.mulRows16s, exact);
    add("mul16s/scale1", zip, k.mulRows16s, ScaleStep{ScalePath::RoundShift, 1});
    add("mul16s/scale8", zip, k.mulRows16s, ScaleStep{ScalePath::RoundShift, 8});
    add("mul16s/scale-3", zip, k.mulRows16s, ScaleStep{ScalePath::ShiftUp, 3});
    add("addC16s/scale0", constant16s, k.addConstRows16s, int16_t{100}, exact);
    add("addC16s/scale1", constant16s, k.addConstRows16s, int16_t{100}, ScaleStep{ScalePath::RoundShift, 1});
    add("mulC16s/scale0", constant16s, k.mulConstRows16s, int16_t{181}, exact);
    // The constant is 3 here but 181 in the neighbouring cases, so this timing differs from theirs
    // in more than the shift.
    add("mulC16s/scale1", constant16s, k.mulConstRows16s, int16_t{3}, ScaleStep{ScalePath::RoundShift, 1});
    add("mulC16s/scale4", constant16s, k.mulConstRows16s, int16_t{181}, ScaleStep{ScalePath::RoundShift, 4});
    add("mulC8u/scale0", constant8u, k.mulConstRows8u, uint8_t{3}, exact);
    add("mulC8u/scale2", constant8u, k.mulConstRows8u, uint8_t{3}, ScaleStep{ScalePath::RoundShift, 2});
    add("mulC8u/scale-3", constant8u, k.mulConstRows8u, uint8_t{3}, ScaleStep{ScalePath::ShiftUp, 3});
    add("div32f", div32f, k.div32fRow);
    add("divC16s/by3", divC, k.divC16sRow, int16_t{3}, 0);
    add("divC16s/by7", divC, k.divC16sRow, int16_t{7}, 0);
    // The signed scale factor is passed as it is, because planDivC takes it directly instead of a
    // ScaleStep.
    add("divC16s/by7scale-3", divC, k.divC16sRow, int16_t{7}, -3);
    add("divC16s/by10", divC, k.divC16sRow, int16_t{10}, 0);
    add("divC16s/by-998", divC, k.divC16sRow, int16_t{-998}, 0);
    add("divC16s/by4096", divC, k.divC16sRow, int16_t{4096}, 0);
    add("divC16s/saturate", divCSaturate, k.divCSaturateRow);
}

// Initializing this constant registers the cases during static initialization, before main can run
// them. The returned true only gives the constant a value.
const bool kRegistered = [] {
    for (const auto& column : benchcols::columnsToTime(kelvor::arithKernelsFor))
        registerColumn(column.name, column.kernels);
    return true;
}();

}  // namespace
