// Throughput of the JPEG block steps over a whole 1920x1080 image: all 32400 8x8 blocks, the
// forward step (samples to quantized coefficients) and the inverse step (coefficients back to
// samples), with the usual quality-75 luminance table: through the exports, and per column of
// the kernel table. Items are blocks; the time per iteration is the time for the whole image.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench_columns.h"
#include "frame/generic_ops.h"
#include "jpeg/dct_kernels.h"
#include "jpeg/jpeg_kernel_table.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kBlocksX = kWidth / 8, kBlocksY = kHeight / 8;  // 240 x 135 = 32400 blocks

// The example luminance table of the JPEG standard, in zigzag order.
constexpr uint8_t kLuminance[64] = {
    16, 11, 12, 14, 12, 10, 16, 14, 13, 14, 18, 17, 16, 19, 24, 40, 26, 24, 22, 22, 24, 49,
    35, 37, 29, 40, 58, 51, 61, 60, 57, 51, 56, 55, 64, 72, 92, 78, 64, 68, 87, 69, 55, 56,
    80, 109, 81, 87, 95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};

struct Image {
    std::vector<uint8_t> samples = std::vector<uint8_t>(size_t(kWidth) * kHeight);
    std::vector<int16_t> coefficients = std::vector<int16_t>(size_t(kBlocksX) * kBlocksY * 64);
    uint16_t fwdTable[64], invTable[64];

    // A smooth gradient with noise, so the coefficients look like those of a photograph.
    Image() {
        std::mt19937 rng(1);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                samples[size_t(y) * kWidth + x] = uint8_t((x / 8 + y / 5 + int(rng() % 24)) & 255);
        uint8_t raw[64];
        for (int i = 0; i < 64; ++i) raw[i] = kLuminance[i];
        generic::QuantFwdRawTableInit_JPEG_8u(raw, 75);
        generic::QuantFwdTableInit_JPEG_8u16u(raw, fwdTable);
        generic::QuantInvTableInit_JPEG_8u16u(raw, invTable);
    }
    const uint8_t* blockAt(int bx, int by) const { return samples.data() + size_t(by) * 8 * kWidth + size_t(bx) * 8; }
    uint8_t* blockAt(int bx, int by) { return samples.data() + size_t(by) * 8 * kWidth + size_t(bx) * 8; }
    int16_t* coefAt(int bx, int by) { return coefficients.data() + (size_t(by) * kBlocksX + bx) * 64; }

    // The same loops through one column's table entries, called directly.
    void forward(const kelvor::JpegKernels& k) {
        for (int by = 0; by < kBlocksY; ++by)
            for (int bx = 0; bx < kBlocksX; ++bx) k.forwardBlock(blockAt(bx, by), kWidth, coefAt(bx, by), fwdTable);
    }
    void inverse(const kelvor::JpegKernels& k) {
        for (int by = 0; by < kBlocksY; ++by)
            for (int bx = 0; bx < kBlocksX; ++bx) k.inverseBlock(coefAt(bx, by), blockAt(bx, by), kWidth, invTable);
    }

    void forward() {
        for (int by = 0; by < kBlocksY; ++by)
            for (int bx = 0; bx < kBlocksX; ++bx)
                generic::DCTQuantFwd8x8LS_JPEG_8u16s_C1R(blockAt(bx, by), kWidth, coefAt(bx, by), fwdTable);
    }
    void inverse() {
        for (int by = 0; by < kBlocksY; ++by)
            for (int bx = 0; bx < kBlocksX; ++bx)
                generic::DCTQuantInv8x8LS_JPEG_16s8u_C1R(coefAt(bx, by), blockAt(bx, by), kWidth, invTable);
    }
};

void BM_ForwardImage(benchmark::State& state) {
    Image image;
    for (auto _ : state) {
        image.forward();
        benchmark::DoNotOptimize(image.coefficients.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlocksX * kBlocksY);
}
BENCHMARK(BM_ForwardImage)->Unit(benchmark::kMillisecond);

void BM_InverseImage(benchmark::State& state) {
    Image image;
    image.forward();
    for (auto _ : state) {
        image.inverse();
        benchmark::DoNotOptimize(image.samples.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlocksX * kBlocksY);
}
BENCHMARK(BM_InverseImage)->Unit(benchmark::kMillisecond);

// One column's block steps called directly: the scalar stages (dct_kernels.h), then each column
// of the kernel table this processor runs (bench_columns.h).
void forwardColumn(benchmark::State& state, kelvor::JpegKernels k) {
    Image image;
    for (auto _ : state) {
        image.forward(k);
        benchmark::DoNotOptimize(image.coefficients.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlocksX * kBlocksY);
}

void inverseColumn(benchmark::State& state, kelvor::JpegKernels k) {
    Image image;
    image.forward();
    for (auto _ : state) {
        image.inverse(k);
        benchmark::DoNotOptimize(image.samples.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlocksX * kBlocksY);
}

void registerColumn(const std::string& name, kelvor::JpegKernels k) {
    benchmark::RegisterBenchmark(("BM_ForwardColumn/" + name).c_str(), forwardColumn, k)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_InverseColumn/" + name).c_str(), inverseColumn, k)->Unit(benchmark::kMillisecond);
}

const bool kColumnsRegistered = [] {
    registerColumn("stages", {kelvor::forwardStages, kelvor::inverseStages});
    for (const auto& column : benchcols::columnsToTime(kelvor::jpegKernelsFor)) registerColumn(column.name, column.kernels);
    return true;
}();

}  // namespace
