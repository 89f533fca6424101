"""Per-call costs of the package against cv2 and against the bare export, in one run, and the
whole-image block helpers on 1, 2 and 4 threads.

    PYTHONPATH=build/python /usr/bin/python3 python/bench/call_costs.py          (the build tree)
    /usr/bin/python3 python/bench/call_costs.py                                  (an installed package)
    QUICK=1 ...                                                                  (fewer repeats)

Every figure is the smallest mean over several repeats (microseconds or milliseconds per call).
"bare export" calls the library's export through ctypes with its arguments prepared beforehand:
the cost of the library itself plus one ctypes call. cv2 is Debian's python3-opencv.
"""
import os
import sys
import timeit
from concurrent.futures import ThreadPoolExecutor

import numpy as np

import kelvorfuncs as kf

try:
    import cv2
except ImportError:
    cv2 = None

QUICK = bool(os.environ.get("QUICK"))
REPEATS = 3 if QUICK else 7


def interleaved(*fns):
    """Smallest mean time of each fn in microseconds, the repeats of all taken in turns so that a
    drifting machine speed affects each column alike."""
    numbers = []
    for fn in fns:
        number = 1
        while timeit.timeit(fn, number=number) < 0.02 and number < 1 << 22:
            number *= 4
        numbers.append(number)
    best = [float("inf")] * len(fns)
    for _ in range(REPEATS):
        for k, fn in enumerate(fns):
            best[k] = min(best[k], timeit.timeit(fn, number=numbers[k]) / numbers[k] * 1e6)
    return best


def compared(name, kf_fn, bare_fn=None, cv_fn=None):
    fns = [f for f in (kf_fn, bare_fn, cv_fn) if f is not None]
    times = iter(interleaved(*fns))
    kf_us = next(times)
    bare_us = next(times) if bare_fn is not None else None
    cv_us = next(times) if cv_fn is not None else None
    row(name, kf_us, bare_us, cv_us)
    return kf_us, bare_us


def row(name, kf_us, bare_us=None, cv_us=None, unit="us", scale=1.0):
    cell = lambda v: f"{v / scale:10.2f}" if v is not None else f"{'-':>10}"  # noqa: E731
    ratio = f"{kf_us / cv_us:8.2f}" if cv_us else f"{'-':>8}"
    print(f"{name:<44}{cell(kf_us)}{cell(bare_us)}{cell(cv_us)}{ratio}   ({unit})")


