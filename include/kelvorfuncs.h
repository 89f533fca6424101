/**
 * @file kelvorfuncs.h
 * @brief kelvorfuncs: image-processing and JPEG-block primitives behind a plain C ABI.
 *
 * Every operand is caller-owned. An image operand is a pointer to the first
 * element of its region, a row step in bytes (any positive value; rows may
 * overlap) and the region size shared by the operands of one call.
 * Every operation except the allocators and nuqiFree returns a Status:
 * 0 success, negative errors, positive warnings.
 *
 * Element (x, y) of a one-channel region with origin p and row step s lies at
 * byte address p + y * s + x * e, with e the element size; channel c of a
 * three-channel pixel at p + y * s + (3 x + c) * e. Steps are never compared
 * with the row length. Regions are processed top row first, each row from the
 * left. Sixteen-bit elements may lie at any byte address.
 *
 * Argument checks. Every operation checks its arguments before it writes
 * anything and returns the first failing check's code; a failing check writes
 * nothing (the one exception is nuqiHistogramRange_16s_C1R, which clears its
 * output before it can run out of scratch memory). Unless an operation's own
 * list says otherwise, the checks come in this order: null pointers
 * (StatusNullPointerError), sizes (StatusSizeError: widths and heights of at
 * least 1), steps (StatusStepError: at least 1), particular values, and
 * scratch memory (StatusMemoryError). Warnings are returned after all the
 * work is done. Each operation below lists its codes in the order they are
 * checked.
 *
 * Arithmetic is exact and does not depend on the processor: integer results
 * are rounded as each operation says and then saturated to the element type;
 * floating-point steps are IEEE double operations rounded to nearest, one at
 * a time in the documented order. The library never changes the
 * floating-point environment.
 *
 * Threads: operations keep no state between calls, take no locks and may run
 * concurrently on disjoint destinations. The library reads no files and no
 * environment.
 *
 * Calling convention: the platform's default C calling convention (cdecl on
 * 32-bit x86, the System V or Microsoft x64 ABI on 64-bit targets).
 *
 * Version: KELVORFUNCS_VERSION_MAJOR, _MINOR, _PATCH, KELVORFUNCS_VERSION and
 * KELVORFUNCS_VERSION_STRING, from kelvorfuncs_version.h (included here).
 *
 * This header compiles as C99 and as C++.
 */
#ifndef KELVORFUNCS_H
#define KELVORFUNCS_H

#include <stdint.h>

#include "kelvorfuncs_version.h"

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

/** @name Element types
 *  Named by the type letters of the export names.
 *  @{ */
typedef uint8_t  Nuqi8u;   /**< unsigned 8-bit (letters 8u) */
typedef int16_t  Nuqi16s;  /**< signed 16-bit, two's complement (16s) */
typedef uint16_t Nuqi16u;  /**< unsigned 16-bit (16u) */
typedef int32_t  Nuqi32s;  /**< signed 32-bit (32s) */
typedef float    Nuqi32f;  /**< IEEE 754 single precision (32f) */
/** @} */

/* Records are passed by value, fields in this order. */
/** @brief Size of a region, an image or a filter kernel, in pixels (or coefficients). Passed by value. */
typedef struct ImageSize  { int32_t width;  /**< columns */
                            int32_t height; /**< rows */ } ImageSize;
/** @brief A region inside a larger image. Passed by value. */
typedef struct ImageRect  { int32_t x;      /**< column of the region's top-left pixel */
                            int32_t y;      /**< row of the region's top-left pixel */
                            int32_t width;  /**< columns */
                            int32_t height; /**< rows */ } ImageRect;
/** @brief A position, such as the anchor of a filter kernel. Passed by value. */
typedef struct ImagePoint { int32_t x;      /**< column */
                            int32_t y;      /**< row */ } ImagePoint;

/** @brief Result of every operation: 0 success, negative errors, positive warnings.
 *  No other values than those listed below are ever returned. */
typedef int32_t Status;
/** @brief The status codes. */
enum {
    StatusOk                   = 0,    /**< the operation completed */
    StatusNoOperation          = 1,    /**< warning, resize: region origin at or past the image edge; nothing was written */
    StatusDivideByZeroWarning  = 6,    /**< warning: a divisor was zero; substitutes were stored and the work completed */
    StatusSizeError            = -6,   /**< a width, height, count or border is below its minimum, or a region does not fit */
    StatusRangeError           = -7,   /**< a lower bound above the upper bound */
    StatusNullPointerError     = -8,   /**< a required pointer is null */
    StatusMemoryError          = -9,   /**< a scratch allocation failed */
    StatusDivideByZeroError    = -10,  /**< the constant divisor is zero */
    StatusStepError            = -14,  /**< a row step is zero or negative */
    StatusInterpolationError   = -22,  /**< the interpolation selector is not one the chosen resize path supports */
    StatusResizeFactorError    = -23,  /**< a resize factor is not greater than zero (NaN included) */
    StatusDivisorError         = -51,  /**< the filter divisor is zero */
    StatusHistogramLevelsError = -107  /**< fewer than two histogram levels */
};

/** @brief Resize method selector. */
typedef int32_t Interpolation;
/** @brief The resize methods. */
enum {
    InterpolationNearest = 1,  /**< copy of the nearest source pixel */
    InterpolationLinear  = 2,  /**< bilinear, 14-bit fixed-point weights */
    InterpolationCubic   = 4,  /**< four-point cubic polynomial, in double precision */
    InterpolationSuper   = 8   /**< super-sampling (area average); shrinking only, both factors below 1 */
};

/** @brief Rounding of the float to 16-bit conversion: 1 rounds to nearest with ties
 * to even; every other value rounds toward zero. */
typedef int32_t RoundMode;
/** @brief The rounding modes of nuqiConvert_32f16s_C1R. */
enum {
    RoundModeZero    = 0,  /**< toward zero (so does every value other than 1) */
    RoundModeNearest = 1   /**< to nearest, exact halves to the even neighbour */
};

/** @brief Result scale exponent of the Sfs operations: result = v * 2^-scaleFactor,
 * rounded to nearest with ties to even and saturated.
 *
 * v is the exact sum, difference or product of the two operands (computed in
 * 32 bits, where it cannot overflow). Any value is accepted: a negative
 * scaleFactor shifts left (saturating), a large positive one gives 0. */
typedef int32_t ScaleFactor;

