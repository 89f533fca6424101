// Drivers of the JPEG table preparation and the 8x8 block steps. Tables and coefficient blocks are
// 64 contiguous entries; 16-bit ones may start at an odd address. The 8x8 sample blocks are
// regions with any positive step (rows may overlap).
#include <cstdint>
#include <limits>

#include "fuzz_call.h"
#include "fuzz_drivers.h"

namespace fuzz {
// The table is scaled in place, so one output operand is both input and result: it is filled
// before the call, copied, and compared entry by entry afterwards.
void fuzzQuantFwdRawTableInit(FuzzInput& in) {
    static constexpr int32_t kQualities[] = {50, 75, 90, 25, 10, 1, 49, 100, 0, -5, 101,
                                             std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                                             1 << 30, -(1 << 30)};
    // A first byte of 3 modulo 4 takes any 32-bit quality; otherwise the table is used. Two zero
    // bytes therefore give quality 50, the first entry.
    const int32_t quality = in.rare(4) ? in.i32() : in.pick(kQualities);
    const bool tableNull = in.rare();
    const Fill fill = drawFill(in);
    Call call(in, tableNull ? StatusNullPointerError : StatusOk);
    Operand& table = call.output();
    table.addBytes(0, 64);
    if (!call.build()) return;
    const ImageShape t{64, 1, 64};
    if (call.touches()) fillImage<uint8_t>(table, t, fill, call.rng());
    call.snapshot();
    // This copy has to be made after the fill and before the call, which overwrites the only other
    // record of the input steps.
    const std::vector<unsigned char> before = table.snapshotBytes();
    const Status got = nuqiQuantFwdRawTableInit_JPEG_8u(tableNull ? nullptr : table.as<Nuqi8u>(), quality);
    call.check(got);
    if (got != StatusOk) return;
    // Every step stays in 1 .. 255; quality 50 keeps every nonzero step.
    const std::vector<unsigned char> after = table.contents();
    for (int i = 0; i < 64; ++i) {
        FUZZ_REQUIRE(after[i] >= 1, "quality %d: entry %d became 0", quality, i);
        // Zero steps are exempt because the check above demands at least 1, so a 0 has to change
        // even at quality 50.
        if (quality == 50 && before[i] != 0)
            FUZZ_REQUIRE(after[i] == before[i], "quality 50 changed entry %d", i);
        if (quality >= 100 || quality < 0) FUZZ_REQUIRE(after[i] == 1, "quality %d: entry %d is not 1", quality, i);
    }
}

namespace {

// fwd: the reciprocal table (rawTable then fwdTable checked); otherwise the inverse table
// (invTable then rawTable checked).
void fuzzTableInit(FuzzInput& in, bool fwd) {
    // Declarators initialise left to right, so the null flags take the input's bytes in a fixed
    // order. Reordering draws changes what an existing input means.
    const bool rawNull = in.rare(), outNull = in.rare();
    const Fill fill = drawFill(in);
    Call call(in, rawNull || outNull ? StatusNullPointerError : StatusOk);
    Operand& raw = call.source();
    Operand& out = call.output();
    raw.addBytes(0, 64);
    // 64 entries of two bytes each.
    out.addBytes(0, 128);
    out.allowOddAddress();
    if (!call.build()) return;
    if (call.touches()) fillImage<uint8_t>(raw, ImageShape{64, 1, 64}, fill, call.rng());
    call.snapshot();
    bool zeroStep = false;
    if (call.touches())
        for (int i = 0; i < 64; ++i) zeroStep = zeroStep || raw.get<uint8_t>(i) == 0;
    // Only an expected StatusOk becomes the warning, so a null pointer still takes precedence. The
    // inverse table divides by nothing and keeps StatusOk for zero steps.
    if (fwd && zeroStep && call.want() == StatusOk) call.setWant(StatusDivideByZeroWarning);
    const Nuqi8u* r = rawNull ? nullptr : raw.as<Nuqi8u>();
    Nuqi16u* o = outNull ? nullptr : out.as<Nuqi16u>();
    const Status got = fwd ? nuqiQuantFwdTableInit_JPEG_8u16u(r, o) : nuqiQuantInvTableInit_JPEG_8u16u(r, o);
    call.check(got);
    // Only negative statuses stop here, where the raw table driver stops at anything but StatusOk:
    // a positive warning must still reach the checks of the 65535 marks.
    if (got < 0) return;
    // The natural-order table holds the same multiset of steps (inverse) or, for the forward
    // table, 65535 exactly where a step is 0.
    int zeros = 0, marks = 0;
    for (int i = 0; i < 64; ++i) {
        zeros += raw.get<uint8_t>(i) == 0;
        // The accessor takes a byte offset, so entry 5 is read at byte 10.
        const uint16_t v = out.get<uint16_t>(2 * i);
        if (fwd) {
            marks += v == 65535;
            // The bounds fit 32768 / step rounded to nearest: step 1 gives 32768 and step 255
            // gives 128.5, hence 129. The mark 65535 lies outside that range, so it cannot be
            // mistaken for a reciprocal.
            FUZZ_REQUIRE(v == 65535 || (v >= 129 && v <= 32768), "forward entry %d is %u", i, v);
        } else {
            FUZZ_REQUIRE(v <= 255, "inverse entry %d is %u", i, v);
            marks += v == 0;
        }
    }
    // Totals are compared, not positions, because the two tables are ordered differently and index
    // i need not mean the same coefficient in both.
    FUZZ_REQUIRE(zeros == marks, "%d zero steps, %d marked entries", zeros, marks);
}

}  // namespace

void fuzzQuantFwdTableInit(FuzzInput& in) { fuzzTableInit(in, true); }
void fuzzQuantInvTableInit(FuzzInput& in) { fuzzTableInit(in, false); }

// src null, then the step, then dst or the table null.
void fuzzDCTQuantFwd(FuzzInput& in) {
    const bool srcNull = in.rare(), dstNull = in.rare(), tableNull = in.rare();
    // Rows are 8 bytes wide. A zero byte gives step 8; 0xA3 gives 8 - 3 = 5, so neighbouring rows
    // share three bytes.
    const int32_t srcStep = in.step(8);
    const Fill fill = drawFill(in);
    // The order matters when several arguments are bad: step 0 with a null dst expects
    // StatusStepError, but with a null src StatusNullPointerError.
    Status want = StatusOk;
    if (srcNull) want = StatusNullPointerError;
    else if (srcStep < 1) want = StatusStepError;
    else if (dstNull || tableNull) want = StatusNullPointerError;
    Call call(in, want);
    const ImageShape s{8, 8, srcStep};
    Operand& src = call.source();
    Operand& table = call.source();
    Operand& dst = call.output();
    src.addImage(s);
    table.addBytes(0, 128);
    table.allowOddAddress();
    dst.addBytes(0, 128);
    dst.allowOddAddress();
    if (!call.build()) return;
    if (call.touches()) {
        fillImage<uint8_t>(src, s, fill, call.rng());
        // One row of 64 two-byte elements. The table draws its own fill, so its pattern can differ
        // from that of the samples.
        fillImage<uint16_t>(table, ImageShape{64, 1, 128, 0, 2}, drawFill(in), call.rng());
    }
    call.snapshot();
    const Status got = nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R(srcNull ? nullptr : src.as<Nuqi8u>(), srcStep,
                                                           dstNull ? nullptr : dst.as<Nuqi16s>(),
                                                           tableNull ? nullptr : table.as<Nuqi16u>());
    // No expected coefficients are computed here; this check is the driver's whole verdict.
    call.check(got);
}

// src or dst null, then the step, then the table null.
void fuzzDCTQuantInv(FuzzInput& in) {
    const bool srcNull = in.rare(), dstNull = in.rare(), tableNull = in.rare();
    const int32_t dstStep = in.step(8);
    const Fill fill = drawFill(in);
    Status want = StatusOk;
    // Unlike the forward driver, a null dst outranks a bad step here: null dst with step 0 expects
    // StatusNullPointerError.
    if (srcNull || dstNull) want = StatusNullPointerError;
    else if (dstStep < 1) want = StatusStepError;
    else if (tableNull) want = StatusNullPointerError;
    Call call(in, want);
    // The step now belongs to the output. With step 5, row 1 starts on byte 5 of row 0, so the
    // rows written overlap.
    const ImageShape d{8, 8, dstStep};
    Operand& src = call.source();
    Operand& table = call.source();
    Operand& dst = call.output();
    src.addBytes(0, 128);
    src.allowOddAddress();
    table.addBytes(0, 128);
    table.allowOddAddress();
    dst.addImage(d);
    if (!call.build()) return;
    if (call.touches()) {
        fillImage<int16_t>(src, ImageShape{64, 1, 128, 0, 2}, fill, call.rng());
        fillImage<uint16_t>(table, ImageShape{64, 1, 128, 0, 2}, drawFill(in), call.rng());
    }
    call.snapshot();
    const Status got = nuqiDCTQuantInv8x8LS_JPEG_16s8u_C1R(srcNull ? nullptr : src.as<Nuqi16s>(),
                                                           dstNull ? nullptr : dst.as<Nuqi8u>(), dstStep,
                                                           tableNull ? nullptr : table.as<Nuqi16u>());
    call.check(got);
}

}  // namespace fuzz
