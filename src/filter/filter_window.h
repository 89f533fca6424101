// The convolution walk both filters share. For destination pixel (x, y) the window is the
// kW x kH block of source pixels whose top-left corner is S(x + ax - (kW - 1), y + ay - (kH - 1));
// it is read row by row from its top row, left to right, while the kernel is walked from its
// last coefficient K[kH - 1][kW - 1] back to K[0][0] (a true convolution: the kernel mirrored in
// both directions). That order is the order of the additions into each pixel's sum, which
// matters for the 16-bit filter's double-precision sums.
//
// It is the portable version of the row functions (filter_kernel_table.h) and the one tail of
// the vector versions (filterRowTail), which keep the same order in every lane (NOTES.md). The
// finishing rules of both filters on one window sum follow it in scalar form: the walk applies
// them per pixel, and every vector version gives the same bytes.
//
// Speed comes from doing several adjacent destination pixels per pass over the kernel: each
// coefficient is loaded once and applied to a run of N pixels held in a local array of sums.
// The array's length is a compile-time constant and it cannot alias the caller's buffers, so
// the innermost loop becomes vector code (one lane per destination pixel) and the sums stay in
// registers. Every lane still receives its products in window order, so the results equal those
// of a pixel-by-pixel walk exactly.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "common/image_access.h"
#include "filter/filter_plans.h"
#include "kelvorfuncs.h"