def call_costs():
    lib = kf.lib
    print(f"kelvorfuncs {kf.__version__} ({kf.library_path}); cv2 {cv2.__version__ if cv2 else 'missing'}; "
          f"numpy {np.__version__}; {os.cpu_count()} processors")
    print(f"{'call':<44}{'kf':>10}{'bare':>10}{'cv2':>10}{'kf/cv2':>8}")
    cv = (lambda f: f) if cv2 else (lambda f: None)
    u8 = np.full((1, 1), 3, np.uint8)
    u8o = np.empty_like(u8)
    a16, b16, o16 = (np.full((1, 1), v, np.int16) for v in (1, 2, 0))
    size1 = kf.ImageSize(1, 1)
    bare_lt, bare_add = lib.nuqiThreshold_LT_8u_C1IR, lib.nuqiAdd_16s_C1IRSfs
    p8, pa, po = u8.ctypes.data, a16.ctypes.data, o16.ctypes.data
    compared("threshold_lt 1x1 out=src", lambda: kf.threshold_lt(u8, 5, out=u8), lambda: bare_lt(p8, 1, size1, 5),
             cv(lambda: cv2.max(u8, 5, dst=u8)))
    compared("threshold_lt 1x1 out=separate", lambda: kf.threshold_lt(u8, 5, out=u8o), None,
             cv(lambda: cv2.max(u8, 5, dst=u8o)))
    compared("threshold_lt 1x1 new array", lambda: kf.threshold_lt(u8, 5), None, cv(lambda: cv2.max(u8, 5)))
    compared("add 1x1 out=a", lambda: kf.add(o16, a16, out=o16), lambda: bare_add(pa, 2, po, 2, size1, 0),
             cv(lambda: cv2.add(o16, a16, dst=o16)))
    compared("add 1x1 out=separate", lambda: kf.add(a16, b16, out=o16), None, cv(lambda: cv2.add(a16, b16, dst=o16)))
    compared("add 1x1 new array", lambda: kf.add(a16, b16), None, cv(lambda: cv2.add(a16, b16)))
    compared("add 1x1 constant, new array", lambda: kf.add(a16, 3), None, cv(lambda: cv2.add(a16, 3)))

    n = 2048
    rng = np.random.default_rng(1)
    big8 = rng.integers(0, 256, (n, n), dtype=np.uint8)
    big8o = np.empty_like(big8)
    A = rng.integers(-1000, 1000, (n, n), dtype=np.int16)
    B = rng.integers(-1000, 1000, (n, n), dtype=np.int16)
    O = A.copy()
    sizeN = kf.ImageSize(n, n)
    pB, pO, p8 = B.ctypes.data, O.ctypes.data, big8.ctypes.data
    s16, s8 = A.strides[0], big8.strides[0]
    # In place on the same buffers: the values settle after the first calls (saturation and
    # thresholds) alike for every column.
    compared(f"add {n}^2 in place (out=a)", lambda: kf.add(O, B, out=O), lambda: bare_add(pB, s16, pO, s16, sizeN, 0),
             cv(lambda: cv2.add(O, B, dst=O)))
    compared(f"add {n}^2 out=separate", lambda: kf.add(A, B, out=O), None, cv(lambda: cv2.add(A, B, dst=O)))
    compared(f"add {n}^2 new array", lambda: kf.add(A, B), None, cv(lambda: cv2.add(A, B)))
    compared(f"threshold_lt {n}^2 in place", lambda: kf.threshold_lt(big8, 77, out=big8),
             lambda: bare_lt(p8, s8, sizeN, 77), cv(lambda: cv2.max(big8, 77, dst=big8)))
    compared(f"threshold_lt {n}^2 out=separate", lambda: kf.threshold_lt(big8, 77, out=big8o), None,
             cv(lambda: cv2.max(big8, 77, dst=big8o)))
    bare_cvt = lib.nuqiConvert_8u16s_C1R
    compared(f"convert uint8->int16 {n}^2 out=", lambda: kf.convert(big8, np.int16, out=O),
             lambda: bare_cvt(p8, s8, pO, s16, sizeN), lambda: np.copyto(O, big8))
    print("(convert: the last column is numpy's np.copyto(out, src) with the cast)")


def block_threads():
    n, images = 2048, 4
    rng = np.random.default_rng(2)
    srcs = [rng.integers(0, 256, (n, n), dtype=np.uint8) for _ in range(images)]
    fwd = kf.quant_fwd_table(kf.quant_fwd_raw_table(np.full(64, 16, np.uint8), 75))
    inv = kf.quant_inv_table(kf.quant_fwd_raw_table(np.full(64, 16, np.uint8), 75))
    coefs = [kf.dct_quant_fwd_blocks(s, fwd) for s in srcs]
    outs = [np.empty((n // 8, n // 8, 8, 8), np.int16) for _ in range(images)]
    backs = [np.empty((n, n), np.uint8) for _ in range(images)]
    print(f"\n{images} images of {n}^2, whole-image block helpers (ms for all {images})")
    print(f"{'threads':<10}{'dct_quant_fwd_blocks':>22}{'speed-up':>10}{'dct_quant_inv_blocks':>22}{'speed-up':>10}")
    base = {}
    for threads in (1, 2, 4):
        with ThreadPoolExecutor(max_workers=threads) as pool:
            def fwd_all():
                list(pool.map(lambda k: kf.dct_quant_fwd_blocks(srcs[k], fwd, out=outs[k]), range(images)))

            def inv_all():
                list(pool.map(lambda k: kf.dct_quant_inv_blocks(coefs[k], inv, out=backs[k]), range(images)))
            f = min(timeit.repeat(fwd_all, number=1, repeat=REPEATS)) * 1e3
            i = min(timeit.repeat(inv_all, number=1, repeat=REPEATS)) * 1e3
        base.setdefault("f", f)
        base.setdefault("i", i)
        print(f"{threads:<10}{f:22.1f}{base['f'] / f:10.2f}{i:22.1f}{base['i'] / i:10.2f}")
    for k in range(images):
        assert np.array_equal(outs[k], coefs[k])


if __name__ == "__main__":
    call_costs()
    if "--no-blocks" not in sys.argv:
        block_threads()