/** @name JPEG quantization tables and 8x8 blocks
 *  8-bit tables hold 64 quantizer steps in the zigzag order of a JPEG stream;
 *  16-bit tables and coefficient blocks are in natural order, index
 *  8 * v + u (v the vertical, u the horizontal frequency).
 *  @{ */

/**
 * @brief Scales 64 quantizer steps by a quality level, in place.
 *
 * scale = 5000 / quality (integer division) for quality below 50, 200 - 2 * quality
 * from 50 on; a quality of 0 is taken as 1. Each step becomes
 * (step * scale + 50) / 100, truncated, then limited to 1..255. So 50 keeps the
 * steps (a step of 0 becomes 1), 1 multiplies them by 50, and 100 or more, or a
 * negative quality, makes every step 1. The order of the entries is kept.
 *
 * Reads and writes the 64 entries of rawTable.
 *
 * @param[in,out] rawTable 64 quantizer steps (any order; zigzag for the table exports)
 * @param[in] quality quality level, meaningful from 1 (coarsest) to 100 (finest)
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: rawTable is null
 *   - StatusOk: the steps were scaled
 */
NUQI_API Status nuqiQuantFwdRawTableInit_JPEG_8u(Nuqi8u* rawTable, int32_t quality);
/**
 * @brief Builds the forward (quantization) table: fixed-point reciprocals of the steps.
 *
 * fwdTable[n] = 32768 / Q rounded to the nearest integer (ties to even; no step
 * from 1 to 255 gives a tie), Q the step of the coefficient with natural index n,
 * so 15 fraction bits: 32768 (Q = 1) to 129 (Q = 255). A step of 0 gives 65535.
 *
 * Reads the 64 bytes of rawTable completely, then writes the 64 entries of fwdTable.
 *
 * @param[in] rawTable 64 quantizer steps in zigzag order
 * @param[out] fwdTable 64 entries in natural order
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: rawTable is null, then: fwdTable is null
 *   - StatusDivideByZeroWarning: a step was 0 (its entry is 65535; all 64 entries are written)
 *   - StatusOk: the table was written
 */
NUQI_API Status nuqiQuantFwdTableInit_JPEG_8u16u(const Nuqi8u* rawTable, Nuqi16u* fwdTable);
/**
 * @brief Builds the inverse (dequantization) table: the steps in natural order.
 *
 * invTable[n] = the step Q of the coefficient with natural index n (0..255).
 *
 * Reads the 64 bytes of rawTable completely, then writes the 64 entries of invTable.
 *
 * @param[in] rawTable 64 quantizer steps in zigzag order
 * @param[out] invTable 64 entries in natural order
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: invTable is null, then: rawTable is null
 *   - StatusOk: the table was written
 */
NUQI_API Status nuqiQuantInvTableInit_JPEG_8u16u(const Nuqi8u* rawTable, Nuqi16u* invTable);
/**
 * @brief Encodes one 8x8 block: level shift by -128, forward DCT, quantization.
 *
 * The 2-D DCT of the JPEG standard in 32-bit fixed point (rows, then columns;
 * within about 0.6 of the exact transform; a flat block gives the DC coefficient
 * 8 * (sample - 128) exactly and 0 elsewhere). Each coefficient c then becomes
 * c * fwdTable[i] / 32768, rounded to nearest with ties to even, saturated to
 * -32768..32767: the coefficient divided by its step, rounded.
 *
 * Reads 8 rows of 8 samples at src + r * srcStep; writes the 64 values of dst in
 * natural order (dst is also the working area). srcStep is not compared with 8.
 *
 * @param[in] src top-left sample of the block
 * @param[in] srcStep bytes between the block's rows
 * @param[out] dst 64 quantized coefficients
 * @param[in] fwdTable 64 entries from nuqiQuantFwdTableInit_JPEG_8u16u
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: src is null
 *   - StatusStepError: srcStep is 0 or negative
 *   - StatusNullPointerError: dst or fwdTable is null
 *   - StatusOk: the block was encoded
 */
NUQI_API Status nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R(const Nuqi8u* src, int32_t srcStep,
                                                    Nuqi16s* dst, const Nuqi16u* fwdTable);
/**
 * @brief Decodes one 8x8 block: dequantization, inverse DCT, level shift by +128.
 *
 * Each coefficient is multiplied by its invTable entry, taken as a signed 16-bit
 * multiplier (65535 acts as -1), and saturated to -32768..32767. The 2-D inverse
 * DCT of the JPEG standard in 32-bit fixed point follows (columns, then rows;
 * within about 0.6 of the exact transform); each pass keeps the low 16 bits of
 * its results, so coefficients far outside what 8-bit blocks produce wrap.
 * The outputs are rounded half up, shifted by +128 and clamped to 0..255.
 *
 * Reads the 64 values of src and of invTable; writes 8 rows of 8 samples at
 * dst + r * dstStep. dstStep is not compared with 8.
 *
 * @param[in] src 64 quantized coefficients in natural order
 * @param[out] dst top-left sample of the block
 * @param[in] dstStep bytes between the block's rows
 * @param[in] invTable 64 entries from nuqiQuantInvTableInit_JPEG_8u16u
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: src or dst is null
 *   - StatusStepError: dstStep is 0 or negative
 *   - StatusNullPointerError: invTable is null
 *   - StatusOk: the block was decoded
 */
NUQI_API Status nuqiDCTQuantInv8x8LS_JPEG_16s8u_C1R(const Nuqi16s* src, Nuqi8u* dst,
                                                    int32_t dstStep, const Nuqi16u* invTable);
/** @} */

/** @name Aligned images
 *  Every row starts on a 32-byte boundary. Each allocator takes width and height
 *  in pixels and writes the row step, the row's bytes rounded up to a multiple of
 *  32, to the cell at stepOut. stepOut null: null is returned and nothing is
 *  written. Width or height below 1, or a row too long for a 32-bit step: the
 *  step cell receives 0 and null is returned. A block of more than 2^31 - 1 bytes,
 *  or an exhausted heap: null is returned and the step cell keeps the step, so 0
 *  tells an argument error from a lack of memory. Contents are not initialised;
 *  release the image with nuqiFree. These return no Status.
 *  @{ */

/**
 * @brief Allocates an 8-bit one-channel image; step = (width + 31) rounded down to a multiple of 32.
 * @param[in] width columns
 * @param[in] height rows
 * @param[out] stepOut receives the row step in bytes (0 for an argument error)
 * @return the first pixel, or null
 */
