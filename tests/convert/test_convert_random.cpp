// The four conversions against the per-element models on many region shapes: exact equality,
// every byte outside the destination region unchanged, the source unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "convert_reference.h"
#include "frame/generic_ops.h"
#include "region_cases.h"
#include "support/guarded_image.h"
#include "support/test_heap.h"
#include "value_gen.h"

namespace {

using testimg::GuardedImage;

// Converts one region with the library and with the model and compares every byte of the two
// destination allocations (region and canaries alike).
template <typename S, typename D, typename Lib, typename Model, typename Gen>
void compareOne(const cases::Region& r, Lib lib, Model model, Gen value) {
    SCOPED_TRACE(cases::describe(r));
    std::mt19937 rng(r.seed);
    const int32_t srcStep = cases::stepOf<S>(r.width, r.srcPad);
    const int32_t dstStep = cases::stepOf<D>(r.width, r.dstPad);
    GuardedImage<S> src(r.width, r.height, srcStep, r.srcHead, 0);
    GuardedImage<D> dst(r.width, r.height, dstStep, r.dstHead, r.dstTail);
    GuardedImage<D> expect(r.width, r.height, dstStep, r.dstHead, r.dstTail);
    src.fill([&](int32_t, int32_t) { return value(rng); });
    const auto srcBefore = src.snapshot();
    ref::convertImage(src, expect, model);

    ASSERT_EQ(lib(src.ptr(), srcStep, dst.ptr(), dstStep, ImageSize{r.width, r.height}), StatusOk);
    std::string where;
    EXPECT_TRUE(dst.canariesIntact(&where)) << where;
    EXPECT_TRUE(src.snapshot() == srcBefore) << "source modified";
    for (int32_t y = 0; y < r.height; ++y)
        for (int32_t x = 0; x < r.width; ++x) {
            const D got = dst.get(x, y), want = expect.get(x, y);
            if (std::memcmp(&got, &want, sizeof got) != 0) {
                FAIL() << "(" << x << ", " << y << "): input " << +src.get(x, y) << " gave " << +got
                       << ", expected " << +want;
            }
        }
}

template <typename S, typename D, typename Lib, typename Model, typename Gen>
void compareAll(uint32_t seed, Lib lib, Model model, Gen value) {
    for (const cases::Region& r : cases::allRegions(seed)) {
        compareOne<S, D>(r, lib, model, value);
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(ConvertRandom, Widen8u16s) {
    compareAll<uint8_t, int16_t>(101, generic::Convert_8u16s_C1R, ref::convert8u16s, gen::anyBits<uint8_t>);
}

TEST(ConvertRandom, Clamp16s8u) {
    compareAll<int16_t, uint8_t>(102, generic::Convert_16s8u_C1R, ref::convert16s8u, gen::anyBits<int16_t>);
}

TEST(ConvertRandom, Widen16s32f) {
    compareAll<int16_t, float>(103, generic::Convert_16s32f_C1R, ref::convert16s32f, gen::anyBits<int16_t>);
}

// Mode 1 rounds to nearest; 0, 2, -1 and the extremes all truncate.
TEST(ConvertRandom, Float16sEveryRoundMode) {
    for (int32_t mode : {1, 0, 2, -1, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE("roundMode " + std::to_string(mode));
        auto lib = [mode](const float* s, int32_t ss, int16_t* d, int32_t ds, ImageSize roi) {
            return generic::Convert_32f16s_C1R(s, ss, d, ds, roi, mode);
        };
        auto model = [mode](float v) { return ref::convert32f16s(v, mode); };
        compareAll<float, int16_t>(104 + uint32_t(mode), lib, model, gen::interestingFloat);
        if (HasFailure()) return;
    }
}

// Every integer n in the 16-bit range as n, n + 0.5 and their float neighbours, in both
// modes: all ties, all saturation edges.
TEST(ConvertRandom, Float16sAroundEveryIntegerAndHalf) {
    std::vector<float> values;
    for (int32_t n = -32770; n <= 32770; ++n) {
        for (float v : {float(n), float(n) + 0.5f}) {
            values.push_back(v);
            values.push_back(std::nextafter(v, 1e9f));
            values.push_back(std::nextafter(v, -1e9f));
        }
    }
    const int32_t count = int32_t(values.size());
    std::vector<int16_t> got(values.size());
    for (int32_t mode : {0, 1}) {
        ASSERT_EQ(generic::Convert_32f16s_C1R(values.data(), count * 4, got.data(), count * 2,
                                              ImageSize{count, 1}, mode),
                  StatusOk);
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_EQ(got[i], ref::convert32f16s(values[i], mode)) << "mode " << mode << " value " << values[i];
    }
}

// Source and destination rows in one buffer at many relative offsets, the destination below,
// on or above the source: the result is always that of converting the elements one at a time
// from the left, each read after every earlier write.
template <typename S, typename D, typename Lib, typename Model>
void overlapCase(Lib lib, Model model) {
    std::mt19937 rng(106);
    for (int32_t n : {5, 37, 100}) {
        for (int32_t offset = -70; offset <= 70; ++offset) {
            std::vector<unsigned char> got(1000), ref(1000);  // room for 100 floats 70 bytes on
            for (unsigned char& b : got) b = static_cast<unsigned char>(rng());
            ref = got;
            const size_t srcAt = 200, dstAt = size_t(200 + offset);
            ASSERT_EQ(lib(reinterpret_cast<const S*>(got.data() + srcAt), n * int32_t(sizeof(S)),
                          reinterpret_cast<D*>(got.data() + dstAt), n * int32_t(sizeof(D)), ImageSize{n, 1}),
                      StatusOk);
            for (int32_t i = 0; i < n; ++i) {
                S v;
                std::memcpy(&v, ref.data() + srcAt + size_t(i) * sizeof(S), sizeof v);
                const D r = model(v);
                std::memcpy(ref.data() + dstAt + size_t(i) * sizeof(D), &r, sizeof r);
            }
            ASSERT_TRUE(got == ref) << "n " << n << " offset " << offset;
        }
    }
}

TEST(ConvertRandom, OverlappingRowsGiveTheElementOrderResult) {
    overlapCase<uint8_t, int16_t>(generic::Convert_8u16s_C1R, ref::convert8u16s);
    overlapCase<int16_t, uint8_t>(generic::Convert_16s8u_C1R, ref::convert16s8u);
    overlapCase<int16_t, float>(generic::Convert_16s32f_C1R, ref::convert16s32f);
    for (int32_t mode : {0, 1}) {
        overlapCase<float, int16_t>(
            [mode](const float* s, int32_t ss, int16_t* d, int32_t ds, ImageSize roi) {
                return generic::Convert_32f16s_C1R(s, ss, d, ds, roi, mode);
            },
            [mode](float v) { return ref::convert32f16s(v, mode); });
    }
}

// All 2^32 float bit patterns in both modes. Slow (tens of seconds); run on demand with
// --gtest_also_run_disabled_tests --gtest_filter='*Exhaustive*'.
TEST(ConvertRandom, DISABLED_Float16sExhaustive) {
    constexpr int32_t kChunk = 1 << 20;
    std::vector<float> in(kChunk);
    std::vector<int16_t> out(kChunk);
    for (int32_t mode : {0, 1}) {
        for (uint64_t base = 0; base < (uint64_t{1} << 32); base += kChunk) {
            for (int32_t i = 0; i < kChunk; ++i) in[size_t(i)] = gen::bitsToFloat(uint32_t(base + uint64_t(i)));
            ASSERT_EQ(generic::Convert_32f16s_C1R(in.data(), 4 * kChunk, out.data(), 2 * kChunk,
                                                  ImageSize{kChunk, 1}, mode),
                      StatusOk);
            for (int32_t i = 0; i < kChunk; ++i)
                ASSERT_EQ(out[size_t(i)], ref::convert32f16s(in[size_t(i)], mode))
                    << "mode " << mode << " bits " << std::hex << (base + uint64_t(i));
        }
    }
}

// The conversions take no scratch memory.
TEST(ConvertRandom, NoHeapRequests) {
    uint8_t a[64] = {};
    int16_t b[64] = {};
    float c[64] = {};
    testheap::reset();
    EXPECT_EQ(generic::Convert_8u16s_C1R(a, 8, b, 16, ImageSize{8, 8}), StatusOk);
    EXPECT_EQ(generic::Convert_16s8u_C1R(b, 16, a, 8, ImageSize{8, 8}), StatusOk);
    EXPECT_EQ(generic::Convert_16s32f_C1R(b, 16, c, 32, ImageSize{8, 8}), StatusOk);
    EXPECT_EQ(generic::Convert_32f16s_C1R(c, 32, b, 16, ImageSize{8, 8}, 1), StatusOk);
    EXPECT_EQ(testheap::requests(), 0);
}

}  // namespace
