// Every version of the block steps the kernel table can hold on this processor (the baseline
// column included) against the scalar stages (dct_kernels.h), called directly, on many
// random blocks: samples of every kind for the forward step (the 0/255 blocks drive the fixed-
// point sums furthest), and coefficients and tables of every 16-bit value for the inverse step,
// where dequantization saturates and both passes wrap. The exports reach only the version the
// load hook picked; this compares every one.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

#include "jpeg/dct_kernels.h"
#include "jpeg/jpeg_kernel_table.h"
#include "jpeg_fixtures.h"
#include "support/best_kernels.h"

KELVOR_TEST_INSTALLS_BEST_KERNELS(kelvor::installJpegKernels)

namespace {

// The reference: the stages, in every build.
const kelvor::JpegKernels kStages = {kelvor::forwardStages, kelvor::inverseStages};

TEST(DctVersions, ForwardStepsAgree) {
  for (const auto& column : testisa::columnsOnThisProcessor()) {
    SCOPED_TRACE(column.name);
    const kelvor::JpegKernels version = kelvor::jpegKernelsFor(column.isa);
    std::mt19937 rng(17);
    for (int round = 0; round < 100000; ++round) {
        const jpegtest::Samples s = round == 0 ? jpegtest::oddPartOverflowBlock() : jpegtest::randomSamples(rng, round);
        jpegtest::Table table;
        for (auto& e : table) e = round % 2 ? uint16_t(rng()) : uint16_t(32768 / (1 + rng() % 255));
        std::array<int16_t, 64> a{}, b{};
        kStages.forwardBlock(s.data(), 8, a.data(), table.data());
        version.forwardBlock(s.data(), 8, b.data(), table.data());
        ASSERT_EQ(a, b) << "round " << round;
    }
  }
}

TEST(DctVersions, InverseStepsAgree) {
  for (const auto& column : testisa::columnsOnThisProcessor()) {
    SCOPED_TRACE(column.name);
    const kelvor::JpegKernels version = kelvor::jpegKernelsFor(column.isa);
    std::mt19937 rng(18);
    for (int round = 0; round < 100000; ++round) {
        std::array<int16_t, 64> coef;
        jpegtest::Table table;
        for (int i = 0; i < 64; ++i) {
            switch (round % 3) {
                case 0: coef[i] = int16_t(uint16_t(rng())), table[i] = uint16_t(rng()); break;
                case 1: coef[i] = int16_t(int(rng() % 2049) - 1024), table[i] = uint16_t(1 + rng() % 16); break;
                default: coef[i] = int16_t(int(rng() % 65) - 32), table[i] = uint16_t(1 + rng() % 255); break;
            }
        }
        jpegtest::Samples a{}, b{};
        kStages.inverseBlock(coef.data(), a.data(), 8, table.data());
        version.inverseBlock(coef.data(), b.data(), 8, table.data());
        ASSERT_EQ(a, b) << "round " << round;
    }
  }
}

}  // namespace
