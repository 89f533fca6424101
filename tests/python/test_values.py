"""Worked values through the package: the operand order of the functions (a - b, a / b), the
rounding rules and the geometry of filter and resize."""
import numpy as np
import pytest

import kelvorfuncs as kf

I16, U8, F32 = np.int16, np.uint8, np.float32


def row(values, dtype):
    return np.array([values], dtype)


@pytest.mark.parametrize("fn, a, b, sf, want", [
    (kf.add, [3, 5, -3, 32767, -32768], [0, 0, 0, 32767, -32768], 1, [2, 2, -2, 32767, -32768]),
    (kf.sub, [3, 32767, -32768], [10, -32768, 32767], 0, [-7, 32767, -32768]),
    (kf.sub, [32767, -32768], [-32768, 32767], 1, [32767, -32768]),
    (kf.mul, [-32768] * 5, [-32768] * 5, 0, [32767] * 5),
    (kf.mul, [-32768], [-32768], 16, [16384]),
    (kf.mul, [-32768], [-32768], 30, [1]),
    (kf.mul, [-32768], [-32768], 31, [0]),
])
def test_two_image_arithmetic(fn, a, b, sf, want):
    np.testing.assert_array_equal(fn(row(a, I16), row(b, I16), scale_factor=sf), row(want, I16))


@pytest.mark.parametrize("fn, a, value, sf, want, dtype", [
    (kf.div, [5, 7, -5, -32768, -32768], 2, 0, [2, 4, -2, -16384, -16384], I16),
    (kf.div, [-32768, -32768], -1, 0, [32767, 32767], I16),
    (kf.div, [-499], -998, 0, [1], I16),
    (kf.div, [525], 210, 0, [3], I16),
    (kf.div, [16384, -32768, 3], 1, -1, [32767, -32768, 6], I16),
    (kf.add, [1, -1, 0], 0, -16, [32767, -32768, 0], I16),
    (kf.mul, [0, 5, 1], 1, -8, [0, 255, 255], U8),
    (kf.mul, [1], 1, -7, [128], U8),
    (kf.mul, [255], 255, 16, [1], U8),
    (kf.mul, [7, 9], 0, -100, [0, 0], I16),
])
def test_constant_arithmetic(fn, a, value, sf, want, dtype):
    np.testing.assert_array_equal(fn(row(a, dtype), value, scale_factor=sf), row(want, dtype))


def test_div_is_a_over_b():
    a, b = row([3, -3, 3, 1], F32), row([0, -0.0, 2, 8], F32)
    with pytest.warns(kf.StatusWarning) as record:
        got = kf.div(a, b)
    assert record[0].message.status == 6 and record[0].message.name == "StatusDivideByZeroWarning"
    np.testing.assert_array_equal(got, row([np.inf, -np.inf, 1.5, 0.125], F32))
    with pytest.warns(kf.StatusWarning):
        nan = kf.div(row([0], F32), row([0], F32))
    assert nan.view(np.uint32)[0, 0] == 0xFFC00000


@pytest.mark.parametrize("src, rounding, want", [
    ([0.5, 1.5, 2.5, -0.5, -1.5, -2.5, 32766.5, 32766.75, -32767.5], "nearest",
     [0, 2, 2, 0, -2, -2, 32766, 32767, -32768]),
    ([1.9, -1.9, -0.9, 32766.99], "zero", [1, -1, 0, 32766]),
    ([32767.0, 1e9, np.inf, -32768.0, -np.inf, np.nan], "nearest", [32767, 32767, 32767, -32768, -32768, -32768]),
])
def test_float_to_int16(src, rounding, want):
    np.testing.assert_array_equal(kf.convert(row(src, F32), I16, rounding=rounding), row(want, I16))


def test_int16_to_uint8_saturates():
    got = kf.convert(row([-32768, -1, 0, 254, 255, 32767], I16), U8)
    np.testing.assert_array_equal(got, row([0, 0, 0, 254, 255, 255], U8))


def test_thresholds_and_absolute():
    np.testing.assert_array_equal(kf.threshold_lt(row([-32768, -6, -5, 0, 32767], I16), -5),
                                  row([-5, -5, -5, 0, 32767], I16))
    np.testing.assert_array_equal(kf.threshold_gt(row([0, 100, 200], U8), 150), row([0, 100, 150], U8))
    np.testing.assert_array_equal(kf.absolute(row([-32768, -32767, -1, 0, 5], I16)), row([32767, 32767, 1, 0, 5], I16))


def test_filter_is_a_convolution_of_the_valid_region():
    # Kernel 1, 2, 3 mirrored: 3*10 + 2*20 + 1*30 and 3*20 + 2*30 + 1*40.
    got = kf.filter(row([10, 20, 30, 40], U8), [[1, 2, 3]], anchor=(1, 0))
    np.testing.assert_array_equal(got, row([100, 160], U8))
    # The anchor moves the window, never the valid result.
    np.testing.assert_array_equal(kf.filter(row([10, 20, 30, 40], U8), [[1, 2, 3]], anchor=(0, 0)), got)


def test_filter_divisors():
    ones = np.ones((1, 1), np.int32)
    np.testing.assert_array_equal(kf.filter(row([5, 6, 7, 8], U8), ones * 1, divisor=4), row([1, 1, 2, 2], U8))
    np.testing.assert_array_equal(kf.filter(row([4, 5], U8), ones, divisor=3), row([1, 2], U8))
    np.testing.assert_array_equal(kf.filter(row([5, -5], I16), ones, divisor=2), row([3, -3], I16))
    np.testing.assert_array_equal(kf.filter(np.ones((5, 5), I16), np.ones((5, 5), np.int32), divisor=50), [[0]])


