// The baseline versions of the division row kernels (division.h).
#include "arith/arith_kernel_table.h"
#include "arith/division.h"

#include "common/simd/baseline_vectors.h"
#include "arith/division_vectors.h"

namespace kelvor::baseline {

Status div32fRow(const float* divisor, const float* dividend, float* dst, int32_t width) {
    return vec::div32fRow<BaselineVectors>(divisor, dividend, dst, width);
}
void divC16sRow(const DivCPlan& plan, const int16_t* src, int16_t* dst, int32_t width) {
    // The plan's kind picks the pixel rule once per row, so the loop over the vectors never
    // branches on it.
    vec::divC16sRow<BaselineVectors>(plan, src, dst, width);
}
void divCSaturateRow(int16_t value, const int16_t* src, int16_t* dst, int32_t width) {
    // Only the divisor's sign reaches the rule: with value -3, pixel 5 gives -32768, pixel -5
    // gives 32767 and 0 stays 0.
    vec::mapRow16s<BaselineVectors>(src, dst, width, vec::SaturateBySign<BaselineVectors>{value < 0});
}

}  // namespace kelvor::baseline
