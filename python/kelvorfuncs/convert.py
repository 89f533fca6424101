"""Type conversion, thresholds and absolute value."""
import numpy as np

from . import _images as im
from ._library import lib
from .errors import check

_U8, _I16, _F32 = np.dtype(np.uint8), np.dtype(np.int16), np.dtype(np.float32)

_CONVERSIONS = {(_U8, _I16): "nuqiConvert_8u16s_C1R", (_I16, _U8): "nuqiConvert_16s8u_C1R",
                (_I16, _F32): "nuqiConvert_16s32f_C1R", (_F32, _I16): "nuqiConvert_32f16s_C1R"}
ROUNDING = {"zero": 0, "nearest": 1}


def convert(src, dtype, rounding="zero", out=None):
    """src converted element by element to dtype.

    uint8 -> int16 (zero extension), int16 -> uint8 (saturated to 0..255), int16 -> float32
    (exact), float32 -> int16 (32767.0 and above give 32767, -32768.0 and below and NaN give
    -32768; otherwise rounding="zero" truncates, rounding="nearest" rounds half to even).
    rounding may also be the library's RoundMode integer (1 nearest, anything else zero)."""
    s = im.image(src, (_U8, _I16, _F32), "src")
    to = np.dtype(dtype)
    export = _CONVERSIONS.get((src.dtype, to))
    if export is None:
        raise TypeError(f"convert: no conversion from {src.dtype} to {to}; the library converts "
                        "uint8->int16, int16->uint8, int16->float32, float32->int16")
    out, d = im.output(out, src.shape, to)
    if export == "nuqiConvert_32f16s_C1R":
        mode = ROUNDING[rounding] if isinstance(rounding, str) else im.int32(rounding, "rounding")
        check(lib.nuqiConvert_32f16s_C1R(s.ptr, s.step, d.ptr, d.step, s.size, mode), export)
    else:
        check(getattr(lib, export)(s.ptr, s.step, d.ptr, d.step, s.size), export)
    return out


def _in_place(src, out, dtypes, even_step, checked=None):
    if checked is None:
        checked = im.image(src, dtypes, "src")
    return im.in_place_target(out, src, "src", even_step=even_step, checked=checked)


def threshold_lt(src, threshold, out=None):
    """Elements below threshold become threshold (nuqiThreshold_LT_8u_C1IR for uint8,
    nuqiThreshold_LT_16s_C1IR for int16, whose rows must have an even stride). out=src works in
    place."""
    s = im.image(src, (_U8, _I16), "src")
    if src.dtype == _U8:
        t = im.scalar(threshold, 0, 255, "threshold")
        out, d = _in_place(src, out, (_U8,), False, checked=s)
        check(lib.nuqiThreshold_LT_8u_C1IR(d.ptr, d.step, d.size, t), "nuqiThreshold_LT_8u_C1IR")
    else:
        t = im.scalar(threshold, -32768, 32767, "threshold")
        out, d = _in_place(src, out, (_I16,), True, checked=s)
        check(lib.nuqiThreshold_LT_16s_C1IR(d.ptr, d.step, d.size, t), "nuqiThreshold_LT_16s_C1IR")
    return out


def threshold_gt(src, threshold, out=None):
    """uint8 elements above threshold become threshold (nuqiThreshold_GT_8u_C1IR)."""
    t = im.scalar(threshold, 0, 255, "threshold")
    out, d = _in_place(src, out, (_U8,), False)
    check(lib.nuqiThreshold_GT_8u_C1IR(d.ptr, d.step, d.size, t), "nuqiThreshold_GT_8u_C1IR")
    return out


def absolute(src, out=None):
    """|x| of an int16 image, -32768 giving 32767 (nuqiAbs_16s_C1IR; rows of even stride)."""
    out, d = _in_place(src, out, (_I16,), True)
    check(lib.nuqiAbs_16s_C1IR(d.ptr, d.step, d.size), "nuqiAbs_16s_C1IR")
    return out
