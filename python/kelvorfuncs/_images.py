"""Turning numpy arrays into the library's image operands (pointer, row step, size) without
copying, and refusing what cannot be passed that way."""
import numpy as np

from ._library import ImageSize

INT32_MAX = 2**31 - 1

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
        raise ValueError(f"{what}: shape {shape} does not fit the library's 32-bit sizes")
    if height > 1:
        step = strides[0]
        if step == 0:
            raise ValueError(f"{what}: a row stride of 0 (a broadcast array) is not supported")
        if step > INT32_MAX:
            raise ValueError(f"{what}: the row stride {step} does not fit the library's 32-bit steps")
        if even_step and step & 1:
            raise ValueError(f"{what}: the row stride must be a multiple of 2 bytes for this operation, got {step}")
    else:
        step = width * pixel  # one row: the step is never used to move
    return Image(a, a.ctypes.data, step, width, height)


def new_image(shape, dtype):
    """A new C-contiguous array and its operand, without the checks a caller's array needs."""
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


def in_place_target(out, src, what="src", even_step=False, checked=None):
    """The array an in-place export works on: a new copy of src, out itself when it is src, or
    out (validated first) after src is copied into it; returns (array, Image). checked: the
    Image of src when the caller has validated it already."""
    if out is None:
        out = np.array(src, order="C")
        return out, fresh(out)
    if out is src and checked is not None:
        if not out.flags.writeable:
            raise ValueError("out: the array is read-only")
        if even_step and checked.height > 1 and checked.step & 1:
            raise ValueError(f"out: the row stride must be a multiple of 2 bytes for this operation, got {checked.step}")
        return out, checked
    out, d = output(out, src.shape, src.dtype, even_step=even_step)
    if not (out is src or same_region(out, src)):
        if np.may_share_memory(out, src):
            raise ValueError(f"out overlaps {what} without being the same region; pass a separate array")
        np.copyto(out, src)
    return out, d


def same_region(a, b):
    """True when a and b are the same elements (address, shape and strides)."""
    return (a.ctypes.data == b.ctypes.data and a.shape == b.shape and a.strides == b.strides
            and a.dtype == b.dtype)


def check_overlap(out, operand, what):
    """out may be operand itself, or share no memory with it."""
    if out is operand or same_region(out, operand):
        return True
    if np.may_share_memory(out, operand):
        raise ValueError(f"out overlaps {what} without being the same region; pass a separate array")
    return False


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