namespace kelvor {

// Per-type arithmetic of the window sums.
template <typename Pixel>
struct FilterTraits;

// 8-bit: two's-complement 32-bit sums that wrap. They are formed in uint32_t, where wrapping
// is defined; the bits are those of the signed sum. Each byte is zero-extended.
//
// SSE2 has no 32-bit lane multiply, so each coefficient k is split once into a signed low half
// lo = k's low 16 bits sign-extended and a high half hi = (k - lo) / 2^16 (mod 2^16), with
// k = lo + hi * 2^16 (mod 2^32). For a byte s, s * lo lies within +-2^23 and is exact in 32
// bits, and (s * hi) * 2^16 modulo 2^32 only needs s * hi modulo 2^16: both are 16-bit lane
// multiplies, and s * k modulo 2^32 is their sum.
template <>
struct FilterTraits<Nuqi8u> {
    using Sum = uint32_t;
    struct Coef {
        int16_t lo;
        uint16_t hi;
    };
    static Coef coef(int32_t k) {
        const uint32_t u = static_cast<uint32_t>(k);
        const auto lo = static_cast<int16_t>(u);  // modular since C++20
        return {lo, static_cast<uint16_t>((u - static_cast<uint32_t>(int32_t{lo})) >> 16)};
    }
    // Adds s * k to the N sums, for the N bytes from p on. Most kernels have coefficients within
    // int16_t (hi = 0): those skip the high half. The choice is made once per coefficient.
    template <int N>
    static void accumulate(Sum (&sum)[N], const unsigned char* p, Coef k) {
        if (k.hi == 0) {
            for (int l = 0; l < N; ++l)
                sum[l] += static_cast<uint32_t>(int32_t{int16_t{p[l]}} * int32_t{k.lo});
        } else {
            for (int l = 0; l < N; ++l) {
                const int16_t s = p[l];
                sum[l] += static_cast<uint32_t>(int32_t{s} * int32_t{k.lo}) +
                          (uint32_t{static_cast<uint16_t>(s * k.hi)} << 16);
            }
        }
    }
};

// 16-bit: double sums of double products (a 16-bit value times a single-precision coefficient
// has at most 16 + 24 significant bits, so it is exact in double; only the additions round).
template <>
struct FilterTraits<Nuqi16s> {
    using Sum = double;
    using Coef = float;
    static Coef coef(float k) { return k; }
    template <int N>
    static void accumulate(Sum (&sum)[N], const unsigned char* p, Coef k) {
        for (int l = 0; l < N; ++l)
            sum[l] += static_cast<double>(loadElem<Nuqi16s>(p, l)) * static_cast<double>(k);
    }
};

// The vector versions of the 8-bit filter and the integer 16-bit paths multiply-add pairs of
// 16-bit lanes: a 32-bit lane holding (S(c + x), S(c + x + 1)) times the lane (K0, K1) gives
// S(c + x) * K0 + S(c + x + 1) * K1. This is the coefficient lane, K0 in the low half.
inline int32_t coefficientPair(int32_t first, int32_t second) {
    return static_cast<int32_t>(uint32_t{static_cast<uint16_t>(first)} |
                                (uint32_t{static_cast<uint16_t>(second)} << 16));
}

// Whether every one of the count coefficients fits a signed 16-bit lane.
inline bool coefficientsFitInt16(const Nuqi32s* kernel, int64_t count) {
    for (int64_t i = 0; i < count; ++i)
        if (kernel[i] < -32768 || kernel[i] > 32767) return false;
    return true;
}

// The coefficient lanes of a kernel in the window order, built once per call into the call's
// plan (filter_plans.h). Lane p of
// window row i (at i * (kW / 2) + p) pairs the coefficients of window columns 2p and 2p + 1
// (the mirrored kernel entries kW - 1 - 2p and kW - 2 - 2p). An odd width's last column is
// paired across rows instead, so that no lane is half empty: tail lane t (at kH * (kW / 2) + t)
// pairs window rows 2t and 2t + 1 of that column (with 0 past the last row). The sums these
// lanes feed are integers, exact or modulo 2^32, so the order of their terms is free.
// (kW * kH + kW % 2) / 2 lanes in all.
inline int64_t pairLaneCount(int64_t kW, int64_t kH) { return kH * (kW / 2) + (kW % 2) * ((kH + 1) / 2); }
template <typename Coef>
void pairLanes(const Coef* kernel, int64_t kW, int64_t kH, int32_t* lanes) {
    const int64_t half = kW / 2;
    for (int64_t i = 0; i < kH; ++i) {
        const Coef* k = kernel + (kH - 1 - i) * kW;  // mirrored row
        for (int64_t p = 0; p < half; ++p)
            lanes[i * half + p] = coefficientPair(k[kW - 1 - 2 * p], k[kW - 2 - 2 * p]);
    }
    if (kW % 2 == 0) return;
    // Window column kW - 1 of window row i is the mirrored row's entry 0.
    for (int64_t t = 0; 2 * t < kH; ++t) {
        const int64_t i = 2 * t;
        lanes[kH * half + t] =
            coefficientPair(kernel[(kH - 1 - i) * kW], i + 1 < kH ? kernel[(kH - 2 - i) * kW] : Coef{0});
    }
}

// The pair lanes as two signed bytes (the byte products of byteSums8u, filter_vectors.h): lane j
// holds pairs[j]'s (K0, K1) as the bytes K0, K1, twice; ends[j] is 1 where a group of lanes ends,
// the last lane included. Each group is as long as 255 * (its positive coefficients) stays at
// most 32767 and 255 * (its negative ones) at least -32768, so that no 16-bit sum of a group and
// no single pair's sum leaves int16_t. False (the lanes unusable) when some coefficient is outside
// int8_t or one pair alone passes that bound (127 and 127).
inline bool byteLanes8u(const int32_t* pairs, int64_t count, int32_t* lanes, uint8_t* ends) {
    int64_t positive = 0, negative = 0;
    for (int64_t j = 0; j < count; ++j) {
        const uint32_t u = static_cast<uint32_t>(pairs[j]);
        const int32_t k0 = static_cast<int16_t>(u & 0xFFFF), k1 = static_cast<int16_t>(u >> 16);
        if (k0 < -128 || k0 > 127 || k1 < -128 || k1 > 127) return false;
        const int64_t p = std::max(k0, 0) + std::max(k1, 0), n = std::min(k0, 0) + std::min(k1, 0);
        if (255 * p > 32767 || 255 * n < -32768) return false;
        if (255 * (positive + p) > 32767 || 255 * (negative + n) < -32768) {
            ends[j - 1] = 1;  // j > 0: lane 0 alone fits
            positive = negative = 0;
        }
        positive += p;
        negative += n;
        ends[j] = 0;
        const uint32_t b = uint32_t{static_cast<uint8_t>(k0)} | (uint32_t{static_cast<uint8_t>(k1)} << 8);
        lanes[j] = static_cast<int32_t>(b | (b << 16));
    }
    if (count > 0) ends[count - 1] = 1;
    return true;
}

// The coefficient lanes of the exact 16-bit sums (evenOddSums16, filter_vectors.h) in their
// order: per window row i, the pairs of window columns (2p, 2p + 1), then for an odd width the
// last column's (K, 0) and (0, K). kH * (kW / 2 + 2 * (kW % 2)) lanes.
template <typename Coef>
void evenOddLanes(const Coef* kernel, int64_t kW, int64_t kH, int32_t* lanes) {
    for (int64_t i = 0; i < kH; ++i) {
        const Coef* k = kernel + (kH - 1 - i) * kW;  // mirrored row: window column c is k[kW - 1 - c]
        for (int64_t p = 0; p < kW / 2; ++p) *lanes++ = coefficientPair(k[kW - 1 - 2 * p], k[kW - 2 - 2 * p]);
        if (kW % 2 != 0) {
            *lanes++ = coefficientPair(k[0], 0);
            *lanes++ = coefficientPair(0, k[0]);
        }
    }
}

// Kernels whose 8-bit sums always fit 16 bits: 255 * (sum of the positive coefficients) <= 32767
// and 255 * (sum of the negative ones) >= -32768 (3x3 and 5x5 smoothing kernels, most derivative
// kernels). Every window sum T then lies in int16_t, so sums of 16-bit products modulo 2^16 are T
// itself, whatever the order of the additions (narrowSums8u, filter_vectors.h).
inline bool sums8uFit16(const Nuqi32s* kernel, int64_t count) {
    int64_t positive = 0, negative = 0;
    for (int64_t i = 0; i < count; ++i) {
        (kernel[i] > 0 ? positive : negative) += kernel[i];
        if (255 * positive > 32767 || 255 * negative < -32768) return false;
    }
    return true;
}

// Their lanes: each coefficient in both halves of a 32-bit lane (a 16-bit broadcast), window row
// by window row, left to right. kW * kH lanes.
inline void narrowLanes8u(const Nuqi32s* kernel, int64_t kW, int64_t kH, int32_t* lanes) {
    for (int64_t i = 0; i < kH; ++i)
        for (int64_t c = 0; c < kW; ++c) {
            const Nuqi32s k = kernel[(kH - 1 - i) * kW + (kW - 1 - c)];  // mirrored
            *lanes++ = coefficientPair(k, k);
        }
}

// Geometry of one call in 64-bit quantities, so that kW x kH and the window offsets of any
// 32-bit kernel size and anchor are exact.
struct FilterWindow {
    int64_t kW, kH;
    ptrdiff_t srcStep;  // bytes between source rows
};

// Window sums of N adjacent destination pixels. `window` is the byte address of the window's
// top-left source pixel for the first of them; kernel holds kW x kH coefficients row-major.
template <typename Pixel, int N, typename KernelElem>
inline void windowSums(const unsigned char* window, const FilterWindow& w, const KernelElem* kernel,
                       typename FilterTraits<Pixel>::Sum (&sum)[N]) {
    using Traits = FilterTraits<Pixel>;
    constexpr ptrdiff_t e = sizeof(Pixel);
    for (int l = 0; l < N; ++l) sum[l] = 0;
    for (int64_t i = 0; i < w.kH; ++i) {
        const unsigned char* s = window + ptrdiff_t(i) * w.srcStep;
        const KernelElem* k = kernel + ptrdiff_t(w.kH - 1 - i) * ptrdiff_t(w.kW);  // mirrored row
        for (int64_t j = w.kW - 1; j >= 0; --j, s += e) {                          // mirrored column
            Traits::accumulate(sum, s, Traits::coef(k[j]));
        }
    }
}

// N destination pixels from their sums.
template <typename Pixel, int N, typename KernelElem, typename Finish>
inline void filterRun(const unsigned char* window, const FilterWindow& w, const KernelElem* kernel,
                      unsigned char* out, const Finish& finish) {
    typename FilterTraits<Pixel>::Sum sum[N];
    windowSums<Pixel, N>(window, w, kernel, sum);
    for (int l = 0; l < N; ++l) storeElem<Pixel>(out, l, finish(sum[l]));
}

// One destination row of `width` pixels: runs of Run pixels, then of four, then single pixels
// for the rest. `window` addresses the top-left window pixel of the row's first pixel.
template <typename Pixel, int Run, typename KernelElem, typename Finish>
inline void filterRow(const unsigned char* window, const FilterWindow& w, const KernelElem* kernel,
                      unsigned char* out, int32_t width, const Finish& finish) {
    constexpr ptrdiff_t e = sizeof(Pixel);
    int32_t x = 0;
    for (; width - x >= Run; x += Run) filterRun<Pixel, Run>(window + x * e, w, kernel, out + x * e, finish);
    for (; width - x >= 4; x += 4) filterRun<Pixel, 4>(window + x * e, w, kernel, out + x * e, finish);
    for (; x < width; ++x) filterRun<Pixel, 1>(window + x * e, w, kernel, out + x * e, finish);
}

// The rest of one destination row from pixel `from` on, through the walk: the shared tail of
// every vector version (runs of 16 bytes of pixels, then of four, then single pixels).
template <typename Pixel, typename KernelElem, typename Finish>
inline void filterRowTail(const unsigned char* window, const FilterWindow& w, const KernelElem* kernel,
                          unsigned char* out, int32_t from, int32_t width, const Finish& finish) {
    constexpr ptrdiff_t e = sizeof(Pixel);
    // Most rows have no rest (1920 is 60 runs of 32): no call then, whose prologue and epilogue
    // (on Win64 the saves of xmm6-15) cost as much as a run.
    if (from >= width) return;
    filterRow<Pixel, int(16 / e)>(window + from * e, w, kernel, out + from * e, width - from, finish);
}

// ---- The finishing rules ------------------------------------------------------------------
inline int32_t signedSum(uint32_t bits) { return static_cast<int32_t>(bits); }  // modular since C++20

// 8-bit, divisor 1: T clamped to 0..255.
struct FinishOne {
    Nuqi8u operator()(uint32_t bits) const {
        return static_cast<Nuqi8u>(std::clamp(signedSum(bits), int32_t{0}, int32_t{255}));
    }
};

// 8-bit, divisor 2^shift: 0 for T <= 0, else (T + 1) >> shift, at most 255. The rounding
// constant is 1 whatever the divisor, so only divisor 2 rounds halves up; 4 and above round up
// only from (divisor - 1) / divisor (T = 6 over 4 gives 1, T = 7 gives 2). Clamping T at 0 first
// covers T <= 0, since (0 + 1) >> shift is 0 for every shift >= 1. T + 1 reaches 2^31 for
// T = 2^31 - 1, past int32_t, so it is formed unsigned, where 0 .. 2^31 is exact.
struct FinishShift {
    int32_t shift;
    int32_t roundAdd;
    Nuqi8u operator()(uint32_t bits) const {
        const auto t = static_cast<uint32_t>(std::max(signedSum(bits), int32_t{0}));
        return static_cast<Nuqi8u>(std::min((t + static_cast<uint32_t>(roundAdd)) >> shift, uint32_t{255}));
    }
};

// 8-bit, any other divisor: v = T x single(1 / divisor) in double; 0 for v <= 0, else v + 0.5
// truncated, at most 255 (positive values round half up). Raising v + 0.5 to at least 0.5
// gives 0 for every v <= 0 and leaves every v > 0 alone, without a branch. The clamp to 255 is
// applied in double before the conversion: v reaches 2^31 (divisor -1, T = -2^31), beyond
// int32_t.
struct FinishReciprocal {
    double reciprocal;
    Nuqi8u operator()(uint32_t bits) const {
        const double v = static_cast<double>(signedSum(bits)) * reciprocal;
        double r = v + 0.5;
        r = r > 0.5 ? r : 0.5;
        r = r < 255.0 ? r : 255.0;
        return static_cast<Nuqi8u>(static_cast<int32_t>(r));
    }
};

// 16-bit: half away from zero, then saturation: r = a + 0.5 for a > 0, a - 0.5 for a < 0.
// Adding copysign(0.5, a) is that rule without a branch; for a = +-0 it gives +-0.5, which
// truncates to 0 as the rule wants. r is clamped to -32768..32767 in double before the
// conversion, which then truncates toward zero (r above 32767 but below 32768 truncates to
// 32767 either way).
struct FinishRoundSat16s {
    Nuqi16s operator()(double a) const {
        double r = a + std::copysign(0.5, a);
        r = r < 32767.0 ? r : 32767.0;
        r = r > -32768.0 ? r : -32768.0;
        return static_cast<Nuqi16s>(static_cast<int32_t>(r));
    }
};

// The byte address of the window of the region's first pixel: source row ay - (kH - 1),
// column ax - (kW - 1) relative to src, the region's top-left pixel; formed in 64 bits. Row y's
// window starts y * w.srcStep bytes further.
template <typename Pixel>
const unsigned char* firstWindow(const Pixel* src, const FilterWindow& w, ImagePoint anchor) {
    const int64_t firstRow = int64_t{anchor.y} - (w.kH - 1);
    const ptrdiff_t firstColumnBytes = ptrdiff_t(int64_t{anchor.x} - (w.kW - 1)) * ptrdiff_t(sizeof(Pixel));
    return reinterpret_cast<const unsigned char*>(src) + ptrdiff_t(firstRow) * w.srcStep + firstColumnBytes;
}

// Every row of the region: row(window, w, out) filters one destination row (filterRow through
// a row function of the caller). src and dst address the region's top-left pixels; srcStep and
// dstStep are the byte distances between rows (already even for 16-bit images).
template <typename Pixel, typename Row>
void filterRows(const Pixel* src, int32_t srcStep, Pixel* dst, int32_t dstStep, ImageSize roi,
                ImageSize kernelSize, ImagePoint anchor, Row row) {
    const FilterWindow w{kernelSize.width, kernelSize.height, srcStep};
    const unsigned char* window = firstWindow(src, w, anchor);
    for (int32_t y = 0; y < roi.height; ++y)
        row(window + ptrdiff_t(y) * w.srcStep, w, reinterpret_cast<unsigned char*>(rowAt(dst, y, dstStep)));
}

}  // namespace kelvor
