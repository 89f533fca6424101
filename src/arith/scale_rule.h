// The result scale of the Sfs operations: the exact value v of a pixel (a sum, difference or
// product, at most 2^30 in magnitude) becomes v * 2^-scaleFactor, rounded to nearest with ties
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
#pragma once

#include <cstdint>

#include "arith/scaled_rows.h"
#include "arith/set_region.h"
#include "kelvorfuncs.h"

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
