/*
 * kelvorfuncs: image-processing and JPEG-block primitives behind a plain C ABI.
 *
 * Every operand is caller-owned. An image operand is a pointer to the first
 * element of its region, a row step in bytes (any positive value; rows may
 * overlap) and the region size shared by the operands of one call.
 * Every operation except the allocators and nuqiFree returns a Status:
 * 0 success, negative errors, positive warnings.
 *
 * Calling convention: the platform's default C calling convention (cdecl on
 * 32-bit x86, the System V or Microsoft x64 ABI on 64-bit targets).
 *
 * This header compiles as C99 and as C++.
 */
#ifndef KELVORFUNCS_H
#define KELVORFUNCS_H

#include <stdint.h>

#if defined(_WIN32) || defined(__CYGWIN__)
#  if defined(KELVORFUNCS_BUILDING)
#    define NUQI_API __declspec(dllexport)
#  else
#    define NUQI_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__)
#  define NUQI_API __attribute__((visibility("default")))
#else
#  define NUQI_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Element types, named by the type letters of the export names. */
typedef uint8_t  Nuqi8u;   /* unsigned 8-bit */
typedef int16_t  Nuqi16s;  /* signed 16-bit, two's complement */
typedef uint16_t Nuqi16u;  /* unsigned 16-bit */
typedef int32_t  Nuqi32s;  /* signed 32-bit */
typedef float    Nuqi32f;  /* IEEE 754 single precision */

/* Records are passed by value, fields in this order. */
typedef struct ImageSize  { int32_t width; int32_t height; } ImageSize;
typedef struct ImageRect  { int32_t x; int32_t y; int32_t width; int32_t height; } ImageRect;
typedef struct ImagePoint { int32_t x; int32_t y; } ImagePoint;

/* Result of every operation: 0 success, negative errors, positive warnings. */
typedef int32_t Status;
enum {
    StatusOk                   = 0,
    StatusNoOperation          = 1,    /* resize: region origin at or past the image edge */
    StatusDivideByZeroWarning  = 6,    /* a divisor was zero; substitutes were stored */
    StatusSizeError            = -6,
    StatusRangeError           = -7,
    StatusNullPointerError     = -8,
    StatusMemoryError          = -9,
    StatusDivideByZeroError    = -10,
    StatusStepError            = -14,
    StatusInterpolationError   = -22,
    StatusResizeFactorError    = -23,
    StatusDivisorError         = -51,
    StatusHistogramLevelsError = -107
};

/* Resize method selector. */
typedef int32_t Interpolation;
enum {
    InterpolationNearest = 1,
    InterpolationLinear  = 2,
    InterpolationCubic   = 4,
    InterpolationSuper   = 8
};

/* Rounding of the float to 16-bit conversion: 1 rounds to nearest with ties
 * to even; every other value rounds toward zero. */
typedef int32_t RoundMode;
enum {
    RoundModeZero    = 0,
    RoundModeNearest = 1
};

/* Result scale exponent of the Sfs operations: result = v * 2^-scaleFactor,
 * rounded to nearest with ties to even and saturated. */
typedef int32_t ScaleFactor;

/* JPEG quantization tables and 8x8 blocks. */
NUQI_API Status nuqiQuantFwdRawTableInit_JPEG_8u(Nuqi8u* rawTable, int32_t quality);
NUQI_API Status nuqiQuantFwdTableInit_JPEG_8u16u(const Nuqi8u* rawTable, Nuqi16u* fwdTable);
NUQI_API Status nuqiQuantInvTableInit_JPEG_8u16u(const Nuqi8u* rawTable, Nuqi16u* invTable);
NUQI_API Status nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R(const Nuqi8u* src, int32_t srcStep,
                                                    Nuqi16s* dst, const Nuqi16u* fwdTable);
NUQI_API Status nuqiDCTQuantInv8x8LS_JPEG_16s8u_C1R(const Nuqi16s* src, Nuqi8u* dst,
                                                    int32_t dstStep, const Nuqi16u* invTable);

