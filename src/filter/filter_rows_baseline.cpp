// The baseline versions of the filter's row functions (filter_kernel_table.h). On x86 they are
// the passes of filter_vectors.h over SSE2; elsewhere the shared walk (filter_window.h), which
// the compiler vectorises (on 64-bit ARM the NEON column, filter_rows_neon.cpp, has the passes).
#include "filter/filter_kernel_table.h"
#include "filter/filter_window.h"

#if KELVOR_X86
#include "common/simd/simd_sse2.h"
#include "filter/filter_vectors.h"
#endif

namespace kelvor::baseline {

#if KELVOR_X86
// On 16-byte vectors a width of 50 takes three runs, and the walk finishes pixels 48 and 49. When
// the lane plan offers no form this target can use, x stays 0 and the walk does the whole row.
void rows8uOne(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel, unsigned char* out,
               int32_t width, const FilterDivisorPlan& plan, const Filter8uLanePlan& lanes) {
    vec::rows8u<Sse2, vec::Finish8uOne<Sse2>>(window, w, kernel, out, width, plan, lanes);
}
void rows8uShift(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel,
                 unsigned char* out, int32_t width, const FilterDivisorPlan& plan,
                 const Filter8uLanePlan& lanes) {
    vec::rows8u<Sse2, vec::Finish8uShift<Sse2>>(window, w, kernel, out, width, plan, lanes);
}
// This finish has no 16-bit form, so even a kernel marked narrow goes through the 32-bit pair
// sums, or the walk if there are no pairs.
void rows8uReciprocal(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel,
                      unsigned char* out, int32_t width, const FilterDivisorPlan& plan,
                      const Filter8uLanePlan& lanes) {
    vec::rows8u<Sse2, vec::Finish8uReciprocal<Sse2>>(window, w, kernel, out, width, plan, lanes);
}
// The runs read only the lanes in the plan; the float kernel serves the tail, so both must
// describe the same coefficients.
void rows16sExact(const unsigned char* window, const FilterWindow& w, const float* kernel,
                  const FilterExactPlan& exact, unsigned char* out, int32_t width) {
    vec::rows16sExact<Sse2>(window, w, kernel, exact, out, width);
}
void rows16sSplit(const unsigned char* window, const FilterWindow& w, const float* kernel,
                  const FilterSplitPlan& split, unsigned char* out, int32_t width) {
    vec::rows16sSplit<Sse2>(window, w, kernel, split, out, width);
}
// Takes the whole block of rows, not one, because two destination rows are summed together from
// shared converted pixels when outStep is at least 2 * width bytes.
void rows16sDouble(const unsigned char* window, const FilterWindow& w, const float* kernel,
                   unsigned char* out, ptrdiff_t outStep, int32_t width, int32_t height) {
    vec::rows16sDouble<Sse2>(window, w, kernel, out, outStep, width, height);
}
#else
// The lane plan goes unnamed here because the walk reads the integer kernel itself, starting at
// pixel 0.
void rows8uOne(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel, unsigned char* out,
               int32_t width, const FilterDivisorPlan&, const Filter8uLanePlan&) {
    filterRowTail<Nuqi8u>(window, w, kernel, out, 0, width, FinishOne{});
}
void rows8uShift(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel,
                 unsigned char* out, int32_t width, const FilterDivisorPlan& plan, const Filter8uLanePlan&) {
    // With shift 3 and roundAdd 1, a sum of 15 gives (15 + 1) >> 3 = 2, and a negative sum gives
    // 0.
    filterRowTail<Nuqi8u>(window, w, kernel, out, 0, width, FinishShift{plan.shift, plan.roundAdd});
}
void rows8uReciprocal(const unsigned char* window, const FilterWindow& w, const Nuqi32s* kernel,
                      unsigned char* out, int32_t width, const FilterDivisorPlan& plan,
                      const Filter8uLanePlan&) {
    // The vector finish makes its rule from the same cast, so both multiply by the same double;
    // another conversion could change pixels near a rounding edge.
    filterRowTail<Nuqi8u>(window, w, kernel, out, 0, width,
                          FinishReciprocal{static_cast<double>(plan.reciprocal)});
}
// The exact plan only speeds up the vector passes: the float kernel alone determines the pixels,
// with halves rounded away from zero (-2.5 gives -3) and 40000 saturating to 32767.
void rows16sExact(const unsigned char* window, const FilterWindow& w, const float* kernel,
                  const FilterExactPlan&, unsigned char* out, int32_t width) {
    filterRowTail<Nuqi16s>(window, w, kernel, out, 0, width, FinishRoundSat16s{});
}
void rows16sSplit(const unsigned char* window, const FilterWindow& w, const float* kernel,
                  const FilterSplitPlan&, unsigned char* out, int32_t width) {
    filterRowTail<Nuqi16s>(window, w, kernel, out, 0, width, FinishRoundSat16s{});
}
void rows16sDouble(const unsigned char* window, const FilterWindow& w, const float* kernel,
                   unsigned char* out, ptrdiff_t outStep, int32_t width, int32_t height) {
    // Rows go top to bottom, so where outStep is shorter than a row the later row's bytes remain.
    // Widening y before multiplying keeps large offsets from overflowing 32 bits on 64-bit
    // targets.
    for (int32_t y = 0; y < height; ++y)
        filterRowTail<Nuqi16s>(window + ptrdiff_t(y) * w.srcStep, w, kernel, out + ptrdiff_t(y) * outStep, 0,
                               width, FinishRoundSat16s{});
}
#endif

}  // namespace kelvor::baseline