NUQI_API Nuqi8u*  nuqiMalloc_8u_C1(int32_t width, int32_t height, int32_t* stepOut);
/**
 * @brief Allocates a signed 16-bit one-channel image; step = (2 * width + 31) rounded down to a multiple of 32.
 * @param[in] width columns
 * @param[in] height rows
 * @param[out] stepOut receives the row step in bytes (0 for an argument error)
 * @return the first pixel, or null
 */
NUQI_API Nuqi16s* nuqiMalloc_16s_C1(int32_t width, int32_t height, int32_t* stepOut);
/**
 * @brief Allocates a signed 32-bit one-channel image; step = (4 * width + 31) rounded down to a multiple of 32.
 * @param[in] width columns
 * @param[in] height rows
 * @param[out] stepOut receives the row step in bytes (0 for an argument error)
 * @return the first pixel, or null
 */
NUQI_API Nuqi32s* nuqiMalloc_32s_C1(int32_t width, int32_t height, int32_t* stepOut);
/**
 * @brief Allocates a float one-channel image; step = (4 * width + 31) rounded down to a multiple of 32.
 * @param[in] width columns
 * @param[in] height rows
 * @param[out] stepOut receives the row step in bytes (0 for an argument error)
 * @return the first pixel, or null
 */
NUQI_API Nuqi32f* nuqiMalloc_32f_C1(int32_t width, int32_t height, int32_t* stepOut);
/**
 * @brief Allocates an 8-bit three-channel image; step = (3 * width + 31) rounded down to a multiple of 32.
 * @param[in] width columns (pixels of 3 bytes)
 * @param[in] height rows
 * @param[out] stepOut receives the row step in bytes (0 for an argument error)
 * @return the first pixel, or null
 */
NUQI_API Nuqi8u*  nuqiMalloc_8u_C3(int32_t width, int32_t height, int32_t* stepOut);
/**
 * @brief Releases an image from any of the allocators above; null does nothing.
 * @param[in] block the pointer an allocator returned, or null
 */
NUQI_API void     nuqiFree(void* block);
/** @} */

/** @name Copy, channel extraction, fill, border replication
 *  @{ */

/**
 * @brief Copies an 8-bit region.
 *
 * Each row's width bytes are copied lowest address first, rows from the top, so
 * overlapping buffers get the element-by-element result.
 *
 * @param[in] src source region
 * @param[in] srcStep source row step in bytes
 * @param[out] dst destination region
 * @param[in] dstStep destination row step in bytes
 * @param[in] roiSize region size
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: src or dst is null
 *   - StatusSizeError: a roiSize width or height below 1
 *   - StatusStepError: srcStep or dstStep below 1
 *   - StatusOk: the region was copied
 */
NUQI_API Status nuqiCopy_8u_C1R(const Nuqi8u* src, int32_t srcStep, Nuqi8u* dst, int32_t dstStep,
                                ImageSize roiSize);
/**
 * @brief Extracts one channel of a three-channel 8-bit region.
 *
 * Destination byte x of each row receives source byte 3x of the row: the channel
 * that src points into. For channel c (0, 1 or 2) pass the address of channel c
 * of the region's first pixel. Reads bytes 0, 3, .., 3 (width - 1) of each source
 * row (from src on).
 *
 * @param[in] src channel c of the region's first pixel
 * @param[in] srcStep source row step in bytes
 * @param[out] dst one-channel destination region
 * @param[in] dstStep destination row step in bytes
 * @param[in] roiSize region size in pixels
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: src or dst is null
 *   - StatusSizeError: a roiSize width or height below 1
 *   - StatusStepError: srcStep or dstStep below 1
 *   - StatusOk: the channel was copied
 */
NUQI_API Status nuqiCopy_8u_C3C1R(const Nuqi8u* src, int32_t srcStep, Nuqi8u* dst, int32_t dstStep,
                                  ImageSize roiSize);
/**
 * @brief Fills a float region with one value.
 *
 * Every element receives the 32-bit pattern of value unchanged: a NaN keeps its
 * payload and -0.0 stays -0.0.
 *
 * @param[in] value the value stored
 * @param[out] dst destination region
 * @param[in] dstStep destination row step in bytes
 * @param[in] roiSize region size
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: dst is null
 *   - StatusSizeError: a roiSize width or height below 1
 *   - StatusStepError: dstStep below 1
 *   - StatusOk: the region was filled
 */
NUQI_API Status nuqiSet_32f_C1R(Nuqi32f value, Nuqi32f* dst, int32_t dstStep, ImageSize roiSize);
/**
 * @brief Copies an 8-bit region into a larger one whose border repeats the region's edge pixels.
 *
 * The source region (srcSize) is placed in the destination region (dstSize) with
 * its top-left pixel at column borderLeft, row borderTop. In each of its rows the
 * borderLeft columns on the left repeat the row's first pixel and the
 * R = dstSize.width - srcSize.width - borderLeft columns on the right its last;
 * the rows below repeat the last of these rows, the rows above the first, so the
 * corners repeat the corner pixels. Writes in this order: the middle rows, the
 * bottom rows, the top rows.
 *
 * Reads exactly the srcSize region; writes exactly the dstSize region.
 *
 * @param[in] src source region
 * @param[in] srcStep source row step in bytes
 * @param[in] srcSize source region size
 * @param[out] dst destination region (including the border)
 * @param[in] dstStep destination row step in bytes
 * @param[in] dstSize destination region size
 * @param[in] borderTop rows above the copy
 * @param[in] borderLeft columns left of the copy
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: src or dst is null
 *   - StatusStepError: srcStep or dstStep below 1 (steps come before sizes here)
 *   - StatusSizeError: in this order: a srcSize width or height below 1; a dstSize width or
 *     height below 1; borderTop or borderLeft negative; dstSize.width below
 *     borderLeft + srcSize.width; dstSize.height below borderTop + srcSize.height
 *   - StatusOk: the destination region was written
 */
NUQI_API Status nuqiCopyReplicateBorder_8u_C1R(const Nuqi8u* src, int32_t srcStep, ImageSize srcSize,
                                               Nuqi8u* dst, int32_t dstStep, ImageSize dstSize,
                                               int32_t borderTop, int32_t borderLeft);
