"""Row bands of a point-wise operation on threads.

Each library call runs without the GIL (ctypes releases it around every call into the
library), so calls on disjoint row bands of one image run in parallel on as many cores.
"""
import os
import threading
from concurrent.futures import ThreadPoolExecutor

import numpy as np

_MIN_BAND_BYTES = 4 << 20
_pool = None
_pool_lock = threading.Lock()


def _shared_pool(count):
    """One pool of os.cpu_count() threads, started on first use and kept, so that a call does
    not pay for starting threads; a larger count gets a pool of its own."""
    global _pool
    size = os.cpu_count() or 1
    if count > size:
        return ThreadPoolExecutor(max_workers=count), True
    with _pool_lock:
        if _pool is None:
            _pool = ThreadPoolExecutor(max_workers=size, thread_name_prefix="kelvorfuncs")
    return _pool, False


def parallel_rows(fn, *args, out=None, threads=None, **kwargs):
    """fn(*args, **kwargs) computed in row bands on threads; returns the same array as one call.

    fn must be point-wise along rows (result row i depends only on row i of every image
    argument, and the result has as many rows): threshold_lt, threshold_gt, absolute, convert,
    add, sub, mul, div, copy, copy_channel and the like, and must accept out=. Every argument that
    is an ndarray of 2 or more dimensions is cut into the same bands of rows (all must have the
    same number of rows); other arguments and kwargs are passed to every call as they are.
    threads: number of bands, by default one per 4 MiB of the largest image argument, at most
    os.cpu_count() (the bands run on a shared pool of os.cpu_count() threads, started on first
    use). Large point-wise operations are limited by memory bandwidth, so the speed-up stays
    below the thread count. out: the result array, filled in place;
    by default a new array whose dtype and row shape come from fn applied to the first row.
    """
    images = [i for i, a in enumerate(args) if isinstance(a, np.ndarray) and a.ndim >= 2]
    if not images:
        raise TypeError("parallel_rows: no image argument (an ndarray of 2 or more dimensions)")
    rows = args[images[0]].shape[0]
    for i in images:
        if args[i].shape[0] != rows:
            raise ValueError(f"parallel_rows: image arguments differ in rows ({args[i].shape[0]} and {rows})")

    def band(r0, r1):
        return [a[r0:r1] if i in images else a for i, a in enumerate(args)]

    if out is None:
        first = fn(*band(0, 1), **kwargs) if rows else fn(*args, **kwargs)
        out = np.empty((rows,) + first.shape[1:], first.dtype)
    elif out.shape[0] != rows:
        raise ValueError(f"parallel_rows: out has {out.shape[0]} rows, the images {rows}")
    if threads is None:
        # A band below a few megabytes costs more to hand to a thread than it saves.
        nbytes = max(args[i].nbytes for i in images)
        threads = min(os.cpu_count() or 1, max(1, nbytes // _MIN_BAND_BYTES))
    count = max(1, min(threads, rows))
    bounds = [(rows * k // count, rows * (k + 1) // count) for k in range(count)]
    if count == 1:
        fn(*args, out=out, **kwargs)
        return out
    pool, own = _shared_pool(count)
    try:
        jobs = [pool.submit(fn, *band(r0, r1), out=out[r0:r1], **kwargs) for r0, r1 in bounds]
        for job in jobs:
            job.result()
    finally:
        if own:
            pool.shutdown()
    return out
