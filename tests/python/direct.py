"""Direct calls of the library's exports through ctypes, with no help from the package: the
references the package's functions are compared with. Arguments are wrapped here one by one
(pointers, 32-bit integers, records by value), so a marshalling fault of the package shows."""
import ctypes

import numpy as np

import kelvorfuncs

raw = ctypes.CDLL(kelvorfuncs.library_path)
raw.nuqiMalloc_8u_C1.restype = raw.nuqiMalloc_16s_C1.restype = ctypes.c_void_p
raw.nuqiMalloc_32s_C1.restype = raw.nuqiMalloc_32f_C1.restype = raw.nuqiMalloc_8u_C3.restype = ctypes.c_void_p
raw.nuqiFree.argtypes = [ctypes.c_void_p]
raw.nuqiFree.restype = None


class Size(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int32), ("height", ctypes.c_int32)]


class Rect(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int32), ("y", ctypes.c_int32), ("width", ctypes.c_int32), ("height", ctypes.c_int32)]


class Point(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int32), ("y", ctypes.c_int32)]


def ptr(a, offset=0):
    return ctypes.c_void_p(a.ctypes.data + offset)


def i32(v):
    return ctypes.c_int32(v)


def size_of(a):
    return Size(a.shape[1], a.shape[0])


def step_of(a):
    return i32(a.strides[0])


def call(name, *args):
    """Calls an export; returns its status."""
    return getattr(raw, name)(*args)


def two_images(name, src, dst, *extra):
    """An export of the form (src, srcStep, dst, dstStep, roiSize, ...)."""
    return call(name, ptr(src), step_of(src), ptr(dst), step_of(dst), size_of(src), *extra)


def in_place(name, value_ctype, value, img, *extra):
    """An export of the form (value, srcDst, srcDstStep, roiSize, ...)."""
    return call(name, value_ctype(value), ptr(img), step_of(img), size_of(img), *extra)


def src_src_dst(name, src, srcdst, scale):
    return call(name, ptr(src), step_of(src), ptr(srcdst), step_of(srcdst), size_of(srcdst), i32(scale))


def threshold(name, value_ctype, img, t):
    return call(name, ptr(img), step_of(img), size_of(img), value_ctype(t))


def bits(a):
    """Element bit patterns, so float results compare exactly (NaN payloads included)."""
    a = np.ascontiguousarray(a)
    return a.view({1: np.uint8, 2: np.uint16, 4: np.uint32, 8: np.uint64}[a.dtype.itemsize])