def test_filter_replicate_keeps_the_shape():
    src = np.arange(12, dtype=U8).reshape(3, 4)
    got = kf.filter(src, [[1, 1, 1]], border="replicate", divisor=1)
    np.testing.assert_array_equal(got[0], [0 + 0 + 1, 0 + 1 + 2, 1 + 2 + 3, 2 + 3 + 3])
    assert got.shape == src.shape


def test_resize_examples():
    src = np.arange(16, dtype=U8).reshape(1, 16).repeat(2, axis=0)
    np.testing.assert_array_equal(kf.resize(src, factors=(0.25, 1.0), method="nearest")[0], [0, 4, 8, 12])
    src = np.array([[1, 2, 0, 0], [3, 4, 0, 1], [1, 1, 0, 0], [1, 0, 1, 0]], U8)
    np.testing.assert_array_equal(kf.resize(src, factors=(0.5, 0.5), method="super"), [[3, 0], [1, 0]])
    chart = np.array([[3, 0, 3, 1]] * 4, U8)
    np.testing.assert_array_equal(kf.resize(chart, factors=(1.0, 1.0), method="cubic"), [[3, 0, 3, 0]] * 4)
    # A region reaching past the image is cut back to it.
    wide = np.arange(100, dtype=U8).reshape(1, 100).repeat(2, axis=0)
    assert kf.resize(wide, factors=(2.0, 1.0), roi=(95, 0, 10, 2), method="nearest").shape == (2, 10)


def test_jpeg_known_blocks():
    steps16 = np.full((8, 8), 2048, np.uint16)
    coefs = kf.dct_quant_fwd_blocks(np.full((8, 16), 255, U8), steps16)
    assert coefs.shape == (1, 2, 8, 8) and (coefs[..., 0, 0] == 64).all() and (coefs.reshape(2, 64)[:, 1:] == 0).all()
    ones = np.full((8, 8), 32768, np.uint16)
    half = np.zeros((8, 8), U8)
    half[:, 4:] = 255
    np.testing.assert_array_equal(kf.dct_quant_fwd_blocks(half, ones)[0, 0, 0], [-4, -924, 0, 325, 0, -217, 0, 184])
    blocks = np.zeros((1, 1, 8, 8), I16)
    blocks[0, 0, 0, 1] = 100
    back = kf.dct_quant_inv_blocks(blocks, np.ones((8, 8), np.uint16))
    np.testing.assert_array_equal(back[3], [145, 143, 138, 131, 125, 118, 113, 111])


def test_quant_tables_known_values():
    steps = np.array([1, 16, 17, 99, 255] + [50] * 59, U8)
    np.testing.assert_array_equal(kf.quant_fwd_raw_table(steps, 75)[:5], [1, 8, 9, 50, 128])
    np.testing.assert_array_equal(kf.quant_fwd_raw_table(steps, 1)[:5], [50, 255, 255, 255, 255])
    raw = np.full(64, 1, U8)
    raw[:3] = (16, 11, 12)
    inv = kf.quant_inv_table(raw)
    assert (inv[0, 0], inv[0, 1], inv[1, 0]) == (16, 11, 12)
    assert kf.quant_fwd_table(raw)[0, 0] == 2048


def test_statistics_known_values():
    src = np.array([[5, 9], [200, 7]], U8)
    assert kf.min_max(src) == (5, 200) and kf.min_value(src) == 5 and kf.max_value(src) == 200
    assert kf.count_in_range(src, 0, 255) == 4 and kf.count_in_range(src, 7, 9) == 2
    np.testing.assert_array_equal(kf.histogram_range(np.array([[0, 5, 10, 15]], I16), [0, 10, 10, 20]), [2, 0, 2])
    np.testing.assert_array_equal(kf.histogram_range(np.array([[15]], I16), [0, 20, 10, 30]), [1, 0, 1])


def test_fill_keeps_the_bits_of_the_value():
    for pattern in (0x7FA00001, 0xFFC00000, 0x80000000, 0x3FC00000):  # signalling NaN, NaN, -0.0, 1.5
        value = np.array([pattern], np.uint32).view(F32)[0]
        got = kf.fill(value, shape=(2, 3))
        assert (got.view(np.uint32) == pattern).all()


def test_factor_for_size_lands_on_every_size():
    import math
    for length in range(1, 301):
        for wanted in range(1, 301):
            f = kf.factor_for_size(length, wanted)
            assert math.trunc(length * f + 1e-7) == wanted, (length, wanted, f)
            # The tool's kelvorResizeFactor keeps the quotient wherever it lands (every size here):
            # the same factor, so the same pixels.
            assert f == wanted / length, (length, wanted, f)
    for length, wanted in [(1411, 1000), (2**24, 1), (1, 2**24), (2**24 - 1, 2**24), (16777213, 9999991)]:
        assert math.trunc(length * kf.factor_for_size(length, wanted) + 1e-7) == wanted


def test_resize_by_size_writes_every_pixel():
    src = np.full((37, 1411), 7, np.uint8)
    out = kf.resize(src, size=(1000, 23), method="nearest")
    assert out.shape == (23, 1000) and (out == 7).all()
