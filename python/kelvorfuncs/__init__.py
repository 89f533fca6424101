"""kelvorfuncs: bit-exact image-processing and JPEG-block primitives on numpy arrays.

Images are 2-D numpy arrays (3-D with 3 channels for copy_channel and 3-channel aligned
images) of uint8, int16, uint16 or float32, as each function states. Views are passed without
a copy: the row stride becomes the library's row step; the column stride must be the element
size. Negative strides, non-native byte order, read-only out= arrays, wrong dtypes and wrong
dimensions are refused with TypeError or ValueError before the library is called.

Every function returns a new array unless out= is given, which is then filled in place and
returned. Library errors raise kelvorfuncs.Error subclasses, warnings issue
kelvorfuncs.StatusWarning (see kelvorfuncs.errors). The GIL is released during each library
call; parallel_rows runs a point-wise operation in row bands on threads.

Every function that writes gives the result it would give if its inputs had been read before
anything was written, whatever the overlap of out= with them: as numpy does, an input that
overlaps out is copied first (out that is exactly the in-place operand works in place).

The library is found through $KELVORFUNCS_LIBRARY, then next to this package, then by the
system loader (kelvorfuncs._library). kelvorfuncs.lib is the ctypes library with all 42 exports
declared, for direct calls; the compiled module kelvorfuncs._native calls the same library for
the per-call fast paths and the whole-image block loops.
"""
from ._version import __version__
from ._library import ImagePoint, ImageRect, ImageSize, lib, path as library_path
from .arith import add, div, mul, sub
from .convert import absolute, convert, threshold_gt, threshold_lt
from .errors import (DivideByZeroError, DivisorError, Error, HistogramLevelsError, InterpolationError,
                     NullPointerError, OutOfMemoryError, RangeError, ResizeFactorError, SizeError,
                     StatusWarning, StepError, status_name)
from .filtering import filter
from .jpeg import (dct_quant_fwd_blocks, dct_quant_inv_blocks, quant_fwd_raw_table, quant_fwd_table,
                   quant_inv_table)
from .memory import copy, copy_channel, empty_aligned, fill, replicate_border
from .parallel import parallel_rows
from .resizing import factor_for_size, resize
from .stats import count_in_range, histogram_range, max_value, min_max, min_value

# Every export of the library and the function that calls it.
EXPORTS = {
    "nuqiQuantFwdRawTableInit_JPEG_8u": quant_fwd_raw_table,
    "nuqiQuantFwdTableInit_JPEG_8u16u": quant_fwd_table,
    "nuqiQuantInvTableInit_JPEG_8u16u": quant_inv_table,
    "nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R": dct_quant_fwd_blocks,
    "nuqiDCTQuantInv8x8LS_JPEG_16s8u_C1R": dct_quant_inv_blocks,
    "nuqiMalloc_8u_C1": empty_aligned,
    "nuqiMalloc_16s_C1": empty_aligned,
    "nuqiMalloc_32s_C1": empty_aligned,
    "nuqiMalloc_32f_C1": empty_aligned,
    "nuqiMalloc_8u_C3": empty_aligned,
    "nuqiFree": empty_aligned,
    "nuqiCopy_8u_C1R": copy,
    "nuqiCopy_8u_C3C1R": copy_channel,
    "nuqiSet_32f_C1R": fill,
    "nuqiCopyReplicateBorder_8u_C1R": replicate_border,
    "nuqiCopyReplicateBorder_16s_C1R": replicate_border,
    "nuqiAdd_16s_C1IRSfs": add,
    "nuqiAddC_16s_C1IRSfs": add,
    "nuqiSub_16s_C1IRSfs": sub,
    "nuqiSub_16s_C1RSfs": sub,
    "nuqiMul_16s_C1IRSfs": mul,
    "nuqiMulC_16s_C1IRSfs": mul,
    "nuqiMulC_8u_C1IRSfs": mul,
    "nuqiDiv_32f_C1IR": div,
    "nuqiDivC_16s_C1IRSfs": div,
    "nuqiConvert_8u16s_C1R": convert,
    "nuqiConvert_16s8u_C1R": convert,
    "nuqiConvert_16s32f_C1R": convert,
    "nuqiConvert_32f16s_C1R": convert,
    "nuqiThreshold_LT_16s_C1IR": threshold_lt,
    "nuqiThreshold_LT_8u_C1IR": threshold_lt,
    "nuqiThreshold_GT_8u_C1IR": threshold_gt,
    "nuqiAbs_16s_C1IR": absolute,
    "nuqiMinMax_8u_C1R": min_max,
    "nuqiMin_8u_C1R": min_value,
    "nuqiMax_8u_C1R": max_value,
    "nuqiCountInRange_8u_C1R": count_in_range,
    "nuqiHistogramRange_16s_C1R": histogram_range,
    "nuqiFilter_8u_C1R": filter,
    "nuqiFilter_16s_C1R": filter,
    "nuqiResize_8u_C1R": resize,
    "nuqiResize_16u_C1R": resize,
}

# filter is left out of the star import: it would hide the built-in filter (use kf.filter).
__all__ = sorted(({f.__name__ for f in EXPORTS.values()} - {"filter"}) | {
    "parallel_rows", "factor_for_size", "Error", "SizeError", "RangeError", "NullPointerError", "StepError", "OutOfMemoryError",
    "DivideByZeroError", "DivisorError", "InterpolationError", "ResizeFactorError", "HistogramLevelsError",
    "StatusWarning", "status_name", "lib", "library_path", "ImageSize", "ImageRect", "ImagePoint", "EXPORTS"})
