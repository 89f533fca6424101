// Argument checks of the eight exports: null pointers, then sizes, then steps, the first
// failing class wins, and a failing call writes nothing. A step of 1 is valid even for 16-bit
// and float images, since steps are never compared with the row length.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frame/generic_ops.h"

namespace {

// Large enough for every region in the tables: at most 3 rows of 16 bytes.
constexpr size_t kBuf = 256;
// Fills a destination before the call. Converting the zero source yields zero bytes in all the
// result types, so a stray write would replace this value and be noticed.
constexpr unsigned char kSentinel = 0xC3;

struct ConvertCheck {
    const char* what;
    // True passes nullptr in place of the buffer.
    bool srcNull, dstNull;
    int32_t srcStep, dstStep;
    ImageSize roi;
    // Also decides whether the destination is compared: any value but StatusOk requires it to be
    // unchanged.
    Status expect;
};

// Rows with two bad arguments fix the order of the checks: a null source with width 0 must report
// the pointer, and width 0 with step 0 the size. Rows with one bad argument show that each class
// is detected by itself. The last two rows overlap their rows in memory and must succeed.
const ConvertCheck kConvertChecks[] = {
    {"null source beats zero width", true, false, 16, 16, {0, 2}, StatusNullPointerError},
    {"null destination beats zero width", false, true, 16, 16, {0, 2}, StatusNullPointerError},
    {"null destination beats zero step", false, true, 0, 0, {2, 2}, StatusNullPointerError},
    {"zero width beats zero step", false, false, 0, 0, {0, 2}, StatusSizeError},
    {"zero height beats negative step", false, false, -4, 16, {2, 0}, StatusSizeError},
    {"negative width", false, false, 16, 16, {-1, 2}, StatusSizeError},
    {"negative height", false, false, 16, 16, {2, -7}, StatusSizeError},
    {"zero source step", false, false, 0, 16, {2, 2}, StatusStepError},
    {"negative destination step", false, false, 16, -16, {2, 2}, StatusStepError},
    {"steps of 1 are accepted", false, false, 1, 1, {3, 3}, StatusOk},
    {"steps smaller than a row are accepted", false, false, 3, 5, {4, 3}, StatusOk},
};

using ConvertFn = std::function<Status(const void*, int32_t, void*, int32_t, ImageSize)>;

struct NamedConvert {
    const char* name;
    ConvertFn fn;
};

// F is a template argument, so the lambda captures nothing and each conversion gets its own
// wrapper. The void pointers are cast back to S and D, which have to match F's signature for this
// to compile.
template <typename S, typename D, Status (*F)(const S*, int32_t, D*, int32_t, ImageSize)>
ConvertFn convert() {
    return [](const void* s, int32_t ss, void* d, int32_t ds, ImageSize roi) {
        return F(static_cast<const S*>(s), ss, static_cast<D*>(d), ds, roi);
    };
}

// The float conversion takes a rounding mode as a sixth argument and doesn't fit convert<>, so it
// is listed twice through lambdas that fix the mode.
std::vector<NamedConvert> conversions() {
    return {
        {"8u16s", convert<Nuqi8u, Nuqi16s, generic::Convert_8u16s_C1R>()},
        {"16s8u", convert<Nuqi16s, Nuqi8u, generic::Convert_16s8u_C1R>()},
        {"16s32f", convert<Nuqi16s, Nuqi32f, generic::Convert_16s32f_C1R>()},
        {"32f16s nearest",
         [](const void* s, int32_t ss, void* d, int32_t ds, ImageSize roi) {
             return generic::Convert_32f16s_C1R(static_cast<const Nuqi32f*>(s), ss, static_cast<Nuqi16s*>(d), ds, roi, 1);
         }},
        {"32f16s any other mode",
         [](const void* s, int32_t ss, void* d, int32_t ds, ImageSize roi) {
             // 77 is just a value other than 1; an unusual mode must not alter the outcome of the
             // argument checks.
             return generic::Convert_32f16s_C1R(static_cast<const Nuqi32f*>(s), ss, static_cast<Nuqi16s*>(d), ds, roi, 77);
         }},
    };
}

TEST(ConvertChecks, OrderAndNothingWrittenOnFailure) {
    // Five conversions times eleven rows, 55 calls, each with fresh buffers so no call sees an
    // earlier one's output.
    for (const NamedConvert& op : conversions()) {
        for (const ConvertCheck& c : kConvertChecks) {
            SCOPED_TRACE(std::string(op.name) + ": " + c.what);
            // The source holds zero bytes, which are valid values of every type.
            std::vector<unsigned char> src(kBuf, 0), dst(kBuf, kSentinel);
            const Status s = op.fn(c.srcNull ? nullptr : src.data(), c.srcStep, c.dstNull ? nullptr : dst.data(),
                                   c.dstStep, c.roi);
            EXPECT_EQ(s, c.expect);
            if (c.expect != StatusOk) {
                // Compares the whole buffer, not just the region, so a write anywhere in it is
                // caught.
                EXPECT_EQ(dst, std::vector<unsigned char>(kBuf, kSentinel));
            }
        }
    }
}

struct InPlaceCheck {
    const char* what;
    // With a single image there is one pointer to test, so two rows cover null against the later
    // checks.
    bool null;
    int32_t step;
    ImageSize roi;
    Status expect;
};

// INT32_MIN stands for the negative steps because it is the extreme, where negating the value
// would overflow.
const InPlaceCheck kInPlaceChecks[] = {
    {"null beats zero width", true, 16, {0, 2}, StatusNullPointerError},
    {"null beats zero step", true, 0, {2, 2}, StatusNullPointerError},
    {"zero width beats zero step", false, 0, {0, 2}, StatusSizeError},
    {"negative height beats negative step", false, -1, {2, -1}, StatusSizeError},
    {"zero step", false, 0, {2, 2}, StatusStepError},
    {"negative step", false, INT32_MIN, {2, 2}, StatusStepError},
    {"step of 1 is accepted", false, 1, {3, 3}, StatusOk},
};

using InPlaceFn = std::function<Status(void*, int32_t, ImageSize)>;

struct NamedInPlace {
    const char* name;
    InPlaceFn fn;
};

// The limits are picked to act on the sentinel: 0xC3 is 195 as a byte, and 0xC3C3 is -15421, which
// is below 5 and has the absolute value 15421 (0x3C3D), different in both bytes.
std::vector<NamedInPlace> inPlaceOps() {
    return {
        {"LT 16s", [](void* p, int32_t s, ImageSize r) { return generic::Threshold_LT_16s_C1IR(static_cast<Nuqi16s*>(p), s, r, 5); }},
        {"LT 8u", [](void* p, int32_t s, ImageSize r) { return generic::Threshold_LT_8u_C1IR(static_cast<Nuqi8u*>(p), s, r, 200); }},
        {"GT 8u", [](void* p, int32_t s, ImageSize r) { return generic::Threshold_GT_8u_C1IR(static_cast<Nuqi8u*>(p), s, r, 3); }},
        {"Abs 16s", [](void* p, int32_t s, ImageSize r) { return generic::Abs_16s_C1IR(static_cast<Nuqi16s*>(p), s, r); }},
    };
}

// The sentinel 0xC3 is below 200 and above 3 as a byte, and 0xC3C3 is negative as 16-bit, so
// every operation would change it if it ran.
TEST(InPlaceChecks, OrderAndNothingWrittenOnFailure) {
    for (const NamedInPlace& op : inPlaceOps()) {
        for (const InPlaceCheck& c : kInPlaceChecks) {
            SCOPED_TRACE(std::string(op.name) + ": " + c.what);
            // Rebuilt for each row, because the accepted row changes its contents.
            std::vector<unsigned char> buf(kBuf, kSentinel);
            EXPECT_EQ(op.fn(c.null ? nullptr : buf.data(), c.step, c.roi), c.expect);
            if (c.expect != StatusOk) {
                EXPECT_EQ(buf, std::vector<unsigned char>(kBuf, kSentinel));
            } else {
                // Status alone would also pass for a call that did nothing. Byte 0 is a dependable
                // witness: with a step of 1 the lower rows start at bytes 1 and 2, so only the
                // first pixel of the top row covers it.
                EXPECT_NE(buf[0], kSentinel) << "the valid call did its work";
            }
        }
    }
}

}  // namespace
