"""out= overlapping an input at every offset from -64 to 64 elements gives the result of separate
arrays (numpy's rule: as if every input had been read before anything was written), and writes
nothing outside out. Offset 0 is out being the input itself (in place where the export allows)."""
import numpy as np
import pytest

import kelvorfuncs as kf

U8, I16, U16, I32, F32 = (np.dtype(t) for t in (np.uint8, np.int16, np.uint16, np.int32, np.float32))
H, W = 3, 70  # wider than any vector loop, so shifts land inside and across vector groups
SHIFTS = range(-64, 65)
BASE = 4096  # byte offset of the overlapped input inside the shared buffer


def view(buf, offset, dtype, shape, padded=True):
    """An array inside buf at byte offset: images get rows 6 elements longer than their width."""
    dtype = np.dtype(dtype)
    if padded and len(shape) >= 2:
        inner = int(np.prod(shape[2:], dtype=np.int64)) if len(shape) > 2 else 1
        row = (shape[1] + 6) * inner * dtype.itemsize
        strides = (row,) + tuple(int(np.prod(shape[k + 1:], dtype=np.int64)) * dtype.itemsize
                                 for k in range(1, len(shape)))
    else:
        strides = tuple(int(np.prod(shape[k + 1:], dtype=np.int64)) * dtype.itemsize for k in range(len(shape)))
    return np.ndarray(shape, dtype, buffer=buf, offset=offset, strides=strides)


def footprint(a, buf):
    """Which bytes of buf the view a covers."""
    mask = np.zeros(buf.size, bool)
    offset = a.__array_interface__["data"][0] - buf.__array_interface__["data"][0]
    np.ndarray(a.shape + (a.itemsize,), np.bool_, buffer=mask, offset=offset, strides=a.strides + (1,))[...] = True
    return mask

FWD = kf.quant_fwd_table(kf.quant_fwd_raw_table(np.arange(1, 65, dtype=np.uint8), 75))
INV = kf.quant_inv_table(kf.quant_fwd_raw_table(np.arange(1, 65, dtype=np.uint8), 75))
KERNEL = np.array([[1, 2, -1], [0, 3, 1], [-2, 1, 1]])

