// The seven Sfs exports: 16-bit add, constant add, the two subtractions, multiply and constant
// multiply, and the 8-bit constant multiply. Each checks its arguments, takes its fast paths,
// then runs the region kernel of the kernel table for the path of scaleFactor that
// applyScaleRule picks: one indirect call per call. Integer arithmetic only: these exports need
// no floating-point environment.
#include <cstdint>

#include "arith/arith_kernel_table.h"
#include "arith/scaled_rows.h"
#include "arith/set_region.h"
#include "common/image_checks.h"
#include "frame/generic_ops.h"

// The result scale: the exact value v of a pixel (a sum, difference or product, at most 2^30 in
// magnitude) becomes v * 2^-scaleFactor, rounded to nearest with ties
// to even, saturated to the element type. The rule splits into paths by scaleFactor, and each
// export picks its path once per call; the region kernels (scaled_rows.h) run one loop per
// path, so no row loop tests scaleFactor per pixel.
//
//   scaleFactor = 0                      v
//   0 < scaleFactor <= zero bound        roundShiftEven(v, scaleFactor)
//   scaleFactor > zero bound             0 for every pixel: |v| / 2^scaleFactor < 1/2, or an
//                                        exact 1/2 whose even neighbour is 0
//   0 < -scaleFactor < sign bound        v * 2^-scaleFactor
//   -scaleFactor >= sign bound           only the sign of v matters: |v| * 2^n is beyond the
//                                        element range for every v != 0
// Saturation follows every path.

namespace kelvor {

struct ScaleBounds {
    int32_t zero;  // scaleFactor above this: every result is 0
    int32_t sign;  // -scaleFactor at or above this: every result is the sign's saturation value
};

// ShiftUp's budget: a saturated 16-bit value times 2^(sign bound - 1) must fit 32 bits (and for
// 8-bit pixels, 255 * 2^(sign bound - 1) a signed 16-bit lane; see scaled_vectors.h).
inline constexpr int32_t kMaxSignBound = 16;

inline Status setRegion(int16_t value, int16_t* dst, int32_t dstStep, ImageSize roi) {
    return setRegion_16s(value, dst, dstStep, roi);
}
inline Status setRegion(uint8_t value, uint8_t* dst, int32_t dstStep, ImageSize roi) {
    return setRegion_8u(value, dst, dstStep, roi);
}

// Runs run(step) once with the path of scaleFactor (scaled_rows.h), or fills the destination
// with 0 above the zero bound (without reading any source). -scaleFactor is formed in 64 bits,
// since scaleFactor may be -2^31.
template <typename T, typename Run>
inline Status applyScaleRule(ScaleFactor scaleFactor, ScaleBounds bounds, T* dst, int32_t dstStep,
                             ImageSize roi, Run run) {
    if (scaleFactor == 0) {
        run(ScaleStep{ScalePath::Exact, 0});
        return StatusOk;
    }
    if (scaleFactor > 0) {
        if (scaleFactor > bounds.zero) return setRegion(T{0}, dst, dstStep, roi);
        run(ScaleStep{ScalePath::RoundShift, scaleFactor});
        return StatusOk;
    }
    const int64_t n = -int64_t{scaleFactor};
    if (n >= bounds.sign) {
        run(ScaleStep{ScalePath::SignOnly, 0});
        return StatusOk;
    }
    run(ScaleStep{ScalePath::ShiftUp, static_cast<int32_t>(n)});
    return StatusOk;
}

}  // namespace kelvor

