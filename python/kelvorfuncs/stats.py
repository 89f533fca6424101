"""Minimum, maximum, range count and range histogram."""
from __future__ import annotations

import ctypes
from typing import TYPE_CHECKING, Optional, Sequence, Tuple

import numpy as np

from . import _images as im
from ._library import lib
from .errors import check

if TYPE_CHECKING:
    from numpy.typing import NDArray

_U8, _I16, _I32 = np.dtype(np.uint8), np.dtype(np.int16), np.dtype(np.int32)


def min_value(src: NDArray[np.uint8]) -> int:
    """The smallest element of a uint8 image (nuqiMin_8u_C1R), as an int."""
    s = im.image(src, (_U8,), "src")
    v = ctypes.c_uint8()
    check(lib.nuqiMin_8u_C1R(s.ptr, s.step, s.size, ctypes.addressof(v)), "nuqiMin_8u_C1R")
    return v.value


def max_value(src: NDArray[np.uint8]) -> int:
    """The largest element of a uint8 image (nuqiMax_8u_C1R), as an int."""
    s = im.image(src, (_U8,), "src")
    v = ctypes.c_uint8()
    check(lib.nuqiMax_8u_C1R(s.ptr, s.step, s.size, ctypes.addressof(v)), "nuqiMax_8u_C1R")
    return v.value


def min_max(src: NDArray[np.uint8]) -> Tuple[int, int]:
    """(smallest, largest) element of a uint8 image (nuqiMinMax_8u_C1R)."""
    s = im.image(src, (_U8,), "src")
    lo, hi = ctypes.c_uint8(), ctypes.c_uint8()
    check(lib.nuqiMinMax_8u_C1R(s.ptr, s.step, s.size, ctypes.addressof(lo), ctypes.addressof(hi)),
          "nuqiMinMax_8u_C1R")
    return lo.value, hi.value


def count_in_range(src: NDArray[np.uint8], lower: int, upper: int) -> int:
    """Number of uint8 elements x with lower <= x <= upper (nuqiCountInRange_8u_C1R); lower above
    upper raises RangeError."""
    s = im.image(src, (_U8,), "src")
    lo, hi = im.scalar(lower, 0, 255, "lower"), im.scalar(upper, 0, 255, "upper")
    n = ctypes.c_int32()
    check(lib.nuqiCountInRange_8u_C1R(s.ptr, s.step, s.size, ctypes.addressof(n), lo, hi),
          "nuqiCountInRange_8u_C1R")
    return n.value


def histogram_range(src: NDArray[np.int16], levels: Sequence[int],
                    out: Optional[NDArray[np.int32]] = None) -> NDArray[np.int32]:
    """Counts of an int16 image in the bins [levels[k], levels[k + 1]) (nuqiHistogramRange_16s_C1R).

    levels: a sequence of int32 boundaries (at least two; they need not rise: a bin whose lower
    boundary is not below its upper one stays 0, overlapping bins each count a pixel). Returns an
    int32 array of len(levels) - 1 counts (or fills out; src or levels sharing memory with out
    are copied first)."""
    s = im.image(src, (_I16,), "src")
    lv = np.asarray(levels)
    if lv.ndim != 1:
        raise TypeError(f"levels: expected a 1-D sequence, got {lv.ndim}-D")
    if lv.size and not np.issubdtype(lv.dtype, np.integer):
        raise TypeError(f"levels: expected integers, got {lv.dtype}")
    if lv.size and (lv.min() < -2**31 or lv.max() > 2**31 - 1):
        raise ValueError("levels: boundaries must fit in int32")
    lv = np.ascontiguousarray(lv, dtype=_I32)
    count = lv.size
    if out is None:
        out = np.zeros(max(count - 1, 0), _I32)
    else:
        im.table(out, _I32, "out", size=max(count - 1, 0), writable=True)
    if np.may_share_memory(src, out):
        src = np.array(src, order="C")
        s = im.image(src, (_I16,), "src")
    lv = im.apart(lv, out)
    # The library needs a valid address for the levels and counts even when there are none.
    hist_ptr = out.ctypes.data if out.size else ctypes.addressof(ctypes.c_int32())
    lv_ptr = lv.ctypes.data if lv.size else ctypes.addressof(ctypes.c_int32())
    check(lib.nuqiHistogramRange_16s_C1R(s.ptr, s.step, s.size, hist_ptr, lv_ptr, count),
          "nuqiHistogramRange_16s_C1R")
    return out