# name: (call(inputs, out), [(dtype, shape, padded) of each input], (dtype, shape, padded) of out,
#        fixed inputs that are not images). Every input in turn is the one out overlaps.
CASES = {
    "add": (lambda i, o: kf.add(i[0], i[1], 1, out=o), [(I16, (H, W), True)] * 2, (I16, (H, W), True)),
    "add_constant": (lambda i, o: kf.add(i[0], 1234, out=o), [(I16, (H, W), True)], (I16, (H, W), True)),
    "sub": (lambda i, o: kf.sub(i[0], i[1], out=o), [(I16, (H, W), True)] * 2, (I16, (H, W), True)),
    "mul": (lambda i, o: kf.mul(i[0], i[1], 3, out=o), [(I16, (H, W), True)] * 2, (I16, (H, W), True)),
    "mul_constant_16s": (lambda i, o: kf.mul(i[0], -3, 1, out=o), [(I16, (H, W), True)], (I16, (H, W), True)),
    "mul_constant_8u": (lambda i, o: kf.mul(i[0], 3, 1, out=o), [(U8, (H, W), True)], (U8, (H, W), True)),
    "div": (lambda i, o: kf.div(i[0], i[1], out=o), [(F32, (H, W), True)] * 2, (F32, (H, W), True)),
    "div_constant": (lambda i, o: kf.div(i[0], 7, 0, out=o), [(I16, (H, W), True)], (I16, (H, W), True)),
    "convert_8u16s": (lambda i, o: kf.convert(i[0], np.int16, out=o), [(U8, (H, W), True)], (I16, (H, W), True)),
    "convert_16s8u": (lambda i, o: kf.convert(i[0], np.uint8, out=o), [(I16, (H, W), True)], (U8, (H, W), True)),
    "convert_16s32f": (lambda i, o: kf.convert(i[0], np.float32, out=o), [(I16, (H, W), True)], (F32, (H, W), True)),
    "convert_32f16s": (lambda i, o: kf.convert(i[0], np.int16, "nearest", out=o), [(F32, (H, W), True)],
                       (I16, (H, W), True)),
    "threshold_lt_8u": (lambda i, o: kf.threshold_lt(i[0], 100, out=o), [(U8, (H, W), True)], (U8, (H, W), True)),
    "threshold_lt_16s": (lambda i, o: kf.threshold_lt(i[0], 100, out=o), [(I16, (H, W), True)], (I16, (H, W), True)),
    "threshold_gt": (lambda i, o: kf.threshold_gt(i[0], 100, out=o), [(U8, (H, W), True)], (U8, (H, W), True)),
    "absolute": (lambda i, o: kf.absolute(i[0], out=o), [(I16, (H, W), True)], (I16, (H, W), True)),
    "copy": (lambda i, o: kf.copy(i[0], out=o), [(U8, (H, W), True)], (U8, (H, W), True)),
    "copy_channel": (lambda i, o: kf.copy_channel(i[0], 1, out=o), [(U8, (H, W, 3), True)], (U8, (H, W), True)),
    "replicate_border_8u": (lambda i, o: kf.replicate_border(i[0], 1, 2, 2, 1, out=o), [(U8, (H, W), True)],
                            (U8, (H + 3, W + 3), True)),
    "replicate_border_16s": (lambda i, o: kf.replicate_border(i[0], 2, 1, 1, 2, out=o), [(I16, (H, W), True)],
                             (I16, (H + 3, W + 3), True)),
    "filter_8u": (lambda i, o: kf.filter(i[0], KERNEL, divisor=9, out=o), [(U8, (H + 2, W), True)],
                  (U8, (H, W - 2), True)),
    "filter_16s": (lambda i, o: kf.filter(i[0], KERNEL, divisor=3, out=o), [(I16, (H + 2, W), True)],
                   (I16, (H, W - 2), True)),
    "filter_replicate": (lambda i, o: kf.filter(i[0], KERNEL, border="replicate", out=o), [(U8, (H, W), True)],
                         (U8, (H, W), True)),
    "resize_8u": (lambda i, o: kf.resize(i[0], size=(W // 2, H + 1), method="cubic", out=o),
                  [(U8, (H + 2, W), True)], (U8, (H + 1, W // 2), True)),
    "resize_16u": (lambda i, o: kf.resize(i[0], size=(W - 3, H), method="linear", out=o),
                   [(U16, (H + 2, W), True)], (U16, (H, W - 3), True)),
    "dct_quant_fwd_blocks": (lambda i, o: kf.dct_quant_fwd_blocks(i[0], FWD, out=o), [(U8, (8, 72), True)],
                             (I16, (1, 9, 8, 8), False)),
    "dct_quant_inv_blocks": (lambda i, o: kf.dct_quant_inv_blocks(i[0], INV, out=o), [(I16, (1, 9, 8, 8), False)],
                             (U8, (8, 72), True)),
    "quant_fwd_raw_table": (lambda i, o: kf.quant_fwd_raw_table(i[0], 30, out=o), [(U8, (64,), False)],
                            (U8, (64,), False)),
    "quant_fwd_table": (lambda i, o: kf.quant_fwd_table(i[0], out=o), [(U8, (64,), False)], (U16, (8, 8), False)),
    "quant_inv_table": (lambda i, o: kf.quant_inv_table(i[0], out=o), [(U8, (64,), False)], (U16, (8, 8), False)),
    "histogram_range": (lambda i, o: kf.histogram_range(i[0], list(range(-32768, 32768, 4096)) + [32767], out=o),
                        [(I16, (H, W), True)], (I32, (16,), False)),
}


def nbytes(dtype, shape, padded):
    v = view(np.zeros(1 << 16, np.uint8), 0, dtype, shape, padded)
    last = sum((n - 1) * s for n, s in zip(v.shape, v.strides))
    return last + v.itemsize


@pytest.mark.filterwarnings("ignore::kelvorfuncs.StatusWarning")
@pytest.mark.parametrize("name", sorted(CASES))
def test_overlapping_out_gives_the_result_of_separate_arrays(name):
    fn, inputs, (odt, oshape, opad) = CASES[name]
    rng = np.random.default_rng(sum(map(ord, name)))
    size = BASE * 2 + 8 * nbytes(odt, oshape, opad)
    wrong = []
    for which in range(len(inputs)):
        for shift in SHIFTS:
            buf = rng.integers(0, 256, size, dtype=np.uint8)
            if F32 in (odt,) + tuple(d for d, _, _ in inputs):
                # Ordinary floats instead of random bit patterns (still with zeros and halves).
                buf[:size // 4 * 4].view(np.float32)[...] = np.round(rng.standard_normal(size // 4) * 400) / 2
            args = []
            for k, (dt, shape, pad) in enumerate(inputs):
                if k == which:
                    args.append(view(buf, BASE, dt, shape, pad))
                else:
                    other = rng.integers(0, 256, nbytes(dt, shape, pad) + 64, dtype=np.uint8)
                    if dt == F32:
                        other[:other.size // 4 * 4].view(np.float32)[...] = rng.standard_normal(other.size // 4) * 50
                    args.append(view(other, 0, dt, shape, pad))
            out = view(buf, BASE + shift * odt.itemsize, odt, oshape, opad)
            want = fn([np.array(a) for a in args], np.array(out))  # separate arrays
            before = buf.copy()
            got = fn(args, out)
            outside = ~footprint(out, buf)
            if got is not out or not np.array_equal(out.view(np.uint8), np.ascontiguousarray(want).view(np.uint8)) \
                    or not np.array_equal(buf[outside], before[outside]):
                wrong.append((which, shift))
    assert not wrong, f"{name}: wrong results for (overlapped input, shift in elements of out) {wrong[:10]}"


def test_the_cases_of_the_issue():
    x = np.ones((1, 65), np.int16)
    kf.add(x[:, 1:], x[:, :-1], out=x[:, 1:])
    assert (x[:, 1:] == 2).all() and x[0, 0] == 1
    a = np.random.default_rng(3).integers(0, 256, (64, 64), dtype=np.uint8)
    want = kf.filter(a, np.ones((3, 3), np.int64), divisor=9)
    kf.filter(a, np.ones((3, 3), np.int64), divisor=9, out=a[1:63, 1:63])
    np.testing.assert_array_equal(a[1:63, 1:63], want)


def test_bands_on_threads_refuse_an_out_that_overlaps_an_input_partly():
    a = np.zeros((64, 8), np.int16)
    with pytest.raises(ValueError, match="overlaps"):
        kf.parallel_rows(kf.add, a[:-1], a[:-1], out=a[1:], threads=2)
    assert kf.parallel_rows(kf.add, a, 1, out=a, threads=2) is a and (a == 1).all()
