"""Loading the shared library and the ctypes prototypes of its 42 exports.

Lookup order (the first that applies wins):

1. the environment variable ``KELVORFUNCS_LIBRARY``: a path to the library file; when it is set
   and the file cannot be loaded, the import fails (nothing else is tried);
2. a library file next to this package: ``libkelvorfuncs.so.1`` (``kelvorfuncs.dll`` on Windows)
   inside the ``kelvorfuncs`` package directory, where ``cmake --install`` puts a copy;
3. the system loader, by the file name alone (``ld.so`` search path and cache, or the DLL
   search order).

Every export is declared with ``argtypes`` and ``restype``. ctypes releases the GIL for the
duration of each call into a ``CDLL``, so threads that call the library run in parallel.
"""
import ctypes
import os
import sys

LIBRARY_ENV = "KELVORFUNCS_LIBRARY"
LIBRARY_NAME = "kelvorfuncs.dll" if sys.platform == "win32" else "libkelvorfuncs.so.1"


class ImageSize(ctypes.Structure):
    """The library's ImageSize record: width, height (pixels)."""
    _fields_ = [("width", ctypes.c_int32), ("height", ctypes.c_int32)]


class ImageRect(ctypes.Structure):
    """The library's ImageRect record: x, y of the top-left pixel, width, height."""
    _fields_ = [("x", ctypes.c_int32), ("y", ctypes.c_int32),
                ("width", ctypes.c_int32), ("height", ctypes.c_int32)]


class ImagePoint(ctypes.Structure):
    """The library's ImagePoint record: x, y."""
    _fields_ = [("x", ctypes.c_int32), ("y", ctypes.c_int32)]


_p = ctypes.c_void_p
_i32 = ctypes.c_int32
_i16 = ctypes.c_int16
_u8 = ctypes.c_uint8
_f32 = ctypes.c_float
_f64 = ctypes.c_double
_status = ctypes.c_int32
_size = ImageSize

