// The SSE2 versions of the division row kernels (division.h).
#include "arith/division.h"

#include "arith/division_vectors.h"
#include "arith/simd_sse2.h"

namespace kelvor::sse2 {

Status div32fRow(const float* divisor, const float* dividend, float* dst, int32_t width) {
    // With four floats per vector, a block covers 16, so 18 floats leave two for the padded copy.
    return vec::div32fRow<Sse2>(divisor, dividend, dst, width);
}
void divC16sRowNearest(const DivCPlan& plan, const int16_t* src, int16_t* dst, int32_t width) {
    vec::divC16sRowNearest<Sse2>(plan, src, dst, width);
}
void divCSaturateRow(int16_t value, const int16_t* src, int16_t* dst, int32_t width) {
    // Passing the same row as src and dst works because each vector is loaded before it is stored.
    vec::mapRow16s<Sse2>(src, dst, width, vec::SaturateBySign<Sse2>{value < 0});
}

}  // namespace kelvor::sse2
