// The exported entries: each one continues through its slot into the implementation bound at
// load, arguments and result untouched, so it compiles to a single indirect jump. No entry
// checks its slot: a successful load has written all of them.
#include "export_list.h"
#include "generic_ops.h"
#include "slots.h"

namespace {

// The slot of a row, cast back to the exact type of the function bound into it.
template <auto Generic>
inline auto slotAs(size_t row) {
    // Generic supplies only its type here; the address in it is not called. The template argument
    // and the row are therefore two separate choices that must name the same function, and the
    // cast hides a mismatch from the compiler. Calling a function through a pointer of another
    // function type is undefined behaviour, so the slot has to hold a function of exactly this
    // type.
    return reinterpret_cast<decltype(Generic)>(kelvor::g_slots[row]);
}
using kelvor::rowOf;

}  // namespace

extern "C" {

// The entries have C linkage, so their names carry no parameter types and cannot be overloaded:
// the 8u and 16s forms of an operation need separate names. A changed parameter list would also
// still link with callers built against the old one.
Status nuqiQuantFwdRawTableInit_JPEG_8u(Nuqi8u* rawTable, int32_t quality) {
    // rowOf is consteval, so the string is looked up during compilation and just a constant index
    // into g_slots is left at run time. A misspelt name stops the build, but the name of another
    // export compiles and sends the call to that export's slot.
    return slotAs<&generic::QuantFwdRawTableInit_JPEG_8u>(rowOf("nuqiQuantFwdRawTableInit_JPEG_8u"))(rawTable,
                                                                                                     quality);
}

Status nuqiQuantFwdTableInit_JPEG_8u16u(const Nuqi8u* rawTable, Nuqi16u* fwdTable) {
    return slotAs<&generic::QuantFwdTableInit_JPEG_8u16u>(rowOf("nuqiQuantFwdTableInit_JPEG_8u16u"))(
        rawTable, fwdTable);
}

Status nuqiQuantInvTableInit_JPEG_8u16u(const Nuqi8u* rawTable, Nuqi16u* invTable) {
    // The forward and inverse table builders have the same signature, so the row name alone
    // decides which of them runs.
    return slotAs<&generic::QuantInvTableInit_JPEG_8u16u>(rowOf("nuqiQuantInvTableInit_JPEG_8u16u"))(
        rawTable, invTable);
}

// The samples have a step; the coefficients and the table have none. The AVX2 block step with
// these same parameters, forwardBlock, stores its 64 results as 128 consecutive bytes and reads 64
// consecutive table entries.
Status nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R(const Nuqi8u* src, int32_t srcStep, Nuqi16s* dst,
                                           const Nuqi16u* fwdTable) {
    return slotAs<&generic::DCTQuantFwd8x8LS_JPEG_8u16s_C1R>(rowOf("nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R"))(
        src, srcStep, dst, fwdTable);
}

// The samples are now the destination, so the step follows dst. The coefficients in src are
// consecutive again: inverseBlock, the AVX2 step with these parameters, reads 128 bytes of them
// and writes eight bytes into each of eight rows.
Status nuqiDCTQuantInv8x8LS_JPEG_16s8u_C1R(const Nuqi16s* src, Nuqi8u* dst, int32_t dstStep,
                                           const Nuqi16u* invTable) {
    return slotAs<&generic::DCTQuantInv8x8LS_JPEG_16s8u_C1R>(rowOf("nuqiDCTQuantInv8x8LS_JPEG_16s8u_C1R"))(
        src, dst, dstStep, invTable);
}

// The allocation entries return the block itself and pass the row step back through stepOut, which
// leaves no Status for the caller to test.
Nuqi8u* nuqiMalloc_8u_C1(int32_t width, int32_t height, int32_t* stepOut) {
    return slotAs<&generic::Malloc_8u_C1>(rowOf("nuqiMalloc_8u_C1"))(width, height, stepOut);
}

Nuqi16s* nuqiMalloc_16s_C1(int32_t width, int32_t height, int32_t* stepOut) {
    return slotAs<&generic::Malloc_16s_C1>(rowOf("nuqiMalloc_16s_C1"))(width, height, stepOut);
}

Nuqi32s* nuqiMalloc_32s_C1(int32_t width, int32_t height, int32_t* stepOut) {
    return slotAs<&generic::Malloc_32s_C1>(rowOf("nuqiMalloc_32s_C1"))(width, height, stepOut);
}

// This export has a row of its own, so rowOf gets the 32f name although the type comes from
// Malloc_32s_C1. The slot has to be cast to the type of the function bound there, which returns
// Nuqi32s*; a cast to a function returning Nuqi32f* would make the call undefined. Only the
// returned pointer is reinterpreted.
Nuqi32f* nuqiMalloc_32f_C1(int32_t width, int32_t height, int32_t* stepOut) {
    // Shares its implementation with nuqiMalloc_32s_C1: same block, float elements.
    return reinterpret_cast<Nuqi32f*>(
        slotAs<&generic::Malloc_32s_C1>(rowOf("nuqiMalloc_32f_C1"))(width, height, stepOut));
}

Nuqi8u* nuqiMalloc_8u_C3(int32_t width, int32_t height, int32_t* stepOut) {
    // The width goes on exactly as given. Whatever the C3 form needs beyond the C1 form is worked
    // out behind the slot, since the two signatures are the same.
    return slotAs<&generic::Malloc_8u_C3>(rowOf("nuqiMalloc_8u_C3"))(width, height, stepOut);
}

// A pointer to non-const elements of any type converts to void* without a cast, so one entry can
// take them all. The element type and the step are lost on the way, and the implementation gets
// just the address.
void nuqiFree(void* block) { slotAs<&generic::Free>(rowOf("nuqiFree"))(block); }

Status nuqiCopy_8u_C1R(const Nuqi8u* src, int32_t srcStep, Nuqi8u* dst, int32_t dstStep, ImageSize roiSize) {
    return slotAs<&generic::Copy_8u_C1R>(rowOf("nuqiCopy_8u_C1R"))(src, srcStep, dst, dstStep, roiSize);
}

Status nuqiCopy_8u_C3C1R(const Nuqi8u* src, int32_t srcStep, Nuqi8u* dst, int32_t dstStep,
                         ImageSize roiSize) {
    return slotAs<&generic::Copy_8u_C3C1R>(rowOf("nuqiCopy_8u_C3C1R"))(src, srcStep, dst, dstStep, roiSize);
}

Status nuqiSet_32f_C1R(Nuqi32f value, Nuqi32f* dst, int32_t dstStep, ImageSize roiSize) {
    // The float shows why the exact type matters: on x86-64 it travels in a vector register, and a
    // slot type with an integer in its place would leave the implementation reading a different
    // register.
    return slotAs<&generic::Set_32f_C1R>(rowOf("nuqiSet_32f_C1R"))(value, dst, dstStep, roiSize);
}

Status nuqiCopyReplicateBorder_8u_C1R(const Nuqi8u* src, int32_t srcStep, ImageSize srcSize, Nuqi8u* dst,
                                      int32_t dstStep, ImageSize dstSize, int32_t borderTop,
                                      int32_t borderLeft) {
    // With eight arguments, some travel on the stack on x86-64. They already lie where the
    // implementation expects them because both parameter lists match, and that lets the call stay
    // a jump. Adding or reordering a parameter on one side would force the arguments to be moved.
    return slotAs<&generic::CopyReplicateBorder_8u_C1R>(rowOf("nuqiCopyReplicateBorder_8u_C1R"))(
        src, srcStep, srcSize, dst, dstStep, dstSize, borderTop, borderLeft);
}

Status nuqiCopyReplicateBorder_16s_C1R(const Nuqi16s* src, int32_t srcStep, ImageSize srcSize, Nuqi16s* dst,
                                       int32_t dstStep, ImageSize dstSize, int32_t borderTop,
                                       int32_t borderLeft) {
    return slotAs<&generic::CopyReplicateBorder_16s_C1R>(rowOf("nuqiCopyReplicateBorder_16s_C1R"))(
        src, srcStep, srcSize, dst, dstStep, dstSize, borderTop, borderLeft);
}

Status nuqiAdd_16s_C1IRSfs(const Nuqi16s* src, int32_t srcStep, Nuqi16s* srcDst, int32_t srcDstStep,
                           ImageSize roiSize, ScaleFactor scaleFactor) {
    // src is const and srcDst is not, so the result goes into the second image and its previous
    // contents are lost to the caller.
    return slotAs<&generic::Add_16s_C1IRSfs>(rowOf("nuqiAdd_16s_C1IRSfs"))(src, srcStep, srcDst, srcDstStep,
                                                                           roiSize, scaleFactor);
}

Status nuqiAddC_16s_C1IRSfs(Nuqi16s value, Nuqi16s* srcDst, int32_t srcDstStep, ImageSize roiSize,
                            ScaleFactor scaleFactor) {
    return slotAs<&generic::AddC_16s_C1IRSfs>(rowOf("nuqiAddC_16s_C1IRSfs"))(value, srcDst, srcDstStep,
                                                                             roiSize, scaleFactor);
}

Status nuqiSub_16s_C1IRSfs(const Nuqi16s* src, int32_t srcStep, Nuqi16s* srcDst, int32_t srcDstStep,
                           ImageSize roiSize, ScaleFactor scaleFactor) {
    // Subtraction depends on the order of its operands. The entry keeps the order it was given,
    // and which image is taken from which is settled in the implementation alone.
    return slotAs<&generic::Sub_16s_C1IRSfs>(rowOf("nuqiSub_16s_C1IRSfs"))(src, srcStep, srcDst, srcDstStep,
                                                                           roiSize, scaleFactor);
}

Status nuqiSub_16s_C1RSfs(const Nuqi16s* src1, int32_t src1Step, const Nuqi16s* src2, int32_t src2Step,
                          Nuqi16s* dst, int32_t dstStep, ImageSize roiSize, ScaleFactor scaleFactor) {
    // src1 and src2 have the same type, as do their steps, so exchanging the two pairs here would
    // compile and change the result.
    return slotAs<&generic::Sub_16s_C1RSfs>(rowOf("nuqiSub_16s_C1RSfs"))(src1, src1Step, src2, src2Step, dst,
                                                                         dstStep, roiSize, scaleFactor);
}

Status nuqiMul_16s_C1IRSfs(const Nuqi16s* src, int32_t srcStep, Nuqi16s* srcDst, int32_t srcDstStep,
                           ImageSize roiSize, ScaleFactor scaleFactor) {
    return slotAs<&generic::Mul_16s_C1IRSfs>(rowOf("nuqiMul_16s_C1IRSfs"))(src, srcStep, srcDst, srcDstStep,
                                                                           roiSize, scaleFactor);
}

Status nuqiMulC_16s_C1IRSfs(Nuqi16s value, Nuqi16s* srcDst, int32_t srcDstStep, ImageSize roiSize,
                            ScaleFactor scaleFactor) {
    // AddC, MulC and DivC for 16s share one function type, so a line copied between them compiles
    // even if its row name is left unchanged.
    return slotAs<&generic::MulC_16s_C1IRSfs>(rowOf("nuqiMulC_16s_C1IRSfs"))(value, srcDst, srcDstStep,
                                                                             roiSize, scaleFactor);
}

Status nuqiMulC_8u_C1IRSfs(Nuqi8u value, Nuqi8u* srcDst, int32_t srcDstStep, ImageSize roiSize,
                           ScaleFactor scaleFactor) {
    // A caller's wider constant is converted to Nuqi8u before the entry runs: 300 arrives as 300 -
    // 256 = 44. The implementation cannot detect that the value was out of range.
    return slotAs<&generic::MulC_8u_C1IRSfs>(rowOf("nuqiMulC_8u_C1IRSfs"))(value, srcDst, srcDstStep, roiSize,
                                                                           scaleFactor);
}

Status nuqiDiv_32f_C1IR(const Nuqi32f* src, int32_t srcStep, Nuqi32f* srcDst, int32_t srcDstStep,
                        ImageSize roiSize) {
    return slotAs<&generic::Div_32f_C1IR>(rowOf("nuqiDiv_32f_C1IR"))(src, srcStep, srcDst, srcDstStep,
                                                                     roiSize);
}

Status nuqiDivC_16s_C1IRSfs(Nuqi16s value, Nuqi16s* srcDst, int32_t srcDstStep, ImageSize roiSize,
                            ScaleFactor scaleFactor) {
    return slotAs<&generic::DivC_16s_C1IRSfs>(rowOf("nuqiDivC_16s_C1IRSfs"))(value, srcDst, srcDstStep,
                                                                             roiSize, scaleFactor);
}

Status nuqiConvert_8u16s_C1R(const Nuqi8u* src, int32_t srcStep, Nuqi16s* dst, int32_t dstStep,
                             ImageSize roiSize) {
    // Every value from 0 to 255 fits in a signed 16-bit element, so this direction needs neither
    // clamping nor rounding.
    return slotAs<&generic::Convert_8u16s_C1R>(rowOf("nuqiConvert_8u16s_C1R"))(src, srcStep, dst, dstStep,
                                                                               roiSize);
}

Status nuqiConvert_16s8u_C1R(const Nuqi16s* src, int32_t srcStep, Nuqi8u* dst, int32_t dstStep,
                             ImageSize roiSize) {
    return slotAs<&generic::Convert_16s8u_C1R>(rowOf("nuqiConvert_16s8u_C1R"))(src, srcStep, dst, dstStep,
                                                                               roiSize);
}

Status nuqiConvert_16s32f_C1R(const Nuqi16s* src, int32_t srcStep, Nuqi32f* dst, int32_t dstStep,
                              ImageSize roiSize) {
    return slotAs<&generic::Convert_16s32f_C1R>(rowOf("nuqiConvert_16s32f_C1R"))(src, srcStep, dst, dstStep,
                                                                                 roiSize);
}

Status nuqiConvert_32f16s_C1R(const Nuqi32f* src, int32_t srcStep, Nuqi16s* dst, int32_t dstStep,
                              ImageSize roiSize, RoundMode roundMode) {
    return slotAs<&generic::Convert_32f16s_C1R>(rowOf("nuqiConvert_32f16s_C1R"))(src, srcStep, dst, dstStep,
                                                                                 roiSize, roundMode);
}

Status nuqiThreshold_LT_16s_C1IR(Nuqi16s* srcDst, int32_t srcDstStep, ImageSize roiSize, Nuqi16s threshold) {
    // The threshold comes last, whereas the constant of the AddC, MulC and DivC entries comes
    // first. Callers depend on both orders, so they cannot be made uniform here.
    return slotAs<&generic::Threshold_LT_16s_C1IR>(rowOf("nuqiThreshold_LT_16s_C1IR"))(srcDst, srcDstStep,
                                                                                       roiSize, threshold);
}

Status nuqiThreshold_LT_8u_C1IR(Nuqi8u* srcDst, int32_t srcDstStep, ImageSize roiSize, Nuqi8u threshold) {
    return slotAs<&generic::Threshold_LT_8u_C1IR>(rowOf("nuqiThreshold_LT_8u_C1IR"))(srcDst, srcDstStep,
                                                                                     roiSize, threshold);
}

Status nuqiThreshold_GT_8u_C1IR(Nuqi8u* srcDst, int32_t srcDstStep, ImageSize roiSize, Nuqi8u threshold) {
    // The LT and GT entries for 8u differ in nothing but their names. If the string were left
    // behind when one is copied from the other, the opposite comparison would run without any
    // diagnostic.
    return slotAs<&generic::Threshold_GT_8u_C1IR>(rowOf("nuqiThreshold_GT_8u_C1IR"))(srcDst, srcDstStep,
                                                                                     roiSize, threshold);
}

Status nuqiAbs_16s_C1IR(Nuqi16s* srcDst, int32_t srcDstStep, ImageSize roiSize) {
    return slotAs<&generic::Abs_16s_C1IR>(rowOf("nuqiAbs_16s_C1IR"))(srcDst, srcDstStep, roiSize);
}

Status nuqiMinMax_8u_C1R(const Nuqi8u* src, int32_t srcStep, ImageSize roiSize, Nuqi8u* minOut,
                         Nuqi8u* maxOut) {
    // minOut and maxOut have the same type, so their order is the only thing that tells the two
    // results apart.
    return slotAs<&generic::MinMax_8u_C1R>(rowOf("nuqiMinMax_8u_C1R"))(src, srcStep, roiSize, minOut, maxOut);
}

Status nuqiMin_8u_C1R(const Nuqi8u* src, int32_t srcStep, ImageSize roiSize, Nuqi8u* minOut) {
    return slotAs<&generic::Min_8u_C1R>(rowOf("nuqiMin_8u_C1R"))(src, srcStep, roiSize, minOut);
}

Status nuqiMax_8u_C1R(const Nuqi8u* src, int32_t srcStep, ImageSize roiSize, Nuqi8u* maxOut) {
    return slotAs<&generic::Max_8u_C1R>(rowOf("nuqiMax_8u_C1R"))(src, srcStep, roiSize, maxOut);
}

Status nuqiCountInRange_8u_C1R(const Nuqi8u* src, int32_t srcStep, ImageSize roiSize, Nuqi32s* countOut,
                               Nuqi8u lower, Nuqi8u upper) {
    return slotAs<&generic::CountInRange_8u_C1R>(rowOf("nuqiCountInRange_8u_C1R"))(src, srcStep, roiSize,
                                                                                   countOut, lower, upper);
}

Status nuqiHistogramRange_16s_C1R(const Nuqi16s* src, int32_t srcStep, ImageSize roiSize, Nuqi32s* histOut,
                                  const Nuqi32s* levels, int32_t levelCount) {
    // The levels are 32-bit although the samples are 16-bit, so a limit such as 32768, one past
    // the largest sample, can be expressed.
    return slotAs<&generic::HistogramRange_16s_C1R>(rowOf("nuqiHistogramRange_16s_C1R"))(
        src, srcStep, roiSize, histOut, levels, levelCount);
}

Status nuqiFilter_8u_C1R(const Nuqi8u* src, int32_t srcStep, Nuqi8u* dst, int32_t dstStep, ImageSize roiSize,
                         const Nuqi32s* kernel, ImageSize kernelSize, ImagePoint anchor, int32_t divisor) {
    // Nothing is inspected on the way through: a zero divisor, a null pointer or a negative size
    // reaches the implementation as it is. Any argument check, and the Status that reports it,
    // belongs behind the slot.
    return slotAs<&generic::Filter_8u_C1R>(rowOf("nuqiFilter_8u_C1R"))(src, srcStep, dst, dstStep, roiSize,
                                                                       kernel, kernelSize, anchor, divisor);
}

Status nuqiFilter_16s_C1R(const Nuqi16s* src, int32_t srcStep, Nuqi16s* dst, int32_t dstStep,
                          ImageSize roiSize, const Nuqi32s* kernel, ImageSize kernelSize, ImagePoint anchor,
                          int32_t divisor) {
    // The kernel elements stay Nuqi32s as in the 8u form, so the same kernel array can be passed
    // to both filters.
    return slotAs<&generic::Filter_16s_C1R>(rowOf("nuqiFilter_16s_C1R"))(src, srcStep, dst, dstStep, roiSize,
                                                                         kernel, kernelSize, anchor, divisor);
}

Status nuqiResize_8u_C1R(const Nuqi8u* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, Nuqi8u* dst,
                         int32_t dstStep, ImageSize dstRoiSize, double xFactor, double yFactor,
                         Interpolation interpolation) {
    // Here srcSize stands between the source pointer and its step, while in the other entries a
    // step directly follows its image pointer. xFactor and yFactor are neighbouring doubles, so
    // exchanging them would compile.
    return slotAs<&generic::Resize_8u_C1R>(rowOf("nuqiResize_8u_C1R"))(
        src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoiSize, xFactor, yFactor, interpolation);
}

Status nuqiResize_16u_C1R(const Nuqi16u* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi,
                          Nuqi16u* dst, int32_t dstStep, ImageSize dstRoiSize, double xFactor, double yFactor,
                          Interpolation interpolation) {
    return slotAs<&generic::Resize_16u_C1R>(rowOf("nuqiResize_16u_C1R"))(
        src, srcSize, srcStep, srcRoi, dst, dstStep, dstRoiSize, xFactor, yFactor, interpolation);
}

}  // extern "C"
