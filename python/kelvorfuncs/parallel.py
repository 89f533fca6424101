"""Row bands of a point-wise operation on threads.

Each library call runs without the GIL (ctypes releases it around every call into the
library), so calls on disjoint row bands of one image run in parallel on as many cores.
"""
import os
import threading
from concurrent.futures import ThreadPoolExecutor

from typing import Any, Callable, Optional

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


# The package's functions whose result row i depends only on row i of each image argument.
_ROW_WISE = ("threshold_lt", "threshold_gt", "absolute", "convert", "add", "sub", "mul", "div", "copy", "copy_channel")


def _same_region(a, b):
    return (a.__array_interface__["data"][0] == b.__array_interface__["data"][0] and a.shape == b.shape
            and a.strides == b.strides and a.dtype == b.dtype)


def parallel_rows(fn: Callable[..., np.ndarray], *args: Any, out: Optional[np.ndarray] = None,
                  threads: Optional[int] = None, **kwargs: Any) -> np.ndarray:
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
    by default a new array whose dtype and row shape come from fn applied to the first row. out
    may be an image argument itself or share no memory with any (bands that overlap one
    another's inputs would race). The package's functions that are not point-wise along rows
    (resize, filter, the block and statistics functions and so on) are refused with ValueError;
    for another fn, every band's result must have the band's rows.
    """
    if getattr(fn, "__module__", "").startswith("kelvorfuncs") and getattr(fn, "__name__", "") not in _ROW_WISE:
        raise ValueError(f"parallel_rows: {getattr(fn, '__name__', fn)} is not point-wise along rows; "
                         f"the functions that are: {', '.join(_ROW_WISE)}")
    if out is not None and not isinstance(out, np.ndarray):
        raise TypeError(f"parallel_rows: out must be a numpy array, got {type(out).__name__}")
    if threads is not None and (isinstance(threads, bool) or not isinstance(threads, int) or threads < 1):
        raise ValueError(f"parallel_rows: threads must be a positive integer, got {threads!r}")
    images = [i for i, a in enumerate(args) if isinstance(a, np.ndarray) and a.ndim >= 2]
    if not images:
        raise TypeError("parallel_rows: no image argument (an ndarray of 2 or more dimensions)")
    rows = args[images[0]].shape[0]
    for i in images:
        if args[i].shape[0] != rows:
            raise ValueError(f"parallel_rows: image arguments differ in rows ({args[i].shape[0]} and {rows})")

    def band(r0, r1):
        return [a[r0:r1] if i in images else a for i, a in enumerate(args)]

    def run(r0, r1, target):
        result = fn(*band(r0, r1), out=target, **kwargs)
        if not isinstance(result, np.ndarray) or result.shape[:1] != (r1 - r0,):
            raise ValueError(f"parallel_rows: {getattr(fn, '__name__', fn)} is not point-wise along rows "
                             f"(rows {r0}..{r1} gave a result of shape {getattr(result, 'shape', None)})")
        return result

    if out is None:
        first = fn(*band(0, 1), **kwargs) if rows else fn(*args, **kwargs)
        out = np.empty((rows,) + first.shape[1:], first.dtype)
    elif out.ndim < 1 or out.shape[0] != rows:
        raise ValueError(f"parallel_rows: out has shape {out.shape}, the images {rows} rows")
    else:
        for i in images:
            if np.may_share_memory(out, args[i]) and not _same_region(out, args[i]):
                raise ValueError("parallel_rows: out overlaps an image argument without being it; "
                                 "pass a separate array")
    if threads is None:
        # A band below a few megabytes costs more to hand to a thread than it saves.
        nbytes = max(args[i].nbytes for i in images)
        threads = min(os.cpu_count() or 1, max(1, nbytes // _MIN_BAND_BYTES))
    count = max(1, min(threads, rows))
    bounds = [(rows * k // count, rows * (k + 1) // count) for k in range(count)]
    if count == 1:
        run(0, rows, out)
        return out
    pool, own = _shared_pool(count)
    try:
        jobs = [pool.submit(run, r0, r1, out[r0:r1]) for r0, r1 in bounds]
        for job in jobs:
            job.result()
    finally:
        if own:
            pool.shutdown()
    return out
