"""Chunks filtered by Dask's map_overlap join into the image of one replicate-border filter
(the example examples/python/dask_filter.py)."""
import os
import sys

import numpy as np
import pytest

pytest.importorskip("dask.array")
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "python"))
from dask_filter import filtered_with_dask  # noqa: E402

import kelvorfuncs as kf  # noqa: E402


@pytest.mark.parametrize("dtype, kernel, divisor", [
    (np.uint8, np.ones((5, 5), np.int32), 25),
    (np.uint8, [[1, -2, 3, 1, 0, 2, -1]], 3),         # wider than high: different depths per axis
    (np.int16, [[1, 2, 1], [0, 0, 0], [-1, -2, -1]], 1),
])
def test_chunks_join_into_one_call(dtype, kernel, divisor):
    info = np.iinfo(dtype)
    image = np.random.default_rng(9).integers(info.min, info.max + 1, (150, 133), dtype=np.int64).astype(dtype)
    # Chunks of 40 leave ragged last chunks on both axes.
    got = filtered_with_dask(image, kernel, divisor, chunk=40, scheduler="sync")
    np.testing.assert_array_equal(got, kf.filter(image, kernel, divisor=divisor, border="replicate"))
