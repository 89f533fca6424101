// The integer form of the 16-bit filter's coefficients (see filter_exact_plan.h).
#include "filter/filter_exact_plan.h"

#include <cmath>

namespace kelvor {

bool filterExactPlan(const float* kernel, int64_t count, FilterExactPlan& plan) {
    if (count < 1 || count > kExactPlanMaxCoefficients) return false;
    // Each nonzero coefficient as odd * 2^e: frexp gives c = f * 2^x with 0.5 <= |f| < 1, so
    // f * 2^24 is an integer (a float has 24 significant bits); its trailing zero bits move to e.
    int32_t odd[kExactPlanMaxCoefficients];
    int32_t exponent[kExactPlanMaxCoefficients];
    int32_t emin = 0;
    bool any = false;
    for (int64_t i = 0; i < count; ++i) {
        const float c = kernel[i];
        if (!std::isfinite(c)) return false;
        if (c == 0.0f) {
            odd[i] = 0;
            exponent[i] = 0;
            continue;
        }
        int x = 0;
        const double f = std::frexp(static_cast<double>(c), &x);
        int32_t m = static_cast<int32_t>(f * 16777216.0);  // exact: |f| * 2^24 < 2^24
        int32_t e = x - 24;
        while ((m & 1) == 0) {
            m /= 2;
            ++e;
        }
        odd[i] = m;
        exponent[i] = e;
        emin = any && emin < e ? emin : e;
        any = true;
    }
    int64_t magnitude = 0;
    for (int64_t i = 0; i < count; ++i) {
        int64_t m = odd[i];
        if (m != 0) {
            const int32_t shift = exponent[i] - emin;
            if (shift > 15) return false;  // |M| would pass 2^15
            m *= int64_t{1} << shift;
            if (m < -32768 || m > 32767) return false;
        }
        plan.coefficient[i] = static_cast<int16_t>(m);
        magnitude += m < 0 ? -m : m;
        if (magnitude * 32768 >= (int64_t{1} << 31)) return false;
    }
    plan.exponent = emin;
    return true;
}

}  // namespace kelvor
