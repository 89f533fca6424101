"""Turning numpy arrays into the library's image operands (pointer, row step, size) without
copying, and refusing what cannot be passed that way."""
import numpy as np

from ._library import ImageSize
from .errors import check

INT32_MAX = 2**31 - 1
# Sizes and steps are 32-bit signed integers in the library's interface.
LIMIT = "2^31 - 1"

DTYPE_NAMES = {np.dtype(np.uint8): "uint8", np.dtype(np.int16): "int16", np.dtype(np.uint16): "uint16",
               np.dtype(np.int32): "int32", np.dtype(np.float32): "float32"}


def _type_name(dtypes):
    return " or ".join(DTYPE_NAMES.get(np.dtype(d), str(np.dtype(d))) for d in dtypes)


def check_dtype(a, dtypes, what):
    """a.dtype must be one of dtypes (native byte order); returns the matching numpy dtype."""
    dt = a.dtype
    if not dt.isnative:
        raise ValueError(f"{what}: non-native byte order ({dt.str}); convert with "
                         f"{what}.astype({dt.newbyteorder('=').name!r})")
    for d in dtypes:
        if dt == np.dtype(d):
            return dt
    raise TypeError(f"{what}: dtype {dt} is not supported here; expected {_type_name(dtypes)}")


class Image:
    """A validated 2-D array (or 3-D with 3 channels): address, row step in bytes, ImageSize."""
    __slots__ = ("array", "ptr", "step", "size", "width", "height")

    def __init__(self, array, ptr, step, width, height):
        self.array = array
        self.ptr = ptr
        self.step = step
        self.width = width
        self.height = height
        self.size = ImageSize(width, height)


def image(a, dtypes, what, writable=False, channels=1, even_step=False):
    """Validates a (an ndarray) as an image operand.

    - 2-D (channels 1) or 3-D with a last axis of 3 (channels 3);
    - dtype among dtypes, native byte order;
    - no negative strides; the column stride equals the pixel size (the channel stride the
      element size); the row stride becomes the step (at least 1 byte, below 2^31);
    - even_step: the row stride must be a multiple of 2 bytes (operations that move between
      16-bit rows in whole elements);
    - writable: the array must not be read-only.
    """
    if not isinstance(a, np.ndarray):
        raise TypeError(f"{what}: expected a numpy array, got {type(a).__name__}")
    dt = a.dtype
    if dt not in dtypes:
        check_dtype(a, dtypes, what)  # raises with the reason
    shape, strides = a.shape, a.strides
    if len(shape) != (2 if channels == 1 else 3):
        if channels == 1:
            raise TypeError(f"{what}: expected a 2-D array (rows, columns), got {a.ndim}-D")
        raise TypeError(f"{what}: expected a 3-D array (rows, columns, {channels}), got shape {shape}")
    if channels != 1 and shape[2] != channels:
        raise TypeError(f"{what}: expected a 3-D array (rows, columns, {channels}), got shape {shape}")
    if writable and not a.flags.writeable:
        raise ValueError(f"{what}: the array is read-only")
    height, width = shape[0], shape[1]
    item = dt.itemsize
    pixel = item * channels
    if height == 0 or width == 0:  # no element is addressed: the library reports the empty size
        return Image(a, a.ctypes.data, max(width * pixel, 1), width, height)
    if strides[0] < 0 or strides[1] < 0 or (channels != 1 and strides[2] < 0):
        raise ValueError(f"{what}: negative strides are not supported (a reversed view); "
                         f"pass np.ascontiguousarray({what})")
    if channels != 1 and strides[2] != item:
        raise ValueError(f"{what}: the channel stride must be {item} bytes, got {strides[2]}")
    if width > 1 and strides[1] != pixel:
        raise ValueError(f"{what}: the column stride must be the pixel size ({pixel} bytes), got "
                         f"{strides[1]}; pass np.ascontiguousarray({what})")
    if width > INT32_MAX or height > INT32_MAX:
        raise ValueError(f"{what}: shape {shape} is past the library's limit of {LIMIT} rows and columns")
    check_row(width * pixel, what)
    if height > 1:
        step = strides[0]
        if step == 0:
            raise ValueError(f"{what}: a row stride of 0 (a broadcast array) is not supported")
        if step > INT32_MAX:
            raise ValueError(f"{what}: the row stride {step} is past the library's limit of {LIMIT} bytes")
        if even_step and step & 1:
            raise ValueError(f"{what}: the row stride must be a multiple of 2 bytes for this operation, got {step}")
    else:
        step = width * pixel  # one row: the step is never used to move
    return Image(a, a.ctypes.data, step, width, height)