/**
 * @brief Copies a signed 16-bit region into a larger one whose border repeats the region's edge pixels.
 *
 * As nuqiCopyReplicateBorder_8u_C1R with 16-bit elements; the byte steps are used
 * unchanged (elements may lie at odd addresses).
 *
 * @param[in] src source region
 * @param[in] srcStep source row step in bytes
 * @param[in] srcSize source region size
 * @param[out] dst destination region (including the border)
 * @param[in] dstStep destination row step in bytes
 * @param[in] dstSize destination region size
 * @param[in] borderTop rows above the copy
 * @param[in] borderLeft columns left of the copy
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: src or dst is null
 *   - StatusStepError: srcStep or dstStep below 1 (steps come before sizes here)
 *   - StatusSizeError: in this order: a srcSize width or height below 1; a dstSize width or
 *     height below 1; borderTop or borderLeft negative; dstSize.width below
 *     borderLeft + srcSize.width; dstSize.height below borderTop + srcSize.height
 *   - StatusOk: the destination region was written
 */
NUQI_API Status nuqiCopyReplicateBorder_16s_C1R(const Nuqi16s* src, int32_t srcStep, ImageSize srcSize,
                                                Nuqi16s* dst, int32_t dstStep, ImageSize dstSize,
                                                int32_t borderTop, int32_t borderLeft);
/** @} */

/** @name Scaled integer arithmetic and division
 *  The Sfs operations compute the exact result v of each pixel and store
 *  v * 2^-scaleFactor rounded to nearest with ties to even and saturated
 *  (ScaleFactor). The I operations work in place on srcDst; the same buffer may
 *  be passed as src and srcDst (same pointer and step). None of them reads or
 *  writes outside the region.
 *  @{ */

/**
 * @brief srcDst = srcDst + src, scaled, rounded, saturated to -32768..32767.
 *
 * A scaleFactor above 16 fills the region with 0 without reading it.
 *
 * @param[in] src addend region
 * @param[in] srcStep src row step in bytes
 * @param[in,out] srcDst augend and result region
 * @param[in] srcDstStep srcDst row step in bytes
 * @param[in] roiSize region size
 * @param[in] scaleFactor result scale exponent
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: src or srcDst is null
 *   - StatusSizeError: a roiSize height or width below 1
 *   - StatusStepError: srcStep or srcDstStep below 1
 *   - StatusOk: the region was written
 */
NUQI_API Status nuqiAdd_16s_C1IRSfs(const Nuqi16s* src, int32_t srcStep, Nuqi16s* srcDst,
                                    int32_t srcDstStep, ImageSize roiSize, ScaleFactor scaleFactor);
/**
 * @brief srcDst = srcDst + value, scaled, rounded, saturated to -32768..32767.
 *
 * value 0 with scaleFactor 0 returns at once without writing; a scaleFactor above
 * 16 fills the region with 0 without reading it.
 *
 * @param[in] value constant addend
 * @param[in,out] srcDst region
 * @param[in] srcDstStep row step in bytes
 * @param[in] roiSize region size
 * @param[in] scaleFactor result scale exponent
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: srcDst is null
 *   - StatusSizeError: a roiSize height or width below 1
 *   - StatusStepError: srcDstStep below 1
 *   - StatusOk: the region was written (or left as it was)
 */
NUQI_API Status nuqiAddC_16s_C1IRSfs(Nuqi16s value, Nuqi16s* srcDst, int32_t srcDstStep,
                                     ImageSize roiSize, ScaleFactor scaleFactor);
/**
 * @brief srcDst = srcDst - src, scaled, rounded, saturated to -32768..32767.
 *
 * The first image is the subtrahend. A scaleFactor above 16 fills the region with
 * 0 without reading it.
 *
 * @param[in] src subtrahend region
 * @param[in] srcStep src row step in bytes
 * @param[in,out] srcDst minuend and result region
 * @param[in] srcDstStep srcDst row step in bytes
 * @param[in] roiSize region size
 * @param[in] scaleFactor result scale exponent
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: src or srcDst is null
 *   - StatusSizeError: a roiSize height or width below 1
 *   - StatusStepError: srcStep or srcDstStep below 1
 *   - StatusOk: the region was written
 */
NUQI_API Status nuqiSub_16s_C1IRSfs(const Nuqi16s* src, int32_t srcStep, Nuqi16s* srcDst,
                                    int32_t srcDstStep, ImageSize roiSize, ScaleFactor scaleFactor);
/**
 * @brief dst = src2 - src1, scaled, rounded, saturated to -32768..32767.
 *
 * The first image is the subtrahend. A scaleFactor above 16 fills dst with 0
 * without reading the sources.
 *
 * @param[in] src1 subtrahend region
 * @param[in] src1Step src1 row step in bytes
 * @param[in] src2 minuend region
 * @param[in] src2Step src2 row step in bytes
 * @param[out] dst result region
 * @param[in] dstStep dst row step in bytes
 * @param[in] roiSize region size
 * @param[in] scaleFactor result scale exponent
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: src1, src2 or dst is null
 *   - StatusSizeError: a roiSize height or width below 1
 *   - StatusStepError: src1Step, src2Step or dstStep below 1
 *   - StatusOk: the region was written
 */
NUQI_API Status nuqiSub_16s_C1RSfs(const Nuqi16s* src1, int32_t src1Step, const Nuqi16s* src2,
                                   int32_t src2Step, Nuqi16s* dst, int32_t dstStep,
                                   ImageSize roiSize, ScaleFactor scaleFactor);
/**
 * @brief srcDst = srcDst * src, scaled, rounded, saturated to -32768..32767.
 *
 * A scaleFactor above 30 fills the region with 0 without reading it.
 *
 * @param[in] src multiplier region
 * @param[in] srcStep src row step in bytes
 * @param[in,out] srcDst multiplicand and result region
 * @param[in] srcDstStep srcDst row step in bytes
 * @param[in] roiSize region size
 * @param[in] scaleFactor result scale exponent
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: src or srcDst is null
 *   - StatusSizeError: a roiSize height or width below 1
 *   - StatusStepError: srcStep or srcDstStep below 1
 *   - StatusOk: the region was written
 */
NUQI_API Status nuqiMul_16s_C1IRSfs(const Nuqi16s* src, int32_t srcStep, Nuqi16s* srcDst,
                                    int32_t srcDstStep, ImageSize roiSize, ScaleFactor scaleFactor);
