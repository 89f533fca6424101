// The floating-point environment every floating-point computation of the library runs under:
// round to nearest, no flush-to-zero, no denormals-are-zero, every exception masked.
//
// Results are defined to the bit for exactly that environment, and a caller may have set any
// other (a program linked with -ffast-math starts with flush-to-zero and denormals-are-zero;
// another may round down or unmask the invalid-operation trap). An implementation that computes
// in floating point therefore opens with
//
//     const FpEnvGuard fpEnv;
//
// which saves the caller's control register, loads the default, and on every return path puts
// the caller's exact value back, its sticky exception flags included, so that a call leaves no
// trace in the caller's environment. Code under the guard can rely on the default and never
// inspects the rounding mode itself.
//
// The exports that compute in floating point, and so open with the guard:
//   nuqiDiv_32f_C1IR               single-precision quotients (rounding, subnormals, traps on
//                                  zero divisors and NaNs)                    arith/division.cpp
//   nuqiDivC_16s_C1IRSfs           quotients in single or double precision, rounded to even
//                                                                               arith/division.cpp
//   nuqiConvert_32f16s_C1R         both rounding modes convert with the processor's rounding and
//                                  meet NaNs and infinities                    convert/convert.cpp
//   nuqiFilter_8u_C1R              the reciprocal divisor in single precision times the sum
//   nuqiFilter_16s_C1R             single-precision coefficients, double sums   filter/filter.cpp
//   nuqiResize_8u_C1R, _16u_C1R    coordinates and weights of every method, the cubic and
//                                  super-sampling sums                          resize/resize.cpp
//   nuqiQuantFwdTableInit_JPEG_8u16u  32768 / Q in double precision         jpeg/quant_tables.cpp
// nuqiConvert_16s32f_C1R needs none: every 16-bit integer is a float, so nothing rounds or traps.
//
// x86: MXCSR, which every floating-point operation of the library uses (the 32-bit builds
// compute with SSE2 too). The x87 control word is left alone: the only x87 instructions the
// 32-bit builds execute are conversions between 64-bit integers and doubles (fild/fistp), and
// each of those is exact whatever the x87 precision and rounding control say, as the code that
// converts shows where it does so.
// aarch64: FPCR (rounding mode, flush-to-zero, default NaN, trap enables) and FPSR (the flags).
#pragma once

#include <cstdint>

#if defined(__i386__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace kelvor {

#if defined(__i386__) || defined(__x86_64__)

// MXCSR bits 0-5 are the sticky exception flags, 7-12 the exception masks, 13-14 the rounding
// control, 15 flush-to-zero and 6 denormals-are-zero. Default: all six masks set, round to
// nearest, no flush, no denormals-are-zero.
inline constexpr uint32_t kMxcsrDefault = 0x1F80u;
inline constexpr uint32_t kMxcsrFlags = 0x003Fu;

class FpEnvGuard {
public:
    FpEnvGuard() : saved_(_mm_getcsr()) {
        // Only the control bits decide whether a reload is needed; the flags the caller has
        // collected are kept as they are so far and restored exactly at the end.
        if ((saved_ & ~kMxcsrFlags) != kMxcsrDefault) _mm_setcsr(kMxcsrDefault | (saved_ & kMxcsrFlags));
    }
    // The call's own operations may have raised flags (inexact, say): the caller's exact value
    // comes back in every case.
    ~FpEnvGuard() { _mm_setcsr(saved_); }
    FpEnvGuard(const FpEnvGuard&) = delete;
    FpEnvGuard& operator=(const FpEnvGuard&) = delete;

private:
    uint32_t saved_;
};

#elif defined(__aarch64__)

// FPCR: bits 22-23 rounding mode (0: to nearest), 24 flush-to-zero, 25 default NaN, 26
// alternative half precision, 8-12 and 15 trap enables: the default is all of them clear.
// FPSR holds the cumulative flags, restored as the caller had them.
class FpEnvGuard {
public:
    FpEnvGuard() : fpcr_(__builtin_aarch64_get_fpcr64()), fpsr_(__builtin_aarch64_get_fpsr64()) {
        if ((fpcr_ & kControlBits) != 0) __builtin_aarch64_set_fpcr64(fpcr_ & ~kControlBits);
    }
    ~FpEnvGuard() {
        __builtin_aarch64_set_fpcr64(fpcr_);
        __builtin_aarch64_set_fpsr64(fpsr_);
    }
    FpEnvGuard(const FpEnvGuard&) = delete;
    FpEnvGuard& operator=(const FpEnvGuard&) = delete;

private:
    static constexpr uint64_t kControlBits = (uint64_t{0xF} << 22) | (uint64_t{0x1F} << 8) | (uint64_t{1} << 15);
    uint64_t fpcr_;
    uint64_t fpsr_;
};

#else

// Other processors: the library assumes the C default environment there.
class FpEnvGuard {
public:
    FpEnvGuard() = default;
    FpEnvGuard(const FpEnvGuard&) = delete;
    FpEnvGuard& operator=(const FpEnvGuard&) = delete;
};

#endif

}  // namespace kelvor