/* Aligned images: every row starts on a 32-byte boundary. */
NUQI_API Nuqi8u*  nuqiMalloc_8u_C1(int32_t width, int32_t height, int32_t* stepOut);
NUQI_API Nuqi16s* nuqiMalloc_16s_C1(int32_t width, int32_t height, int32_t* stepOut);
NUQI_API Nuqi32s* nuqiMalloc_32s_C1(int32_t width, int32_t height, int32_t* stepOut);
NUQI_API Nuqi32f* nuqiMalloc_32f_C1(int32_t width, int32_t height, int32_t* stepOut);
NUQI_API Nuqi8u*  nuqiMalloc_8u_C3(int32_t width, int32_t height, int32_t* stepOut);
NUQI_API void     nuqiFree(void* block);

/* Copy, channel extraction, fill, border replication. */
NUQI_API Status nuqiCopy_8u_C1R(const Nuqi8u* src, int32_t srcStep, Nuqi8u* dst, int32_t dstStep,
                                ImageSize roiSize);
NUQI_API Status nuqiCopy_8u_C3C1R(const Nuqi8u* src, int32_t srcStep, Nuqi8u* dst, int32_t dstStep,
                                  ImageSize roiSize);
NUQI_API Status nuqiSet_32f_C1R(Nuqi32f value, Nuqi32f* dst, int32_t dstStep, ImageSize roiSize);
NUQI_API Status nuqiCopyReplicateBorder_8u_C1R(const Nuqi8u* src, int32_t srcStep, ImageSize srcSize,
                                               Nuqi8u* dst, int32_t dstStep, ImageSize dstSize,
                                               int32_t borderTop, int32_t borderLeft);
NUQI_API Status nuqiCopyReplicateBorder_16s_C1R(const Nuqi16s* src, int32_t srcStep, ImageSize srcSize,
                                                Nuqi16s* dst, int32_t dstStep, ImageSize dstSize,
                                                int32_t borderTop, int32_t borderLeft);

/* Scaled integer arithmetic and division. */
NUQI_API Status nuqiAdd_16s_C1IRSfs(const Nuqi16s* src, int32_t srcStep, Nuqi16s* srcDst,
                                    int32_t srcDstStep, ImageSize roiSize, ScaleFactor scaleFactor);
NUQI_API Status nuqiAddC_16s_C1IRSfs(Nuqi16s value, Nuqi16s* srcDst, int32_t srcDstStep,
                                     ImageSize roiSize, ScaleFactor scaleFactor);
NUQI_API Status nuqiSub_16s_C1IRSfs(const Nuqi16s* src, int32_t srcStep, Nuqi16s* srcDst,
                                    int32_t srcDstStep, ImageSize roiSize, ScaleFactor scaleFactor);
NUQI_API Status nuqiSub_16s_C1RSfs(const Nuqi16s* src1, int32_t src1Step, const Nuqi16s* src2,
                                   int32_t src2Step, Nuqi16s* dst, int32_t dstStep,
                                   ImageSize roiSize, ScaleFactor scaleFactor);
NUQI_API Status nuqiMul_16s_C1IRSfs(const Nuqi16s* src, int32_t srcStep, Nuqi16s* srcDst,
                                    int32_t srcDstStep, ImageSize roiSize, ScaleFactor scaleFactor);
NUQI_API Status nuqiMulC_16s_C1IRSfs(Nuqi16s value, Nuqi16s* srcDst, int32_t srcDstStep,
                                     ImageSize roiSize, ScaleFactor scaleFactor);
NUQI_API Status nuqiMulC_8u_C1IRSfs(Nuqi8u value, Nuqi8u* srcDst, int32_t srcDstStep,
                                    ImageSize roiSize, ScaleFactor scaleFactor);
NUQI_API Status nuqiDiv_32f_C1IR(const Nuqi32f* src, int32_t srcStep, Nuqi32f* srcDst,
                                 int32_t srcDstStep, ImageSize roiSize);
NUQI_API Status nuqiDivC_16s_C1IRSfs(Nuqi16s value, Nuqi16s* srcDst, int32_t srcDstStep,
                                     ImageSize roiSize, ScaleFactor scaleFactor);

