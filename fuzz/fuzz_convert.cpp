// Drivers of the type conversions, the thresholds and the absolute value, each checked against
// its element rule. The 16-bit threshold and the absolute value step between rows by the byte
// step rounded down to even; the conversions use the byte steps unchanged.
#include <cmath>
#include <cstdint>

#include "fuzz_call.h"
#include "fuzz_drivers.h"
#include "fuzz_reference.h"

namespace fuzz {
namespace {

// Checks conversions between two separate images, and thresholds and absolute value in place, by
// applying a one-element rule to the input pixels. Two templates hold the whole sequence of
// drawing, predicting, building, calling and comparing; the drivers at the end supply only the
// export, its rule and, for in-place work, how a byte step becomes a row distance. An extra
// argument such as a threshold or rounding mode is drawn first and captured by both the calling
// lambda and the rule, so the two cannot disagree.
template <typename S, typename D, typename Call_, typename Rule> void fuzzConvert(FuzzInput& in, Call_ convert, Rule rule) {
    constexpr int64_t es = sizeof(S), ed = sizeof(D);
    const ImageSize roi{in.extent(), in.extent()};
    const bool srcNull = in.rare(), dstNull = in.rare();
    // Gapless rows on both sides (the conversion may then run as one long row) come often.
    const bool gapless = in.rare(3);
    // A row of 5 pixels from 8 to 16 bits gets steps 5 and 10. If a huge width makes the product
    // exceed 32 bits, the narrowed value is both what the prediction tests and what the export
    // receives, so they stay consistent.
    const int32_t srcStep = gapless ? int32_t(es * roi.width) : in.step(es * roi.width);
    const int32_t dstStep = gapless ? int32_t(ed * roi.width) : in.step(ed * roi.width);
    const Fill fill = drawFill(in);
    Call call(in, ordinaryChecks({srcNull, dstNull}, roi, {srcStep, dstStep}));
    const ImageShape s{roi.width, roi.height, srcStep, 0, es}, d{roi.width, roi.height, dstStep, 0, ed};
    Operand& src = call.source();
    Operand& dst = call.output();
    src.addImage(s);
    dst.addImage(d);
    if (!call.build()) return;
    // Only the source gets a pattern. The destination is purely written, and the model replaces
    // each of its region's elements.
    if (call.touches()) fillImage<S>(src, s, fill, call.rng());
    call.snapshot();
    const Status got = convert(srcNull ? nullptr : src.as<S>(), srcStep, dstNull ? nullptr : dst.as<D>(), dstStep, roi);
    call.check(got);
    if (got != StatusOk) return;
    // The rule can read the source after the call because check() has already established that its
    // bytes did not change.
    Model m(dst);
    for (int64_t y = 0; y < roi.height; ++y)
        for (int64_t x = 0; x < roi.width; ++x) m.set<D>(d.offset(x, y), rule(src.get<S>(s.offset(x, y))));
    int64_t where = 0;
    FUZZ_REQUIRE(!m.differs(dst, &where), "conversion differs at destination byte %lld", (long long)where);
}

// In place, rows `advance(step)` bytes apart.
template <typename T, typename Advance, typename Call_, typename Rule>
void fuzzInPlaceRule(FuzzInput& in, Advance advance, Call_ op, Rule rule) {
    constexpr int64_t e = sizeof(T);
    const ImageSize roi{in.extent(), in.extent()};
    const bool dstNull = in.rare();
    const int32_t step = in.step(e * roi.width);
    const Fill fill = drawFill(in);
    Call call(in, ordinaryChecks({dstNull}, roi, {step}));
    // The operand and model use the adjusted row distance, while the status prediction and the
    // export get the raw step. With 16-bit data, step 11 places rows 10 bytes apart.
    const ImageShape d{roi.width, roi.height, advance(step), 0, e};
    Operand& dst = call.output();
    dst.addImage(d);
    if (!call.build()) return;
    if (call.touches()) fillImage<T>(dst, d, fill, call.rng());
    call.snapshot();
    const Status got = op(dstNull ? nullptr : dst.as<T>(), step, roi);
    call.check(got);
    if (got != StatusOk) return;
    // The rule needs the elements as they were before the call, since dst now holds the export's
    // results.
    Model m(dst);
    for (int64_t y = 0; y < roi.height; ++y)
        for (int64_t x = 0; x < roi.width; ++x) m.set<T>(d.offset(x, y), rule(m.get<T>(d.offset(x, y))));
    int64_t where = 0;
    FUZZ_REQUIRE(!m.differs(dst, &where), "step %d: result differs at byte %lld", step, (long long)where);
}

int64_t byteStep(int32_t step) { return step; }
int64_t elementStep16(int32_t step) { return evenStep(step); }

int16_t convert32f16s(float v, int32_t mode) {
    // The range tests come first so that the casts below cannot overflow int16_t. NaN fails this
    // comparison and is caught by the next line, which maps it to -32768.
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f || std::isnan(v)) return -32768;
    // Any mode other than nearest truncates toward zero, so -2.7 gives -2; nearest gives 2 for 2.5
    // and 4 for 3.5.
    if (mode != RoundModeNearest) return int16_t(std::trunc(v));
    const double r = std::nearbyint(double(v));  // round to nearest even (the default mode)
    return int16_t(r);
}

}  // namespace