/**
 * @brief srcDst = srcDst * value, scaled, rounded, saturated to -32768..32767.
 *
 * value 0 fills the region with 0 whatever scaleFactor is; value 1 with
 * scaleFactor 0 returns at once without writing; a scaleFactor above 30 fills the
 * region with 0 without reading it.
 *
 * @param[in] value constant multiplier
 * @param[in,out] srcDst region
 * @param[in] srcDstStep row step in bytes
 * @param[in] roiSize region size
 * @param[in] scaleFactor result scale exponent
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: srcDst is null
 *   - StatusSizeError: a roiSize height or width below 1
 *   - StatusStepError: srcDstStep below 1
 *   - StatusOk: the region was written (or left as it was)
 */
NUQI_API Status nuqiMulC_16s_C1IRSfs(Nuqi16s value, Nuqi16s* srcDst, int32_t srcDstStep,
                                     ImageSize roiSize, ScaleFactor scaleFactor);
/**
 * @brief srcDst = srcDst * value, scaled, rounded, saturated to 0..255.
 *
 * value 0 fills the region with 0 whatever scaleFactor is; value 1 with
 * scaleFactor 0 returns at once without writing; a scaleFactor above 16 fills the
 * region with 0 without reading it.
 *
 * @param[in] value constant multiplier
 * @param[in,out] srcDst region
 * @param[in] srcDstStep row step in bytes
 * @param[in] roiSize region size
 * @param[in] scaleFactor result scale exponent
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: srcDst is null
 *   - StatusSizeError: a roiSize height or width below 1
 *   - StatusStepError: srcDstStep below 1
 *   - StatusOk: the region was written (or left as it was)
 */
NUQI_API Status nuqiMulC_8u_C1IRSfs(Nuqi8u value, Nuqi8u* srcDst, int32_t srcDstStep,
                                    ImageSize roiSize, ScaleFactor scaleFactor);
/**
 * @brief srcDst = srcDst / src for float images: src is the divisor.
 *
 * Each element becomes the correctly rounded single-precision quotient (IEEE
 * division). Where the divisor element is +0, -0 or a NaN the element receives a
 * substitute instead: positive infinity when the dividend is above 0, negative
 * infinity when it is below 0, and the NaN with bit pattern 0xFFC00000 when it is
 * zero or a NaN; the whole region is still processed.
 *
 * @param[in] src divisor region
 * @param[in] srcStep src row step in bytes
 * @param[in,out] srcDst dividend and result region
 * @param[in] srcDstStep srcDst row step in bytes
 * @param[in] roiSize region size
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: src or srcDst is null
 *   - StatusSizeError: a roiSize height or width below 1
 *   - StatusStepError: srcStep or srcDstStep below 1
 *   - StatusDivideByZeroWarning: warning: at least one divisor element was zero or NaN
 *     (returned after the whole region was written)
 *   - StatusOk: the region was written
 */
NUQI_API Status nuqiDiv_32f_C1IR(const Nuqi32f* src, int32_t srcStep, Nuqi32f* srcDst,
                                 int32_t srcDstStep, ImageSize roiSize);
/**
 * @brief srcDst = srcDst / value * 2^-scaleFactor, rounded to nearest (ties to even) and saturated to -32768..32767.
 *
 * Computed in double precision: y = x * ((1.0 / value) * 2^-scaleFactor), then y
 * is rounded by adding one half away from zero, truncating, and moving an odd
 * result of an exact half to its even neighbour. The reciprocal can move an exact
 * quotient off the half (525 / 210 gives 3), and the largest doubles below one
 * half, +-0.49999999999999994, round to +-1. A scaleFactor of 16 or more gives 0
 * everywhere; -32768 / -1 gives 32767.
 *
 * @param[in] value constant divisor
 * @param[in,out] srcDst region
 * @param[in] srcDstStep row step in bytes
 * @param[in] roiSize region size
 * @param[in] scaleFactor result scale exponent
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: srcDst is null
 *   - StatusSizeError: a roiSize height or width below 1
 *   - StatusStepError: srcDstStep below 1
 *   - StatusDivideByZeroError: value is 0 (nothing is written)
 *   - StatusOk: the region was written
 */
NUQI_API Status nuqiDivC_16s_C1IRSfs(Nuqi16s value, Nuqi16s* srcDst, int32_t srcDstStep,
                                     ImageSize roiSize, ScaleFactor scaleFactor);
/** @} */

/** @name Type conversion
 *  Element by element from a source region to a destination region of another
 *  type, sharing roiSize. Each returns, in check order: StatusNullPointerError
 *  (src or dst null), StatusSizeError (a roiSize width or height below 1),
 *  StatusStepError (srcStep or dstStep below 1), StatusOk.
 *  @{ */

/**
 * @brief 8-bit to signed 16-bit by zero extension (0..255 stay 0..255).
 * @param[in] src source region
 * @param[in] srcStep source row step in bytes
 * @param[out] dst destination region
 * @param[in] dstStep destination row step in bytes
 * @param[in] roiSize region size
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: src or dst is null
 *   - StatusSizeError: a roiSize width or height below 1
 *   - StatusStepError: srcStep or dstStep below 1
 *   - StatusOk: the region was converted
 */
NUQI_API Status nuqiConvert_8u16s_C1R(const Nuqi8u* src, int32_t srcStep, Nuqi16s* dst,
                                      int32_t dstStep, ImageSize roiSize);
/**
 * @brief Signed 16-bit to 8-bit, saturated: 0 and below give 0, 255 and above give 255.
 * @param[in] src source region
 * @param[in] srcStep source row step in bytes
 * @param[out] dst destination region
 * @param[in] dstStep destination row step in bytes
 * @param[in] roiSize region size
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: src or dst is null
 *   - StatusSizeError: a roiSize width or height below 1
 *   - StatusStepError: srcStep or dstStep below 1
 *   - StatusOk: the region was converted
 */
NUQI_API Status nuqiConvert_16s8u_C1R(const Nuqi16s* src, int32_t srcStep, Nuqi8u* dst,
                                      int32_t dstStep, ImageSize roiSize);
/**
 * @brief Signed 16-bit to float, exactly.
 * @param[in] src source region
 * @param[in] srcStep source row step in bytes
 * @param[out] dst destination region
 * @param[in] dstStep destination row step in bytes
 * @param[in] roiSize region size
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: src or dst is null
 *   - StatusSizeError: a roiSize width or height below 1
 *   - StatusStepError: srcStep or dstStep below 1
 *   - StatusOk: the region was converted
 */
NUQI_API Status nuqiConvert_16s32f_C1R(const Nuqi16s* src, int32_t srcStep, Nuqi32f* dst,
                                       int32_t dstStep, ImageSize roiSize);