/* Type conversion. */
NUQI_API Status nuqiConvert_8u16s_C1R(const Nuqi8u* src, int32_t srcStep, Nuqi16s* dst,
                                      int32_t dstStep, ImageSize roiSize);
NUQI_API Status nuqiConvert_16s8u_C1R(const Nuqi16s* src, int32_t srcStep, Nuqi8u* dst,
                                      int32_t dstStep, ImageSize roiSize);
NUQI_API Status nuqiConvert_16s32f_C1R(const Nuqi16s* src, int32_t srcStep, Nuqi32f* dst,
                                       int32_t dstStep, ImageSize roiSize);
NUQI_API Status nuqiConvert_32f16s_C1R(const Nuqi32f* src, int32_t srcStep, Nuqi16s* dst,
                                       int32_t dstStep, ImageSize roiSize, RoundMode roundMode);

/* Thresholds and absolute value, in place. */
NUQI_API Status nuqiThreshold_LT_16s_C1IR(Nuqi16s* srcDst, int32_t srcDstStep, ImageSize roiSize,
                                          Nuqi16s threshold);
NUQI_API Status nuqiThreshold_LT_8u_C1IR(Nuqi8u* srcDst, int32_t srcDstStep, ImageSize roiSize,
                                         Nuqi8u threshold);
NUQI_API Status nuqiThreshold_GT_8u_C1IR(Nuqi8u* srcDst, int32_t srcDstStep, ImageSize roiSize,
                                         Nuqi8u threshold);
NUQI_API Status nuqiAbs_16s_C1IR(Nuqi16s* srcDst, int32_t srcDstStep, ImageSize roiSize);

/* Statistics. */
NUQI_API Status nuqiMinMax_8u_C1R(const Nuqi8u* src, int32_t srcStep, ImageSize roiSize,
                                  Nuqi8u* minOut, Nuqi8u* maxOut);
NUQI_API Status nuqiMin_8u_C1R(const Nuqi8u* src, int32_t srcStep, ImageSize roiSize, Nuqi8u* minOut);
NUQI_API Status nuqiMax_8u_C1R(const Nuqi8u* src, int32_t srcStep, ImageSize roiSize, Nuqi8u* maxOut);
NUQI_API Status nuqiCountInRange_8u_C1R(const Nuqi8u* src, int32_t srcStep, ImageSize roiSize,
                                        Nuqi32s* countOut, Nuqi8u lower, Nuqi8u upper);
NUQI_API Status nuqiHistogramRange_16s_C1R(const Nuqi16s* src, int32_t srcStep, ImageSize roiSize,
                                           Nuqi32s* histOut, const Nuqi32s* levels, int32_t levelCount);

/* Rectangular integer-kernel filter (true convolution; reads around the region). */
NUQI_API Status nuqiFilter_8u_C1R(const Nuqi8u* src, int32_t srcStep, Nuqi8u* dst, int32_t dstStep,
                                  ImageSize roiSize, const Nuqi32s* kernel, ImageSize kernelSize,
                                  ImagePoint anchor, int32_t divisor);
NUQI_API Status nuqiFilter_16s_C1R(const Nuqi16s* src, int32_t srcStep, Nuqi16s* dst, int32_t dstStep,
                                   ImageSize roiSize, const Nuqi32s* kernel, ImageSize kernelSize,
                                   ImagePoint anchor, int32_t divisor);

/* Resize of a region of a one-channel image. */
NUQI_API Status nuqiResize_8u_C1R(const Nuqi8u* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi,
                                  Nuqi8u* dst, int32_t dstStep, ImageSize dstRoiSize,
                                  double xFactor, double yFactor, Interpolation interpolation);
NUQI_API Status nuqiResize_16u_C1R(const Nuqi16u* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi,
                                   Nuqi16u* dst, int32_t dstStep, ImageSize dstRoiSize,
                                   double xFactor, double yFactor, Interpolation interpolation);

#ifdef __cplusplus
}
#endif

#endif /* KELVORFUNCS_H */
