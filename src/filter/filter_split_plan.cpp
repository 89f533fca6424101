// The integer kernel plus correction form of the 16-bit filter's coefficients (see
// filter_split_plan.h).
#include "filter/filter_split_plan.h"

#include <cmath>
#include <cstdlib>

namespace kelvor {
namespace {

// The exponent of the last bit of a nonzero finite float: f = m * 2^x with 0.5 <= |m| < 1 and
// 24 significant bits (the coefficients are normal: |c| >= 2^-31 for a nonzero integer K).
int32_t lastBitExponent(float f) {
    int x = 0;
    std::frexp(static_cast<double>(f), &x);
    return x - 24;
}

}  // namespace

bool filterSplitPlan(const Nuqi32s* kernel, const float* scaled, int64_t count, float reciprocal,
                     FilterSplitPlan& plan) {
    if (count < 1 || count > kSplitPlanMaxCoefficients) return false;
    if (!std::isfinite(reciprocal) || reciprocal == 0.0f) return false;
    int32_t q = lastBitExponent(reciprocal);
    for (int64_t i = 0; i < count; ++i) {
        if (!std::isfinite(scaled[i])) return false;
        if (scaled[i] != 0.0f && lastBitExponent(scaled[i]) < q) q = lastBitExponent(scaled[i]);
    }
    // R and every c / 2^q are integers (each a float whose last bit is at least 2^q); R below 2^40
    // and c / 2^q below 2^62 keep the products and differences below in int64_t. Their
    // conversions to int64_t (x87 instructions on 32-bit x86) are exact whatever the x87 control
    // word says: the values are integers with at most 24 significant bits, and a truncating
    // conversion sets its own rounding.
    const double r = std::ldexp(static_cast<double>(reciprocal), -q);
    if (std::fabs(r) >= 0x1p40) return false;
    const auto R = static_cast<int64_t>(r);
    int64_t sumK = 0, sumE = 0;
    for (int64_t i = 0; i < count; ++i) {
        const int32_t k = kernel[i];
        if (k < -32768 || k > 32767) return false;
        const double cq = std::ldexp(static_cast<double>(scaled[i]), -q);
        if (std::fabs(cq) >= 0x1p62) return false;
        const int64_t e = static_cast<int64_t>(cq) - int64_t{k} * R;  // c = 2^q * (K * R + E) exactly
        if (e < -32768 || e > 32767) return false;
        plan.integer[i] = static_cast<int16_t>(k);
        plan.residue[i] = static_cast<int16_t>(e);
        sumK += std::llabs(int64_t{k});
        sumE += std::llabs(e);
    }
    if (sumK * 32768 >= (int64_t{1} << 31) || sumE * 32768 >= (int64_t{1} << 31)) return false;
    // 32768 * (sum |K| * |R| + sum |E|) < 2^53: sum |K| < 2^16 and |R| < 2^40, so no overflow.
    if (sumK * std::llabs(R) + sumE >= (int64_t{1} << 38)) return false;
    plan.unitExponent = q;
    plan.scale = r;
    return true;
}

}  // namespace kelvor
