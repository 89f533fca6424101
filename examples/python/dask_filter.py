"""The integer-kernel filter over a Dask array: each chunk is filtered with a margin of the
kernel's half-width taken from its neighbours (map_overlap), so the chunks join into exactly the
image one call gives. The same code runs on arrays larger than one machine's memory: read them
chunk by chunk (for instance with dask.array.from_zarr or from a stack of files) and run the graph
on a dask.distributed cluster; here the chunks run on the threads of one process, since every
library call releases the GIL.

    /usr/bin/python3 examples/python/dask_filter.py            (Debian: python3-dask)
    SIZE=4096 CHUNK=1024 /usr/bin/python3 examples/python/dask_filter.py

The speed-up on one machine depends on the work per pixel: Dask's cost is the copies that build
each chunk with its margins, so a small kernel, which the library runs at memory speed, gains
nothing and a larger one gains from the threads.

boundary="nearest" repeats the edge pixels, as border="replicate" does, so the result equals
kf.filter(image, kernel, border="replicate") exactly; it is checked before the times are printed.
"""
import os
import time

import numpy as np

import kelvorfuncs as kf


def filtered_with_dask(image, kernel, divisor=1, chunk=1024, scheduler="threads"):
    """kf.filter(image, kernel, divisor, border="replicate") computed chunk by chunk with Dask.
    kernel: odd numbers of rows and columns (anchored at its centre)."""
    import dask.array as da

    kernel = np.asarray(kernel)
    rows, cols = kernel.shape
    if rows % 2 == 0 or cols % 2 == 0:
        raise ValueError("filtered_with_dask: the kernel needs odd sides, so its half-widths are whole")
    depth = (rows // 2, cols // 2)
    chunks = da.from_array(image, chunks=chunk)
    # Each chunk arrives with depth pixels of its neighbours on every side (edge pixels repeated
    # at the image's edges); the filter of the padded chunk with the same replicate border gives
    # the chunk's pixels, and map_overlap cuts the margins off again.
    result = da.map_overlap(lambda block: kf.filter(block, kernel, divisor=divisor, border="replicate"), chunks,
                            depth=depth, boundary="nearest", dtype=image.dtype)
    return result.compute(scheduler=scheduler)


def best_of(fn, repeats=3):
    times = []
    for _ in range(repeats):
        t0 = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t0)
    return min(times)


def main():
    size, chunk = int(os.environ.get("SIZE", 8192)), int(os.environ.get("CHUNK", 2048))
    image = np.random.default_rng(5).integers(0, 256, (size, size), dtype=np.uint8)
    print(f"{size}x{size} uint8, box filters, chunks of {chunk}^2, {os.cpu_count()} processors")
    for side in (5, 15):
        kernel = np.ones((side, side), np.int32)
        whole = kf.filter(image, kernel, divisor=side * side, border="replicate")
        chunked = filtered_with_dask(image, kernel, divisor=side * side, chunk=chunk)
        assert np.array_equal(whole, chunked), "the chunks do not join into the image of one call"
        one = best_of(lambda: kf.filter(image, kernel, divisor=side * side, border="replicate"))
        many = best_of(lambda: filtered_with_dask(image, kernel, divisor=side * side, chunk=chunk))
        print(f"  {side}x{side}: one call {one * 1e3:.0f} ms, Dask map_overlap {many * 1e3:.0f} ms "
              f"(speed-up {one / many:.2f}); results identical")


if __name__ == "__main__":
    main()
