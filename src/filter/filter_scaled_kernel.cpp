// The 16-bit filter divides once per coefficient instead of once per pixel: each integer
// coefficient becomes a float that already includes 1 / divisor.
#include "filter/filter_internal.h"

namespace kelvor {

void scaleFilterKernel(const Nuqi32s* kernel, int64_t count, double reciprocal, float* scaled) {
    const float s = static_cast<float>(reciprocal);  // rounded to single
    // Only divisor 1 gives exactly 1.0 (every other |1 / divisor| is at most 0.5): the
    // coefficients stay as converted.
    if (s == 1.0f) {
        for (int64_t i = 0; i < count; ++i) scaled[i] = static_cast<float>(kernel[i]);  // nearest float
        return;
    }
    // The product of two floats is formed in double, then rounded to single.
    for (int64_t i = 0; i < count; ++i)
        scaled[i] =
            static_cast<float>(static_cast<double>(static_cast<float>(kernel[i])) * static_cast<double>(s));
}

}  // namespace kelvor
