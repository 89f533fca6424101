// The AVX2 block steps against the stages they replace (dct_blocks.h), called directly, on many
// random blocks: samples of every kind for the forward step (the 0/255 blocks drive the fixed-
// point sums furthest), and coefficients and tables of every 16-bit value for the inverse step,
// where dequantization saturates and both passes wrap. The exports reach only the version the
// loader picked; this compares the two wherever the build has both.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

#include "frame/isa_clones.h"
#include "jpeg/dct_blocks.h"
#include "jpeg_fixtures.h"

namespace {

bool haveAvx2() {
#if KELVOR_ISA_CLONES_ACTIVE
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

TEST(DctVersions, ForwardStepsAgree) {
    if (!haveAvx2()) GTEST_SKIP() << "no AVX2 version in this build or on this processor";
#if KELVOR_ISA_CLONES_ACTIVE
    std::mt19937 rng(17);
    for (int round = 0; round < 100000; ++round) {
        const jpegtest::Samples s = round == 0 ? jpegtest::oddPartOverflowBlock() : jpegtest::randomSamples(rng, round);
        jpegtest::Table table;
        for (auto& e : table) e = round % 2 ? uint16_t(rng()) : uint16_t(32768 / (1 + rng() % 255));
        std::array<int16_t, 64> a{}, b{};
        kelvor::stages::forwardBlock(s.data(), 8, a.data(), table.data());
        kelvor::avx2::forwardBlock(s.data(), 8, b.data(), table.data());
        ASSERT_EQ(a, b) << "round " << round;
    }
#endif
}

TEST(DctVersions, InverseStepsAgree) {
    if (!haveAvx2()) GTEST_SKIP() << "no AVX2 version in this build or on this processor";
#if KELVOR_ISA_CLONES_ACTIVE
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
        kelvor::stages::inverseBlock(coef.data(), a.data(), 8, table.data());
        kelvor::avx2::inverseBlock(coef.data(), b.data(), 8, table.data());
        ASSERT_EQ(a, b) << "round " << round;
    }
#endif
}

}  // namespace
