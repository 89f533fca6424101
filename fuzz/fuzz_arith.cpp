// Drivers of the scaled arithmetic and the divisions. Results are compared with the mathematical
// scale-factor rule (exact value, times 2^-scaleFactor, ties to even, saturated), the constant
// division's documented double steps, and IEEE single division with the zero-divisor substitutes.
#include <cmath>
#include <cstdint>

#include "fuzz_call.h"
#include "fuzz_drivers.h"
#include "fuzz_reference.h"

namespace fuzz {
namespace {

// Draws arguments for the arithmetic exports, runs them and recomputes the results independently.
// A driver predicts the status, declares its operands in a Call, builds and fills them, takes a
// snapshot, runs the export and compares the output with a Model worked out element by element.
// That order is binding: shapes are added before build(), pixels written before snapshot(), and
// the snapshot taken before the export runs. Two templates serve the add, subtract and multiply
// drivers that work in place, while the three-operand subtraction and the divisions repeat the
// steps themselves because their aliasing, warning or error rules differ.
int32_t drawScaleFactor(FuzzInput& in) { return in.smallOrExtreme(-20, 34); }

enum class Binary { Add, Sub, Mul };

// The 64-bit operands keep the exact value until scaling: the largest 16-bit product, -32768 *
// -32768, is 2^30. Order matters for Sub, where srcDst 10 and src 3 give 7.
int64_t combine(Binary op, int64_t srcDst, int64_t src) {
    switch (op) {
    case Binary::Add: return srcDst + src;
    case Binary::Sub: return srcDst - src;
    case Binary::Mul: break;
    }
    return srcDst * src;
}

// src and srcDst, 16-bit, in place. Sometimes src is srcDst itself (same pointer and step).
template <Binary op, typename Fn> void fuzzBinaryInPlace(FuzzInput& in, Fn fn) {
    const ImageSize roi{in.extent(), in.extent()};
    const bool srcNull = in.rare(), dstNull = in.rare();
    const bool alias = in.rare(6);
    const int32_t dstStep = in.step(2 * int64_t{roi.width});
    const int32_t srcStep = alias ? dstStep : in.step(2 * int64_t{roi.width});
    const int32_t sf = drawScaleFactor(in);
    const Fill fill = drawFill(in);
    // With aliasing the source pointer is the destination pointer, so dstNull decides both null
    // flags and the drawn srcNull has no effect.
    Call call(in, ordinaryChecks({alias ? dstNull : srcNull, dstNull}, roi, {srcStep, dstStep}));
    const ImageShape s{roi.width, roi.height, srcStep, 0, 2}, d{roi.width, roi.height, dstStep, 0, 2};
    // An aliased buffer is declared only as an output. Declared as a source it would have to stay
    // unchanged, and check() would reject the export's normal writes.
    Operand* src = alias ? nullptr : &call.source();
    Operand& dst = call.output();
    if (src) src->addImage(s);
    dst.addImage(d);
    if (!call.build()) return;
    // Operands of a call predicted to fail its argument checks are placeholders, so pixels are
    // written only when the call may touch them.
    if (call.touches()) {
        if (src) fillImage<int16_t>(*src, s, fill, call.rng());
        fillImage<int16_t>(dst, d, fill, call.rng());
    }
    call.snapshot();
    Nuqi16s* dstPtr = dstNull ? nullptr : dst.as<Nuqi16s>();
    // The alias test has to come first, because src is a null pointer in that case and must not be
    // dereferenced.
    const Nuqi16s* srcPtr = alias ? dstPtr : srcNull ? nullptr : src->as<Nuqi16s>();
    const Status got = fn(srcPtr, srcStep, dstPtr, dstStep, roi, sf);
    call.check(got);
    if (got != StatusOk) return;
    // The export has already overwritten dst, so the reference needs the values from before the
    // call; reading the current bytes would apply the operation twice.
    Model m(dst);
    for (int64_t y = 0; y < roi.height; ++y)
        for (int64_t x = 0; x < roi.width; ++x) {
            const int64_t a = m.get<int16_t>(d.offset(x, y));
            // An aliased source element equals the old destination element, so Add expects 2a, Sub
            // 0 and Mul a * a before scaling: a = 200 with scale factor 4 gives 40000 / 16 = 2500.
            const int64_t b = alias ? a : src->get<int16_t>(s.offset(x, y));
            m.set<int16_t>(d.offset(x, y), sfs16s(combine(op, a, b), sf));
        }
    int64_t where = 0;
    FUZZ_REQUIRE(!m.differs(dst, &where), "scale factor %d: result differs at byte %lld", sf, (long long)where);
}

// value op srcDst, in place; T is the element, V the constant's type.
template <typename T, Binary op, typename Fn> void fuzzConstantInPlace(FuzzInput& in, Fn fn) {
    constexpr int64_t e = sizeof(T);
    // Either a wide value, cut to T's width, or one of 0 to 3, which includes the factors 0 and 1.
    const T value = in.flag() ? T(in.u16()) : T(in.byte() % 4);
    const ImageSize roi{in.extent(), in.extent()};
    const bool dstNull = in.rare();
    const int32_t dstStep = in.step(e * roi.width);
    const int32_t sf = drawScaleFactor(in);
    const Fill fill = drawFill(in);
    Call call(in, ordinaryChecks({dstNull}, roi, {dstStep}));
    const ImageShape d{roi.width, roi.height, dstStep, 0, e};
    Operand& dst = call.output();
    dst.addImage(d);
    if (!call.build()) return;
    if (call.touches()) fillImage<T>(dst, d, fill, call.rng());
    call.snapshot();
    const Status got = fn(value, dstNull ? nullptr : dst.as<T>(), dstStep, roi, sf);
    call.check(got);
    if (got != StatusOk) return;
    Model m(dst);
    for (int64_t y = 0; y < roi.height; ++y)
        for (int64_t x = 0; x < roi.width; ++x) {
            const int64_t v = combine(op, m.get<T>(d.offset(x, y)), value);
            // The element size selects the saturation range. For 8-bit data, 200 * 3 = 600 becomes
            // 150 with scale factor 2, but with scale factor 1 it becomes 300 and saturates to
            // 255.
            m.set<T>(d.offset(x, y), sizeof(T) == 1 ? T(sfs8u(v, sf)) : T(sfs16s(v, sf)));
        }
    int64_t where = 0;
    FUZZ_REQUIRE(!m.differs(dst, &where), "value %d, scale factor %d: result differs at byte %lld", int(value), sf,
                 (long long)where);
}

}  // namespace

void fuzzAdd_16s(FuzzInput& in) { fuzzBinaryInPlace<Binary::Add>(in, nuqiAdd_16s_C1IRSfs); }
// The in-place form expects srcDst - src, whereas fuzzSub_16s below expects its second source
// minus its first.
void fuzzSub_16s_I(FuzzInput& in) { fuzzBinaryInPlace<Binary::Sub>(in, nuqiSub_16s_C1IRSfs); }
void fuzzMul_16s(FuzzInput& in) { fuzzBinaryInPlace<Binary::Mul>(in, nuqiMul_16s_C1IRSfs); }
void fuzzAddC_16s(FuzzInput& in) { fuzzConstantInPlace<Nuqi16s, Binary::Add>(in, nuqiAddC_16s_C1IRSfs); }
void fuzzMulC_16s(FuzzInput& in) { fuzzConstantInPlace<Nuqi16s, Binary::Mul>(in, nuqiMulC_16s_C1IRSfs); }
void fuzzMulC_8u(FuzzInput& in) { fuzzConstantInPlace<Nuqi8u, Binary::Mul>(in, nuqiMulC_8u_C1IRSfs); }

// dst = src2 - src1. The destination is sometimes one of the sources (same pointer and step).
void fuzzSub_16s(FuzzInput& in) {
    const ImageSize roi{in.extent(), in.extent()};
    const bool null1 = in.rare(), null2 = in.rare(), dstNull = in.rare();
    const uint8_t alias = in.rare(4) ? 1 + in.byte() % 2 : 0;  // 1: dst is src1, 2: dst is src2
    const int32_t dstStep = in.step(2 * int64_t{roi.width});
    const int32_t step1 = alias == 1 ? dstStep : in.step(2 * int64_t{roi.width});
    const int32_t step2 = alias == 2 ? dstStep : in.step(2 * int64_t{roi.width});
    const int32_t sf = drawScaleFactor(in);
    const Fill fill = drawFill(in);
    // A source that shares the destination's pointer is null exactly when the destination is, so
    // its own null flag is replaced before the status is predicted.
    const bool n1 = alias == 1 ? dstNull : null1, n2 = alias == 2 ? dstNull : null2;
    Call call(in, ordinaryChecks({n1, n2, dstNull}, roi, {step1, step2, dstStep}));
    const ImageShape s1{roi.width, roi.height, step1, 0, 2}, s2{roi.width, roi.height, step2, 0, 2},
        d{roi.width, roi.height, dstStep, 0, 2};
    // These pointers must survive the later source() and output() calls. They do because Call
    // keeps its entries in a deque, where appending leaves references to existing elements valid;
    // a vector could move them.
    Operand* src1 = alias == 1 ? nullptr : &call.source();
    Operand* src2 = alias == 2 ? nullptr : &call.source();
    Operand& dst = call.output();
    if (src1) src1->addImage(s1);
    if (src2) src2->addImage(s2);
    dst.addImage(d);
    if (!call.build()) return;
    if (call.touches()) {
        if (src1) fillImage<int16_t>(*src1, s1, fill, call.rng());
        if (src2) fillImage<int16_t>(*src2, s2, fill, call.rng());
        // The destination is an input only when it doubles as a source. Otherwise its old pixels
        // do not affect the result and need no pattern.
        if (alias) fillImage<int16_t>(dst, d, fill, call.rng());
    }
    call.snapshot();
    Nuqi16s* dstPtr = dstNull ? nullptr : dst.as<Nuqi16s>();
    const Nuqi16s* p1 = alias == 1 ? dstPtr : null1 ? nullptr : src1->as<Nuqi16s>();
    const Nuqi16s* p2 = alias == 2 ? dstPtr : null2 ? nullptr : src2->as<Nuqi16s>();
    const Status got = nuqiSub_16s_C1RSfs(p1, step1, p2, step2, dstPtr, dstStep, roi, sf);
    call.check(got);
    if (got != StatusOk) return;
    Model m(dst);
    for (int64_t y = 0; y < roi.height; ++y)
        for (int64_t x = 0; x < roi.width; ++x) {
            // Both operands are read before the element is set, since an aliased operand lives in
            // the same model element that the result replaces.
            const int64_t a = alias == 1 ? m.get<int16_t>(d.offset(x, y)) : src1->get<int16_t>(s1.offset(x, y));
            const int64_t b = alias == 2 ? m.get<int16_t>(d.offset(x, y)) : src2->get<int16_t>(s2.offset(x, y));
            // The difference can need 17 bits: 32767 - (-32768) = 65535, which scale factor 1
            // turns into 32767.5, rounded to 32768 and saturated to 32767.
            m.set<int16_t>(d.offset(x, y), sfs16s(b - a, sf));
        }
    int64_t where = 0;
    FUZZ_REQUIRE(!m.differs(dst, &where), "scale factor %d: difference wrong at byte %lld", sf, (long long)where);
}

// srcDst / src in single precision; zero and NaN divisors give the substitutes and the warning.
void fuzzDiv_32f(FuzzInput& in) {
    const ImageSize roi{in.extent(), in.extent()};
    const bool srcNull = in.rare(), dstNull = in.rare();
    const bool alias = in.rare(8);
    const int32_t dstStep = in.step(4 * int64_t{roi.width});
    const int32_t srcStep = alias ? dstStep : in.step(4 * int64_t{roi.width});
    const Fill fill = drawFill(in);
    // The divisor has its own pattern, so zeros or NaNs can appear there independently of the
    // dividend.
    const Fill divisorFill = drawFill(in);
    Call call(in, ordinaryChecks({alias ? dstNull : srcNull, dstNull}, roi, {srcStep, dstStep}));
    const ImageShape s{roi.width, roi.height, srcStep, 0, 4}, d{roi.width, roi.height, dstStep, 0, 4};
    Operand* src = alias ? nullptr : &call.source();
    Operand& dst = call.output();
    if (src) src->addImage(s);
    dst.addImage(d);
    if (!call.build()) return;
    if (call.touches()) {
        if (src) fillImage<float>(*src, s, divisorFill, call.rng());
        fillImage<float>(dst, d, fill, call.rng());
    }
    call.snapshot();

    // The reference first: it also tells whether a warning is due.
    Model m(dst);
    bool zeroDivisor = false;
    // Placeholders hold no pixels to read, so a predicted argument error skips the reference and
    // keeps its status.
    if (call.touches()) {
        for (int64_t y = 0; y < roi.height; ++y)
            for (int64_t x = 0; x < roi.width; ++x) {
                const float n = m.get<float>(d.offset(x, y));
                const float q = alias ? n : src->get<float>(s.offset(x, y));
                float r;
                // The comparison also catches -0.0f. A NaN compares unequal to everything, so it
                // needs its own test.
                if (q == 0.0f || std::isnan(q)) {
                    zeroDivisor = true;
                    // Only the dividend's sign counts, not the zero's: 5 / -0 gives +infinity
                    // here, where plain IEEE division would give -infinity. A zero or NaN dividend
                    // fails both comparisons and gets the NaN pattern.
                    r = n > 0.0f ? floatOf(0x7F800000u) : n < 0.0f ? floatOf(0xFF800000u) : floatOf(0xFFC00000u);
                } else {
                    r = n / q;
                }
                m.set<float>(d.offset(x, y), r);
            }
        // The prediction must be raised before check(), which compares the returned status with
        // it.
        if (call.want() == StatusOk && zeroDivisor) call.setWant(StatusDivideByZeroWarning);
    }
    Nuqi32f* dstPtr = dstNull ? nullptr : dst.as<Nuqi32f>();
    const Nuqi32f* srcPtr = alias ? dstPtr : srcNull ? nullptr : src->as<Nuqi32f>();
    const Status got = nuqiDiv_32f_C1IR(srcPtr, srcStep, dstPtr, dstStep, roi);
    call.check(got);
    // Only errors stop here. The zero-divisor warning comes after the work is done, so its
    // quotients are still compared.
    if (got < 0) return;
    // Quotients that are NaN may carry any NaN the hardware's division gives; everything else,
    // the substitutes included, is compared bit for bit.
    const std::vector<unsigned char> now = dst.contents();
    for (int64_t y = 0; y < roi.height; ++y)
        for (int64_t x = 0; x < roi.width; ++x) {
            const int64_t at = d.offset(x, y);
            float got_;
            // Index 0 of contents() corresponds to lowOffset(), not to the pointer passed to the
            // export, hence the subtraction.
            std::memcpy(&got_, now.data() + (at - dst.lowOffset()), sizeof got_);
            const float want = m.get<float>(at);
            // Comparing bits also tells +0 from -0. When the expected bits are 0xFFC00000, a NaN
            // with another pattern is rejected.
            const bool same = bitsOf(got_) == bitsOf(want) || (std::isnan(got_) && std::isnan(want) &&
                                                             bitsOf(want) != 0xFFC00000u);
            FUZZ_REQUIRE(same, "element (%lld, %lld): %08x, expected %08x", (long long)x, (long long)y, bitsOf(got_),
                         bitsOf(want));
        }
}

// srcDst / value * 2^-scaleFactor through the reciprocal in double; a zero value is an error.
void fuzzDivC_16s(FuzzInput& in) {
    // The second form yields -3 to 3, so a zero divisor and both signs come up in small values: a
    // byte of 3 gives 0.
    const int16_t value = in.flag() ? int16_t(in.u16()) : int16_t(int(in.byte() % 7) - 3);
    const ImageSize roi{in.extent(), in.extent()};
    const bool dstNull = in.rare();
    const int32_t dstStep = in.step(2 * int64_t{roi.width});
    const int32_t sf = drawScaleFactor(in);
    const Fill fill = drawFill(in);
    Status want = ordinaryChecks({dstNull}, roi, {dstStep});
    // The zero test ranks below the null, size and step checks, so a null destination with value 0
    // still expects the null pointer error. The status must be final before build(), which chooses
    // between real operands and placeholders by it.
    if (want == StatusOk && value == 0) want = StatusDivideByZeroError;
    Call call(in, want);
    const ImageShape d{roi.width, roi.height, dstStep, 0, 2};
    Operand& dst = call.output();
    dst.addImage(d);
    if (!call.build()) return;
    if (call.touches()) fillImage<int16_t>(dst, d, fill, call.rng());
    call.snapshot();
    const Status got = nuqiDivC_16s_C1IRSfs(value, dstNull ? nullptr : dst.as<Nuqi16s>(), dstStep, roi, sf);
    call.check(got);
    if (got != StatusOk) return;
    // The expected quotient starts from the old element: 96 divided by 4 with scale factor 2 gives
    // 24 / 4 = 6.
    Model m(dst);
    for (int64_t y = 0; y < roi.height; ++y)
        for (int64_t x = 0; x < roi.width; ++x)
            m.set<int16_t>(d.offset(x, y), divC16s(m.get<int16_t>(d.offset(x, y)), value, sf));
    int64_t where = 0;
    FUZZ_REQUIRE(!m.differs(dst, &where), "value %d, scale factor %d: quotient wrong at byte %lld", int(value), sf,
                 (long long)where);
}

}  // namespace fuzz
