// Throughput of the copy, channel extraction, fill and border replication exports at 1920x1080
// and 7680x4320, next to a plain memcpy of the same number of destination bytes. Every case
// reports destination bytes per second, so a case and its memcpy line compare directly.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "frame/generic_ops.h"
#include "frame/kernel_tables.h"

namespace {

// The exports run the kernel versions the shipped library would install on this processor
// (bench_memory_versions times every version).
[[maybe_unused]] const bool kBestKernelsInstalled = (kelvor::installMemoryKernels(kelvor::detectIsaSupport()), true);

constexpr int32_t kBorder = 8;  // replicated columns and rows on each side

// An image from the library's own allocator, touched once so page faults stay out of the runs.
struct Image {
    Image(int32_t width, int32_t height, int32_t bytesPerPixel, int32_t extraStep = 0) {
        int32_t allocStep = 0;
        data = generic::Malloc_8u_C1(width * bytesPerPixel + extraStep, height, &allocStep);
        step = allocStep;
        std::memset(data, 0x5A, size_t(step) * size_t(height));
    }
    ~Image() { generic::Free(data); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    Nuqi8u* data = nullptr;
    int32_t step = 0;
};

ImageSize sizeOf(const benchmark::State& state) { return {int32_t(state.range(0)), int32_t(state.range(1))}; }
int64_t pixels(ImageSize s) { return int64_t{s.width} * s.height; }

// Steps a multiple of 32 equal to the row (1920 and 7680 bytes): the region is one run.
void BM_Copy_8u_C1R(benchmark::State& state) {
    const ImageSize roi = sizeOf(state);
    Image src(roi.width, roi.height, 1), dst(roi.width, roi.height, 1);
    for (auto _ : state) {
        generic::Copy_8u_C1R(src.data, src.step, dst.data, dst.step, roi);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * pixels(roi));
}

// Rows 64 bytes apart from the next: one memcpy per row.
void BM_Copy_8u_C1R_PaddedStep(benchmark::State& state) {
    const ImageSize roi = sizeOf(state);
    Image src(roi.width, roi.height, 1, 64), dst(roi.width, roi.height, 1, 64);
    for (auto _ : state) {
        generic::Copy_8u_C1R(src.data, src.step, dst.data, dst.step, roi);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * pixels(roi));
}

// Reads three bytes per destination byte.
void BM_Copy_8u_C3C1R(benchmark::State& state) {
    const ImageSize roi = sizeOf(state);
    Image src(roi.width, roi.height, 3), dst(roi.width, roi.height, 1);
    for (auto _ : state) {
        generic::Copy_8u_C3C1R(src.data + 1, src.step, dst.data, dst.step, roi);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * pixels(roi));
}

void BM_Set_32f_C1R(benchmark::State& state) {
    const ImageSize roi = sizeOf(state);
    Image dst(roi.width, roi.height, 4);
    for (auto _ : state) {
        generic::Set_32f_C1R(-0.0f, reinterpret_cast<Nuqi32f*>(dst.data), dst.step, roi);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * pixels(roi) * 4);
}

// The source is the full size; the destination adds kBorder on every side.
void BM_CopyReplicateBorder_8u_C1R(benchmark::State& state) {
    const ImageSize srcSize = sizeOf(state);
    const ImageSize dstSize{srcSize.width + 2 * kBorder, srcSize.height + 2 * kBorder};
    Image src(srcSize.width, srcSize.height, 1), dst(dstSize.width, dstSize.height, 1);
    for (auto _ : state) {
        generic::CopyReplicateBorder_8u_C1R(src.data, src.step, srcSize, dst.data, dst.step, dstSize, kBorder,
                                            kBorder);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * pixels(dstSize));
}

void BM_CopyReplicateBorder_16s_C1R(benchmark::State& state) {
    const ImageSize srcSize = sizeOf(state);
    const ImageSize dstSize{srcSize.width + 2 * kBorder, srcSize.height + 2 * kBorder};
    Image src(srcSize.width, srcSize.height, 2), dst(dstSize.width, dstSize.height, 2);
    for (auto _ : state) {
        generic::CopyReplicateBorder_16s_C1R(reinterpret_cast<const Nuqi16s*>(src.data), src.step, srcSize,
                                             reinterpret_cast<Nuqi16s*>(dst.data), dst.step, dstSize, kBorder,
                                             kBorder);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * pixels(dstSize) * 2);
}

// memcpy of width * height * bytesPerPixel bytes between two separate blocks.
void BM_Memcpy(benchmark::State& state) {
    const ImageSize s = sizeOf(state);
    const int64_t bytes = pixels(s) * state.range(2);
    Image src(int32_t(bytes / s.height), s.height, 1), dst(int32_t(bytes / s.height), s.height, 1);
    for (auto _ : state) {
        std::memcpy(dst.data, src.data, size_t(bytes));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void Sizes(benchmark::internal::Benchmark* b) { b->Args({1920, 1080})->Args({7680, 4320}); }
// memcpy twins: (width, height, bytes per pixel) of each case's destination.
void MemcpySizes(benchmark::internal::Benchmark* b) {
    for (int64_t bpp : {1, 4}) b->Args({1920, 1080, bpp})->Args({7680, 4320, bpp});
    for (int64_t bpp : {1, 2})
        b->Args({1920 + 2 * kBorder, 1080 + 2 * kBorder, bpp})->Args({7680 + 2 * kBorder, 4320 + 2 * kBorder, bpp});
}

BENCHMARK(BM_Copy_8u_C1R)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_Copy_8u_C1R_PaddedStep)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_Copy_8u_C3C1R)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_Set_32f_C1R)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_CopyReplicateBorder_8u_C1R)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_CopyReplicateBorder_16s_C1R)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_Memcpy)->Apply(MemcpySizes)->UseRealTime();

}  // namespace
