# The package from python/ of this checkout, unless KELVORFUNCS_PACKAGE_INSTALLED is set (then
# the installed one is tested).
import os
import sys

if not os.environ.get("KELVORFUNCS_PACKAGE_INSTALLED"):
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "python"))