# name: (result type, argument types), in the order of the header.
PROTOTYPES = {
    "nuqiQuantFwdRawTableInit_JPEG_8u": (_status, [_p, _i32]),
    "nuqiQuantFwdTableInit_JPEG_8u16u": (_status, [_p, _p]),
    "nuqiQuantInvTableInit_JPEG_8u16u": (_status, [_p, _p]),
    "nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R": (_status, [_p, _i32, _p, _p]),
    "nuqiDCTQuantInv8x8LS_JPEG_16s8u_C1R": (_status, [_p, _p, _i32, _p]),
    "nuqiMalloc_8u_C1": (_p, [_i32, _i32, ctypes.POINTER(_i32)]),
    "nuqiMalloc_16s_C1": (_p, [_i32, _i32, ctypes.POINTER(_i32)]),
    "nuqiMalloc_32s_C1": (_p, [_i32, _i32, ctypes.POINTER(_i32)]),
    "nuqiMalloc_32f_C1": (_p, [_i32, _i32, ctypes.POINTER(_i32)]),
    "nuqiMalloc_8u_C3": (_p, [_i32, _i32, ctypes.POINTER(_i32)]),
    "nuqiFree": (None, [_p]),
    "nuqiCopy_8u_C1R": (_status, [_p, _i32, _p, _i32, _size]),
    "nuqiCopy_8u_C3C1R": (_status, [_p, _i32, _p, _i32, _size]),
    "nuqiSet_32f_C1R": (_status, [_f32, _p, _i32, _size]),
    "nuqiCopyReplicateBorder_8u_C1R": (_status, [_p, _i32, _size, _p, _i32, _size, _i32, _i32]),
    "nuqiCopyReplicateBorder_16s_C1R": (_status, [_p, _i32, _size, _p, _i32, _size, _i32, _i32]),
    "nuqiAdd_16s_C1IRSfs": (_status, [_p, _i32, _p, _i32, _size, _i32]),
    "nuqiAddC_16s_C1IRSfs": (_status, [_i16, _p, _i32, _size, _i32]),
    "nuqiSub_16s_C1IRSfs": (_status, [_p, _i32, _p, _i32, _size, _i32]),
    "nuqiSub_16s_C1RSfs": (_status, [_p, _i32, _p, _i32, _p, _i32, _size, _i32]),
    "nuqiMul_16s_C1IRSfs": (_status, [_p, _i32, _p, _i32, _size, _i32]),
    "nuqiMulC_16s_C1IRSfs": (_status, [_i16, _p, _i32, _size, _i32]),
    "nuqiMulC_8u_C1IRSfs": (_status, [_u8, _p, _i32, _size, _i32]),
    "nuqiDiv_32f_C1IR": (_status, [_p, _i32, _p, _i32, _size]),
    "nuqiDivC_16s_C1IRSfs": (_status, [_i16, _p, _i32, _size, _i32]),
    "nuqiConvert_8u16s_C1R": (_status, [_p, _i32, _p, _i32, _size]),
    "nuqiConvert_16s8u_C1R": (_status, [_p, _i32, _p, _i32, _size]),
    "nuqiConvert_16s32f_C1R": (_status, [_p, _i32, _p, _i32, _size]),
    "nuqiConvert_32f16s_C1R": (_status, [_p, _i32, _p, _i32, _size, _i32]),
    "nuqiThreshold_LT_16s_C1IR": (_status, [_p, _i32, _size, _i16]),
    "nuqiThreshold_LT_8u_C1IR": (_status, [_p, _i32, _size, _u8]),
    "nuqiThreshold_GT_8u_C1IR": (_status, [_p, _i32, _size, _u8]),
    "nuqiAbs_16s_C1IR": (_status, [_p, _i32, _size]),
    "nuqiMinMax_8u_C1R": (_status, [_p, _i32, _size, _p, _p]),
    "nuqiMin_8u_C1R": (_status, [_p, _i32, _size, _p]),
    "nuqiMax_8u_C1R": (_status, [_p, _i32, _size, _p]),
    "nuqiCountInRange_8u_C1R": (_status, [_p, _i32, _size, _p, _u8, _u8]),
    "nuqiHistogramRange_16s_C1R": (_status, [_p, _i32, _size, _p, _p, _i32]),
    "nuqiFilter_8u_C1R": (_status, [_p, _i32, _p, _i32, _size, _p, _size, ImagePoint, _i32]),
    "nuqiFilter_16s_C1R": (_status, [_p, _i32, _p, _i32, _size, _p, _size, ImagePoint, _i32]),
    "nuqiResize_8u_C1R": (_status, [_p, _size, _i32, ImageRect, _p, _i32, _size, _f64, _f64, _i32]),
    "nuqiResize_16u_C1R": (_status, [_p, _size, _i32, ImageRect, _p, _i32, _size, _f64, _f64, _i32]),
}
assert len(PROTOTYPES) == 42


def _candidates():
    """(description, path) pairs in lookup order."""
    env = os.environ.get(LIBRARY_ENV)
    if env:
        return [("$" + LIBRARY_ENV, env)]
    here = os.path.dirname(os.path.abspath(__file__))
    return [("next to the package", os.path.join(here, LIBRARY_NAME)),
            ("system loader", LIBRARY_NAME)]


def _load():
    tried = []
    for how, path in _candidates():
        if how == "next to the package" and not os.path.exists(path):
            tried.append(f"{how}: {path} (no such file)")
            continue
        try:
            return ctypes.CDLL(path), path
        except OSError as e:
            tried.append(f"{how}: {path} ({e})")
            if how.startswith("$"):
                break
    raise OSError("kelvorfuncs: cannot load the shared library; tried " + "; ".join(tried) +
                  f". Set {LIBRARY_ENV} to the library file, or install the package with CMake.")


lib, path = _load()
for _name, (_restype, _argtypes) in PROTOTYPES.items():
    _fn = getattr(lib, _name)
    _fn.restype = _restype
    _fn.argtypes = _argtypes

# The compiled fast paths call the same library, through the addresses of its exports.
try:
    from . import _native as native
except ImportError as e:  # the package was not built (python/kelvorfuncs of a checkout)
    raise ImportError("kelvorfuncs: the compiled module kelvorfuncs._native is missing; install the "
                      "package with pip (pip install --no-build-isolation .) or use the one CMake "
                      f"assembles in <build>/python ({e})") from e
from .errors import check as _check  # noqa: E402

native.bind({_name: ctypes.cast(getattr(lib, _name), ctypes.c_void_p).value for _name in PROTOTYPES}, _check)
