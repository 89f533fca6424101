// Worked values of the Sfs exports, one pixel each, and the fast paths that must not write.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "arith/readonly_pages.h"
#include "frame/generic_ops.h"
#include "support/guarded_image.h"
#include "support/test_names.h"

namespace {

// Checks scaled integer arithmetic on numbers worked by hand. A table row goes through
// runOnePixel, which makes one 1x1 call and hands back either the stored pixel or a value no pixel
// can hold, and the parameterized test compares that with the row. The remaining tests use small
// images to cover what one pixel can't show: operands sharing a buffer, calls that must leave
// memory alone, and fills that must stop at the region's edge.
constexpr int32_t kMinSf = std::numeric_limits<int32_t>::min();
constexpr int32_t kMaxSf = std::numeric_limits<int32_t>::max();

// Sub3 is the form with a separate destination and MulC8u the one on 8-bit pixels; the others work
// in place on 16-bit pixels.
enum class Op { Add, AddC, Sub, Sub3, Mul, MulC, MulC8u };

// a: the srcDst pixel (src2 for Sub3); b: the src pixel (src1 for Sub3) or the constant.
struct ValueCase {
    const char* what;
    Op op;
    // Held as 32-bit but narrowed to the pixel type before the call, so a row must stay within
    // -32768..32767, or 0..255 for MulC8u.
    int32_t a, b;
    // The exact result is divided by 2^sf, so a negative sf multiplies: 3 with sf 1 is 1.5, stored
    // as 2, and 1 with sf -15 is 32768, stored as 32767.
    int32_t sf;
    int32_t expected;
};

// The zero bounds follow from the largest magnitudes. A 16-bit sum reaches -65536, and -65536 /
// 2^17 is -1/2, a tie that goes to 0, so sums vanish from 17 up. A product reaches 2^30, and 2^30
// / 2^31 is again 1/2, so products vanish from 31 up. One step below either bound the extreme
// operands still give 1 or -1.
const ValueCase kValueCases[] = {
    // 1.5, 2.5, -1.5 go to the even neighbour; sums beyond 16 bits saturate after scaling
    {"add 3+0 >> 1", Op::Add, 3, 0, 1, 2},
    {"add 5+0 >> 1", Op::Add, 5, 0, 1, 2},
    {"add -3+0 >> 1", Op::Add, -3, 0, 1, -2},
    {"add 32767+32767 >> 1", Op::Add, 32767, 32767, 1, 32767},
    {"add -32768-32768 >> 1", Op::Add, -32768, -32768, 1, -32768},
    {"add 1+1 >> 2 (1/2 to 0)", Op::Add, 1, 1, 2, 0},
    {"add 3+3 >> 2 (3/2 to 2)", Op::Add, 3, 3, 2, 2},
    {"add sum 65534 >> 16 rounds to 1", Op::Add, 32767, 32767, 16, 1},
    {"add sum -65536 >> 16 is -1", Op::Add, -32768, -32768, 16, -1},
    {"add above the zero bound", Op::Add, -32768, -32768, 17, 0},
    {"add 1 << 15", Op::Add, 1, 0, -15, 32767},
    {"add -1 << 14", Op::Add, -1, 0, -14, -16384},
    {"add -2^31: sign only", Op::Add, 1, 0, kMinSf, 32767},
    {"add -2^31 of 0", Op::Add, 5, -5, kMinSf, 0},
    {"add 2^31-1", Op::Add, 32767, 32767, kMaxSf, 0},
    // the subtrahend is the operand named first
    {"sub 32767-(-32768) >> 1: 32767.5 to even 32768, saturated", Op::Sub, 32767, -32768, 1, 32767},
    {"sub -32768-32767 >> 1", Op::Sub, -32768, 32767, 1, -32768},
    {"sub 10-3", Op::Sub, 10, 3, 0, 7},
    {"sub 0-1 << 16", Op::Sub, 0, 1, -16, -32768},
    {"sub3 src2 - src1 = 3 - 10", Op::Sub3, 3, 10, 0, -7},
    {"sub3 -32768-32767 >> 16 rounds to -1", Op::Sub3, -32768, 32767, 16, -1},
    {"sub3 32767-(-32768) >> 17: below 1/2", Op::Sub3, 32767, -32768, 17, 0},
    // -32768 * -32768 = 2^30, the largest product
    {"mul 2^30", Op::Mul, -32768, -32768, 0, 32767},
    {"mul 2^30 >> 15 = 32768, saturated", Op::Mul, -32768, -32768, 15, 32767},
    {"mul 2^30 >> 16", Op::Mul, -32768, -32768, 16, 16384},
    {"mul 2^30 >> 30", Op::Mul, -32768, -32768, 30, 1},
    {"mul 2^30 >> 31: the tie 1/2, zero fill", Op::Mul, -32768, -32768, 31, 0},
    {"mul -32768*32767 >> 30 rounds to -1", Op::Mul, -32768, 32767, 30, -1},
    {"mul 3*1 >> 1", Op::Mul, 3, 1, 1, 2},
    {"mul 1*1 << 14", Op::Mul, 1, 1, -14, 16384},
    {"mul 1*1 << 15: the sign bound", Op::Mul, 1, 1, -15, 32767},
    {"mul -1*1 << 15", Op::Mul, -1, 1, -15, -32768},
    {"mul 40000-range product saturated before the shift", Op::Mul, 300, 200, -2, 32767},
    {"mulC by 0 with any scale factor", Op::MulC, 1234, 0, -100, 0},
    {"mulC by 0, scale factor 2^31-1", Op::MulC, -1234, 0, kMaxSf, 0},
    {"mulC -7*3 >> 1: -10.5 to even -10", Op::MulC, -7, 3, 1, -10},
    {"mulC 5*-1 << 2^31", Op::MulC, 5, -1, kMinSf, -32768},
    {"mulC8u 255*255 >> 16 just below 1, rounds up", Op::MulC8u, 255, 255, 16, 1},
    {"mulC8u 255*255 >> 17", Op::MulC8u, 255, 255, 17, 0},
    {"mulC8u 5*1 << 8", Op::MulC8u, 5, 1, -8, 255},
    {"mulC8u 0*1 << 8", Op::MulC8u, 0, 1, -8, 0},
    {"mulC8u 1*1 << 7", Op::MulC8u, 1, 1, -7, 128},
    {"mulC8u 3*5 >> 1: 7.5 to 8", Op::MulC8u, 3, 5, 1, 8},
    {"mulC8u 5*5 >> 1: 12.5 to 12", Op::MulC8u, 5, 5, 1, 12},
    {"mulC8u by 0 with -2^31", Op::MulC8u, 200, 0, kMinSf, 0},
    {"addC above the zero bound", Op::AddC, 32767, 32767, 17, 0},
    {"addC 1+0 << 16", Op::AddC, 1, 0, -16, 32767},
    {"addC -1+0 << 16", Op::AddC, -1, 0, -16, -32768},
    {"addC 0+0 << 16", Op::AddC, 0, 0, -16, 0},
    {"addC 32767+1 saturates", Op::AddC, 32767, 1, 0, 32767},
    {"addC -32768-1 saturates", Op::AddC, -32768, -1, 0, -32768},
    {"addC -3+0 >> 1 (value 0 still scales)", Op::AddC, -3, 0, 1, -2},
};

// Folds a failing status into the return value as -99999, which lies outside both pixel ranges, so
// a rejected call can't match an expected value.
int32_t runOnePixel(const ValueCase& c) {
    const ImageSize one{1, 1};
    // out starts at 0x5A5A (23130), which no row expects, so a Sub3 call that reports success
    // without storing still fails its row.
    Nuqi16s d = Nuqi16s(c.a), s = Nuqi16s(c.b), out = 0x5A5A;
    Nuqi8u d8 = Nuqi8u(c.a);
    Status st = StatusOk;
    switch (c.op) {
        case Op::Add: st = generic::Add_16s_C1IRSfs(&s, 2, &d, 2, one, c.sf); break;
        case Op::AddC: st = generic::AddC_16s_C1IRSfs(Nuqi16s(c.b), &d, 2, one, c.sf); break;
        // The source is subtracted from the image: with a = 10 and b = 3 the pixel becomes 10 - 3
        // = 7.
        case Op::Sub: st = generic::Sub_16s_C1IRSfs(&s, 2, &d, 2, one, c.sf); break;
        case Op::Sub3:
            // b goes in first and a second, and the result is second minus first, so a - b holds
            // here as in the in-place form: 3 - 10 = -7. The result is then copied to d for the
            // shared return.
            st = generic::Sub_16s_C1RSfs(&s, 2, &d, 2, &out, 2, one, c.sf);
            d = out;
            break;
        case Op::Mul: st = generic::Mul_16s_C1IRSfs(&s, 2, &d, 2, one, c.sf); break;
        case Op::MulC: st = generic::MulC_16s_C1IRSfs(Nuqi16s(c.b), &d, 2, one, c.sf); break;
        // Returns here because the result is in d8; the return after the switch would hand back
        // the untouched d.
        case Op::MulC8u: st = generic::MulC_8u_C1IRSfs(Nuqi8u(c.b), &d8, 1, one, c.sf); return st ? -99999 : d8;
    }
    return st ? -99999 : d;
}

class SfsValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(SfsValue, StoresTheWorkedResult) { EXPECT_EQ(runOnePixel(GetParam()), GetParam().expected) << GetParam().what; }

// ValuesIn keeps the table's order, so info.index is also the row that the test name is taken
// from.
INSTANTIATE_TEST_SUITE_P(Worked, SfsValue, ::testing::ValuesIn(kValueCases),
                         [](const auto& info) { return testnames::ofCase(kValueCases, info.index); });

// Same pointer and step for both operands: doubling, zero, squaring, each before scaling.
TEST(SfsSameBuffer, AddDoublesSubZeroesMulSquares) {
    // The three calls run on the same array, so each one's input is the previous one's output;
    // reordering them changes the expected numbers.
    Nuqi16s px[4] = {3, -7, 200, -32768};
    // Doubling and then halving must give back the input. For -32768 this holds only if the sum
    // -65536 is scaled before it is saturated.
    EXPECT_EQ(generic::Add_16s_C1IRSfs(px, 8, px, 8, {4, 1}, 1), StatusOk);
    EXPECT_EQ(px[0], 3);  // 6 / 2
    EXPECT_EQ(px[1], -7);
    EXPECT_EQ(px[2], 200);
    EXPECT_EQ(px[3], -32768);
    EXPECT_EQ(generic::Mul_16s_C1IRSfs(px, 8, px, 8, {4, 1}, 2), StatusOk);
    EXPECT_EQ(px[0], 2);      // 9 / 4 = 2.25
    EXPECT_EQ(px[1], 12);     // 49 / 4 = 12.25
    EXPECT_EQ(px[2], 10000);  // 40000 / 4
    EXPECT_EQ(px[3], 32767);  // 2^30 / 4 saturated
    // A scale factor of -5 multiplies by 32, so a difference that wasn't exactly 0 would stand
    // out.
    EXPECT_EQ(generic::Sub_16s_C1IRSfs(px, 8, px, 8, {4, 1}, -5), StatusOk);
    for (Nuqi16s v : px) EXPECT_EQ(v, 0);
}

// The fast paths that leave the image alone run on read-only memory: a single store would fault.
class ReadOnlyImage : public ::testing::Test {
protected:
    // The fill has to come before protect(), since it writes. The snapshot only reads, so it can
    // be taken afterwards.
    void SetUp() override {
        ASSERT_TRUE(pages_.valid());
        pages_.fill(0x3C);
        ASSERT_TRUE(pages_.protect());
        before_ = pages_.snapshot();
    }
    // The test bodies check just the status; the contents are compared here after each of them.
    void TearDown() override { EXPECT_TRUE(pages_.snapshot() == before_); }
    Nuqi8u* u8() { return pages_.data() + 1; }  // odd origin
    // The odd offset together with the odd step moves 16-bit rows between odd and even addresses.
    Nuqi16s* s16() { return reinterpret_cast<Nuqi16s*>(pages_.data() + 3); }
    static constexpr ImageSize kRoi{37, 5};
    // A row of 37 pixels takes 74 bytes as 16-bit and 37 as 8-bit, so both layouts have padding.
    // The 16-bit region ends at offset 3 + 4 * 101 + 74 = 481.
    static constexpr int32_t kStep = 101;
    testimg::ReadOnlyPages pages_{4096};
    std::vector<unsigned char> before_;
};

TEST_F(ReadOnlyImage, MulC8uByOneUnscaledWritesNothing) {
    EXPECT_EQ(generic::MulC_8u_C1IRSfs(1, u8(), kStep, kRoi, 0), StatusOk);
}
TEST_F(ReadOnlyImage, MulC16sByOneUnscaledWritesNothing) {
    EXPECT_EQ(generic::MulC_16s_C1IRSfs(1, s16(), kStep, kRoi, 0), StatusOk);
}
// The scale factor must be 0 as well: adding 0 with scale factor 1 still turns -3 into -2, as the
// last table row shows.
TEST_F(ReadOnlyImage, AddCOfZeroUnscaledWritesNothing) {
    EXPECT_EQ(generic::AddC_16s_C1IRSfs(0, s16(), kStep, kRoi, 0), StatusOk);
}

// The same fast path on an ordinary image, with canaries: region and padding keep their bytes.
TEST(SfsFastPath, MulC8uByOneUnscaledKeepsEveryByte) {
    // The step of 41 leaves 8 padding bytes after each row of 33.
    testimg::GuardedImage<Nuqi8u> img(33, 4, 41);
    std::mt19937 rng(3);
    img.fillRandom(rng);
    const auto before = img.snapshot();
    EXPECT_EQ(generic::MulC_8u_C1IRSfs(1, img.ptr(), img.step(), {33, 4}, 0), StatusOk);
    EXPECT_TRUE(img.snapshot() == before);
}

// Above the zero bound the region is filled with 0 and nothing around it is touched.
TEST(SfsZeroBound, FillsTheRegionOnly) {
    // A row is 140 bytes and the step 151, so 11 bytes of padding follow it, where an overlong
    // fill would show.
    testimg::GuardedImage<Nuqi16s> img(70, 3, 151, 65);
    // Pixels run from -2 to 6900 and just the one at (0, 0) starts as 0, so a skipped pixel
    // elsewhere keeps a non-zero value.
    img.fill([](int32_t x, int32_t y) { return Nuqi16s(x * 100 - y); });
    EXPECT_EQ(generic::AddC_16s_C1IRSfs(3, img.ptr(), img.step(), {70, 3}, 17), StatusOk);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 70; ++x) ASSERT_EQ(img.get(x, y), 0);
    std::string where;
    EXPECT_TRUE(img.canariesIntact(&where)) << where;
}

}  // namespace
