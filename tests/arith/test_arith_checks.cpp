// Argument checks of the nine exports: pointers, then sizes, then steps, then (division by a
// constant) the zero divisor. Every failing call runs on read-only memory, so it also proves that
// a failing check writes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <tuple>
#include <string>
#include <vector>

#include "arith/readonly_pages.h"
#include "frame/generic_ops.h"
#include "support/test_names.h"

namespace {

// An export seen as: images in parameter order, their steps, the region and a constant.
struct Export {
    // Prefixes the generated test names, and DivCCheck looks its export up by it, so a name must
    // be unique and fit into a test name.
    const char* name;
    // Number of img and step slots the export reads. The slot meant by kLast is images - 1: 0 for
    // AddC, 2 for Sub3.
    int images;
    // The lambdas capture nothing, so they convert to this plain pointer. Slots past the image
    // count are ignored, and so is value where the export takes no constant.
    Status (*call)(unsigned char* const img[3], const int32_t step[3], ImageSize roi, int32_t value);
};

template <typename T> T* as(unsigned char* p) { return reinterpret_cast<T*>(p); }

// The scale factors differ from row to row but decide no result here, because each case run
// through this table expects an error from the argument checks.
const Export kExports[] = {
    {"Add", 2,
     [](unsigned char* const i[3], const int32_t s[3], ImageSize r, int32_t) {
         return generic::Add_16s_C1IRSfs(as<Nuqi16s>(i[0]), s[0], as<Nuqi16s>(i[1]), s[1], r, 0);
     }},
    {"AddC", 1,
     [](unsigned char* const i[3], const int32_t s[3], ImageSize r, int32_t v) {
         return generic::AddC_16s_C1IRSfs(Nuqi16s(v), as<Nuqi16s>(i[0]), s[0], r, 0);
     }},
    {"Sub", 2,
     [](unsigned char* const i[3], const int32_t s[3], ImageSize r, int32_t) {
         return generic::Sub_16s_C1IRSfs(as<Nuqi16s>(i[0]), s[0], as<Nuqi16s>(i[1]), s[1], r, 1);
     }},
    {"Sub3", 3,
     [](unsigned char* const i[3], const int32_t s[3], ImageSize r, int32_t) {
         return generic::Sub_16s_C1RSfs(as<Nuqi16s>(i[0]), s[0], as<Nuqi16s>(i[1]), s[1], as<Nuqi16s>(i[2]), s[2],
                                        r, -1);
     }},
    {"Mul", 2,
     [](unsigned char* const i[3], const int32_t s[3], ImageSize r, int32_t) {
         return generic::Mul_16s_C1IRSfs(as<Nuqi16s>(i[0]), s[0], as<Nuqi16s>(i[1]), s[1], r, 40);
     }},
    {"MulC", 1,
     [](unsigned char* const i[3], const int32_t s[3], ImageSize r, int32_t v) {
         return generic::MulC_16s_C1IRSfs(Nuqi16s(v), as<Nuqi16s>(i[0]), s[0], r, 2);
     }},
    {"MulC8u", 1,
     [](unsigned char* const i[3], const int32_t s[3], ImageSize r, int32_t v) {
         return generic::MulC_8u_C1IRSfs(Nuqi8u(v), i[0], s[0], r, -9);
     }},
    {"Div32f", 2,
     [](unsigned char* const i[3], const int32_t s[3], ImageSize r, int32_t) {
         return generic::Div_32f_C1IR(as<Nuqi32f>(i[0]), s[0], as<Nuqi32f>(i[1]), s[1], r);
     }},
    {"DivC", 1,
     [](unsigned char* const i[3], const int32_t s[3], ImageSize r, int32_t v) {
         return generic::DivC_16s_C1IRSfs(Nuqi16s(v), as<Nuqi16s>(i[0]), s[0], r, 0);
     }},
};

// A case names the first or last image; for one-image exports both are the same image.
enum : int { kNone = -1, kFirst = 0, kLast = 1 };
// A case may break several arguments at once; expected is then the error of the check that has to
// come first.
struct CheckCase {
    const char* what;
    int nullImage;  // kNone, kFirst, kLast
    ImageSize roi;
    int badStepImage;  // kNone, kFirst, kLast
    // Used only when badStepImage is not kNone; the 0 in the other rows is a filler, not a zero
    // step.
    int32_t badStep;
    int32_t value;
    Status expected;
};

// The constant is 3 throughout, so the division by a constant has a valid divisor and no further
// error to report. The {4, 1} case shows that a zero step fails even when there is no second row
// to step to.
const CheckCase kChecks[] = {
    {"null first pointer beats zero width", kFirst, {0, 3}, kNone, 0, 3, StatusNullPointerError},
    {"null last pointer beats negative height and a zero step", kLast, {4, -1}, kFirst, 0, 3,
     StatusNullPointerError},
    {"zero width beats zero step", kNone, {0, 3}, kFirst, 0, 3, StatusSizeError},
    {"zero height beats negative step", kNone, {4, 0}, kLast, -2, 3, StatusSizeError},
    {"negative width", kNone, {-4, 2}, kNone, 0, 3, StatusSizeError},
    {"zero first step with one row", kNone, {4, 1}, kFirst, 0, 3, StatusStepError},
    {"negative last step", kNone, {4, 2}, kLast, -8, 3, StatusStepError},
};

class ArgumentCheck : public ::testing::TestWithParam<std::tuple<Export, CheckCase>> {};

TEST_P(ArgumentCheck, FailsWithTheFirstFailingClassAndWritesNothing) {
    const auto& [e, c] = GetParam();
    // One stretch of 4096 bytes per image. The fill has to come before protect(), because a store
    // after it faults where mprotect exists.
    testimg::ReadOnlyPages pages(3 * 4096);
    ASSERT_TRUE(pages.valid());
    pages.fill(0x77);
    ASSERT_TRUE(pages.protect());
    const auto before = pages.snapshot();
    // The first image starts at an odd address, so for 16-bit and float elements it is misaligned,
    // and that must not change which error comes back.
    unsigned char* img[3] = {pages.data() + 1, pages.data() + 4096 + 2, pages.data() + 8192 + 3};
    int32_t step[3] = {64, 64, 64};
    const int last = e.images - 1;
    // With one image, last is 0 and both selectors hit the same slot. With three, slot 1 keeps its
    // valid pointer and step.
    if (c.nullImage != kNone) img[c.nullImage == kFirst ? 0 : last] = nullptr;
    if (c.badStepImage != kNone) step[c.badStepImage == kFirst ? 0 : last] = c.badStep;
    EXPECT_EQ(e.call(img, step, c.roi, c.value), c.expected) << e.name << ": " << c.what;
    EXPECT_TRUE(pages.snapshot() == before);
}

INSTANTIATE_TEST_SUITE_P(AllExports, ArgumentCheck,
                         ::testing::Combine(::testing::ValuesIn(kExports), ::testing::ValuesIn(kChecks)),
                         [](const auto& info) {
                             // Combine varies its last generator fastest, so the remainder picks
                             // the check: with 7 checks, index 9 is export 1 (AddC) with check 2.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    testnames::ofCase(kChecks, info.index % std::size(kChecks));
                         });

// The zero divisor of the constant division is the last check.
const CheckCase kDivCChecks[] = {
    {"null pointer beats zero value", kFirst, {4, 2}, kNone, 0, 0, StatusNullPointerError},
    {"zero width beats zero value", kNone, {0, 2}, kNone, 0, 0, StatusSizeError},
    {"zero step beats zero value", kNone, {4, 2}, kFirst, 0, 0, StatusStepError},
    {"zero value", kNone, {4, 2}, kNone, 0, 0, StatusDivideByZeroError},
};

class DivCCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(DivCCheck, ZeroDivisorComesLast) {
    const CheckCase& c = GetParam();
    // The iterator is dereferenced directly, so kExports must keep a row named exactly "DivC".
    const Export& divC = *std::find_if(std::begin(kExports), std::end(kExports),
                                       [](const Export& e) { return std::string(e.name) == "DivC"; });
    testimg::ReadOnlyPages pages(4096);
    ASSERT_TRUE(pages.valid());
    pages.fill(0x11);
    ASSERT_TRUE(pages.protect());
    const auto before = pages.snapshot();
    unsigned char* img[3] = {c.nullImage == kNone ? pages.data() + 1 : nullptr, nullptr, nullptr};
    // An odd step for 16-bit pixels has to pass the step check, or the last case would not get as
    // far as the zero divisor.
    const int32_t step[3] = {c.badStepImage == kNone ? 33 : c.badStep, 0, 0};
    EXPECT_EQ(divC.call(img, step, c.roi, c.value), c.expected) << c.what;
    EXPECT_TRUE(pages.snapshot() == before);
}

INSTANTIATE_TEST_SUITE_P(DivC, DivCCheck, ::testing::ValuesIn(kDivCChecks),
                         [](const auto& info) { return testnames::ofCase(kDivCChecks, info.index); });

}  // namespace