/**
 * @brief Float to signed 16-bit, saturated, rounded by roundMode.
 *
 * 32767.0 and above (+infinity included) give 32767; -32768.0 and below
 * (-infinity included) and every NaN give -32768. Other values are rounded to
 * nearest with exact halves to the even neighbour when roundMode is 1
 * (RoundModeNearest), toward zero for any other roundMode.
 *
 * @param[in] src source region
 * @param[in] srcStep source row step in bytes
 * @param[out] dst destination region
 * @param[in] dstStep destination row step in bytes
 * @param[in] roiSize region size
 * @param[in] roundMode RoundMode; no value is refused
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: src or dst is null
 *   - StatusSizeError: a roiSize width or height below 1
 *   - StatusStepError: srcStep or dstStep below 1
 *   - StatusOk: the region was converted
 */
NUQI_API Status nuqiConvert_32f16s_C1R(const Nuqi32f* src, int32_t srcStep, Nuqi16s* dst,
                                       int32_t dstStep, ImageSize roiSize, RoundMode roundMode);
/** @} */

/** @name Thresholds and absolute value, in place
 *  Each returns, in check order: StatusNullPointerError (srcDst null),
 *  StatusSizeError (a roiSize width or height below 1), StatusStepError
 *  (srcDstStep below 1), StatusOk.
 *  @{ */

/**
 * @brief Signed 16-bit elements below threshold become threshold.
 *
 * Rows advance by srcDstStep rounded down to an even number of bytes.
 *
 * @param[in,out] srcDst region
 * @param[in] srcDstStep row step in bytes
 * @param[in] roiSize region size
 * @param[in] threshold lower limit, also the replacement
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: srcDst is null
 *   - StatusSizeError: a roiSize width or height below 1
 *   - StatusStepError: srcDstStep below 1
 *   - StatusOk: the region was written
 */
NUQI_API Status nuqiThreshold_LT_16s_C1IR(Nuqi16s* srcDst, int32_t srcDstStep, ImageSize roiSize,
                                          Nuqi16s threshold);
/**
 * @brief 8-bit elements below threshold become threshold.
 * @param[in,out] srcDst region
 * @param[in] srcDstStep row step in bytes
 * @param[in] roiSize region size
 * @param[in] threshold lower limit, also the replacement
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: srcDst is null
 *   - StatusSizeError: a roiSize width or height below 1
 *   - StatusStepError: srcDstStep below 1
 *   - StatusOk: the region was written
 */
NUQI_API Status nuqiThreshold_LT_8u_C1IR(Nuqi8u* srcDst, int32_t srcDstStep, ImageSize roiSize,
                                         Nuqi8u threshold);
/**
 * @brief 8-bit elements above threshold become threshold.
 * @param[in,out] srcDst region
 * @param[in] srcDstStep row step in bytes
 * @param[in] roiSize region size
 * @param[in] threshold upper limit, also the replacement
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: srcDst is null
 *   - StatusSizeError: a roiSize width or height below 1
 *   - StatusStepError: srcDstStep below 1
 *   - StatusOk: the region was written
 */
NUQI_API Status nuqiThreshold_GT_8u_C1IR(Nuqi8u* srcDst, int32_t srcDstStep, ImageSize roiSize,
                                         Nuqi8u threshold);
/**
 * @brief Absolute value of signed 16-bit elements; -32768 becomes 32767.
 *
 * Rows advance by srcDstStep rounded down to an even number of bytes.
 *
 * @param[in,out] srcDst region
 * @param[in] srcDstStep row step in bytes
 * @param[in] roiSize region size
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: srcDst is null
 *   - StatusSizeError: a roiSize width or height below 1
 *   - StatusStepError: srcDstStep below 1
 *   - StatusOk: the region was written
 */
NUQI_API Status nuqiAbs_16s_C1IR(Nuqi16s* srcDst, int32_t srcDstStep, ImageSize roiSize);
/** @} */

/** @name Statistics
 *  None of these writes to the image.
 *  @{ */

/**
 * @brief Smallest and largest element of an 8-bit region.
 *
 * Rows are scanned from the top; the scan stops after a row once the minimum is 0
 * and the maximum is 255, so later rows are then not read.
 *
 * @param[in] src region
 * @param[in] srcStep row step in bytes
 * @param[in] roiSize region size
 * @param[out] minOut receives the minimum
 * @param[out] maxOut receives the maximum
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: src, minOut or maxOut is null (nothing is written)
 *   - StatusSizeError: a roiSize width or height below 1
 *   - StatusStepError: srcStep below 1
 *   - StatusOk: both cells were written
 */
NUQI_API Status nuqiMinMax_8u_C1R(const Nuqi8u* src, int32_t srcStep, ImageSize roiSize,
                                  Nuqi8u* minOut, Nuqi8u* maxOut);
/**
 * @brief Smallest element of an 8-bit region.
 *
 * The scan stops after the first row that holds a 0.
 *
 * @param[in] src region
 * @param[in] srcStep row step in bytes
 * @param[in] roiSize region size
 * @param[out] minOut receives the minimum
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: src or minOut is null
 *   - StatusSizeError: a roiSize width or height below 1
 *   - StatusStepError: srcStep below 1
 *   - StatusOk: the cell was written
 */
NUQI_API Status nuqiMin_8u_C1R(const Nuqi8u* src, int32_t srcStep, ImageSize roiSize, Nuqi8u* minOut);
/**
 * @brief Largest element of an 8-bit region.
 *
 * The scan stops after the first row that holds a 255.
 *
 * @param[in] src region
 * @param[in] srcStep row step in bytes
 * @param[in] roiSize region size
 * @param[out] maxOut receives the maximum
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: src or maxOut is null
 *   - StatusSizeError: a roiSize width or height below 1
 *   - StatusStepError: srcStep below 1
 *   - StatusOk: the cell was written
 */
NUQI_API Status nuqiMax_8u_C1R(const Nuqi8u* src, int32_t srcStep, ImageSize roiSize, Nuqi8u* maxOut);
/**
 * @brief Number of 8-bit elements p with lower <= p <= upper.
 *
 * @param[in] src region
 * @param[in] srcStep row step in bytes
 * @param[in] roiSize region size
 * @param[out] countOut receives the count
 * @param[in] lower smallest value counted
 * @param[in] upper largest value counted
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: src or countOut is null
 *   - StatusStepError: srcStep below 1 (the step comes before the size here)
 *   - StatusSizeError: a roiSize width or height below 1
 *   - StatusRangeError: lower is above upper (countOut is not written)
 *   - StatusOk: the count was written
 */
