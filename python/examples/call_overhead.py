"""Time of a tiny call (a 1x1 threshold in place) through the package and through the bare
ctypes export, to show what the Python layer adds per call.

    /usr/bin/python3 python/examples/call_overhead.py
"""
import os
import sys
import timeit

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import kelvorfuncs as kf  # noqa: E402


def per_call(stmt, number=200000):
    return min(timeit.repeat(stmt, number=number, repeat=5)) / number * 1e6


def main():
    pixel = np.zeros((1, 1), np.uint8)
    export = kf.lib.nuqiThreshold_LT_8u_C1IR
    address, size = pixel.ctypes.data, kf.ImageSize(1, 1)
    bare = per_call(lambda: export(address, 1, size, 5))
    wrapped = per_call(lambda: kf.threshold_lt(pixel, 5, out=pixel))
    new = per_call(lambda: kf.threshold_lt(pixel, 5))
    print(f"bare ctypes call {bare:.2f} us; threshold_lt(out=) {wrapped:.2f} us; "
          f"threshold_lt returning a new array {new:.2f} us")


if __name__ == "__main__":
    main()
