"""Aligned images, copy, channel extraction, fill and border replication.

out= may overlap the source in any way: a source that shares memory with out is copied first,
so the result is numpy's, as if the source had been read before anything was written."""
from __future__ import annotations

import ctypes
import numbers
from typing import TYPE_CHECKING, Optional, Sequence

import numpy as np

from . import _images as im
from ._library import lib, native
from .errors import check

if TYPE_CHECKING:
    from numpy.typing import DTypeLike, NDArray

_U8, _I16, _I32, _F32 = np.dtype(np.uint8), np.dtype(np.int16), np.dtype(np.int32), np.dtype(np.float32)

_ALLOCATORS = {(_U8, 1): "nuqiMalloc_8u_C1", (_I16, 1): "nuqiMalloc_16s_C1", (_I32, 1): "nuqiMalloc_32s_C1",
               (_F32, 1): "nuqiMalloc_32f_C1", (_U8, 3): "nuqiMalloc_8u_C3"}


class _AlignedBlock:
    """Owns one block from a nuqiMalloc export and releases it with nuqiFree."""

    def __init__(self, address, nbytes):
        self.address = address
        self.__array_interface__ = {"shape": (nbytes,), "typestr": "|u1", "data": (address, False),
                                    "version": 3}

    def __del__(self, _free=lib.nuqiFree):  # bound now: module globals may be gone at exit
        if self.address:
            _free(self.address)
            self.address = None


def empty_aligned(shape: Sequence[int], dtype: DTypeLike = np.uint8) -> np.ndarray:
    """An uninitialised image from the library's allocators: every row starts on a 32-byte
    boundary and the row stride is the row length rounded up to a multiple of 32 bytes.

    shape: (rows, columns) for uint8, int16, int32 or float32 (nuqiMalloc_8u_C1, _16s_C1, _32s_C1,
    _32f_C1); (rows, columns, 3) for uint8 (nuqiMalloc_8u_C3). The block is released by nuqiFree
    when the last array using it goes away. Raises ValueError for sizes the allocators refuse
    (rows or columns below 1, a row or a block of more than 2^31 - 1 bytes), MemoryError when
    the heap is exhausted.
    """
    dt = np.dtype(dtype)
    shape = tuple(int(n) for n in shape)
    channels = 3 if len(shape) == 3 else 1
    if len(shape) not in (2, 3) or (channels == 3 and shape[2] != 3):
        raise TypeError(f"empty_aligned: expected (rows, columns) or (rows, columns, 3), got {shape}")
    export = _ALLOCATORS.get((dt, channels))
    if export is None:
        raise TypeError(f"empty_aligned: no allocator for dtype {dt} with {channels} channel(s)")
    height, width = shape[0], shape[1]
    step = ctypes.c_int32(0)
    ptr = getattr(lib, export)(im.int32(width, "width"), im.int32(height, "height"), ctypes.byref(step))
    if not ptr:
        if step.value == 0:
            raise ValueError(f"{export}: refused the size {shape}: rows and columns from 1, a row step of "
                             f"at most {im.LIMIT} bytes")
        if step.value * height > im.INT32_MAX:
            raise ValueError(f"{export}: {height} rows of {step.value} bytes are past the allocators' limit "
                             f"of {im.LIMIT} bytes for one image")
        raise MemoryError(f"{export}: out of memory for {shape}")
    block = _AlignedBlock(ptr, step.value * height)
    raw = np.asarray(block)
    strides = (step.value, dt.itemsize * channels, dt.itemsize)[:len(shape)]
    return np.ndarray(shape, dt, buffer=raw, strides=strides)


def copy(src: NDArray[np.uint8], out: Optional[NDArray[np.uint8]] = None) -> NDArray[np.uint8]:
    """Copy of a uint8 image (nuqiCopy_8u_C1R). Returns out, or a new array."""
    r = native.copy(src, out)
    if r is not NotImplemented:
        return r
    im.image(src, (_U8,), "src")
    out, d = im.output(out, src.shape, _U8)
    src = im.apart(src, out)
    s = im.image(src, (_U8,), "src")
    check(lib.nuqiCopy_8u_C1R(s.ptr, s.step, d.ptr, d.step, s.size), "nuqiCopy_8u_C1R")
    return out


def copy_channel(src: NDArray[np.uint8], channel: int, out: Optional[NDArray[np.uint8]] = None) -> NDArray[np.uint8]:
    """Channel 0, 1 or 2 of a (rows, columns, 3) uint8 image as a (rows, columns) image
    (nuqiCopy_8u_C3C1R). Returns out, or a new array."""
    s = im.image(src, (_U8,), "src", channels=3)
    c = im.scalar(channel, 0, 2, "channel")
    out, d = im.output(out, src.shape[:2], _U8)
    if np.may_share_memory(src, out):
        src = np.array(src, order="C")
        s = im.image(src, (_U8,), "src", channels=3)
    check(lib.nuqiCopy_8u_C3C1R(s.ptr + c, s.step, d.ptr, d.step, s.size), "nuqiCopy_8u_C3C1R")
    return out


def fill(value: float, shape: Optional[Sequence[int]] = None,
         out: Optional[NDArray[np.float32]] = None) -> NDArray[np.float32]:
    """A float32 image with every element the 32-bit pattern of value (nuqiSet_32f_C1R; NaN
    payloads and -0.0 are kept). value: a real number (int, float or a numpy number; not a
    bool or a string). Fills out in place, or a new array of shape."""
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, (numbers.Real, np.floating, np.integer)):
        raise TypeError(f"fill: value must be a real number, got {type(value).__name__}")
    if out is None:
        if shape is None:
            raise TypeError("fill: give shape or out")
        shape = tuple(shape)
        if len(shape) == 2:
            im.check_shape(shape, _F32)
        out = np.empty(shape, _F32)
    d = im.image(out, (_F32,), "out", writable=True)
    # The 4 bytes of the float go to the library as they are: a conversion through a Python
    # float (a double) would turn a signalling NaN into a quiet one.
    bits = ctypes.c_float.from_buffer_copy(np.float32(value).tobytes())
    check(lib.nuqiSet_32f_C1R(bits, d.ptr, d.step, d.size), "nuqiSet_32f_C1R")
    return out


def replicate_border(src: np.ndarray, top: int = 0, left: int = 0, bottom: int = 0, right: int = 0,
                     out: Optional[np.ndarray] = None) -> np.ndarray:
    """src (uint8 or int16) placed at row top, column left of a larger image whose border repeats
    the edge pixels of src (nuqiCopyReplicateBorder_8u_C1R / _16s_C1R). The result has
    rows + top + bottom rows and columns + left + right columns; out must have that shape."""
    s = im.image(src, (_U8, _I16), "src")
    t, l_, b, r = (im.int32(v, n) for v, n in ((top, "top"), (left, "left"), (bottom, "bottom"), (right, "right")))
    if min(t, l_, b, r) < 0:
        raise ValueError("replicate_border: borders must not be negative")
    shape = (s.height + t + b, s.width + l_ + r)
    out, d = im.output(out, shape, src.dtype)
    if np.may_share_memory(src, out):
        src = np.array(src, order="C")
        s = im.image(src, (src.dtype,), "src")
    export = "nuqiCopyReplicateBorder_8u_C1R" if src.dtype == _U8 else "nuqiCopyReplicateBorder_16s_C1R"
    check(getattr(lib, export)(s.ptr, s.step, s.size, d.ptr, d.step, d.size, t, l_), export)
    return out
