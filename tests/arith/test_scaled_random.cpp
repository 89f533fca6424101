// Every Sfs export against the exact 64-bit model on seeded random images: all scale factors
// from -40 to 40 and the extremes, odd widths around the kernels' block size, padded, odd and
// overlapping steps, unaligned origins. The model runs on a snapshot of each destination's whole
// allocation, so one byte comparison checks the region and every canary around it.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "arith/arith_cases.h"
#include "arith/arith_reference.h"
#include "arith/compare_bytes.h"
#include "frame/generic_ops.h"

namespace {

using cases::Shape;
using testimg::GuardedImage;

template <typename T> ref::View<T> viewOf(GuardedImage<T>& img) { return {img.elemAddr(0, 0), img.step()}; }
// The same image's addressing, applied to a snapshot of its allocation.
template <typename T> ref::View<T> viewIn(std::vector<unsigned char>& bytes, GuardedImage<T>& img) {
    return {bytes.data() + (img.elemAddr(0, 0) - img.bytes()), img.step()};
}
template <typename T> size_t originOf(GuardedImage<T>& img) { return size_t(img.elemAddr(0, 0) - img.bytes()); }

std::string traceOf(int32_t sf, const Shape& s) { return "scaleFactor " + std::to_string(sf) + ", " + cases::describe(s); }

using Op = int64_t (*)(int64_t d, int64_t s);

// --- in place, two images: Add, Sub, Mul -------------------------------------------------------

using TwoImageFn = Status (*)(const Nuqi16s*, int32_t, Nuqi16s*, int32_t, ImageSize, ScaleFactor);
struct TwoImageExport {
    const char* name;
    TwoImageFn fn;
    Op op;  // exact value from (srcDst, src)
};
const TwoImageExport kTwoImage[] = {
    {"Add", generic::Add_16s_C1IRSfs, [](int64_t d, int64_t s) { return d + s; }},
    {"Sub", generic::Sub_16s_C1IRSfs, [](int64_t d, int64_t s) { return d - s; }},
    {"Mul", generic::Mul_16s_C1IRSfs, [](int64_t d, int64_t s) { return d * s; }},
};

class TwoImageRandom : public ::testing::TestWithParam<TwoImageExport> {};

TEST_P(TwoImageRandom, MatchesExactModel) {
    const TwoImageExport& e = GetParam();
    std::mt19937 rng(20240611);
    for (int32_t sf : cases::scaleFactors()) {
        for (const Shape& s : cases::shapes(uint32_t(sf) * 7919u + 3u)) {
            SCOPED_TRACE(traceOf(sf, s));
            auto src = cases::imageOf<int16_t>(s, 0);
            auto dst = cases::imageOf<int16_t>(s, 1);
            src.fill([&](int32_t, int32_t) { return cases::value16s(rng); });
            dst.fill([&](int32_t, int32_t) { return cases::value16s(rng); });
            const auto srcBefore = src.snapshot();
            auto expected = dst.snapshot();
            const auto in = viewOf(src);
            const auto out = viewIn(expected, dst);
            for (int32_t y = 0; y < s.height; ++y)
                for (int32_t x = 0; x < s.width; ++x)
                    out.set(x, y, ref::scaleAndSaturate<int16_t>(e.op(out.get(x, y), in.get(x, y)), sf));

            ASSERT_EQ(e.fn(src.ptr(), src.step(), dst.ptr(), dst.step(), {s.width, s.height}, sf), StatusOk);
            ASSERT_TRUE(testimg::sameBytes(dst.snapshot(), expected, originOf(dst)));
            ASSERT_TRUE(src.snapshot() == srcBefore) << "the source was written";
        }
    }
}

// The source passed again as srcDst (same pointer and step): each element meets itself.
TEST_P(TwoImageRandom, SameBufferAsBothOperands) {
    const TwoImageExport& e = GetParam();
    std::mt19937 rng(777);
    for (int32_t sf : {-40, -16, -15, -3, 0, 1, 2, 15, 16, 17, 30, 31}) {
        for (const Shape& s : cases::shapes(uint32_t(sf) + 100u)) {
            SCOPED_TRACE(traceOf(sf, s));
            auto img = cases::imageOf<int16_t>(s, 1);
            img.fill([&](int32_t, int32_t) { return cases::value16s(rng); });
            auto expected = img.snapshot();
            const auto out = viewIn(expected, img);
            for (int32_t y = 0; y < s.height; ++y)
                for (int32_t x = 0; x < s.width; ++x) {
                    const int16_t v = out.get(x, y);
                    out.set(x, y, ref::scaleAndSaturate<int16_t>(e.op(v, v), sf));
                }
            ASSERT_EQ(e.fn(img.ptr(), img.step(), img.ptr(), img.step(), {s.width, s.height}, sf), StatusOk);
            ASSERT_TRUE(testimg::sameBytes(img.snapshot(), expected, originOf(img)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sfs, TwoImageRandom, ::testing::ValuesIn(kTwoImage),
                         [](const auto& info) { return std::string(info.param.name); });

// --- three images: dst = src2 - src1 ------------------------------------------------------------

// Which operand the destination is: its own image, or src1 or src2 again (same pointer, step).
enum class SubDst { Separate, IsSrc1, IsSrc2 };

void runSub3(SubDst where, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int32_t sf : cases::scaleFactors()) {
        for (const Shape& s : cases::shapes(uint32_t(sf) * 31u + seed)) {
            SCOPED_TRACE(traceOf(sf, s));
            auto src1 = cases::imageOf<int16_t>(s, 0);
            auto src2 = cases::imageOf<int16_t>(s, 1);
            auto own = cases::imageOf<int16_t>(s, 2);
            for (auto* img : {&src1, &src2, &own})
                img->fill([&](int32_t, int32_t) { return cases::value16s(rng); });
            GuardedImage<int16_t>& dst = where == SubDst::IsSrc1 ? src1 : where == SubDst::IsSrc2 ? src2 : own;
            const auto before1 = src1.snapshot();
            const auto before2 = src2.snapshot();
            auto expected = dst.snapshot();
            const auto out = viewIn(expected, dst);
            // With the destination being a source, the model reads that source from the
            // snapshot it is rewriting, element by element, as the export does.
            const ref::View<int16_t> a = where == SubDst::IsSrc1 ? out : viewOf(src1);
            const ref::View<int16_t> b = where == SubDst::IsSrc2 ? out : viewOf(src2);
            for (int32_t y = 0; y < s.height; ++y)
                for (int32_t x = 0; x < s.width; ++x)
                    out.set(x, y, ref::scaleAndSaturate<int16_t>(int64_t{b.get(x, y)} - a.get(x, y), sf));

            ASSERT_EQ(generic::Sub_16s_C1RSfs(src1.ptr(), src1.step(), src2.ptr(), src2.step(), dst.ptr(),
                                              dst.step(), {s.width, s.height}, sf),
                      StatusOk);
            ASSERT_TRUE(testimg::sameBytes(dst.snapshot(), expected, originOf(dst)));
            if (where != SubDst::IsSrc1) {
                ASSERT_TRUE(src1.snapshot() == before1) << "src1 was written";
            }
            if (where != SubDst::IsSrc2) {
                ASSERT_TRUE(src2.snapshot() == before2) << "src2 was written";
            }
        }
    }
}

TEST(SubThreeImages, MatchesExactModel) { runSub3(SubDst::Separate, 5); }
TEST(SubThreeImages, DestinationIsSrc1) { runSub3(SubDst::IsSrc1, 6); }
TEST(SubThreeImages, DestinationIsSrc2) { runSub3(SubDst::IsSrc2, 7); }

// --- in place with a constant: AddC, MulC 16s, MulC 8u -------------------------------------------

template <typename T> struct ConstExport {
    const char* name;
    Status (*fn)(T, T*, int32_t, ImageSize, ScaleFactor);
    Op op;  // exact value from (srcDst, value)
    std::vector<T> values;  // besides a random one per image: 0 and 1 reach the fast paths
};

template <typename T> void runConst(const ConstExport<T>& e, T (*gen)(std::mt19937&), uint32_t seed) {
    std::mt19937 rng(seed);
    for (int32_t sf : cases::scaleFactors()) {
        for (const Shape& s : cases::shapes(uint32_t(sf) * 131u + seed)) {
            std::vector<T> values = e.values;
            values.push_back(gen(rng));
            for (T value : values) {
                SCOPED_TRACE(traceOf(sf, s) + ", value " + std::to_string(int(value)));
                auto img = cases::imageOf<T>(s, 1);
                img.fill([&](int32_t, int32_t) { return gen(rng); });
                auto expected = img.snapshot();
                const auto out = viewIn(expected, img);
                for (int32_t y = 0; y < s.height; ++y)
                    for (int32_t x = 0; x < s.width; ++x)
                        out.set(x, y, ref::scaleAndSaturate<T>(e.op(out.get(x, y), value), sf));
                ASSERT_EQ(e.fn(value, img.ptr(), img.step(), {s.width, s.height}, sf), StatusOk);
                ASSERT_TRUE(testimg::sameBytes(img.snapshot(), expected, originOf(img)));
            }
        }
    }
}

TEST(ConstantRandom, AddC16s) {
    runConst<int16_t>({"AddC", generic::AddC_16s_C1IRSfs, [](int64_t d, int64_t v) { return d + v; },
                       {0, 1, -1, 32767, -32768}},
                      cases::value16s, 11);
}
TEST(ConstantRandom, MulC16s) {
    runConst<int16_t>({"MulC", generic::MulC_16s_C1IRSfs, [](int64_t d, int64_t v) { return d * v; },
                       {0, 1, -1, 3, 32767, -32768}},
                      cases::value16s, 12);
}
TEST(ConstantRandom, MulC8u) {
    runConst<uint8_t>({"MulC8u", generic::MulC_8u_C1IRSfs, [](int64_t d, int64_t v) { return d * v; },
                       {0, 1, 2, 3, 128, 255}},
                      cases::value8u, 13);
}

}  // namespace
