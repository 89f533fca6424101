"""The order in which the package looks for the shared library: $KELVORFUNCS_LIBRARY, a copy
next to the package, the system loader."""
import os
import shutil
import subprocess
import sys

import kelvorfuncs as kf

PACKAGE = os.path.dirname(kf.__file__)


def import_in(env_changes, path):
    env = {k: v for k, v in os.environ.items() if k not in ("KELVORFUNCS_LIBRARY", "LD_LIBRARY_PATH")}
    env.update(env_changes)
    env["PYTHONDONTWRITEBYTECODE"] = "1"
    code = f"import sys; sys.path.insert(0, {path!r}); import kelvorfuncs; print(kelvorfuncs.library_path)"
    return subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True)


def packaged_copy(tmp_path, with_library):
    root = tmp_path / "site"
    shutil.copytree(PACKAGE, root / "kelvorfuncs", ignore=shutil.ignore_patterns("__pycache__", kf._library.LIBRARY_NAME))
    if with_library:
        shutil.copy(kf.library_path, root / "kelvorfuncs" / kf._library.LIBRARY_NAME)
    return root


def test_the_environment_variable_comes_first(tmp_path):
    root = packaged_copy(tmp_path, with_library=True)
    r = import_in({"KELVORFUNCS_LIBRARY": kf.library_path}, str(root))
    assert r.returncode == 0, r.stderr
    assert r.stdout.strip() == kf.library_path


def test_a_variable_naming_no_library_fails_without_trying_further(tmp_path):
    root = packaged_copy(tmp_path, with_library=True)
    r = import_in({"KELVORFUNCS_LIBRARY": str(tmp_path / "missing.so")}, str(root))
    assert r.returncode != 0
    assert "KELVORFUNCS_LIBRARY" in r.stderr and "missing.so" in r.stderr


def test_the_copy_next_to_the_package_comes_next(tmp_path):
    root = packaged_copy(tmp_path, with_library=True)
    r = import_in({}, str(root))
    assert r.returncode == 0, r.stderr
    assert r.stdout.strip() == str(root / "kelvorfuncs" / kf._library.LIBRARY_NAME)


def test_then_the_system_loader(tmp_path):
    root = packaged_copy(tmp_path, with_library=False)
    # The loader finds the library through LD_LIBRARY_PATH here (on an installed system:
    # through its cache); without it, the message lists every place tried.
    found = import_in({"LD_LIBRARY_PATH": os.path.dirname(kf.library_path)}, str(root))
    assert found.returncode == 0, found.stderr
    assert found.stdout.strip() == kf._library.LIBRARY_NAME
    lost = import_in({"LD_LIBRARY_PATH": str(tmp_path)}, str(root))
    if lost.returncode != 0:  # unless the system has one installed
        assert "next to the package" in lost.stderr and "system loader" in lost.stderr
