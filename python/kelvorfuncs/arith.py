"""Scaled integer arithmetic and division.

scale_factor: the stored result is the exact value times 2**-scale_factor, rounded to nearest
with ties to even, then saturated to the element type (any int32 value is accepted).

The library's arithmetic works in place on its second image. These functions leave their
inputs alone and return a new array, unless out= is given. out may be any writable array of the
result's shape and dtype, including either operand or a view overlapping them: the result is
always the one numpy gives, as if both operands were read before anything was written (an
operand that partly overlaps out is copied first; out that is the first operand exactly works
in place).
"""
from __future__ import annotations

from typing import TYPE_CHECKING, Optional, Union

import numpy as np

from . import _images as im
from ._library import lib, native
from .errors import check

if TYPE_CHECKING:
    from numpy.typing import NDArray

_U8, _I16, _F32 = np.dtype(np.uint8), np.dtype(np.int16), np.dtype(np.float32)


def _is_image(b):
    return isinstance(b, np.ndarray) and b.ndim != 0


def _pair(a, b, dtypes):
    sa = im.image(a, dtypes, "a")
    sb = im.image(b, (a.dtype,), "b")
    if a.shape != b.shape:
        raise ValueError(f"a and b differ in shape: {a.shape} and {b.shape}")
    return sa, sb


def _commutative(a, b, scale_factor, out, export):
    sa, sb = _pair(a, b, (_I16,))
    sf = im.int32(scale_factor, "scale_factor")
    fn = getattr(lib, export)
    return im.in_place(a, out, lambda d: fn(sb.ptr, sb.step, d.ptr, d.step, d.size, sf), export)


def _constant(a, value, scale_factor, out, exports):
    s = im.image(a, tuple(exports), "a")
    export = exports[s.array.dtype]
    lo, hi = (0, 255) if s.array.dtype == _U8 else (-32768, 32767)
    v = im.scalar(value, lo, hi, "b")
    sf = im.int32(scale_factor, "scale_factor")
    fn = getattr(lib, export)
    return im.in_place(a, out, lambda d: fn(v, d.ptr, d.step, d.size, sf), export)


def add(a: NDArray[np.int16], b: Union[NDArray[np.int16], int], scale_factor: int = 0,
        out: Optional[NDArray[np.int16]] = None) -> NDArray[np.int16]:
    """a + b, scaled, rounded and saturated to int16.

    a: int16 image. b: int16 image of the same shape (nuqiAdd_16s_C1IRSfs) or an integer
    constant (nuqiAddC_16s_C1IRSfs; a constant 0 with scale_factor 0 writes nothing).
    out: any overlap with a or b gives numpy's result (see the module)."""
    r = native.add(a, b, scale_factor, out)
    if r is not NotImplemented:
        return r
    if _is_image(b):
        return _commutative(a, b, scale_factor, out, "nuqiAdd_16s_C1IRSfs")
    return _constant(a, b, scale_factor, out, {_I16: "nuqiAddC_16s_C1IRSfs"})


def mul(a: Union[NDArray[np.int16], NDArray[np.uint8]], b: Union[NDArray[np.int16], int], scale_factor: int = 0,
        out: Optional[np.ndarray] = None) -> np.ndarray:
    """a * b, scaled, rounded and saturated.

    a: int16 image with b an int16 image of the same shape (nuqiMul_16s_C1IRSfs) or an integer
    constant (nuqiMulC_16s_C1IRSfs); or a uint8 image with an integer constant 0..255
    (nuqiMulC_8u_C1IRSfs). A constant 0 gives zeros whatever scale_factor is.
    out: any overlap with a or b gives numpy's result (see the module)."""
    r = native.mul(a, b, scale_factor, out)
    if r is not NotImplemented:
        return r
    if _is_image(b):
        return _commutative(a, b, scale_factor, out, "nuqiMul_16s_C1IRSfs")
    return _constant(a, b, scale_factor, out, {_I16: "nuqiMulC_16s_C1IRSfs", _U8: "nuqiMulC_8u_C1IRSfs"})


def sub(a: NDArray[np.int16], b: NDArray[np.int16], scale_factor: int = 0,
        out: Optional[NDArray[np.int16]] = None) -> NDArray[np.int16]:
    """a - b for int16 images of one shape, scaled, rounded and saturated.

    With out=a the subtraction runs in place (nuqiSub_16s_C1IRSfs, which subtracts its first
    image from its second); otherwise the three-image export writes the result
    (nuqiSub_16s_C1RSfs, which stores its second source minus its first). out: any overlap with
    a or b gives numpy's result (see the module)."""
    r = native.sub(a, b, scale_factor, out)
    if r is not NotImplemented:
        return r
    if not _is_image(b):
        raise TypeError("sub: b must be an int16 image; for a constant use add(a, -value)")
    sa, sb = _pair(a, b, (_I16,))
    sf = im.int32(scale_factor, "scale_factor")
    if out is not None:
        im.output(out, a.shape, _I16)
    tmp, d = im.new_image(a.shape, _I16)
    check(lib.nuqiSub_16s_C1RSfs(sb.ptr, sb.step, sa.ptr, sa.step, d.ptr, d.step, d.size, sf),
          "nuqiSub_16s_C1RSfs")
    if out is None:
        return tmp
    np.copyto(out, tmp)
    return out


def div(a: Union[NDArray[np.float32], NDArray[np.int16]], b: Union[NDArray[np.float32], int], scale_factor: int = 0,
        out: Optional[np.ndarray] = None) -> np.ndarray:
    """a / b.

    float32 images of one shape (nuqiDiv_32f_C1IR, scale_factor must be 0): the correctly
    rounded single-precision quotient; where b is +-0 or NaN the result is +inf (a > 0), -inf
    (a < 0) or the NaN 0xFFC00000 (a zero or NaN), and a StatusWarning (StatusDivideByZeroWarning)
    is issued after the whole image is done.

    An int16 image by an integer constant (nuqiDivC_16s_C1IRSfs): a * (1 / b) * 2**-scale_factor
    in double precision, rounded to nearest with ties to even and saturated; b = 0 raises
    DivideByZeroError and writes nothing, not even into out. out: any overlap with a or b gives
    numpy's result (see the module)."""
    r = native.div(a, b, scale_factor, out)
    if r is not NotImplemented:
        return r
    if not _is_image(b):
        return _constant(a, b, scale_factor, out, {_I16: "nuqiDivC_16s_C1IRSfs"})
    sa, sb = _pair(a, b, (_F32,))
    if im.int32(scale_factor, "scale_factor") != 0:
        raise ValueError("div: scale_factor applies to integer division only")
    return im.in_place(a, out, lambda d: lib.nuqiDiv_32f_C1IR(sb.ptr, sb.step, d.ptr, d.step, d.size),
                            "nuqiDiv_32f_C1IR")
