"""Every export through the package compared with a direct ctypes call of the export on the same
data (padded row strides, odd widths, views starting inside a larger buffer)."""
import ctypes
import os
import re

import numpy as np
import pytest

import kelvorfuncs as kf
from direct import Point, Rect, Size, bits, call, i32, in_place, ptr, raw, size_of, src_src_dst, step_of, \
    threshold, two_images

CASES = {}


def case(*exports):
    def register(fn):
        CASES[fn.__name__] = (exports, fn)
        return fn
    return register


def image(rng, shape, dtype, lo=None, hi=None):
    """A random image as a view into a wider buffer: the row stride is longer than the row and
    the view starts one element in."""
    dt = np.dtype(dtype)
    h, w = shape[0], shape[1]
    base = np.zeros((h, w + 3) + tuple(shape[2:]), dt)
    view = base[:, 1:w + 1]
    if dt.kind == "f":
        vals = rng.standard_normal(view.shape) * 3000
        vals.flat[::7] = np.round(vals.flat[::7])  # whole numbers and halves too
        vals.flat[::11] = np.round(vals.flat[::11] * 2) / 2
        view[...] = vals
    else:
        info = np.iinfo(dt)
        view[...] = rng.integers(info.min if lo is None else lo, (info.max if hi is None else hi) + 1,
                                 size=view.shape, dtype=np.int64)
    assert view.strides[0] != w * dt.itemsize * (shape[2] if len(shape) > 2 else 1)
    return view


def empty_like(a):
    return np.zeros(a.shape, a.dtype)


@case("nuqiQuantFwdRawTableInit_JPEG_8u")
def quality_scaling(rng):
    pairs = []
    for q in (0, 1, 10, 25, 49, 50, 75, 90, 100, 1000, -5):
        table = rng.integers(0, 256, 64).astype(np.uint8)
        want = table.copy()
        assert call("nuqiQuantFwdRawTableInit_JPEG_8u", ptr(want), i32(q)) == 0
        pairs.append((kf.quant_fwd_raw_table(table, q), want))
    return pairs


@case("nuqiQuantFwdTableInit_JPEG_8u16u", "nuqiQuantInvTableInit_JPEG_8u16u")
def quant_tables(rng):
    table = rng.integers(1, 256, 64).astype(np.uint8)
    pairs = []
    for name, fn in (("nuqiQuantFwdTableInit_JPEG_8u16u", kf.quant_fwd_table),
                     ("nuqiQuantInvTableInit_JPEG_8u16u", kf.quant_inv_table)):
        want = np.zeros(64, np.uint16)
        assert call(name, ptr(table), ptr(want)) == 0
        got = fn(table)
        assert got.shape == (8, 8)
        pairs.append((got.ravel(), want))
    return pairs


@case("nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R", "nuqiDCTQuantInv8x8LS_JPEG_16s8u_C1R")
def dct_blocks(rng):
    src = image(rng, (16, 24), np.uint8)
    fwd = kf.quant_fwd_table(rng.integers(1, 60, 64).astype(np.uint8))
    inv = kf.quant_inv_table(rng.integers(1, 60, 64).astype(np.uint8))
    coefs = kf.dct_quant_fwd_blocks(src, fwd)
    want = np.zeros((2, 3, 8, 8), np.int16)
    back_want = np.zeros((16, 24), np.uint8)
    for by in range(2):
        for bx in range(3):
            block = src[8 * by:, 8 * bx:]
            assert call("nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R", ptr(block), step_of(src), ptr(want[by, bx]),
                        ptr(fwd)) == 0
            out = back_want[8 * by:, 8 * bx:]
            assert call("nuqiDCTQuantInv8x8LS_JPEG_16s8u_C1R", ptr(want[by, bx]), ptr(out), step_of(back_want),
                        ptr(inv)) == 0
    return [(coefs, want), (kf.dct_quant_inv_blocks(coefs, inv), back_want)]


@case("nuqiMalloc_8u_C1", "nuqiMalloc_16s_C1", "nuqiMalloc_32s_C1", "nuqiMalloc_32f_C1", "nuqiMalloc_8u_C3",
      "nuqiFree")
