// Thresholds and absolute value: worked values, the 16-bit row advance (odd steps lose their
// last byte), randomized comparison of the in-place exports with the element rules on every
// region shape, and the kernels themselves with separate images and a replacement value that
// differs from the threshold.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "convert/threshold_kernels.h"
#include "convert_reference.h"
#include "frame/generic_ops.h"
#include "region_cases.h"
#include "support/guarded_image.h"

namespace {

using kelvor::ThresholdDirection;
using testimg::GuardedImage;

template <typename T, typename Op> std::vector<T> runRow(std::vector<T> row, Op op) {
    EXPECT_EQ(op(row.data(), int32_t(row.size() * sizeof(T)), ImageSize{int32_t(row.size()), 1}), StatusOk);
    return row;
}

TEST(ThresholdValues, LessThan16sSigned) {
    const auto out = runRow<int16_t>({-32768, -6, -5, 0, 32767, -4, -32767}, [](int16_t* p, int32_t s, ImageSize r) {
        return generic::Threshold_LT_16s_C1IR(p, s, r, -5);
    });
    EXPECT_EQ(out, (std::vector<int16_t>{-5, -5, -5, 0, 32767, -4, -5}));
}

// Every 8-bit value through each direction: the threshold at either end of the range and in
// the middle. The element rules: below the threshold becomes the threshold (LT), above it
// becomes the threshold (GT).
struct Threshold8uCase {
    const char* what;
    ThresholdDirection dir;
    uint8_t threshold;
};

const Threshold8uCase kThreshold8uCases[] = {
    {"LT threshold 0 changes nothing", ThresholdDirection::Less, 0},
    {"LT threshold 255 sets everything", ThresholdDirection::Less, 255},
    {"LT threshold 128", ThresholdDirection::Less, 128},
    {"GT threshold 255 changes nothing", ThresholdDirection::Greater, 255},
    {"GT threshold 0 clears everything", ThresholdDirection::Greater, 0},
    {"GT threshold 127", ThresholdDirection::Greater, 127},
};

TEST(ThresholdValues, EveryValue8uBothDirections) {
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[size_t(i)] = uint8_t(i);
    for (const Threshold8uCase& c : kThreshold8uCases) {
        const uint8_t t = c.threshold;
        const auto out = runRow(all, [&c, t](uint8_t* p, int32_t s, ImageSize r) {
            return c.dir == ThresholdDirection::Less ? generic::Threshold_LT_8u_C1IR(p, s, r, t)
                                                     : generic::Threshold_GT_8u_C1IR(p, s, r, t);
        });
        for (int i = 0; i < 256; ++i) {
            const int expected = c.dir == ThresholdDirection::Less ? (i < t ? t : i) : (i > t ? t : i);
            EXPECT_EQ(int(out[size_t(i)]), expected) << c.what << ", value " << i;
        }
    }
}

TEST(AbsValues, SaturatesMostNegative) {
    const auto out = runRow<int16_t>({-32768, -32767, -1, 0, 1, 32767, -300},
                                     [](int16_t* p, int32_t s, ImageSize r) { return generic::Abs_16s_C1IR(p, s, r); });
    EXPECT_EQ(out, (std::vector<int16_t>{32767, 32767, 1, 0, 1, 32767, 300}));
}

using Op16 = Status (*)(int16_t*, int32_t, ImageSize);
Status lt16(int16_t* p, int32_t s, ImageSize r) { return generic::Threshold_LT_16s_C1IR(p, s, r, 100); }
Status abs16(int16_t* p, int32_t s, ImageSize r) { return generic::Abs_16s_C1IR(p, s, r); }

// A step of 7 bytes advances 6: two rows of two elements occupy bytes 0-3 and 6-9; bytes 4, 5
// and 10 onward stay as they were, whatever the step said.
TEST(SixteenBitRowAdvance, OddStepDropsItsLastByte) {
    for (Op16 op : {lt16, abs16}) {
        unsigned char buf[16];
        std::memset(buf, 0x81, sizeof buf);  // 0x8181 = -32383: both bytes change under both operations
        ASSERT_EQ(op(reinterpret_cast<int16_t*>(buf), 7, ImageSize{2, 2}), StatusOk);
        for (int i = 0; i < 16; ++i) {
            const bool touched = i < 4 || (i >= 6 && i < 10);
            if (touched)
                EXPECT_NE(buf[i], 0x81) << "byte " << i;
            else
                EXPECT_EQ(buf[i], 0x81) << "byte " << i;
        }
    }
}

// A step of 1 advances 0: every row is the first row, nothing beyond it is touched.
TEST(SixteenBitRowAdvance, StepOfOneRepeatsTheFirstRow) {
    for (Op16 op : {lt16, abs16}) {
        unsigned char buf[12];
        std::memset(buf, 0x81, sizeof buf);
        ASSERT_EQ(op(reinterpret_cast<int16_t*>(buf + 1), 1, ImageSize{3, 4}), StatusOk);
        EXPECT_EQ(buf[0], 0x81);
        for (int i = 1; i < 7; ++i) EXPECT_NE(buf[i], 0x81) << "byte " << i;
        for (int i = 7; i < 12; ++i) EXPECT_EQ(buf[i], 0x81) << "byte " << i;
    }
}

// The same values at an aligned and at an odd start give the same result.
TEST(SixteenBitRowAdvance, OddStartMatchesAlignedStart) {
    std::mt19937 rng(7);
    std::vector<int16_t> values(77);
    for (auto& v : values) v = int16_t(rng());
    for (Op16 op : {lt16, abs16}) {
        std::vector<int16_t> aligned = values;
        std::vector<unsigned char> odd(values.size() * 2 + 1);
        std::memcpy(&odd[1], values.data(), values.size() * 2);
        ASSERT_EQ(op(aligned.data(), 154, ImageSize{77, 1}), StatusOk);
        ASSERT_EQ(op(reinterpret_cast<int16_t*>(&odd[1]), 154, ImageSize{77, 1}), StatusOk);
        EXPECT_EQ(std::memcmp(&odd[1], aligned.data(), aligned.size() * 2), 0);
    }
}

// The in-place export on a random image against the element rule applied in place to a copy
// of the whole allocation; the two allocations must match byte for byte, which also proves
// nothing outside the rows was written. rowAdvance is the byte distance between rows.
template <typename T, typename Lib, typename Rule>
void compareInPlace(const cases::Region& r, Lib lib, Rule rule, bool sixteenBit) {
    SCOPED_TRACE(cases::describe(r));
    std::mt19937 rng(r.seed);
    const int32_t step = cases::stepOf<T>(r.width, r.dstPad);
    GuardedImage<T> img(r.width, r.height, step, r.dstHead, r.dstTail);
    img.fillRandom(rng);
    std::vector<unsigned char> expect = img.snapshot();
    const int64_t rowAdvance = sixteenBit ? step - step % 2 : step;
    ref::inPlace<T>(expect.data() + r.dstHead, r.width, r.height, rowAdvance, rule);
    ASSERT_EQ(lib(img.ptr(), step, ImageSize{r.width, r.height}), StatusOk);
    const std::vector<unsigned char> got = img.snapshot();
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], expect[i]) << "byte " << ptrdiff_t(i) - ptrdiff_t(r.dstHead) << " from the origin";
}

