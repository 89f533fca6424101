"""Type conversion, thresholds and absolute value.

out= may overlap the source in any way: the result is numpy's, as if the source had been read
before anything was written (convert copies a source that shares memory with out first; the
in-place exports work on out when it is the source itself, otherwise on a copy)."""
from __future__ import annotations

from typing import TYPE_CHECKING, Optional, Union

import numpy as np

from . import _images as im
from ._library import lib, native
from .errors import check

if TYPE_CHECKING:
    from numpy.typing import DTypeLike, NDArray

_U8, _I16, _F32 = np.dtype(np.uint8), np.dtype(np.int16), np.dtype(np.float32)

_CONVERSIONS = {(_U8, _I16): "nuqiConvert_8u16s_C1R", (_I16, _U8): "nuqiConvert_16s8u_C1R",
                (_I16, _F32): "nuqiConvert_16s32f_C1R", (_F32, _I16): "nuqiConvert_32f16s_C1R"}
ROUNDING = {"zero": 0, "nearest": 1}


def convert(src: np.ndarray, dtype: DTypeLike, rounding: Union[str, int] = "zero",
            out: Optional[np.ndarray] = None) -> np.ndarray:
    """src converted element by element to dtype.

    uint8 -> int16 (zero extension), int16 -> uint8 (saturated to 0..255), int16 -> float32
    (exact), float32 -> int16 (32767.0 and above give 32767, -32768.0 and below and NaN give
    -32768; otherwise rounding="zero" truncates, rounding="nearest" rounds half to even).
    rounding may also be the library's RoundMode integer (1 nearest, anything else zero).
    out: a source sharing memory with out is copied first."""
    r = native.convert(src, dtype, rounding, out)
    if r is not NotImplemented:
        return r
    s = im.image(src, (_U8, _I16, _F32), "src")
    to = np.dtype(dtype)
    export = _CONVERSIONS.get((src.dtype, to))
    if export is None:
        raise TypeError(f"convert: no conversion from {src.dtype} to {to}; the library converts "
                        "uint8->int16, int16->uint8, int16->float32, float32->int16")
    if isinstance(rounding, str):
        if rounding not in ROUNDING:
            raise ValueError(f"convert: rounding must be one of {tuple(ROUNDING)} or a RoundMode integer, "
                             f"got {rounding!r}")
        mode = ROUNDING[rounding]
    else:
        mode = im.int32(rounding, "rounding")
    out, d = im.output(out, src.shape, to)
    if np.may_share_memory(src, out):
        src = np.array(src, order="C")
        s = im.fresh(src)
    if export == "nuqiConvert_32f16s_C1R":
        check(lib.nuqiConvert_32f16s_C1R(s.ptr, s.step, d.ptr, d.step, s.size, mode), export)
    else:
        check(getattr(lib, export)(s.ptr, s.step, d.ptr, d.step, s.size), export)
    return out


def threshold_lt(src: Union[NDArray[np.uint8], NDArray[np.int16]], threshold: int,
                 out: Optional[np.ndarray] = None) -> np.ndarray:
    """Elements below threshold become threshold (nuqiThreshold_LT_8u_C1IR for uint8,
    nuqiThreshold_LT_16s_C1IR for int16, whose out rows must have an even stride). out=src works
    in place."""
    r = native.threshold_lt(src, threshold, out)
    if r is not NotImplemented:
        return r
    im.image(src, (_U8, _I16), "src")
    if src.dtype == _U8:
        t = im.scalar(threshold, 0, 255, "threshold")
        return im.in_place(src, out, lambda d: lib.nuqiThreshold_LT_8u_C1IR(d.ptr, d.step, d.size, t),
                           "nuqiThreshold_LT_8u_C1IR")
    t = im.scalar(threshold, -32768, 32767, "threshold")
    return im.in_place(src, out, lambda d: lib.nuqiThreshold_LT_16s_C1IR(d.ptr, d.step, d.size, t),
                       "nuqiThreshold_LT_16s_C1IR", even_step=True)


def threshold_gt(src: NDArray[np.uint8], threshold: int, out: Optional[NDArray[np.uint8]] = None) -> NDArray[np.uint8]:
    """uint8 elements above threshold become threshold (nuqiThreshold_GT_8u_C1IR). out=src works
    in place."""
    r = native.threshold_gt(src, threshold, out)
    if r is not NotImplemented:
        return r
    t = im.scalar(threshold, 0, 255, "threshold")
    im.image(src, (_U8,), "src")
    return im.in_place(src, out, lambda d: lib.nuqiThreshold_GT_8u_C1IR(d.ptr, d.step, d.size, t),
                       "nuqiThreshold_GT_8u_C1IR")


def absolute(src: NDArray[np.int16], out: Optional[NDArray[np.int16]] = None) -> NDArray[np.int16]:
    """|x| of an int16 image, -32768 giving 32767 (nuqiAbs_16s_C1IR; out rows of even stride).
    out=src works in place."""
    r = native.absolute(src, out)
    if r is not NotImplemented:
        return r
    im.image(src, (_I16,), "src")
    return im.in_place(src, out, lambda d: lib.nuqiAbs_16s_C1IR(d.ptr, d.step, d.size), "nuqiAbs_16s_C1IR",
                       even_step=True)