def aligned_images(rng):
    pairs = []
    for name, shape, dtype in (("nuqiMalloc_8u_C1", (5, 33), np.uint8), ("nuqiMalloc_16s_C1", (3, 17), np.int16),
                               ("nuqiMalloc_32s_C1", (4, 9), np.int32), ("nuqiMalloc_32f_C1", (2, 7), np.float32),
                               ("nuqiMalloc_8u_C3", (6, 11, 3), np.uint8)):
        step = ctypes.c_int32(-1)
        block = raw[name](i32(shape[1]), i32(shape[0]), ctypes.byref(step))
        assert block and block % 32 == 0
        raw.nuqiFree(block)
        a = kf.empty_aligned(shape, dtype)
        assert a.ctypes.data % 32 == 0 and a.shape == shape and a.dtype == np.dtype(dtype)
        a[...] = 1  # every element is writable
        pairs.append((np.array(a.strides[0]), np.array(step.value)))
        del a  # released through nuqiFree
    return pairs


@case("nuqiCopy_8u_C1R")
def copy(rng):
    src = image(rng, (7, 13), np.uint8)
    want = empty_like(src)
    assert two_images("nuqiCopy_8u_C1R", src, want) == 0
    return [(kf.copy(src), want)]


@case("nuqiCopy_8u_C3C1R")
def copy_channel(rng):
    src = image(rng, (5, 9, 3), np.uint8)
    pairs = []
    for c in range(3):
        want = np.zeros((5, 9), np.uint8)
        assert call("nuqiCopy_8u_C3C1R", ptr(src, c), step_of(src), ptr(want), step_of(want), size_of(src)) == 0
        pairs.append((kf.copy_channel(src, c), want))
    return pairs


@case("nuqiSet_32f_C1R")
def fill(rng):
    pairs = []
    for value in (1.5, -0.0, np.float32(np.nan), np.frombuffer(np.uint32(0x7FA00001).tobytes(), np.float32)[0]):
        want = np.zeros((4, 5), np.float32)
        exact = ctypes.c_float.from_buffer_copy(np.float32(value).tobytes())  # no trip through a double
        assert call("nuqiSet_32f_C1R", exact, ptr(want), step_of(want), size_of(want)) == 0
        out = image(rng, (4, 5), np.float32)
        pairs.append((kf.fill(value, out=out), want))
        pairs.append((kf.fill(value, shape=(4, 5)), want))
    return pairs


@case("nuqiCopyReplicateBorder_8u_C1R", "nuqiCopyReplicateBorder_16s_C1R")
def replicate_border(rng):
    pairs = []
    for name, dtype in (("nuqiCopyReplicateBorder_8u_C1R", np.uint8), ("nuqiCopyReplicateBorder_16s_C1R", np.int16)):
        src = image(rng, (4, 5), dtype)
        top, left, bottom, right = 2, 3, 1, 4
        want = np.zeros((4 + top + bottom, 5 + left + right), dtype)
        assert call(name, ptr(src), step_of(src), size_of(src), ptr(want), step_of(want), size_of(want),
                    i32(top), i32(left)) == 0
        pairs.append((kf.replicate_border(src, top, left, bottom, right), want))
    return pairs


@case("nuqiAdd_16s_C1IRSfs", "nuqiSub_16s_C1IRSfs", "nuqiMul_16s_C1IRSfs")
def two_image_arithmetic(rng):
    pairs = []
    for name, fn, scales in (("nuqiAdd_16s_C1IRSfs", kf.add, (-2, 0, 1, 3, 17)),
                             ("nuqiSub_16s_C1IRSfs", kf.sub, (-1, 0, 1, 2)),
                             ("nuqiMul_16s_C1IRSfs", kf.mul, (-1, 0, 4, 15, 31))):
        for sf in scales:
            a, b = image(rng, (6, 11), np.int16), image(rng, (6, 11), np.int16)
            want = a.copy()
            assert src_src_dst(name, b, want, sf) == 0  # srcDst = a (op) b
            pairs.append((fn(a, b, scale_factor=sf), want))
            inplace = a.copy()
            assert fn(inplace, b, scale_factor=sf, out=inplace) is inplace
            pairs.append((inplace, want))
    return pairs


