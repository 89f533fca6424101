"""The rectangular integer-kernel filter."""
from __future__ import annotations

from typing import TYPE_CHECKING, Optional, Tuple

import numpy as np

from . import _images as im
from ._library import ImagePoint, ImageSize, lib
from .errors import check
from .memory import replicate_border

if TYPE_CHECKING:
    from numpy.typing import ArrayLike

_U8, _I16, _I32 = np.dtype(np.uint8), np.dtype(np.int16), np.dtype(np.int32)
BORDERS = ("valid", "replicate")


def _kernel(kernel):
    k = np.asarray(kernel)
    if k.ndim != 2:
        raise TypeError(f"kernel: expected a 2-D array (rows, columns), got {k.ndim}-D")
    if k.size == 0:
        raise ValueError("kernel: the kernel is empty")
    if not np.issubdtype(k.dtype, np.integer):
        raise TypeError(f"kernel: expected integer coefficients, got {k.dtype}")
    if k.min() < -2**31 or k.max() > 2**31 - 1:
        raise ValueError("kernel: coefficients must fit in int32")
    return np.ascontiguousarray(k, dtype=_I32)


def filter(src: np.ndarray, kernel: ArrayLike, anchor: Optional[Tuple[int, int]] = None, divisor: int = 1,
           out: Optional[np.ndarray] = None, border: str = "valid") -> np.ndarray:
    """Convolution of a uint8 or int16 image with an integer kernel, divided by divisor
    (nuqiFilter_8u_C1R / nuqiFilter_16s_C1R).

    Result pixel (x, y) = sum over i, j of kernel[i, j] * S(x + ax - j, y + ay - i) / divisor: a
    true convolution (the kernel mirrored), with (ax, ay) = anchor, by default (columns // 2,
    rows // 2) of the kernel. uint8: the sum wraps modulo 2**32; divisor 1 clamps it to 0..255, a
    power of two 2**s gives (sum + 1) >> s for positive sums (0 otherwise), any other divisor
    rounds sum * float32(1 / divisor) half up (0 for results <= 0), at most 255. int16: the
    coefficients are divided first (float32), the sum is taken in double, rounded half away from
    zero and saturated.

    No pixel outside src is read. The margins the window needs around a result pixel are
    kernel columns - 1 - ax on the left, ax on the right, kernel rows - 1 - ay above and ay below:

    - border="valid" (default): the result covers only the pixels whose whole window lies inside
      src: shape (rows - kernel rows + 1, columns - kernel columns + 1); result[y, x] is computed
      from src[y : y + kernel rows, x : x + kernel columns], so the anchor does not change it;
    - border="replicate": src is first copied into a larger image with those margins filled by
      repeating its edge pixels (nuqiCopyReplicateBorder_8u_C1R / _16s_C1R); the result has the
      shape of src and result[y, x] is aligned with src[y, x] through the anchor, which must lie
      inside the kernel.

    divisor 0 raises DivisorError. int16 images need row strides of even byte counts. out may
    overlap src (or the kernel): what it shares memory with is copied first, so the result is
    the one of separate arrays."""
    if border not in BORDERS:
        raise ValueError(f"filter: border must be one of {BORDERS}, got {border!r}")
    s = im.image(src, (_U8, _I16), "src", even_step=border == "valid" and isinstance(src, np.ndarray)
                 and src.dtype == _I16)
    k = _kernel(kernel)
    kh, kw = k.shape
    ax, ay = (kw // 2, kh // 2) if anchor is None else (im.int32(anchor[0], "anchor x"), im.int32(anchor[1], "anchor y"))
    div = im.int32(divisor, "divisor")
    left, top, right, bottom = kw - 1 - ax, kh - 1 - ay, ax, ay
    if border == "replicate":
        if min(left, top, right, bottom) < 0:
            raise ValueError(f"filter: anchor {(ax, ay)} lies outside the {kw}x{kh} kernel; border='replicate' needs it inside")
        src = replicate_border(src, top, left, bottom, right)
        s = im.image(src, (src.dtype,), "src")
    shape = (s.height - kh + 1, s.width - kw + 1)
    if shape[0] < 1 or shape[1] < 1:
        raise ValueError(f"filter: src {src.shape} is smaller than the kernel {k.shape} (border='valid')")
    out, d = im.output(out, shape, src.dtype, even_step=src.dtype == _I16)
    if np.may_share_memory(src, out):
        src = np.array(src, order="C")
        s = im.image(src, (src.dtype,), "src")
    k = im.apart(k, out)
    # The source pointer is aligned with result pixel (0, 0): top rows and left columns into src
    # (negative for an anchor outside the kernel; the window then still lies inside src).
    origin = s.ptr + top * s.step + left * src.dtype.itemsize
    export = "nuqiFilter_8u_C1R" if src.dtype == _U8 else "nuqiFilter_16s_C1R"
    check(getattr(lib, export)(origin, s.step, d.ptr, d.step, d.size, k.ctypes.data, ImageSize(kw, kh),
                               ImagePoint(ax, ay), div), export)
    return out
