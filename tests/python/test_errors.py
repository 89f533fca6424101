"""Statuses as exceptions and warnings."""
import warnings

import numpy as np
import pytest

import kelvorfuncs as kf
from kelvorfuncs import errors

U8, I16, F32 = np.uint8, np.int16, np.float32


@pytest.mark.parametrize("status, cls, builtin", [
    (-6, kf.SizeError, ValueError), (-7, kf.RangeError, ValueError), (-8, kf.NullPointerError, ValueError),
    (-9, kf.OutOfMemoryError, MemoryError), (-10, kf.DivideByZeroError, ZeroDivisionError),
    (-14, kf.StepError, ValueError), (-22, kf.InterpolationError, ValueError),
    (-23, kf.ResizeFactorError, ValueError), (-51, kf.DivisorError, ZeroDivisionError),
    (-107, kf.HistogramLevelsError, ValueError),
])
def test_every_error_status_has_its_class(status, cls, builtin):
    with pytest.raises(cls) as info:
        errors.check(status, "nuqiExample")
    e = info.value
    assert isinstance(e, kf.Error) and isinstance(e, builtin)
    assert e.status == status and e.name == errors.STATUS_NAMES[status] and e.export == "nuqiExample"
    assert e.name in str(e) and "nuqiExample" in str(e)


def test_an_unknown_negative_status_is_still_an_error():
    with pytest.raises(kf.Error) as info:
        errors.check(-99, "nuqiExample")
    assert info.value.status == -99 and info.value.name == "StatusUnknown(-99)"


# Statuses the library returns for arguments the package passes on to it.
LIBRARY_ERRORS = [
    (lambda: kf.copy(np.zeros((0, 4), U8)), kf.SizeError),
    (lambda: kf.count_in_range(np.zeros((2, 2), U8), 200, 100), kf.RangeError),
    (lambda: kf.div(np.ones((2, 2), I16), 0), kf.DivideByZeroError),
    (lambda: kf.filter(np.ones((3, 3), U8), [[1]], divisor=0), kf.DivisorError),
    (lambda: kf.filter(np.ones((3, 3), I16), [[1]], divisor=0), kf.DivisorError),
    (lambda: kf.histogram_range(np.zeros((2, 2), I16), [5]), kf.HistogramLevelsError),
    (lambda: kf.histogram_range(np.zeros((2, 2), I16), []), kf.HistogramLevelsError),
    (lambda: kf.resize(np.zeros((4, 4), U8), factors=(2, 2), method=3), kf.InterpolationError),
    (lambda: kf.resize(np.zeros((4, 4), U8), factors=(0.5, 1.0), method="super"), kf.InterpolationError),
    (lambda: kf.resize(np.zeros((4, 4), U8), size=(2, 2), factors=(0.0, 1.0)), kf.ResizeFactorError),
    (lambda: kf.resize(np.zeros((4, 4), U8), size=(2, 2), factors=(float("nan"), 1.0)), kf.ResizeFactorError),
    (lambda: kf.resize(np.zeros((4, 4), U8), size=(2, 2), roi=(-1, 0, 2, 2)), kf.SizeError),
]


@pytest.mark.parametrize("call, cls", LIBRARY_ERRORS)
def test_library_errors_raise_and_write_nothing(call, cls):
    with pytest.raises(cls):
        call()


def test_a_failed_call_writes_nothing_into_out():
    out = np.full((3, 3), 4, U8)
    with pytest.raises(kf.DivisorError):
        kf.filter(np.ones((3, 3), U8), [[1]], divisor=0, out=out)
    assert (out == 4).all()
    # In-place exports work on a copy of a, which reaches out only when the library succeeds.
    out = np.full((2, 2), 9, I16)
    with pytest.raises(ZeroDivisionError):
        kf.div(np.ones((2, 2), I16), 0, out=out)
    assert (out == 9).all()


def test_divide_by_zero_warning_returns_the_result():
    a, b = np.ones((2, 2), F32), np.zeros((2, 2), F32)
    with pytest.warns(kf.StatusWarning) as record:
        got = kf.div(a, b)
    assert (got == np.inf).all()
    w = record[0].message
    assert w.status == 6 and w.name == "StatusDivideByZeroWarning" and w.export == "nuqiDiv_32f_C1IR"


def test_zero_quantizer_step_warns_and_returns_the_table():
    raw = np.ones(64, U8)
    raw[5] = 0  # zigzag position 5 is natural index 2
    with pytest.warns(kf.StatusWarning) as record:
        table = kf.quant_fwd_table(raw)
    assert record[0].message.status == 6
    assert table[0, 2] == 65535 and table[0, 0] == 32768


def test_no_operation_returns_zeros_or_out_unchanged():
    src = np.arange(16, dtype=U8).reshape(4, 4)
    with pytest.warns(kf.StatusWarning) as record:
        got = kf.resize(src, size=(3, 2), roi=(4, 0, 2, 2))
    assert record[0].message.name == "StatusNoOperation" and record[0].message.status == 1
    assert got.shape == (2, 3) and (got == 0).all()
    out = np.full((1, 1), 7, U8)
    with pytest.warns(kf.StatusWarning):
        assert kf.resize(src, factors=(0.5, 0.5), method="super", roi=(0, 4, 2, 2), out=out) is out
    assert (out == 7).all()


def test_warnings_can_be_made_errors():
    with warnings.catch_warnings():
        warnings.simplefilter("error", kf.StatusWarning)
        with pytest.raises(kf.StatusWarning):
            kf.div(np.ones((1, 1), F32), np.zeros((1, 1), F32))