@case("nuqiSub_16s_C1RSfs")
def three_image_sub(rng):
    pairs = []
    for sf in (-3, 0, 1, 5, 16, 17):
        a, b = image(rng, (5, 9), np.int16), image(rng, (5, 9), np.int16)
        want = np.zeros((5, 9), np.int16)
        # The export stores src2 - src1: a - b passes b first.
        assert call("nuqiSub_16s_C1RSfs", ptr(b), step_of(b), ptr(a), step_of(a), ptr(want), step_of(want),
                    size_of(a), i32(sf)) == 0
        pairs.append((kf.sub(a, b, scale_factor=sf), want))
        out = image(rng, (5, 9), np.int16)
        pairs.append((kf.sub(a, b, scale_factor=sf, out=out), want))
    return pairs


@case("nuqiAddC_16s_C1IRSfs", "nuqiMulC_16s_C1IRSfs", "nuqiMulC_8u_C1IRSfs", "nuqiDivC_16s_C1IRSfs")
def constant_arithmetic(rng):
    pairs = []
    for name, fn, dtype, ctype, values, scales in (
            ("nuqiAddC_16s_C1IRSfs", kf.add, np.int16, ctypes.c_int16, (0, -7, 300, -32768), (-16, 0, 2, 17)),
            ("nuqiMulC_16s_C1IRSfs", kf.mul, np.int16, ctypes.c_int16, (0, 1, -3, 32767), (-15, 0, 3, 30)),
            ("nuqiMulC_8u_C1IRSfs", kf.mul, np.uint8, ctypes.c_uint8, (0, 1, 3, 255), (-8, -7, 0, 4, 16, 17)),
            ("nuqiDivC_16s_C1IRSfs", kf.div, np.int16, ctypes.c_int16, (1, -1, 3, -998, 210, 32767), (-40, -1, 0, 1, 16))):
        for v in values:
            for sf in scales:
                a = image(rng, (3, 7), dtype)
                want = a.copy()
                assert in_place(name, ctype, v, want, i32(sf)) == 0
                pairs.append((fn(a, v, scale_factor=sf), want))
    return pairs


@case("nuqiDiv_32f_C1IR")
def float_division(rng):
    a, b = image(rng, (6, 10), np.float32), image(rng, (6, 10), np.float32)
    b[0, :3] = (0.0, -0.0, np.nan)
    a[0, :3] = (3.0, -3.0, 0.0)
    want = a.copy()
    status = call("nuqiDiv_32f_C1IR", ptr(b), step_of(b), ptr(want), step_of(want), size_of(a))
    assert status == 6
    with pytest.warns(kf.StatusWarning):
        got = kf.div(a, b)
    return [(bits(got), bits(want))]


@case("nuqiConvert_8u16s_C1R", "nuqiConvert_16s8u_C1R", "nuqiConvert_16s32f_C1R", "nuqiConvert_32f16s_C1R")
def conversions(rng):
    pairs = []
    for name, frm, to in (("nuqiConvert_8u16s_C1R", np.uint8, np.int16), ("nuqiConvert_16s8u_C1R", np.int16, np.uint8),
                          ("nuqiConvert_16s32f_C1R", np.int16, np.float32)):
        src = image(rng, (5, 12), frm)
        want = np.zeros(src.shape, to)
        assert two_images(name, src, want) == 0
        pairs.append((kf.convert(src, to), want))
    src = image(rng, (5, 12), np.float32)
    src[0, :4] = (np.inf, -np.inf, np.nan, 40000.0)
    for rounding, mode in (("zero", 0), ("nearest", 1), (2, 2), (-1, -1)):
        want = np.zeros(src.shape, np.int16)
        assert two_images("nuqiConvert_32f16s_C1R", src, want, i32(mode)) == 0
        pairs.append((kf.convert(src, np.int16, rounding=rounding), want))
    return pairs