NUQI_API Status nuqiCountInRange_8u_C1R(const Nuqi8u* src, int32_t srcStep, ImageSize roiSize,
                                        Nuqi32s* countOut, Nuqi8u lower, Nuqi8u upper);
/**
 * @brief Counts of a signed 16-bit region in the bins [levels[k], levels[k + 1]).
 *
 * histOut[k], k = 0 .. levelCount - 2, receives the number of pixels x with
 * levels[k] <= x and x below levels[k + 1]. The levels need not rise: a bin whose
 * lower boundary is not below its upper one stays 0, and a pixel inside several
 * overlapping bins counts in each. Boundaries may lie outside the 16-bit range.
 * Counts wrap modulo 2^32. The counting method (direct comparison, linear or
 * binary search, or a table of 65536 counters in scratch memory) is chosen from
 * the pixel and level counts; all give the same counts.
 *
 * Reads levelCount levels; writes levelCount - 1 counts.
 *
 * @param[in] src region
 * @param[in] srcStep row step in bytes
 * @param[in] roiSize region size
 * @param[out] histOut levelCount - 1 counts
 * @param[in] levels levelCount bin boundaries
 * @param[in] levelCount number of boundaries, at least 2
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: src, histOut or levels is null
 *   - StatusSizeError: a roiSize width or height below 1
 *   - StatusStepError: srcStep below 1
 *   - StatusHistogramLevelsError: levelCount below 2
 *   - StatusMemoryError: the counter table could not be allocated (only for
 *     large regions with many levels); histOut then holds levelCount - 1 zeros
 *   - StatusOk: the counts were written
 */
NUQI_API Status nuqiHistogramRange_16s_C1R(const Nuqi16s* src, int32_t srcStep, ImageSize roiSize,
                                           Nuqi32s* histOut, const Nuqi32s* levels, int32_t levelCount);
/** @} */

/** @name Rectangular integer-kernel filter (true convolution; reads around the region)
 *  Destination pixel (x, y) of the region is the sum over kernel rows i and
 *  columns j of kernel[i * kW + j] * S(x + ax - j, y + ay - i), S(u, v) the
 *  source pixel u columns right of and v rows below src, (ax, ay) the anchor and
 *  (kW, kH) the kernel size: the kernel is applied mirrored. Besides the region
 *  under src the filter reads kW - 1 - ax columns on its left, ax on its right,
 *  kH - 1 - ay rows above and ay rows below (the anchor is not checked; it only
 *  moves the window). src and dst must not overlap.
 *  @{ */

/**
 * @brief 8-bit convolution with an integer kernel and divisor.
 *
 * The weighted sum T is formed in 32-bit two's-complement arithmetic (wrapping).
 * divisor 1: T clamped to 0..255. A power of two 2^s from 2 up: 0 when T is 0 or
 * below, else (T + 1) >> s, at most 255 (so halves round up only for 2; for 4, T = 6
 * gives 1 and T = 7 gives 2). Any other divisor, negatives included:
 * v = T * single(1.0 / divisor) in double; 0 when v is 0 or below, else v + 0.5
 * truncated, at most 255.
 *
 * Reads the roiSize region at src and around it kW - 1 - ax columns on the left,
 * ax on the right, kH - 1 - ay rows above and ay below; writes the roiSize region
 * at dst.
 *
 * @param[in] src source pixel aligned with the region's top-left pixel
 * @param[in] srcStep source row step in bytes
 * @param[out] dst destination region
 * @param[in] dstStep destination row step in bytes
 * @param[in] roiSize destination region size
 * @param[in] kernel kernelSize.width * kernelSize.height coefficients, row by row
 * @param[in] kernelSize kernel columns kW and rows kH
 * @param[in] anchor kernel column ax and row ay aligned with the destination pixel
 * @param[in] divisor divisor of the weighted sum
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: src, dst or kernel is null
 *   - StatusSizeError: a roiSize or kernelSize width or height below 1
 *   - StatusDivisorError: divisor is 0 (before the steps)
 *   - StatusStepError: srcStep or dstStep below 1
 *   - StatusOk: the region was written
 */
NUQI_API Status nuqiFilter_8u_C1R(const Nuqi8u* src, int32_t srcStep, Nuqi8u* dst, int32_t dstStep,
                                  ImageSize roiSize, const Nuqi32s* kernel, ImageSize kernelSize,
                                  ImagePoint anchor, int32_t divisor);
/**
 * @brief Signed 16-bit convolution with an integer kernel and divisor.
 *
 * The divisor is folded into the coefficients first: c = single(coefficient), and
 * unless divisor is 1, c = single(c * single(1.0 / divisor)). The sum is taken in
 * double, one product and one addition at a time over the window from its top
 * row, rounded half away from zero and saturated to -32768..32767. With divisor 1
 * and coefficients up to 2^24 in magnitude this is the exact sum saturated;
 * otherwise it can differ by one from the rounded exact quotient (25 pixels of 1
 * under a 5x5 kernel of ones with divisor 50 give 0). Rows advance by the steps
 * rounded down to an even number of bytes.
 *
 * Reads the roiSize region at src and around it kW - 1 - ax columns on the left,
 * ax on the right, kH - 1 - ay rows above and ay below; writes the roiSize region
 * at dst. Scratch: kW * kH floats, released before the call returns.
 *
 * @param[in] src source pixel aligned with the region's top-left pixel
 * @param[in] srcStep source row step in bytes
 * @param[out] dst destination region
 * @param[in] dstStep destination row step in bytes
 * @param[in] roiSize destination region size
 * @param[in] kernel kernelSize.width * kernelSize.height coefficients, row by row
 * @param[in] kernelSize kernel columns kW and rows kH
 * @param[in] anchor kernel column ax and row ay aligned with the destination pixel
 * @param[in] divisor divisor of the weighted sum
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: kernel is null
 *   - StatusSizeError: a kernelSize width or height below 1
 *   - StatusDivisorError: divisor is 0
 *   - StatusMemoryError: the kW * kH scaled coefficients could not be allocated
 *   - StatusNullPointerError: src or dst is null (checked after the kernel)
 *   - StatusSizeError: a roiSize width or height below 1
 *   - StatusStepError: srcStep or dstStep below 1
 *   - StatusOk: the region was written
 */
NUQI_API Status nuqiFilter_16s_C1R(const Nuqi16s* src, int32_t srcStep, Nuqi16s* dst, int32_t dstStep,
                                   ImageSize roiSize, const Nuqi32s* kernel, ImageSize kernelSize,
                                   ImagePoint anchor, int32_t divisor);
