"""Splits point-wise operations over row bands on threads with kelvorfuncs.parallel_rows, checks
that the result is identical to one call, and prints the speed-up on this machine.

    /usr/bin/python3 examples/python/parallel_rows_speedup.py [threads ...]
    ROWS=1024 COLS=1024 /usr/bin/python3 examples/python/parallel_rows_speedup.py 2 4

Large point-wise operations are limited by memory bandwidth, which more threads share; the
speed-up is larger for work that stays in the caches or computes more per element.

Each library call releases the GIL, so the bands run on as many cores as there are threads.
"""
import os
import sys
import time

import numpy as np

import kelvorfuncs as kf


def best_of(fn, repeats=7):
    times = []
    for _ in range(repeats):
        t0 = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t0)
    return min(times)


def main():
    counts = [int(a) for a in sys.argv[1:]] or [2, 4, 6]
    rng = np.random.default_rng(1)
    rows, cols = (int(os.environ.get("ROWS", 4096)), int(os.environ.get("COLS", 4096)))
    f = (rng.standard_normal((rows, cols)) * 20000).astype(np.float32)
    a = rng.integers(-32768, 32768, (rows, cols), dtype=np.int64).astype(np.int16)
    b = rng.integers(-32768, 32768, (rows, cols), dtype=np.int64).astype(np.int16)
    u8 = rng.integers(0, 256, (rows, cols), dtype=np.int64).astype(np.uint8)
    jobs = [
        ("convert float32 -> int16, nearest", kf.convert, (f, np.int16), {"rounding": "nearest"}, np.int16),
        ("add int16, scale_factor 1", kf.add, (a, b), {"scale_factor": 1}, np.int16),
        ("div int16 by a constant, scale_factor -2", kf.div, (a, 7), {"scale_factor": -2}, np.int16),
        ("threshold_lt uint8", kf.threshold_lt, (u8, 100), {}, np.uint8),
    ]
    print(f"{rows}x{cols} images, {os.cpu_count()} processors")
    for name, fn, args, kwargs, dtype in jobs:
        out = np.empty((rows, cols), dtype)
        one = fn(*args, **kwargs)
        t1 = best_of(lambda: fn(*args, out=out, **kwargs))
        line = [f"{name}: one call {t1 * 1e3:.1f} ms"]
        for n in counts:
            banded = kf.parallel_rows(fn, *args, threads=n, out=np.empty((rows, cols), dtype), **kwargs)
            assert np.array_equal(banded, one), "row bands differ from one call"
            tn = best_of(lambda: kf.parallel_rows(fn, *args, threads=n, out=out, **kwargs))
            line.append(f"{n} threads {tn * 1e3:.1f} ms (x{t1 / tn:.2f})")
        print("; ".join(line) + "; identical results")


if __name__ == "__main__":
    main()