@case("nuqiThreshold_LT_16s_C1IR", "nuqiThreshold_LT_8u_C1IR", "nuqiThreshold_GT_8u_C1IR", "nuqiAbs_16s_C1IR")
def thresholds(rng):
    pairs = []
    for name, fn, dtype, ctype, ts in (("nuqiThreshold_LT_16s_C1IR", kf.threshold_lt, np.int16, ctypes.c_int16, (-5, 0, 1000)),
                                       ("nuqiThreshold_LT_8u_C1IR", kf.threshold_lt, np.uint8, ctypes.c_uint8, (0, 100, 255)),
                                       ("nuqiThreshold_GT_8u_C1IR", kf.threshold_gt, np.uint8, ctypes.c_uint8, (0, 100, 255))):
        for t in ts:
            src = image(rng, (5, 9), dtype)
            want = src.copy()
            assert threshold(name, ctype, want, t) == 0
            pairs.append((fn(src, t), want))
    src = image(rng, (5, 9), np.int16)
    src[0, 0] = -32768
    want = src.copy()
    assert call("nuqiAbs_16s_C1IR", ptr(want), step_of(want), size_of(want)) == 0
    pairs.append((kf.absolute(src), want))
    return pairs


@case("nuqiMinMax_8u_C1R", "nuqiMin_8u_C1R", "nuqiMax_8u_C1R", "nuqiCountInRange_8u_C1R")
def extremes_and_counts(rng):
    src = image(rng, (9, 13), np.uint8, lo=3, hi=250)
    lo, hi, n = ctypes.c_uint8(), ctypes.c_uint8(), ctypes.c_int32()
    pairs = []
    assert call("nuqiMinMax_8u_C1R", ptr(src), step_of(src), size_of(src), ctypes.byref(lo), ctypes.byref(hi)) == 0
    pairs.append((np.array(kf.min_max(src)), np.array((lo.value, hi.value))))
    assert call("nuqiMin_8u_C1R", ptr(src), step_of(src), size_of(src), ctypes.byref(lo)) == 0
    pairs.append((np.array(kf.min_value(src)), np.array(lo.value)))
    assert call("nuqiMax_8u_C1R", ptr(src), step_of(src), size_of(src), ctypes.byref(hi)) == 0
    pairs.append((np.array(kf.max_value(src)), np.array(hi.value)))
    for lower, upper in ((0, 255), (10, 10), (40, 200)):
        assert call("nuqiCountInRange_8u_C1R", ptr(src), step_of(src), size_of(src), ctypes.byref(n),
                    ctypes.c_uint8(lower), ctypes.c_uint8(upper)) == 0
        pairs.append((np.array(kf.count_in_range(src, lower, upper)), np.array(n.value)))
    return pairs


@case("nuqiHistogramRange_16s_C1R")
def histogram(rng):
    pairs = []
    src = image(rng, (40, 31), np.int16, lo=-300, hi=300)
    for levels in ([-2**31, 2**31 - 1], [0, 10, 10, 20], [0, 20, 10, 30], list(range(-300, 301, 7)),
                   sorted(rng.integers(-400, 400, 500).tolist())):
        lv = np.array(levels, np.int32)
        want = np.zeros(len(levels) - 1, np.int32)
        assert call("nuqiHistogramRange_16s_C1R", ptr(src), step_of(src), size_of(src), ptr(want), ptr(lv),
                    i32(len(levels))) == 0
        pairs.append((kf.histogram_range(src, levels), want))
    return pairs