namespace generic {
namespace {

using kelvor::ScaleBounds;

// Zero and sign bounds (see the result scale above) from the largest exact value of each operation.
// Add and subtract: |v| <= 65536, so 65536 / 2^16 = 1 still counts and 2^17 halves it to a tie
// that rounds to 0; |v| * 2^16 >= 65536 saturates every nonzero v.
constexpr ScaleBounds kAddSubBounds{16, 16};
// 16-bit products: |v| <= 2^30 (-32768 * -32768), so 2^30 / 2^30 = 1 and 2^31 gives the tie 1/2
// that rounds to 0; |v| * 2^15 >= 32768 saturates every nonzero v.
constexpr ScaleBounds kMul16sBounds{30, 15};
// 8-bit products: v <= 255 * 255 = 65025 < 2^16, which / 2^16 rounds to 1 and / 2^17 to 0;
// v * 2^8 >= 256 saturates every nonzero v.
constexpr ScaleBounds kMul8uBounds{16, 8};
// The budgets of RoundShift (zero bound at most 30) and ShiftUp (sign bound at most 16, and 8 for
// the 8-bit kernel's 16-bit lanes).
static_assert(kAddSubBounds.zero <= 30 && kMul16sBounds.zero <= 30 && kMul8uBounds.zero <= 30);
static_assert(kAddSubBounds.sign <= kelvor::kMaxSignBound && kMul16sBounds.sign <= kelvor::kMaxSignBound &&
              kMul8uBounds.sign <= 8);

// d = scale(a op b) saturated over the region, through the region kernel of op.
Status combine16s(kelvor::ZipRows16s* rows, const int16_t* a, int32_t aStep, const int16_t* b, int32_t bStep,
                  int16_t* dst, int32_t dstStep, ImageSize roi, ScaleFactor scaleFactor, ScaleBounds bounds) {
    return kelvor::applyScaleRule<int16_t>(scaleFactor, bounds, dst, dstStep, roi, [&](kelvor::ScaleStep step) {
        rows(a, aStep, b, bStep, dst, dstStep, roi, step);
    });
}

// Both constant multiplications: a factor of 0 zeroes the region whatever scaleFactor is, and
// a factor of 1 with no scaling leaves it as it is, without writing to it.
template <typename T>
Status mulConst(void (*rows)(T, T*, int32_t, ImageSize, kelvor::ScaleStep), T value, T* srcDst, int32_t step,
                ImageSize roi, ScaleFactor scaleFactor, ScaleBounds bounds) {
    if (const Status s = kelvor::checkImage(srcDst, step, roi); s != StatusOk) return s;
    if (value == 0) return kelvor::setRegion(T{0}, srcDst, step, roi);
    if (value == 1 && scaleFactor == 0) return StatusOk;
    return kelvor::applyScaleRule<T>(scaleFactor, bounds, srcDst, step, roi,
                                     [&](kelvor::ScaleStep scale) { rows(value, srcDst, step, roi, scale); });
}

}  // namespace

Status Add_16s_C1IRSfs(const Nuqi16s* src, int32_t srcStep, Nuqi16s* srcDst, int32_t srcDstStep,
                       ImageSize roiSize, ScaleFactor scaleFactor) {
    if (const Status s = kelvor::checkSourceAndDestination(src, srcStep, srcDst, srcDstStep, roiSize); s != StatusOk) return s;
    return combine16s(kelvor::arithKernels.addRows16s, srcDst, srcDstStep, src, srcStep, srcDst, srcDstStep,
                      roiSize, scaleFactor, kAddSubBounds);
}

Status AddC_16s_C1IRSfs(Nuqi16s value, Nuqi16s* srcDst, int32_t srcDstStep, ImageSize roiSize,
                        ScaleFactor scaleFactor) {
    if (const Status s = kelvor::checkImage(srcDst, srcDstStep, roiSize); s != StatusOk) return s;
    if (value == 0 && scaleFactor == 0) return StatusOk;  // adds nothing, writes nothing
    return kelvor::applyScaleRule<int16_t>(
        scaleFactor, kAddSubBounds, srcDst, srcDstStep, roiSize, [&](kelvor::ScaleStep step) {
            kelvor::arithKernels.addConstRows16s(value, srcDst, srcDstStep, roiSize, step);
        });
}

// srcDst - src: the first-named operand is the subtrahend.
Status Sub_16s_C1IRSfs(const Nuqi16s* src, int32_t srcStep, Nuqi16s* srcDst, int32_t srcDstStep,
                       ImageSize roiSize, ScaleFactor scaleFactor) {
    if (const Status s = kelvor::checkSourceAndDestination(src, srcStep, srcDst, srcDstStep, roiSize); s != StatusOk) return s;
    return combine16s(kelvor::arithKernels.subRows16s, srcDst, srcDstStep, src, srcStep, srcDst, srcDstStep,
                      roiSize, scaleFactor, kAddSubBounds);
}

// dst = src2 - src1: again the first-named operand is the subtrahend.
Status Sub_16s_C1RSfs(const Nuqi16s* src1, int32_t src1Step, const Nuqi16s* src2, int32_t src2Step,
                      Nuqi16s* dst, int32_t dstStep, ImageSize roiSize, ScaleFactor scaleFactor) {
    if (const Status s = kelvor::checkTwoSourcesAndDestination(src1, src1Step, src2, src2Step, dst, dstStep, roiSize);
        s != StatusOk)
        return s;
    return combine16s(kelvor::arithKernels.subRows16s, src2, src2Step, src1, src1Step, dst, dstStep, roiSize,
                      scaleFactor, kAddSubBounds);
}

Status Mul_16s_C1IRSfs(const Nuqi16s* src, int32_t srcStep, Nuqi16s* srcDst, int32_t srcDstStep,
                       ImageSize roiSize, ScaleFactor scaleFactor) {
    if (const Status s = kelvor::checkSourceAndDestination(src, srcStep, srcDst, srcDstStep, roiSize); s != StatusOk) return s;
    return combine16s(kelvor::arithKernels.mulRows16s, srcDst, srcDstStep, src, srcStep, srcDst, srcDstStep,
                      roiSize, scaleFactor, kMul16sBounds);  // products at most 2^30 in magnitude
}

Status MulC_16s_C1IRSfs(Nuqi16s value, Nuqi16s* srcDst, int32_t srcDstStep, ImageSize roiSize,
                        ScaleFactor scaleFactor) {
    return mulConst<int16_t>(kelvor::arithKernels.mulConstRows16s, value, srcDst, srcDstStep, roiSize, scaleFactor,
                             kMul16sBounds);
}

// On the sign path the product's sign is the pixel's (value is not 0 there): nonzero pixels
// become 255, zeros stay 0.
Status MulC_8u_C1IRSfs(Nuqi8u value, Nuqi8u* srcDst, int32_t srcDstStep, ImageSize roiSize,
                       ScaleFactor scaleFactor) {
    return mulConst<uint8_t>(kelvor::arithKernels.mulConstRows8u, value, srcDst, srcDstStep, roiSize, scaleFactor,
                             kMul8uBounds);
}

}  // namespace generic
