// The per-call plans of the two filters: how the 8-bit filter's divisor turns a window sum into a
// pixel, the 16-bit filter's coefficients with the division folded in, and the two integer forms
// of its double sums that its fastest row functions use. filter.cpp makes them once per call.
#pragma once

#include <cstdint>

#include "kelvorfuncs.h"

namespace kelvor {

// ---- 8-bit: the divisor -------------------------------------------------------------------
// How the 8-bit filter turns its 32-bit window sums into pixels: the divisor is classified once
// per call, so the per-pixel work is a clamp, a shift or one multiplication.
enum FilterDivisorClass : int32_t {
    DivisorOne = 0,         // divisor 1: the sum itself
    DivisorShift = 1,       // 2, 4, 8, ... 2^30: an arithmetic shift
    DivisorReciprocal = 2,  // everything else, every negative divisor included
};

struct FilterDivisorPlan {
    FilterDivisorClass divisorClass;
    int32_t shift;     // log2(divisor) for DivisorShift, else 0
    int32_t roundAdd;  // added before the shift: 1 for DivisorShift (not half the divisor), else 0
    float reciprocal;  // 1.0 / divisor in double, rounded to single, for DivisorReciprocal; else 1.0
};

// divisor must not be 0.
FilterDivisorPlan filterDivisorPlan(int32_t divisor);

// ---- 8-bit: the coefficient lanes ---------------------------------------------------------
// The vector row functions multiply-add 16-bit lanes against 32-bit coefficient lanes (the
// layouts of filter_window.h). The lanes depend on the kernel only, so they are built once per
// call into this plan, which the row functions only read: built per row they cost more than a
// short row's sums (a few hundred cycles, and on Windows a probe of the 4 KB frame they needed).
// Kernels with more lanes than kMaxPairLanes take the walk.
inline constexpr int64_t kMaxPairLanes = 1024;
inline constexpr int64_t kFilterByteVectorLanes = 64, kFilterByteVectorInts = 8;

struct Filter8uLanePlan {
    bool pairs;   // `pair` holds pairLanes: every coefficient within int16_t, at most kMaxPairLanes lanes
    bool narrow;  // `narrow` holds narrowLanes8u: at most kMaxPairLanes coefficients and every window
                  // sum within int16_t (sums8uFit16)
    bool bytes;   // `bytePair` and `groupEnd` hold byteLanes8u: pairs and their coefficients
                  // within int8_t, and groups whose 16-bit sums fit int16_t
    int32_t pair[kMaxPairLanes];
    int32_t narrow16[kMaxPairLanes];
    int32_t bytePair[kMaxPairLanes];
    uint8_t groupEnd[kMaxPairLanes];
    bool byteVectors;  // byteVector holds bytePair lane j broadcast to 8 ints at 8 * j
    alignas(32) int32_t byteVector[kFilterByteVectorLanes * kFilterByteVectorInts];
};

// Fills plan for the kW x kH kernel (row-major, as the export takes it).
void filter8uLanePlan(const Nuqi32s* kernel, int64_t kW, int64_t kH, Filter8uLanePlan& plan);

// ---- 16-bit: the coefficients ---------------------------------------------------------------
// The 16-bit filter divides once per coefficient instead of once per pixel: each integer
// coefficient becomes a float that already includes 1 / divisor. count = kW x kH values, each
// the coefficient in single precision, times single(reciprocal) when that is not 1.0.
void scaleFilterKernel(const Nuqi32s* kernel, int64_t count, double reciprocal, float* scaled);

// ---- 16-bit: the integer form ---------------------------------------------------------------
// When the 16-bit filter's double sums are exact integers in disguise. Every coefficient c is a
// float, m * 2^e with an odd integer m; with emin the smallest such e over the nonzero
// coefficients, c = M * 2^emin for an integer M. A window sum is then T * 2^emin with the
// integer T = sum of pixel * M. If every |M| fits 16 bits and 32768 * sum |M| < 2^31, T and every
// partial sum fit a 32-bit integer, so each partial sum the double walk forms is a multiple of
// 2^emin below 2^31 * 2^emin: a double, exactly. No addition of the walk rounds, its result is
// exactly T * 2^emin whatever the order of the additions (and, with no rounding, whatever the
// processor's rounding mode), and 32-bit integer sums give the same bits.

// Kernels of up to this many coefficients get a plan (the integers live on the stack).
inline constexpr int64_t kExactPlanMaxCoefficients = 256;
// evenOddLanes (filter_window.h) makes kH * (kW / 2 + 2 * (kW % 2)) lanes: at most two per
// coefficient (kW = 1).
inline constexpr int64_t kExactPlanMaxLanes = 2 * kExactPlanMaxCoefficients;

struct FilterExactPlan {
    int32_t exponent;                                // emin: a window sum is T * 2^emin
    int16_t coefficient[kExactPlanMaxCoefficients];  // M of each coefficient, row-major like the kernel
    int32_t lanes[kExactPlanMaxLanes];               // the M as evenOddLanes, built once per call
};

// Fills plan and returns true when the conditions above hold for the kW x kH float coefficients
// (at most kExactPlanMaxCoefficients of them); returns false otherwise.
bool filterExactPlan(const float* kernel, int64_t kW, int64_t kH, FilterExactPlan& plan);

// ---- 16-bit: the integer kernel plus correction --------------------------------------------
// When the 16-bit filter's double sums are an integer kernel and a small correction in
// disguise. The coefficients are c = single(K * r) for the integer kernel K and r =
// single(1 / divisor). With 2^q the finest last bit among r and the nonzero c, every c is
// 2^q * (K * R + E) for the integer R = r / 2^q and a small integer E (the rounding of K * r to
// single, in units of 2^q). A window sum is then 2^q * (R * S1 + S2) with the integer sums
// S1 = sum of pixel * K and S2 = sum of pixel * E.
//
// The plan exists when K and E fit 16 bits with 32768 * sum |K| and 32768 * sum |E| below 2^31
// (so S1, S2 and every partial sum fit 32-bit lanes, and 16-bit pairs can be multiply-added),
// and 32768 * sum (|K| * |R| + |E|) < 2^53. The last bound makes the double walk exact: each of
// its products and partial sums is a multiple of 2^q below 2^53 * 2^q, so no addition rounds and
// the walk gives exactly 2^q * (R * S1 + S2). The same bound makes R * S1 + S2 exact in double
// (integers below 2^53, R a float times a power of two), and the scaling by 2^q is exact (the
// sums are 0 or at least 2^q, far from underflow). So the integer sums give the walk's bits,
// whatever the order of their additions. Kernels over 224 or 729 qualify; so do 3x3 or 5x5
// boxes over 9 or 25.

inline constexpr int64_t kSplitPlanMaxCoefficients = 256;
// pairLanes (filter_window.h) makes (kW * kH + kW % 2) / 2 lanes: at most 128 for 256
// coefficients.
inline constexpr int64_t kSplitPlanMaxLanes = kSplitPlanMaxCoefficients / 2;

struct FilterSplitPlan {
    int32_t unitExponent;                        // q
    double scale;                                // R = r / 2^q, an integer
    double unit;                                 // 2^q
    bool corrections;                            // some E is not 0 (boxes over their size have none)
    double bound;                                // 32768 * sum |E| * 2^q: no |S2 * 2^q| is larger
    int16_t integer[kSplitPlanMaxCoefficients];  // K, row-major like the kernel
    int16_t residue[kSplitPlanMaxCoefficients];  // E
    int32_t integerLanes[kSplitPlanMaxLanes];    // K and E as pairLanes, built once per call
    int32_t residueLanes[kSplitPlanMaxLanes];
};

// Fills plan and returns true when the conditions above hold for the kW x kH integer
// coefficients, their float forms `scaled` and the float reciprocal r; returns false otherwise.
// Nothing is assumed about how `scaled` was formed: E is computed from it in 64-bit integers.
bool filterSplitPlan(const Nuqi32s* kernel, const float* scaled, int64_t kW, int64_t kH, float reciprocal,
                     FilterSplitPlan& plan);

}  // namespace kelvor
