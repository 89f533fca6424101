"""Resize of a region of a one-channel image."""
from __future__ import annotations

import math
from typing import Optional, Sequence, Union

import numpy as np

from . import _images as im
from ._library import ImageRect, ImageSize, lib
from .errors import check

_U8, _U16 = np.dtype(np.uint8), np.dtype(np.uint16)
METHODS = {"nearest": 1, "linear": 2, "cubic": 4, "super": 8}


def _trimmed(length, origin, image_length):
    """The region length cut back to the image edge, as the library does."""
    if 0 <= origin < image_length:
        return min(length, image_length - origin)
    return length


def _count(length, factor, what):
    """Result columns (rows) the library produces for a region length and a factor, at least 1:
    trunc(length * factor + 1e-7), in the same double operations."""
    if not factor > 0.0 or length < 1:
        return 1  # refused by the library (ResizeFactorError / SizeError)
    n = length * factor + 1e-7
    if n >= 2**31:
        raise ValueError(f"resize: a factor of {factor} on {length} pixels gives more than 2^31 - 1 pixels, "
                         "the limit of the library's sizes")
    return max(1, math.trunc(n))


def factor_for_size(length: int, wanted: int) -> float:
    """The factor F with trunc(length * F + 1e-7) == wanted, for length and wanted from 1 to
    2**24: the quotient, moved by single steps to the neighbouring doubles should the product
    fall outside [wanted, wanted + 1). The same steps as the kelvor tool's kelvorResizeFactor
    (tools/sizing/resize_factor.cpp), in the same doubles, so both pick the same factor."""
    if not (1 <= length <= 2**24 and 1 <= wanted <= 2**24):
        raise ValueError(f"resize: sizes must be from 1 to 2**24, got {length} -> {wanted}")
    factor = wanted / length
    for _ in range(64):
        if math.trunc(length * factor + 1e-7) >= wanted:
            break
        factor = math.nextafter(factor, math.inf)
    for _ in range(64):
        if math.trunc(length * factor + 1e-7) <= wanted:
            break
        factor = math.nextafter(factor, 0.0)
    return factor


def resize(src: np.ndarray, size: Optional[Sequence[int]] = None, factors: Optional[Sequence[float]] = None,
           method: Union[str, int] = "linear", roi: Optional[Sequence[int]] = None,
           out: Optional[np.ndarray] = None) -> np.ndarray:
    """Resize of the region roi of src (uint8: nuqiResize_8u_C1R, uint16: nuqiResize_16u_C1R).

    src: the whole source image. roi: (x, y, width, height) of the region inside src, by default
    all of src; a region reaching past the edge of src is cut back to it. The library reads
    around the region for linear and cubic interpolation (one row and column past it, and for
    cubic one before and two after), but only inside src, so no pixel outside the array is read.

    size: (width, height) of the result; factors: (x factor, y factor), result size over region
    size. Give either (the other is derived: factors from factor_for_size, which lands exactly on
    the size, or size = trunc(region size * factor + 1e-7), at least 1; the 1e-7 keeps products
    such as 100 * 0.29 = 28.999999999999996 at 29), or both (the library then writes only what
    the factors reach); with out= and neither, size is out's, and with factors alone out must
    have the derived shape. method: "nearest", "linear", "cubic" or "super" (super-sampling: both
    factors below 1), or the library's Interpolation integer.

    Returns a new array of shape (height, width) (zeros where the library writes nothing), or
    fills out. A region origin at or past the edge of src gives the warning StatusNoOperation:
    the result is then returned unchanged (a new array stays all zeros). uint16 images need row
    strides of even byte counts. out may overlap src: src is then copied first."""
    s = im.image(src, (_U8, _U16), "src", even_step=isinstance(src, np.ndarray) and src.dtype == _U16)
    interp = METHODS.get(method) if isinstance(method, str) else im.int32(method, "method")
    if interp is None:
        raise ValueError(f"resize: method must be one of {tuple(METHODS)}, got {method!r}")
    if roi is None:
        rx, ry, rw, rh = 0, 0, s.width, s.height
    else:
        rx, ry, rw, rh = (im.int32(v, n) for v, n in zip(roi, ("roi x", "roi y", "roi width", "roi height")))
    tw, th = _trimmed(rw, rx, s.width), _trimmed(rh, ry, s.height)
    if out is not None and (not isinstance(out, np.ndarray) or out.ndim != 2):
        raise TypeError("out: expected a 2-D numpy array")
    if size is None and factors is None and out is not None:
        size = (out.shape[1], out.shape[0])
    if size is None and factors is None:
        raise TypeError("resize: give size, factors or out")
    if factors is None:
        width, height = im.int32(size[0], "width"), im.int32(size[1], "height")
        fx = factor_for_size(tw, width) if tw > 0 and width > 0 else 1.0
        fy = factor_for_size(th, height) if th > 0 and height > 0 else 1.0
    else:
        fx, fy = float(factors[0]), float(factors[1])
        if size is None:
            width, height = _count(tw, fx, "x"), _count(th, fy, "y")
        else:
            width, height = im.int32(size[0], "width"), im.int32(size[1], "height")
    if out is None:
        im.check_shape((max(height, 0), max(width, 0)), src.dtype)
        out = np.zeros((max(height, 0), max(width, 0)), src.dtype)
    out, d = im.output(out, (height, width), src.dtype, even_step=src.dtype == _U16)
    if np.may_share_memory(src, out):
        src = np.array(src, order="C")
        s = im.image(src, (src.dtype,), "src")
    export = "nuqiResize_8u_C1R" if src.dtype == _U8 else "nuqiResize_16u_C1R"
    check(getattr(lib, export)(s.ptr, s.size, s.step, ImageRect(rx, ry, rw, rh), d.ptr, d.step,
                               ImageSize(width, height), fx, fy, interp), export)
    return out
