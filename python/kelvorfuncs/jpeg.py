"""JPEG quantization tables and the 8x8 block steps over whole images.

8-bit tables hold 64 quantizer steps in zigzag order (as a JPEG stream stores them). 16-bit
tables are in natural order, index 8 * v + u (v vertical, u horizontal frequency), returned as
(8, 8) arrays whose [v, u] element is that entry. Coefficient blocks are (block rows, block
columns, 8, 8) int16 arrays, block [by, bx] holding the 64 coefficients of the image's pixels
[8 by : 8 by + 8, 8 bx : 8 bx + 8] in natural order.

out= may overlap the inputs in any way: an input that shares memory with out is copied first
(out=raw of quant_fwd_raw_table works in place), so the result is the one of separate arrays.
The block functions run a whole image in one call of the compiled module, without the GIL.
"""
from __future__ import annotations

from typing import TYPE_CHECKING, Optional

import numpy as np

from . import _images as im
from ._library import lib, native
from .errors import check

if TYPE_CHECKING:
    from numpy.typing import NDArray

_U8, _I16, _U16 = np.dtype(np.uint8), np.dtype(np.int16), np.dtype(np.uint16)


def _raw(raw):
    im.table(raw, _U8, "raw")
    return raw


def quant_fwd_raw_table(raw: NDArray[np.uint8], quality: int,
                        out: Optional[NDArray[np.uint8]] = None) -> NDArray[np.uint8]:
    """The 64 steps of raw scaled by quality (nuqiQuantFwdRawTableInit_JPEG_8u): scale =
    5000 // quality below 50 (quality 0 counts as 1), 200 - 2 * quality from 50 on; each step
    becomes (step * scale + 50) // 100 limited to 1..255 (so 50 keeps the steps, 100 or more and
    negative qualities give all 1). Returns a new array, or fills out (out=raw works in place)."""
    _raw(raw)
    q = im.int32(quality, "quality")
    if out is None:
        out = np.array(raw, order="C")
    else:
        im.table(out, _U8, "out", writable=True)
        if not (out is raw or (out.ctypes.data == raw.ctypes.data and out.strides == raw.strides)):
            np.copyto(out, raw.reshape(out.shape))  # numpy copies an overlapping raw first
    check(lib.nuqiQuantFwdRawTableInit_JPEG_8u(out.ctypes.data, q), "nuqiQuantFwdRawTableInit_JPEG_8u")
    return out


def _table16(raw, out, export):
    _raw(raw)
    if out is None:
        out = np.empty((8, 8), _U16)
    ptr = im.table(out, _U16, "out", writable=True)
    raw = im.apart(raw, out)
    check(getattr(lib, export)(raw.ctypes.data, ptr), export)
    return out


def quant_fwd_table(raw: NDArray[np.uint8], out: Optional[NDArray[np.uint16]] = None) -> NDArray[np.uint16]:
    """The forward table of raw (nuqiQuantFwdTableInit_JPEG_8u16u): 32768 / step rounded to
    nearest in natural order; a step of 0 gives 65535 and the warning
    StatusDivideByZeroWarning (the table is still returned complete)."""
    return _table16(raw, out, "nuqiQuantFwdTableInit_JPEG_8u16u")


def quant_inv_table(raw: NDArray[np.uint8], out: Optional[NDArray[np.uint16]] = None) -> NDArray[np.uint16]:
    """The inverse table of raw (nuqiQuantInvTableInit_JPEG_8u16u): the steps in natural order."""
    return _table16(raw, out, "nuqiQuantInvTableInit_JPEG_8u16u")


def _blocks(a, what, writable):
    if not isinstance(a, np.ndarray):
        raise TypeError(f"{what}: expected a numpy array, got {type(a).__name__}")
    im.check_dtype(a, (_I16,), what)
    if a.ndim != 4 or a.shape[2:] != (8, 8):
        raise TypeError(f"{what}: expected blocks of shape (block rows, block columns, 8, 8), got {a.shape}")
    if writable and not a.flags.writeable:
        raise ValueError(f"{what}: the array is read-only")
    if a.strides[2:] != (16, 2) or a.strides[0] < 0 or a.strides[1] < 0:
        raise ValueError(f"{what}: the 64 coefficients of each block must be contiguous "
                         f"(strides (..., 16, 2)), got strides {a.strides}")
    return a


def _whole_blocks(s, what):
    if s.height % 8 or s.width % 8 or s.height == 0 or s.width == 0:
        raise ValueError(f"{what}: the image must be a whole number of 8x8 blocks, got {s.array.shape}")
    return s.height // 8, s.width // 8


def dct_quant_fwd_blocks(src: NDArray[np.uint8], fwd_table: NDArray[np.uint16],
                         out: Optional[NDArray[np.int16]] = None) -> NDArray[np.int16]:
    """Every 8x8 block of a uint8 image level-shifted by -128, transformed by the fixed-point
    forward DCT and quantized by fwd_table (nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R for each block,
    all in one call without the GIL): coefficient * table entry / 32768, rounded half to even,
    saturated. src: rows and columns multiples of 8. Returns (rows / 8, columns / 8, 8, 8) int16
    coefficients."""
    s = im.image(src, (_U8,), "src")
    br, bc = _whole_blocks(s, "src")
    im.table(fwd_table, _U16, "fwd_table")
    out = np.empty((br, bc, 8, 8), _I16) if out is None else out
    _blocks(out, "out", True)
    if out.shape[:2] != (br, bc):
        raise ValueError(f"out: shape {out.shape} does not match {(br, bc, 8, 8)}")
    if np.may_share_memory(src, out):
        src = np.array(src, order="C")
        s = im.image(src, (_U8,), "src")
    status = native.dct_fwd_blocks(s.ptr, s.step, br, bc, out.ctypes.data, out.strides[0], out.strides[1],
                                   fwd_table.ctypes.data)
    if status:
        check(status, "nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R")
    return out


def dct_quant_inv_blocks(coefs: NDArray[np.int16], inv_table: NDArray[np.uint16],
                         out: Optional[NDArray[np.uint8]] = None) -> NDArray[np.uint8]:
    """Every block of coefs dequantized by inv_table (entries as signed 16-bit multipliers,
    products saturated to int16), transformed by the fixed-point inverse DCT, level-shifted by
    +128 and clamped to 0..255 (nuqiDCTQuantInv8x8LS_JPEG_16s8u_C1R for each block, all in one
    call without the GIL). coefs: (block rows, block columns, 8, 8) int16. Returns a
    (8 * block rows, 8 * block columns) uint8 image."""
    _blocks(coefs, "coefs", False)
    br, bc = coefs.shape[:2]
    if br == 0 or bc == 0:
        raise ValueError(f"coefs: no blocks in shape {coefs.shape}")
    im.table(inv_table, _U16, "inv_table")
    out, d = im.output(out, (8 * br, 8 * bc), _U8)
    if np.may_share_memory(coefs, out):
        coefs = np.array(coefs, order="C")
    status = native.dct_inv_blocks(coefs.ctypes.data, coefs.strides[0], coefs.strides[1], br, bc, d.ptr, d.step,
                                   inv_table.ctypes.data)
    if status:
        check(status, "nuqiDCTQuantInv8x8LS_JPEG_16s8u_C1R")
    return out
