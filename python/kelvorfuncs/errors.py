"""Status codes and the exception and warning classes they map to.

Every library call returns a status: 0 is success, a negative value an error (nothing was
written, with the one exception of ``histogram_range`` under memory failure), a positive value a
warning (the work was done, a condition is reported).

Errors raise a subclass of :class:`Error`:

======================================  ===============================  ==================
status                                  class                            also a
======================================  ===============================  ==================
StatusSizeError (-6)                    SizeError                        ValueError
StatusRangeError (-7)                   RangeError                       ValueError
StatusNullPointerError (-8)             NullPointerError                 ValueError
StatusMemoryError (-9)                  OutOfMemoryError                 MemoryError
StatusDivideByZeroError (-10)           DivideByZeroError                ZeroDivisionError
StatusStepError (-14)                   StepError                        ValueError
StatusInterpolationError (-22)          InterpolationError               ValueError
StatusResizeFactorError (-23)           ResizeFactorError                ValueError
StatusDivisorError (-51)                DivisorError                     ZeroDivisionError
StatusHistogramLevelsError (-107)       HistogramLevelsError             ValueError
======================================  ===============================  ==================

Warnings (StatusNoOperation 1, StatusDivideByZeroWarning 6) issue a :class:`StatusWarning`
through :mod:`warnings` and the function still returns its result.

Arguments that the Python layer refuses before any call (wrong dtype, wrong number of
dimensions, negative or unsupported strides, non-native byte order, a read-only ``out``, shapes
that do not match) raise plain ``TypeError`` (wrong type, dtype or dimensions) or ``ValueError``
(everything else), never :class:`Error`, which always carries a library status.
"""
import os
import sys
import warnings

_PACKAGE_DIR = os.path.dirname(os.path.abspath(__file__))

STATUS_NAMES = {
    0: "StatusOk",
    1: "StatusNoOperation",
    6: "StatusDivideByZeroWarning",
    -6: "StatusSizeError",
    -7: "StatusRangeError",
    -8: "StatusNullPointerError",
    -9: "StatusMemoryError",
    -10: "StatusDivideByZeroError",
    -14: "StatusStepError",
    -22: "StatusInterpolationError",
    -23: "StatusResizeFactorError",
    -51: "StatusDivisorError",
    -107: "StatusHistogramLevelsError",
}


def status_name(status):
    """The library's name of a status code ("StatusUnknown(n)" for a value it never returns)."""
    return STATUS_NAMES.get(status, f"StatusUnknown({status})")


class Error(Exception):
    """A negative status returned by the library. ``.status`` is the code, ``.name`` its name,
    ``.export`` the library function that returned it."""

    def __init__(self, status, export=""):
        self.status = status
        self.name = status_name(status)
        self.export = export
        where = f"{export}: " if export else ""
        super().__init__(f"{where}{self.name} ({status})")


class SizeError(Error, ValueError):
    """A width, height, count or border is below its minimum, or a region does not fit."""


class RangeError(Error, ValueError):
    """A lower bound above the upper bound."""


class NullPointerError(Error, ValueError):
    """A required pointer was null."""


class StepError(Error, ValueError):
    """A row step was zero or negative."""


class OutOfMemoryError(Error, MemoryError):
    """A scratch allocation of the library failed."""


class DivideByZeroError(Error, ZeroDivisionError):
    """The constant divisor was zero."""


class DivisorError(Error, ZeroDivisionError):
    """The filter divisor was zero."""


class InterpolationError(Error, ValueError):
    """The resize method is not one the chosen path supports."""


class ResizeFactorError(Error, ValueError):
    """A resize factor was not greater than zero (NaN included)."""


class HistogramLevelsError(Error, ValueError):
    """Fewer than two histogram levels."""


class StatusWarning(UserWarning):
    """A positive status: the call completed and reports a condition. ``.status`` is the code,
    ``.name`` its name, ``.export`` the library function."""

    def __init__(self, status, export=""):
        self.status = status
        self.name = status_name(status)
        self.export = export
        where = f"{export}: " if export else ""
        super().__init__(f"{where}{self.name} ({status})")


ERROR_CLASSES = {
    -6: SizeError,
    -7: RangeError,
    -8: NullPointerError,
    -9: OutOfMemoryError,
    -10: DivideByZeroError,
    -14: StepError,
    -22: InterpolationError,
    -23: ResizeFactorError,
    -51: DivisorError,
    -107: HistogramLevelsError,
}


def _caller_level():
    """The warnings stacklevel of the first frame outside this package (the user's call)."""
    frame, level = sys._getframe(1), 1
    while frame is not None and os.path.dirname(os.path.abspath(frame.f_code.co_filename)) == _PACKAGE_DIR:
        frame, level = frame.f_back, level + 1
    return level


def check(status, export):
    """Raises the error of a negative status, warns on a positive one, returns the status."""
    if status == 0:
        return 0
    if status < 0:
        raise ERROR_CLASSES.get(status, Error)(status, export)
    warnings.warn(StatusWarning(status, export), stacklevel=_caller_level())
    return status