void fuzzConvert_8u16s(FuzzInput& in) {
    fuzzConvert<Nuqi8u, Nuqi16s>(in, nuqiConvert_8u16s_C1R, [](Nuqi8u v) { return Nuqi16s(v); });
}
void fuzzConvert_16s8u(FuzzInput& in) {
    // Both ends are clamped: -5 becomes 0 and 300 becomes 255.
    fuzzConvert<Nuqi16s, Nuqi8u>(in, nuqiConvert_16s8u_C1R, [](Nuqi16s v) { return Nuqi8u(saturate(v, 0, 255)); });
}
void fuzzConvert_16s32f(FuzzInput& in) {
    // A float's 24-bit significand holds any 16-bit integer exactly, so no rounding enters the
    // expected value.
    fuzzConvert<Nuqi16s, Nuqi32f>(in, nuqiConvert_16s32f_C1R, [](Nuqi16s v) { return Nuqi32f(v); });
}
void fuzzConvert_32f16s(FuzzInput& in) {
    // Values that name no rounding mode are included on purpose of the rule above: they predict no
    // error status and are expected to truncate.
    static constexpr int32_t kModes[] = {RoundModeNearest, RoundModeZero, 2, -1, INT32_MIN, INT32_MAX, 1};
    const int32_t mode = in.pick(kModes);
    fuzzConvert<Nuqi32f, Nuqi16s>(
        in,
        [mode](const Nuqi32f* s, int32_t ss, Nuqi16s* d, int32_t ds, ImageSize r) {
            return nuqiConvert_32f16s_C1R(s, ss, d, ds, r, mode);
        },
        [mode](Nuqi32f v) { return convert32f16s(v, mode); });
}

void fuzzThreshold_LT_16s(FuzzInput& in) {
    // Drawn ahead of the region and step, so moving this line would change what an existing input
    // means.
    const int16_t t = int16_t(in.u16());
    // Values below t are raised to it: with t = 10, 4 becomes 10 while 10 and 25 stay.
    fuzzInPlaceRule<Nuqi16s>(
        in, elementStep16, [t](Nuqi16s* p, int32_t s, ImageSize r) { return nuqiThreshold_LT_16s_C1IR(p, s, r, t); },
        [t](Nuqi16s v) { return v < t ? t : v; });
}
void fuzzThreshold_LT_8u(FuzzInput& in) {
    const uint8_t t = in.byte();
    fuzzInPlaceRule<Nuqi8u>(
        in, byteStep, [t](Nuqi8u* p, int32_t s, ImageSize r) { return nuqiThreshold_LT_8u_C1IR(p, s, r, t); },
        [t](Nuqi8u v) { return v < t ? t : v; });
}
void fuzzThreshold_GT_8u(FuzzInput& in) {
    const uint8_t t = in.byte();
    // The mirror case lowers values above t: with t = 10, 25 becomes 10 and 4 stays. Bytes use the
    // step unchanged.
    fuzzInPlaceRule<Nuqi8u>(
        in, byteStep, [t](Nuqi8u* p, int32_t s, ImageSize r) { return nuqiThreshold_GT_8u_C1IR(p, s, r, t); },
        [t](Nuqi8u v) { return v > t ? t : v; });
}
void fuzzAbs_16s(FuzzInput& in) {
    // +32768 does not fit in 16 bits, so -32768 is expected to saturate to 32767; -5 simply
    // becomes 5.
    fuzzInPlaceRule<Nuqi16s>(in, elementStep16, nuqiAbs_16s_C1IR,
                             [](Nuqi16s v) { return Nuqi16s(v == -32768 ? 32767 : v < 0 ? -v : v); });
}

}  // namespace fuzz
