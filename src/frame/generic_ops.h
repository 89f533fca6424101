// The generic implementation of every export: the functions that column 0 of the dispatch
// table binds. Each subsystem folder defines its own; the parameters are the exports' own.
#pragma once

#include "kelvorfuncs.h"

namespace generic {

// src/jpeg
Status QuantFwdRawTableInit_JPEG_8u(Nuqi8u* rawTable, int32_t quality);
// rawTable is read-only here, so it must be filled beforehand, and one raw table can serve both
// this builder and the inverse one.
Status QuantFwdTableInit_JPEG_8u16u(const Nuqi8u* rawTable, Nuqi16u* fwdTable);
// The result cannot stand in for a forward table despite the equal types. In the AVX2 steps,
// forwardBlock multiplies by its entry and then shifts right by 15, while inverseBlock multiplies
// by its entry without that shift.
Status QuantInvTableInit_JPEG_8u16u(const Nuqi8u* rawTable, Nuqi16u* invTable);
// The AVX2 step rounds halves to even when it applies the table. With an entry of 16384, which is
// one half at 15 fraction bits, a coefficient of 1 gives 0.5 and becomes 0, while a coefficient of
// 3 gives 1.5 and becomes 2.
Status DCTQuantFwd8x8LS_JPEG_8u16s_C1R(const Nuqi8u* src, int32_t srcStep, Nuqi16s* dst,
                                       const Nuqi16u* fwdTable);
// The AVX2 step saturates each coefficient times its table entry to 16 bits, so 200 times 200
// gives 32767 and not 40000. At the end it clamps to -128..127 and adds 128, so a result of 200 is
// stored as 255.
Status DCTQuantInv8x8LS_JPEG_16s8u_C1R(const Nuqi16s* src, Nuqi8u* dst, int32_t dstStep,
                                       const Nuqi16u* invTable);

// src/memory: allocation (nuqiMalloc_32s_C1 and nuqiMalloc_32f_C1 share Malloc_32s_C1)
Nuqi8u* Malloc_8u_C1(int32_t width, int32_t height, int32_t* stepOut);
// Keep every name in this namespace free of overloads: the entries pass its address as an auto
// template argument, which is ambiguous for an overloaded function.
Nuqi16s* Malloc_16s_C1(int32_t width, int32_t height, int32_t* stepOut);
// A change of signature or behaviour here reaches two exports, and the 32f entry also casts the
// returned pointer.
Nuqi32s* Malloc_32s_C1(int32_t width, int32_t height, int32_t* stepOut);
Nuqi8u* Malloc_8u_C3(int32_t width, int32_t height, int32_t* stepOut);
void Free(void* block);

// src/memory: data movement
Status Copy_8u_C1R(const Nuqi8u* src, int32_t srcStep, Nuqi8u* dst, int32_t dstStep, ImageSize roiSize);
Status Copy_8u_C3C1R(const Nuqi8u* src, int32_t srcStep, Nuqi8u* dst, int32_t dstStep, ImageSize roiSize);
Status Set_32f_C1R(Nuqi32f value, Nuqi32f* dst, int32_t dstStep, ImageSize roiSize);
// The top border comes before the left one, and both are int32_t, so exchanged arguments compile.
Status CopyReplicateBorder_8u_C1R(const Nuqi8u* src, int32_t srcStep, ImageSize srcSize, Nuqi8u* dst,
                                  int32_t dstStep, ImageSize dstSize, int32_t borderTop, int32_t borderLeft);
Status CopyReplicateBorder_16s_C1R(const Nuqi16s* src, int32_t srcStep, ImageSize srcSize, Nuqi16s* dst,
                                   int32_t dstStep, ImageSize dstSize, int32_t borderTop, int32_t borderLeft);

// src/arith
Status Add_16s_C1IRSfs(const Nuqi16s* src, int32_t srcStep, Nuqi16s* srcDst, int32_t srcDstStep,
                       ImageSize roiSize, ScaleFactor scaleFactor);
Status AddC_16s_C1IRSfs(Nuqi16s value, Nuqi16s* srcDst, int32_t srcDstStep, ImageSize roiSize,
                        ScaleFactor scaleFactor);
Status Sub_16s_C1IRSfs(const Nuqi16s* src, int32_t srcStep, Nuqi16s* srcDst, int32_t srcDstStep,
                       ImageSize roiSize, ScaleFactor scaleFactor);
// Both inputs are const and the result has an image of its own, unlike the form above, which
// overwrites an operand.
Status Sub_16s_C1RSfs(const Nuqi16s* src1, int32_t src1Step, const Nuqi16s* src2, int32_t src2Step,
                      Nuqi16s* dst, int32_t dstStep, ImageSize roiSize, ScaleFactor scaleFactor);
Status Mul_16s_C1IRSfs(const Nuqi16s* src, int32_t srcStep, Nuqi16s* srcDst, int32_t srcDstStep,
                       ImageSize roiSize, ScaleFactor scaleFactor);
Status MulC_16s_C1IRSfs(Nuqi16s value, Nuqi16s* srcDst, int32_t srcDstStep, ImageSize roiSize,
                        ScaleFactor scaleFactor);
Status MulC_8u_C1IRSfs(Nuqi8u value, Nuqi8u* srcDst, int32_t srcDstStep, ImageSize roiSize,
                       ScaleFactor scaleFactor);
Status Div_32f_C1IR(const Nuqi32f* src, int32_t srcStep, Nuqi32f* srcDst, int32_t srcDstStep,
                    ImageSize roiSize);
Status DivC_16s_C1IRSfs(Nuqi16s value, Nuqi16s* srcDst, int32_t srcDstStep, ImageSize roiSize,
                        ScaleFactor scaleFactor);

// src/convert
Status Convert_8u16s_C1R(const Nuqi8u* src, int32_t srcStep, Nuqi16s* dst, int32_t dstStep, ImageSize roiSize);
// Values such as -1 and 256 have no 8-bit unsigned counterpart, so this direction has to settle
// what becomes of them.
Status Convert_16s8u_C1R(const Nuqi16s* src, int32_t srcStep, Nuqi8u* dst, int32_t dstStep, ImageSize roiSize);
// A 32-bit float has a 24-bit significand, so every 16-bit integer converts exactly and no
// rounding mode is needed.
Status Convert_16s32f_C1R(const Nuqi16s* src, int32_t srcStep, Nuqi32f* dst, int32_t dstStep, ImageSize roiSize);
// A value such as 2.5 lies halfway between two integers, so the caller has to choose the rounding.
Status Convert_32f16s_C1R(const Nuqi32f* src, int32_t srcStep, Nuqi16s* dst, int32_t dstStep, ImageSize roiSize,
                          RoundMode roundMode);
Status Threshold_LT_16s_C1IR(Nuqi16s* srcDst, int32_t srcDstStep, ImageSize roiSize, Nuqi16s threshold);
Status Threshold_LT_8u_C1IR(Nuqi8u* srcDst, int32_t srcDstStep, ImageSize roiSize, Nuqi8u threshold);
Status Threshold_GT_8u_C1IR(Nuqi8u* srcDst, int32_t srcDstStep, ImageSize roiSize, Nuqi8u threshold);
// The input -32768 is the edge case: its absolute value, 32768, does not fit in a signed 16-bit
// element.
Status Abs_16s_C1IR(Nuqi16s* srcDst, int32_t srcDstStep, ImageSize roiSize);

// src/stats
Status MinMax_8u_C1R(const Nuqi8u* src, int32_t srcStep, ImageSize roiSize, Nuqi8u* minOut, Nuqi8u* maxOut);
Status Min_8u_C1R(const Nuqi8u* src, int32_t srcStep, ImageSize roiSize, Nuqi8u* minOut);
Status Max_8u_C1R(const Nuqi8u* src, int32_t srcStep, ImageSize roiSize, Nuqi8u* maxOut);
Status CountInRange_8u_C1R(const Nuqi8u* src, int32_t srcStep, ImageSize roiSize, Nuqi32s* countOut,
                           Nuqi8u lower, Nuqi8u upper);
// levelCount is the only length passed, so the extents of both levels and histOut have to follow
// from it.
Status HistogramRange_16s_C1R(const Nuqi16s* src, int32_t srcStep, ImageSize roiSize, Nuqi32s* histOut,
                              const Nuqi32s* levels, int32_t levelCount);

// src/filter
Status Filter_8u_C1R(const Nuqi8u* src, int32_t srcStep, Nuqi8u* dst, int32_t dstStep, ImageSize roiSize,
                     const Nuqi32s* kernel, ImageSize kernelSize, ImagePoint anchor, int32_t divisor);
// The kernel has no step; kernelSize alone describes its shape.
Status Filter_16s_C1R(const Nuqi16s* src, int32_t srcStep, Nuqi16s* dst, int32_t dstStep, ImageSize roiSize,
                      const Nuqi32s* kernel, ImageSize kernelSize, ImagePoint anchor, int32_t divisor);

// src/resize
Status Resize_8u_C1R(const Nuqi8u* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, Nuqi8u* dst,
                     int32_t dstStep, ImageSize dstRoiSize, double xFactor, double yFactor,
                     Interpolation interpolation);
Status Resize_16u_C1R(const Nuqi16u* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, Nuqi16u* dst,
                      int32_t dstStep, ImageSize dstRoiSize, double xFactor, double yFactor,
                      Interpolation interpolation);

}  // namespace generic
