"""How arrays reach the library: strided views without copies, out= in place, and every refusal."""
import numpy as np
import pytest

import kelvorfuncs as kf

U8, I16, U16, F32 = np.uint8, np.int16, np.uint16, np.float32


def test_row_strided_views_are_used_in_place():
    base = np.arange(20 * 30, dtype=np.int64).astype(U8).reshape(20, 30)
    view = base[2:17:3, 5:26]  # every third row: row stride 90 bytes
    np.testing.assert_array_equal(kf.threshold_gt(view, 100), np.minimum(view, 100))
    out_base = np.zeros((10, 40), U8)
    out = out_base[::2, 3:24]
    assert kf.copy(view, out=out) is out
    np.testing.assert_array_equal(out_base[::2, 3:24], view)
    assert (out_base[1::2] == 0).all() and (out_base[:, :3] == 0).all()  # nothing outside out


def test_in_place_on_a_view():
    base = np.full((6, 8), 7, I16)
    view = base[1:5, 2:6]
    assert kf.threshold_lt(view, 9, out=view) is view
    assert (base[1:5, 2:6] == 9).all() and (base[0] == 7).all() and (base[:, :2] == 7).all()
    assert kf.add(view, 1, out=view) is view and (base[1:5, 2:6] == 10).all()


def test_a_result_does_not_change_the_inputs():
    a, b = np.full((2, 3), 5, I16), np.full((2, 3), 2, I16)
    kf.sub(a, b), kf.add(a, b), kf.mul(a, 3), kf.absolute(-a), kf.threshold_lt(a, 9)
    assert (a == 5).all() and (b == 2).all()


def test_out_may_be_the_second_operand():
    a, b = np.full((2, 3), 5, I16), np.full((2, 3), 2, I16)
    assert kf.sub(a, b, out=b) is b and (b == 3).all()
    b[...] = 2
    assert kf.add(a, b, out=b) is b and (b == 7).all()
    fa, fb = np.full((2, 2), 3, F32), np.full((2, 2), 2, F32)
    assert kf.div(fa, fb, out=fb) is fb and (fb == 1.5).all()


def test_one_row_with_any_stride():
    a = np.arange(10, dtype=U8).reshape(10, 1).T  # one row, column stride 1
    assert kf.max_value(a) == 9
    col = np.arange(10, dtype=U8).reshape(10, 1)  # one column, row stride 1
    assert kf.max_value(col) == 9


def test_aligned_images_work_as_arrays():
    a = kf.empty_aligned((9, 13), F32)
    kf.fill(2.0, out=a)
    b = kf.empty_aligned((9, 13), F32)
    kf.fill(4.0, out=b)
    assert a.strides[0] == 64 and (kf.div(a, b) == 0.5).all()
    c3 = kf.empty_aligned((4, 11, 3), U8)
    c3[...] = (1, 2, 3)
    assert c3.strides == (64, 3, 1) and (kf.copy_channel(c3, 2) == 3).all()


# (function, arguments with a wrong dtype)
DTYPE_ERRORS = [
    (kf.copy, (np.zeros((2, 2), I16),)),
    (kf.copy_channel, (np.zeros((2, 2, 3), I16), 0)),
    (kf.replicate_border, (np.zeros((2, 2), F32), 1)),
    (kf.add, (np.zeros((2, 2), U8), np.zeros((2, 2), U8))),
    (kf.add, (np.zeros((2, 2), I16), np.zeros((2, 2), U8))),
    (kf.add, (np.zeros((2, 2), F32), 1)),
    (kf.sub, (np.zeros((2, 2), F32), np.zeros((2, 2), F32))),
    (kf.mul, (np.zeros((2, 2), F32), 2)),
    (kf.div, (np.zeros((2, 2), I16), np.zeros((2, 2), I16))),
    (kf.div, (np.zeros((2, 2), F32), 2)),
    (kf.convert, (np.zeros((2, 2), U16), I16)),
    (kf.convert, (np.zeros((2, 2), U8), F32)),
    (kf.threshold_lt, (np.zeros((2, 2), F32), 0)),
    (kf.threshold_gt, (np.zeros((2, 2), I16), 0)),
    (kf.absolute, (np.zeros((2, 2), U8),)),
    (kf.min_max, (np.zeros((2, 2), I16),)),
    (kf.min_value, (np.zeros((2, 2), F32),)),
    (kf.max_value, (np.zeros((2, 2), U16),)),
    (kf.count_in_range, (np.zeros((2, 2), I16), 0, 1)),
    (kf.histogram_range, (np.zeros((2, 2), U8), [0, 1])),
    (kf.filter, (np.zeros((4, 4), F32), [[1]])),
    (kf.filter, (np.zeros((4, 4), U8), [[1.5]])),
    (kf.resize, (np.zeros((4, 4), I16), (2, 2))),
    (kf.quant_fwd_raw_table, (np.zeros(64, I16), 50)),
    (kf.quant_fwd_table, (np.zeros(64, U16),)),
    (kf.quant_inv_table, (np.zeros(64, I16),)),
    (kf.dct_quant_fwd_blocks, (np.zeros((8, 8), I16), np.ones(64, U16))),
    (kf.dct_quant_fwd_blocks, (np.zeros((8, 8), U8), np.ones(64, I16))),
    (kf.dct_quant_inv_blocks, (np.zeros((1, 1, 8, 8), U8), np.ones(64, U16))),
    (kf.empty_aligned, ((2, 2), U16)),
]


