"""Runs the Python package's tests with pytest; exits 77 (a skip for CTest) when numpy or
pytest is missing. The package is taken from python/ of this checkout, the library from
$KELVORFUNCS_LIBRARY."""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
missing = []
for module in ("numpy", "pytest"):
    try:
        __import__(module)
    except ImportError:
        missing.append(module)
if missing:
    print(f"SKIPPED: {sys.executable} has no {' and no '.join(missing)} "
          "(Debian: apt-get install python3-numpy python3-pytest)")
    sys.exit(77)

import pytest  # noqa: E402

sys.exit(pytest.main([here, "-q", "-p", "no:cacheprovider", "-W", "error::pytest.PytestUnraisableExceptionWarning"]))
