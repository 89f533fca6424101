"""Scaled integer arithmetic and division.

scale_factor: the stored result is the exact value times 2**-scale_factor, rounded to nearest
with ties to even, then saturated to the element type (any int32 value is accepted).

The library's arithmetic works in place on its second image. These functions leave their
inputs alone and return a new array, unless out= is given: out may be the first operand (the
operation then runs in place), the second one (same region), or an array sharing no memory with
either; any other overlap is refused.
"""
import numpy as np

from . import _images as im
from ._library import lib
from .errors import check

_U8, _I16, _F32 = np.dtype(np.uint8), np.dtype(np.int16), np.dtype(np.float32)


def _is_image(b):
    return isinstance(b, np.ndarray) and b.ndim != 0


def _pair(a, b, dtypes):
    sa = im.image(a, dtypes, "a")
    sb = im.image(b, (a.dtype,), "b")
    if a.shape != b.shape:
        raise ValueError(f"a and b differ in shape: {a.shape} and {b.shape}")
    return sa, sb


def _into(out, a, checked=None):
    return im.in_place_target(out, a, "a", checked=checked)


def _commutative(a, b, scale_factor, out, export):
    sa, sb = _pair(a, b, (_I16,))
    sf = im.int32(scale_factor, "scale_factor")
    if out is not None and isinstance(out, np.ndarray) and not im.same_region(out, a) and \
            im.check_overlap(out, b, "b"):
        a, b, sb = b, a, sa  # out holds b: the other operand is added to (multiplied into) it
    out, d = _into(out, a)
    check(getattr(lib, export)(sb.ptr, sb.step, d.ptr, d.step, d.size, sf), export)
    return out


def _constant(a, value, scale_factor, out, exports):
    s = im.image(a, tuple(exports), "a")
    export = exports[s.array.dtype]
    lo, hi = (0, 255) if s.array.dtype == _U8 else (-32768, 32767)
    v = im.scalar(value, lo, hi, "b")
    sf = im.int32(scale_factor, "scale_factor")
    out, d = _into(out, a, s)
    check(getattr(lib, export)(v, d.ptr, d.step, d.size, sf), export)
    return out


def add(a, b, scale_factor=0, out=None):
    """a + b, scaled, rounded and saturated to int16.

    a: int16 image. b: int16 image of the same shape (nuqiAdd_16s_C1IRSfs) or an integer
    constant (nuqiAddC_16s_C1IRSfs; a constant 0 with scale_factor 0 writes nothing)."""
    if _is_image(b):
        return _commutative(a, b, scale_factor, out, "nuqiAdd_16s_C1IRSfs")
    return _constant(a, b, scale_factor, out, {_I16: "nuqiAddC_16s_C1IRSfs"})


def mul(a, b, scale_factor=0, out=None):
    """a * b, scaled, rounded and saturated.

    a: int16 image with b an int16 image of the same shape (nuqiMul_16s_C1IRSfs) or an integer
    constant (nuqiMulC_16s_C1IRSfs); or a uint8 image with an integer constant 0..255
    (nuqiMulC_8u_C1IRSfs). A constant 0 gives zeros whatever scale_factor is."""
    if _is_image(b):
        return _commutative(a, b, scale_factor, out, "nuqiMul_16s_C1IRSfs")
    return _constant(a, b, scale_factor, out, {_I16: "nuqiMulC_16s_C1IRSfs", _U8: "nuqiMulC_8u_C1IRSfs"})


def sub(a, b, scale_factor=0, out=None):
    """a - b for int16 images of one shape, scaled, rounded and saturated.

    With out=a the subtraction runs in place (nuqiSub_16s_C1IRSfs, which subtracts its first
    image from its second); otherwise the three-image export writes out (nuqiSub_16s_C1RSfs,
    which stores its second source minus its first)."""
    if not _is_image(b):
        raise TypeError("sub: b must be an int16 image; for a constant use add(a, -value)")
    sa, sb = _pair(a, b, (_I16,))
    sf = im.int32(scale_factor, "scale_factor")
    if out is not None and isinstance(out, np.ndarray) and (out is a or im.same_region(out, a)):
        out, d = im.output(out, a.shape, _I16)
        check(lib.nuqiSub_16s_C1IRSfs(sb.ptr, sb.step, d.ptr, d.step, d.size, sf), "nuqiSub_16s_C1IRSfs")
        return out
    if isinstance(out, np.ndarray):
        im.check_overlap(out, a, "a")
        im.check_overlap(out, b, "b")
    out, d = im.output(out, a.shape, _I16)
    check(lib.nuqiSub_16s_C1RSfs(sb.ptr, sb.step, sa.ptr, sa.step, d.ptr, d.step, d.size, sf),
          "nuqiSub_16s_C1RSfs")
    return out


def div(a, b, scale_factor=0, out=None):
    """a / b.

    float32 images of one shape (nuqiDiv_32f_C1IR, scale_factor must be 0): the correctly
    rounded single-precision quotient; where b is +-0 or NaN the result is +inf (a > 0), -inf
    (a < 0) or the NaN 0xFFC00000 (a zero or NaN), and a StatusWarning (StatusDivideByZeroWarning)
    is issued after the whole image is done.

    An int16 image by an integer constant (nuqiDivC_16s_C1IRSfs): a * (1 / b) * 2**-scale_factor
    in double precision, rounded to nearest with ties to even and saturated; b = 0 raises
    DivideByZeroError and writes nothing."""
    if not _is_image(b):
        return _constant(a, b, scale_factor, out, {_I16: "nuqiDivC_16s_C1IRSfs"})
    sa, sb = _pair(a, b, (_F32,))
    if im.int32(scale_factor, "scale_factor") != 0:
        raise ValueError("div: scale_factor applies to integer division only")
    if out is not None and isinstance(out, np.ndarray) and not (out is a or im.same_region(out, a)) \
            and im.check_overlap(out, b, "b"):
        b = np.array(b, order="C")  # out is b: keep the divisor before out receives a
        sb = im.image(b, (_F32,), "b")
    out, d = _into(out, a)
    check(lib.nuqiDiv_32f_C1IR(sb.ptr, sb.step, d.ptr, d.step, d.size), "nuqiDiv_32f_C1IR")
    return out