/** @} */

/** @name Resize of a region of a one-channel image
 *  src points at the first pixel of the whole source image of srcSize; srcRoi
 *  selects the region inside it, which is cut back to the image when it reaches
 *  past its right or bottom edge. The factors are destination size over source
 *  size. The result has n = trunc(roiWidth * xFactor + 1e-7) columns, at least 1
 *  and at most dstRoiSize.width, and as many rows by the same rule; the rest of
 *  the destination region is left as it was.
 *
 *  Methods. InterpolationSuper with both factors below 1: each destination pixel
 *  is the mean of its footprint of 1 / xFactor by 1 / yFactor source pixels (edge
 *  pixels weighted by the part inside), rounded half up. Otherwise the corners
 *  align: destination position 0 maps to the region's first column and position
 *  P - 1, P = roiWidth * xFactor, to its last (rows alike). InterpolationLinear
 *  interpolates with 14-bit weights and rounds half up after each pass;
 *  InterpolationCubic evaluates the cubic through four samples in double,
 *  truncates after adding 1e-7 and clamps; InterpolationNearest copies the pixel
 *  at the corner-aligned coordinate rounded half up, except that whole factors
 *  and whole reciprocals replicate or decimate from column 0. A source image less
 *  than 2 pixels wide or high is resized by nearest neighbour, one less than 4
 *  by linear instead of cubic.
 *
 *  Reads only inside the source image: linear may read the row and the column
 *  after the region (with weight 0; or the ones before it, when the region
 *  starts on the image's last row or column), cubic one row and column before
 *  the region and two after (moved inward at the image edges); nearest and
 *  super read only the region (a super-sampling footprint
 *  reaching past the region takes the region's last column or row for the
 *  missing part). Writes only the destination region.
 *
 *  Checks, in order: StatusNullPointerError (src or dst null); StatusSizeError
 *  (a srcSize width or height below 1); StatusStepError (srcStep or dstStep
 *  below 1); StatusSizeError (srcRoi.x or srcRoi.y negative, a srcRoi or
 *  dstRoiSize width or height below 1); StatusNoOperation, a warning (srcRoi.x
 *  at or past srcSize.width, or srcRoi.y at or past srcSize.height: nothing is
 *  written); StatusResizeFactorError (a factor not above 0.0, NaN included);
 *  StatusInterpolationError (interpolation not 1, 2 or 4, and 8 unless both
 *  factors are below 1); StatusMemoryError (scratch tables); StatusOk.
 *  @{ */

/**
 * @brief Resizes a region of an 8-bit image.
 *
 * Method, size and rounding as described above. Reads only inside the source
 * image: the region, and for linear and cubic interpolation the rows and columns
 * around it named above; writes only the destination pixels produced: the
 * first n columns of as many first rows as the rule above gives.
 *
 * @param[in] src first pixel of the whole source image
 * @param[in] srcSize source image size
 * @param[in] srcStep source row step in bytes
 * @param[in] srcRoi source region inside the image
 * @param[out] dst top-left pixel of the destination region
 * @param[in] dstStep destination row step in bytes
 * @param[in] dstRoiSize destination region size
 * @param[in] xFactor destination width over source width
 * @param[in] yFactor destination height over source height
 * @param[in] interpolation an Interpolation value
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: src or dst is null
 *   - StatusSizeError: a srcSize width or height below 1
 *   - StatusStepError: srcStep or dstStep below 1
 *   - StatusSizeError: srcRoi.x or srcRoi.y negative, or a srcRoi or dstRoiSize width or height below 1
 *   - StatusNoOperation: warning: the region origin lies at or past the image's right or bottom edge; nothing is written
 *   - StatusResizeFactorError: xFactor or yFactor not above 0.0 (NaN included)
 *   - StatusInterpolationError: interpolation is not 1, 2 or 4 (8 only with both factors below 1)
 *   - StatusMemoryError: a scratch table could not be allocated (nothing is written)
 *   - StatusOk: the destination columns and rows were written
 */
NUQI_API Status nuqiResize_8u_C1R(const Nuqi8u* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi,
                                  Nuqi8u* dst, int32_t dstStep, ImageSize dstRoiSize,
                                  double xFactor, double yFactor, Interpolation interpolation);
/**
 * @brief Resizes a region of an unsigned 16-bit image.
 *
 * As nuqiResize_8u_C1R with 16-bit samples: reads only inside the source image
 * (the region, and for linear and cubic the rows and columns around it named
 * above), writes only the destination columns and rows produced. Except for
 * super-sampling, rows move
 * by the steps rounded down to an even number of bytes; super-sampling uses the
 * byte steps unchanged. The region origin moves by srcRoi.y byte steps and
 * srcRoi.x elements.
 *
 * @param[in] src first pixel of the whole source image
 * @param[in] srcSize source image size
 * @param[in] srcStep source row step in bytes
 * @param[in] srcRoi source region inside the image
 * @param[out] dst top-left pixel of the destination region
 * @param[in] dstStep destination row step in bytes
 * @param[in] dstRoiSize destination region size
 * @param[in] xFactor destination width over source width
 * @param[in] yFactor destination height over source height
 * @param[in] interpolation an Interpolation value
 * @return the first of these that applies, in this order:
 *   - StatusNullPointerError: src or dst is null
 *   - StatusSizeError: a srcSize width or height below 1
 *   - StatusStepError: srcStep or dstStep below 1
 *   - StatusSizeError: srcRoi.x or srcRoi.y negative, or a srcRoi or dstRoiSize width or height below 1
 *   - StatusNoOperation: warning: the region origin lies at or past the image's right or bottom edge; nothing is written
 *   - StatusResizeFactorError: xFactor or yFactor not above 0.0 (NaN included)
 *   - StatusInterpolationError: interpolation is not 1, 2 or 4 (8 only with both factors below 1)
 *   - StatusMemoryError: a scratch table could not be allocated (nothing is written)
 *   - StatusOk: the destination columns and rows were written
 */
NUQI_API Status nuqiResize_16u_C1R(const Nuqi16u* src, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi,
                                   Nuqi16u* dst, int32_t dstStep, ImageSize dstRoiSize,
                                   double xFactor, double yFactor, Interpolation interpolation);
/** @} */

#ifdef __cplusplus
}
#endif

#endif /* KELVORFUNCS_H */