TEST(InPlaceRandom, EveryExportEveryShape) {
    std::mt19937 thresholds(55);
    for (const cases::Region& r : cases::allRegions(301)) {
        const auto t16 = int16_t(thresholds());
        const auto t8 = uint8_t(thresholds());
        compareInPlace<int16_t>(
            r, [t16](int16_t* p, int32_t s, ImageSize z) { return generic::Threshold_LT_16s_C1IR(p, s, z, t16); },
            [t16](int16_t x) { return ref::thresholdLess<int16_t>(x, t16, t16); }, true);
        compareInPlace<uint8_t>(
            r, [t8](uint8_t* p, int32_t s, ImageSize z) { return generic::Threshold_LT_8u_C1IR(p, s, z, t8); },
            [t8](uint8_t x) { return ref::thresholdLess<uint8_t>(x, t8, t8); }, false);
        compareInPlace<uint8_t>(
            r, [t8](uint8_t* p, int32_t s, ImageSize z) { return generic::Threshold_GT_8u_C1IR(p, s, z, t8); },
            [t8](uint8_t x) { return ref::thresholdGreater<uint8_t>(x, t8, t8); }, false);
        compareInPlace<int16_t>(r, generic::Abs_16s_C1IR, ref::abs16s, true);
        if (HasFailure()) return;
    }
}

// The kernels with a separate destination and a replacement value other than the threshold,
// in both directions (the exports only reach part of this).
template <typename T, typename Kernel>
void compareKernel(const cases::Region& r, Kernel kernel, T threshold, T value, ThresholdDirection dir) {
    SCOPED_TRACE(cases::describe(r));
    std::mt19937 rng(r.seed);
    const int32_t srcStep = cases::stepOf<T>(r.width, r.srcPad);
    const int32_t dstStep = cases::stepOf<T>(r.width, r.dstPad);
    GuardedImage<T> src(r.width, r.height, srcStep, r.srcHead, 0);
    GuardedImage<T> dst(r.width, r.height, dstStep, r.dstHead, r.dstTail);
    GuardedImage<T> expect(r.width, r.height, dstStep, r.dstHead, r.dstTail);
    src.fillRandom(rng);
    const auto srcBefore = src.snapshot();
    ref::convertImage(src, expect, [&](T x) {
        return dir == ThresholdDirection::Less ? ref::thresholdLess(x, threshold, value)
                                               : ref::thresholdGreater(x, threshold, value);
    });
    kernel(src.ptr(), srcStep, dst.ptr(), dstStep, ImageSize{r.width, r.height}, threshold, value, dir);
    EXPECT_TRUE(dst.snapshot() == expect.snapshot()) << "destination differs";
    EXPECT_TRUE(src.snapshot() == srcBefore) << "source modified";
}

TEST(ThresholdKernels, SeparateImagesAndReplacementValue) {
    std::mt19937 rng(77);
    for (const cases::Region& r : cases::allRegions(401)) {
        for (ThresholdDirection dir : {ThresholdDirection::Less, ThresholdDirection::Greater}) {
            compareKernel<uint8_t>(r, kelvor::Threshold_8u, uint8_t(rng()), uint8_t(rng()), dir);
            compareKernel<int16_t>(r, kelvor::Threshold_16s, int16_t(rng()), int16_t(rng()), dir);
        }
        if (HasFailure()) return;
    }
}

}  // namespace