@case("nuqiFilter_8u_C1R", "nuqiFilter_16s_C1R")
def filters(rng):
    pairs = []
    for name, dtype in (("nuqiFilter_8u_C1R", np.uint8), ("nuqiFilter_16s_C1R", np.int16)):
        for kshape, anchor, divisor in (((3, 3), None, 16), ((1, 3), (1, 0), 1), ((2, 5), (4, 1), 3),
                                        ((5, 5), (2, 2), 50), ((3, 2), (0, 0), -2), ((1, 1), None, 2)):
            src = image(rng, (12, 17), dtype, lo=-200 if dtype == np.int16 else None, hi=200 if dtype == np.int16 else None)
            kernel = rng.integers(-4, 9, kshape).astype(np.int32)
            kh, kw = kshape
            ax, ay = (kw // 2, kh // 2) if anchor is None else anchor
            want = np.zeros((12 - kh + 1, 17 - kw + 1), dtype)
            # Destination pixel (0, 0) is aligned with the source pixel kh-1-ay rows and kw-1-ax
            # columns in, so that every window lies inside src.
            origin = (kh - 1 - ay) * src.strides[0] + (kw - 1 - ax) * src.itemsize
            assert call(name, ptr(src, origin), step_of(src), ptr(want), step_of(want), size_of(want),
                        ptr(kernel), Size(kw, kh), Point(ax, ay), i32(divisor)) == 0
            pairs.append((kf.filter(src, kernel, anchor=anchor, divisor=divisor), want))
            # border="replicate": the same filter over the replicated image, aligned by the anchor.
            padded = kf.replicate_border(src, kh - 1 - ay, kw - 1 - ax, ay, ax)
            want = np.zeros(src.shape, dtype)
            assert call(name, ptr(padded, (kh - 1 - ay) * padded.strides[0] + (kw - 1 - ax) * src.itemsize),
                        step_of(padded), ptr(want), step_of(want), size_of(want), ptr(kernel), Size(kw, kh),
                        Point(ax, ay), i32(divisor)) == 0
            pairs.append((kf.filter(src, kernel, anchor=anchor, divisor=divisor, border="replicate"), want))
    return pairs


@case("nuqiResize_8u_C1R", "nuqiResize_16u_C1R")
def resizes(rng):
    pairs = []
    for name, dtype in (("nuqiResize_8u_C1R", np.uint8), ("nuqiResize_16u_C1R", np.uint16)):
        for method, interp, factors, roi in (("nearest", 1, (2.0, 0.5), None), ("nearest", 1, (1.5, 0.3), (2, 1, 10, 12)),
                                             ("linear", 2, (2.0, 3.0), (3, 2, 9, 7)), ("linear", 2, (0.4, 1.0), None),
                                             ("cubic", 4, (1.7, 0.6), (1, 1, 12, 13)), ("cubic", 4, (1.0, 1.0), None),
                                             ("super", 8, (0.5, 0.25), None), ("super", 8, (0.4, 1 / 3), (1, 2, 15, 12)),
                                             ("super", 8, (float(np.float32(1 / 3)), 0.2), (0, 0, 30, 40))):
            src = image(rng, (15, 19), dtype)
            rx, ry, rw, rh = roi or (0, 0, 19, 15)
            tw, th = min(rw, 19 - rx), min(rh, 15 - ry)
            w = max(1, int(tw * factors[0] + 1e-7))
            h = max(1, int(th * factors[1] + 1e-7))
            want = np.zeros((h, w), dtype)
            assert call(name, ptr(src), Size(19, 15), step_of(src), Rect(rx, ry, rw, rh), ptr(want), step_of(want),
                        Size(w, h), ctypes.c_double(factors[0]), ctypes.c_double(factors[1]), i32(interp)) == 0
            pairs.append((kf.resize(src, factors=factors, method=method, roi=roi), want))
        # By size: the factors are the size over the region's size.
        src = image(rng, (15, 19), dtype)
        want = np.zeros((7, 30), dtype)
        assert call(name, ptr(src), Size(19, 15), step_of(src), Rect(0, 0, 19, 15), ptr(want), step_of(want),
                    Size(30, 7), ctypes.c_double(30 / 19), ctypes.c_double(7 / 15), i32(2)) == 0
        pairs.append((kf.resize(src, size=(30, 7)), want))
    return pairs


@pytest.mark.parametrize("name", sorted(CASES))
def test_package_matches_direct_call(name):
    rng = np.random.default_rng(sum(map(ord, name)))
    for got, want in CASES[name][1](rng):
        assert got.dtype == want.dtype
        assert got.shape == want.shape
        np.testing.assert_array_equal(bits(got), bits(want))


def header_exports():
    header = os.path.join(os.path.dirname(__file__), "..", "..", "include", "kelvorfuncs.h")
    with open(header) as f:
        return set(re.findall(r"\b(nuqi\w+)\s*\(", f.read()))


def test_every_export_is_wrapped_and_compared():
    exports = header_exports()
    assert len(exports) == 42
    assert set(kf.EXPORTS) == exports
    assert set(kf._library.PROTOTYPES) == exports
    covered = {e for names, _ in CASES.values() for e in names}
    assert covered == exports
    for name in exports:
        assert callable(getattr(kf.lib, name))
