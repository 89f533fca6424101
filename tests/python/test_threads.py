"""Row bands on threads give the result of one call."""
import ctypes

import numpy as np
import pytest

import kelvorfuncs as kf

U8, I16, F32 = np.uint8, np.int16, np.float32


@pytest.fixture
def rng():
    return np.random.default_rng(7)


@pytest.mark.parametrize("threads", [1, 2, 3, 8, 500])
def test_bands_equal_one_call(rng, threads):
    img8 = rng.integers(0, 256, (257, 131), dtype=np.int64).astype(U8)
    a = rng.integers(-32768, 32768, (257, 131), dtype=np.int64).astype(I16)
    b = rng.integers(-32768, 32768, (257, 131), dtype=np.int64).astype(I16)
    f = (rng.standard_normal((257, 131)) * 1e4).astype(F32)
    for fn, args, kwargs in ((kf.threshold_lt, (img8, 77), {}), (kf.threshold_gt, (img8, 77), {}),
                             (kf.convert, (f, I16), {"rounding": "nearest"}), (kf.convert, (a, F32), {}),
                             (kf.add, (a, b), {"scale_factor": 1}), (kf.sub, (a, b), {}),
                             (kf.mul, (a, 3), {"scale_factor": 2}), (kf.absolute, (a,), {}),
                             (kf.copy_channel, (np.dstack([img8] * 3), 1), {})):
        want = fn(*args, **kwargs)
        got = kf.parallel_rows(fn, *args, threads=threads, **kwargs)
        assert got.dtype == want.dtype
        np.testing.assert_array_equal(got, want)


def test_bands_fill_out_in_place(rng):
    a = rng.integers(0, 256, (100, 50), dtype=np.int64).astype(U8)
    out = np.zeros((100, 50), I16)
    assert kf.parallel_rows(kf.convert, a, I16, out=out, threads=4) is out
    np.testing.assert_array_equal(out, a)


def test_images_of_different_heights_are_refused():
    with pytest.raises(ValueError, match="rows"):
        kf.parallel_rows(kf.add, np.zeros((4, 4), I16), np.zeros((5, 4), I16))


def test_the_library_is_called_without_the_gil():
    # A ctypes CDLL (not a PyDLL) releases the GIL around every call; the speed-up of calls on
    # threads is measured by examples/python/parallel_rows_speedup.py, not here.
    assert kf.lib._func_flags_ & ctypes._FUNCFLAG_PYTHONAPI == 0


def test_warnings_name_the_caller():
    with pytest.warns(kf.StatusWarning) as record:
        kf.div(np.ones((1, 1), F32), np.zeros((1, 1), F32))
    assert record[0].filename == __file__


def test_block_helpers_on_threads_give_the_results_of_one_thread(rng):
    from concurrent.futures import ThreadPoolExecutor
    images = [rng.integers(0, 256, (64, 96), dtype=np.int64).astype(U8) for _ in range(4)]
    fwd = kf.quant_fwd_table(kf.quant_fwd_raw_table(np.full(64, 16, U8), 75))
    want = [kf.dct_quant_fwd_blocks(a, fwd) for a in images]
    with ThreadPoolExecutor(max_workers=4) as pool:
        got = list(pool.map(lambda a: kf.dct_quant_fwd_blocks(a, fwd), images * 8))
    for k, g in enumerate(got):
        np.testing.assert_array_equal(g, want[k % 4])
