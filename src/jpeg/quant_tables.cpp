// The three quantization-table exports. An 8-bit table holds 64 quantizer steps in zigzag
// order; the forward table holds their reciprocals with 15 fraction bits (32768 = 1.0) and the
// inverse table the steps themselves, both in natural order (index 8 * v + u).
#include "jpeg/quant_tables.h"

#include <algorithm>

#include "common/fp_env.h"
#include "frame/generic_ops.h"
#include "common/image_access.h"
#include "jpeg/zigzag_index.h"

namespace kelvor {

// Quality q scales the steps by 5000 / q percent below 50 and by 200 - 2q percent from 50 on,
// so 50 keeps them, 1 multiplies them by 50 and 100 makes them all 1.
// - q = 0 would divide by zero; it is taken as 1, the coarsest table, the bottom of the scale.
// - 200 - 2q is formed in 64 bits: in 32 bits it overflows for q above about 2^30.
// - A scale of 0 or less (q of 100 or more, or negative q) makes every step 1, because
//   step * scale + 50 is then at most 50 and divides to 0, which becomes 1. Clamping the scale
//   to 0 gives exactly those results and keeps step * scale within 255 * 5000.
int32_t qualityScale(int32_t quality) {
    if (quality == 0) quality = 1;
    const int64_t scale = quality < 50 ? int64_t{5000 / quality} : 200 - 2 * int64_t{quality};
    return static_cast<int32_t>(std::clamp<int64_t>(scale, 0, 5000));
}

// (step * scale + 50) / 100 is step * scale percent rounded half up (the sum is never negative,
// so truncation is floor). A result of 0 becomes 1: a step of 0 would make the reciprocal
// table divide by zero.
void scaleSteps(Nuqi8u* steps, int32_t scale) {
    for (int i = 0; i < 64; ++i) {
        const int32_t v = (int32_t{steps[i]} * scale + 50) / 100;
        steps[i] = static_cast<Nuqi8u>(std::clamp(v, 1, 255));
    }
}

void reorderToNatural(const int16_t* zigzag, Nuqi16u* natural) {
    for (int n = 0; n < 64; ++n)
        storeElem<Nuqi16u>(natural, n, static_cast<Nuqi16u>(zigzag[kZigzagIndex[n]]));
}

// 32768 / Q in double precision, plus 0.5, truncated: the nearest integer. A quotient exactly
// half-way (q + 0.5 an integer) whose rounded-up neighbour is odd is taken down instead, so
// ties go to even; for the 8-bit steps 1..255 no quotient is half-way. Q >= 1 keeps q in
// (0, 32768], so the conversions to integer are in range without a clamp; they go through
// int32_t, which every x86 build converts with the truncating SSE2 instruction (a direct
// conversion to uint32_t may take the x87 unit on 32-bit builds). The division and the
// additions round to nearest only under the default floating-point environment, which the
// export's guard provides. 65535, the largest entry, marks a step of 0, whose reciprocal does
// not exist.
Status reciprocalTable(Nuqi16u* table, int32_t count) {
    Status status = StatusOk;
    for (int32_t i = 0; i < count; ++i) {
        const Nuqi16u step = loadElem<Nuqi16u>(table, i);
        if (step == 0) {
            storeElem<Nuqi16u>(table, i, 65535);
            status = StatusDivideByZeroWarning;
            continue;
        }
        const double q = 32768.0 / double(step);
        uint32_t r = static_cast<uint32_t>(static_cast<int32_t>(q + 0.5));
        if ((r & 1) != 0 && double(r) == q + 0.5) r = static_cast<uint32_t>(static_cast<int32_t>(q - 0.5));
        storeElem<Nuqi16u>(table, i, static_cast<Nuqi16u>(r));
    }
    return status;
}

namespace {

// The 64 steps of rawTable widened to 16 bits by the 8u-to-16s conversion, as an 8x8 image:
// source rows of 8 bytes, destination rows of 16 bytes. With these arguments it cannot fail,
// but its status is passed on all the same.
Status widenSteps(const Nuqi8u* rawTable, int16_t* steps) {
    return generic::Convert_8u16s_C1R(rawTable, 8, steps, 16, ImageSize{8, 8});
}

}  // namespace
}  // namespace kelvor

namespace generic {

Status QuantFwdRawTableInit_JPEG_8u(Nuqi8u* rawTable, int32_t quality) {
    if (!rawTable) return StatusNullPointerError;
    kelvor::scaleSteps(rawTable, kelvor::qualityScale(quality));
    return StatusOk;
}

// The steps are widened into a stack block first, so rawTable has been read completely before
// fwdTable is written. Of the three table exports only this one computes in floating point (the
// reciprocals, in double precision), so it alone runs under the floating-point environment
// guard: a caller's rounding mode would change the quotients and the rounding of q + 0.5.
Status QuantFwdTableInit_JPEG_8u16u(const Nuqi8u* rawTable, Nuqi16u* fwdTable) {
    if (!rawTable) return StatusNullPointerError;
    if (!fwdTable) return StatusNullPointerError;
    const kelvor::FpEnvGuard fpEnv;
    alignas(32) int16_t steps[64];
    if (const Status s = kelvor::widenSteps(rawTable, steps); s != StatusOk) return s;
    kelvor::reorderToNatural(steps, fwdTable);
    return kelvor::reciprocalTable(fwdTable, 64);
}

Status QuantInvTableInit_JPEG_8u16u(const Nuqi8u* rawTable, Nuqi16u* invTable) {
    if (!invTable) return StatusNullPointerError;
    if (!rawTable) return StatusNullPointerError;
    alignas(32) int16_t steps[64];
    if (const Status s = kelvor::widenSteps(rawTable, steps); s != StatusOk) return s;
    kelvor::reorderToNatural(steps, invTable);
    return StatusOk;
}

}  // namespace generic