@pytest.mark.parametrize("fn, args", DTYPE_ERRORS, ids=lambda v: getattr(v, "__name__", None))
def test_wrong_dtypes_are_refused(fn, args):
    with pytest.raises(TypeError, match="dtype|no conversion|integer|no allocator"):
        fn(*args)


@pytest.mark.parametrize("bad", [np.zeros(4, U8), np.zeros((2, 2, 2), U8), np.zeros((), U8)], ids=["1-D", "3-D", "0-D"])
def test_arrays_that_are_not_2d_are_refused(bad):
    for fn in (kf.copy, kf.min_max, kf.threshold_gt):
        args = (bad,) if fn is not kf.threshold_gt else (bad, 1)
        with pytest.raises(TypeError, match="2-D"):
            fn(*args)


def test_three_channel_copy_needs_three_channels():
    with pytest.raises(TypeError, match="3"):
        kf.copy_channel(np.zeros((2, 2), U8), 0)
    with pytest.raises(TypeError, match="3"):
        kf.copy_channel(np.zeros((2, 2, 4), U8), 0)
    with pytest.raises(ValueError, match="0..2"):
        kf.copy_channel(np.zeros((2, 2, 3), U8), 3)


def test_negative_strides_are_refused():
    a = np.zeros((3, 4), U8)
    for view in (a[::-1], a[:, ::-1]):
        with pytest.raises(ValueError, match="negative strides"):
            kf.copy(view)


def test_column_strides_must_be_the_element_size():
    a = np.zeros((3, 8), I16)
    with pytest.raises(ValueError, match="column stride"):
        kf.absolute(a[:, ::2])
    with pytest.raises(ValueError, match="column stride"):
        kf.copy(np.zeros((4, 3), U8).T)
    with pytest.raises(ValueError, match="channel stride"):
        kf.copy_channel(np.zeros((2, 2, 6), U8)[:, :, ::2], 0)


def test_broadcast_rows_are_refused():
    with pytest.raises(ValueError, match="broadcast"):
        kf.copy(np.broadcast_to(np.zeros((1, 5), U8), (3, 5)))


def test_odd_row_strides_are_refused_where_rows_move_in_elements():
    buf = np.zeros(7 * 5 + 2, U8)
    odd = np.ndarray((5, 3), I16, buffer=buf, strides=(7, 2))
    for call in (lambda: kf.absolute(odd, out=odd), lambda: kf.threshold_lt(odd, 0, out=odd),
                 lambda: kf.filter(odd, [[1]])):
        with pytest.raises(ValueError, match="multiple of 2"):
            call()
    odd[...] = [[-1, 2, -3]] * 5
    # A new result is a fresh array: the odd source is only copied.
    np.testing.assert_array_equal(kf.absolute(odd), [[1, 2, 3]] * 5)
    np.testing.assert_array_equal(kf.convert(odd, U8), [[0, 2, 0]] * 5)  # byte steps: any stride works


def test_non_native_byte_order_is_refused():
    swapped = np.zeros((2, 2), np.dtype(I16).newbyteorder())
    for call in (lambda: kf.absolute(swapped), lambda: kf.convert(swapped, U8),
                 lambda: kf.add(np.zeros((2, 2), I16), np.zeros((2, 2), I16), out=swapped)):
        with pytest.raises(ValueError, match="byte order"):
            call()


def test_read_only_out_is_refused():
    ro = np.zeros((2, 2), I16)
    ro.flags.writeable = False
    a = np.ones((2, 2), I16)
    for call in (lambda: kf.add(a, a, out=ro), lambda: kf.sub(a, a, out=ro), lambda: kf.absolute(a, out=ro),
                 lambda: kf.convert(np.zeros((2, 2), U8), I16, out=ro), lambda: kf.absolute(ro, out=ro)):
        with pytest.raises(ValueError, match="read-only"):
            call()
    assert (ro == 0).all()


def test_out_of_the_wrong_shape_or_dtype_is_refused():
    a = np.zeros((2, 3), U8)
    with pytest.raises(ValueError, match="shape"):
        kf.copy(a, out=np.zeros((3, 2), U8))
    with pytest.raises(TypeError, match="dtype"):
        kf.copy(a, out=np.zeros((2, 3), I16))
    with pytest.raises(TypeError, match="numpy array"):
        kf.copy([[1, 2]])


def test_values_outside_the_element_type_are_refused():
    a = np.zeros((2, 2), I16)
    with pytest.raises(ValueError, match="-32768..32767"):
        kf.add(a, 40000)
    with pytest.raises(ValueError, match="0..255"):
        kf.threshold_gt(np.zeros((2, 2), U8), 256)
    with pytest.raises(TypeError, match="integer"):
        kf.add(a, 1.5)
    with pytest.raises(ValueError, match="int32"):
        kf.histogram_range(a, [0, 2**31])