def check_row(nbytes, what):
    """A row of nbytes must fit the library's 32-bit steps."""
    if nbytes > INT32_MAX:
        raise ValueError(f"{what}: a row of {nbytes} bytes is past the library's limit of {LIMIT} bytes")


def check_shape(shape, dtype, what="out"):
    """The shape of a new result: rows, columns and row bytes within the library's limits
    (checked before anything is allocated)."""
    if shape[0] > INT32_MAX or shape[1] > INT32_MAX:
        raise ValueError(f"{what}: shape {tuple(shape)} is past the library's limit of {LIMIT} rows and columns")
    check_row(int(shape[1]) * np.dtype(dtype).itemsize * (shape[2] if len(shape) > 2 else 1), what)


def new_image(shape, dtype):
    """A new C-contiguous array and its operand, without the checks a caller's array needs."""
    check_shape(shape, dtype)
    a = np.empty(shape, dtype)
    return a, fresh(a)


def fresh(a):
    """The operand of an array this package just made (C-contiguous, writable, native)."""
    height, width = a.shape[0], a.shape[1]
    return Image(a, a.ctypes.data, max(a.strides[0] if height > 1 else width * a.itemsize, 1), width, height)


def output(out, shape, dtype, what="out", even_step=False, channels=1):
    """A new array of shape and dtype when out is None, else out validated (shape, dtype,
    writable, strides); returns (array, Image)."""
    if out is None:
        if channels == 1:
            return new_image(shape, dtype)
        out = np.empty(shape, dtype)
    elif not isinstance(out, np.ndarray):
        raise TypeError(f"{what}: expected a numpy array, got {type(out).__name__}")
    elif out.shape != tuple(shape):
        raise ValueError(f"{what}: shape {out.shape} does not match the result's shape {tuple(shape)}")
    return out, image(out, (dtype,), what, writable=True, even_step=even_step, channels=channels)


def in_place(src, out, call, export, even_step=False):
    """The general path of an in-place export: call(Image) works on a new copy of src, which then
    becomes the result or is copied into out (validated first: shape, dtype, writable, strides;
    even_step for exports that move between 16-bit rows in whole elements). Nothing the inputs
    hold is written before the library has read it, so any overlap of out with them gives
    numpy's result, and a refused call leaves out as it was."""
    if out is not None:
        output(out, src.shape, src.dtype, even_step=even_step)
    tmp = np.array(src, order="C")
    check(call(fresh(tmp)), export)
    if out is None:
        return tmp
    np.copyto(out, tmp)
    return out


def apart(a, out):
    """a, or a copy of it when it shares memory with out: the input as it was before out is
    written, as numpy's functions read theirs."""
    if out is not None and isinstance(a, np.ndarray) and isinstance(out, np.ndarray) and np.may_share_memory(a, out):
        return np.array(a, order="C")
    return a


def scalar(value, lo, hi, what, integer=True):
    """A Python or numpy number checked against lo..hi."""
    if integer:
        if isinstance(value, (bool, np.bool_)) or not isinstance(value, (int, np.integer)):
            raise TypeError(f"{what}: expected an integer, got {type(value).__name__}")
        value = int(value)
        if not lo <= value <= hi:
            raise ValueError(f"{what}: {value} is outside {lo}..{hi}")
        return value
    return float(value)


def int32(value, what):
    return scalar(value, -2**31, INT32_MAX, what)


def table(a, dtype, what, size=64, writable=False):
    """A C-contiguous array of `size` elements (any shape), e.g. a JPEG table of 64 entries."""
    if not isinstance(a, np.ndarray):
        raise TypeError(f"{what}: expected a numpy array, got {type(a).__name__}")
    check_dtype(a, (dtype,), what)
    if a.size != size:
        raise ValueError(f"{what}: expected {size} entries, got {a.size}")
    if not a.flags.c_contiguous:
        raise ValueError(f"{what}: the {size} entries must be contiguous; pass np.ascontiguousarray({what})")
    if writable and not a.flags.writeable:
        raise ValueError(f"{what}: the array is read-only")
    return a.ctypes.data
