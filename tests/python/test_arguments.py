"""Arguments the package refuses itself, each with the error a caller can act on, and the
output-size rule of resize at a product just below a whole number."""
import numpy as np
import pytest
from numpy.lib.stride_tricks import as_strided

import kelvorfuncs as kf

U8, I16, U16, F32 = np.uint8, np.int16, np.uint16, np.float32


def huge_row(dtype, columns):
    """One row of more than 2^31 - 1 bytes over a few real bytes: never read, only refused."""
    return as_strided(np.zeros(8, dtype), shape=(1, columns), strides=(8 * np.dtype(dtype).itemsize, np.dtype(dtype).itemsize))


# (call, exception, message pattern)
REFUSED = [
    (lambda: kf.fill(None, (2, 2)), TypeError, "real number"),
    (lambda: kf.fill("1.5", (2, 2)), TypeError, "real number"),
    (lambda: kf.fill(True, (2, 2)), TypeError, "real number"),
    (lambda: kf.convert(np.zeros((2, 2), F32), I16, rounding="up"), ValueError, "rounding must be one of"),
    (lambda: kf.threshold_lt(np.zeros((2, 2), U8), True), TypeError, "integer"),
    (lambda: kf.resize(np.zeros((8, 8), U8), factors=(0.5, 0.5), out=np.zeros((8, 8), U8)), ValueError,
     r"shape \(8, 8\) does not match the result's shape \(4, 4\)"),
    (lambda: kf.resize(np.zeros((8, 8), U8), factors=(0.5, 0.5), out=[[0]]), TypeError, "2-D numpy array"),
    (lambda: kf.parallel_rows(kf.add, np.zeros((4, 4), I16), 1, out=[[0] * 4] * 4), TypeError, "numpy array"),
    (lambda: kf.parallel_rows(kf.resize, np.zeros((64, 64), U8), factors=(0.5, 0.5), threads=2), ValueError,
     "not point-wise"),
    (lambda: kf.parallel_rows(kf.filter, np.zeros((64, 64), U8), [[1, 1]]), ValueError, "not point-wise"),
    (lambda: kf.parallel_rows(lambda a, out=None: a[::2].copy(), np.zeros((64, 4), U8), threads=2), ValueError,
     "not point-wise"),
    (lambda: kf.parallel_rows(kf.absolute, np.zeros((4, 4), I16), threads=0), ValueError, "positive integer"),
    # Sizes past the library's 32-bit sizes and steps name the limit.
    (lambda: kf.absolute(huge_row(I16, 2**30)), ValueError, r"row of 2147483648 bytes .* limit of 2\^31 - 1"),
    (lambda: kf.copy(huge_row(U8, 2**31)), ValueError, r"limit of 2\^31 - 1 rows and columns"),
    (lambda: kf.min_max(as_strided(np.zeros(8, U8), shape=(2, 4), strides=(2**31, 1))), ValueError,
     r"row stride 2147483648 is past the library's limit of 2\^31 - 1 bytes"),
    (lambda: kf.resize(np.zeros((4, 4), U16), factors=(2.0**28, 1.0)), ValueError, r"limit of 2\^31 - 1 bytes"),
    (lambda: kf.resize(np.zeros((4, 4), U8), factors=(2.0**29, 1.0)), ValueError, r"more than 2\^31 - 1 pixels"),
    (lambda: kf.fill(1.0, (1, 2**30)), ValueError, r"limit of 2\^31 - 1 bytes"),
    (lambda: kf.empty_aligned((2**16, 2**16), U8), ValueError, r"limit of 2\^31 - 1 bytes for one image"),
    (lambda: kf.empty_aligned((1, 2**31 - 1), F32), ValueError, r"row step of at most 2\^31 - 1 bytes"),
]


@pytest.mark.parametrize("call, exc, pattern", REFUSED)
def test_refused_with_a_clear_error(call, exc, pattern):
    with pytest.raises(exc, match=pattern):
        call()


def test_a_refused_resize_leaves_out_alone():
    out = np.full((8, 8), 5, U8)
    with pytest.raises(ValueError):
        kf.resize(np.zeros((8, 8), U8), factors=(0.5, 0.5), out=out)
    assert (out == 5).all()


def test_fill_takes_numpy_numbers():
    assert (kf.fill(np.float32(1.5), (2, 2)) == 1.5).all() and (kf.fill(np.int64(3), (1, 2)) == 3).all()


def test_resize_counts_a_product_just_below_a_whole_number_as_that_number():
    # 100 * 0.29 is 28.999999999999996 in doubles: the rule's 1e-7 makes it 29.
    assert kf.resize(np.zeros((100, 100), U8), factors=(0.29, 0.29)).shape == (29, 29)
    assert kf.resize(np.zeros((10, 100), U16), factors=(0.29, 0.5)).shape == (5, 29)


def test_the_star_import_leaves_the_built_in_filter_alone():
    names = {}
    exec("from kelvorfuncs import *", names)
    assert "filter" not in names and "resize" in names and "add" in names


def test_the_version_is_the_cmake_project_version():
    import os
    import re
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        version = re.search(r"project\(kelvorfuncs VERSION ([0-9.]+)", f.read()).group(1)
    assert kf.__version__ == version
