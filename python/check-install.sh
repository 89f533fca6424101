#!/bin/sh
# Builds the wheel with Debian's python3-build and installs the package into fresh virtual
# environments, as a user would, with nothing downloaded:
#   1. python3 -m build --no-isolation --wheel, then pip install --no-index of the wheel;
#   2. pip install --no-index --no-build-isolation of the source tree.
# Each environment is made with --system-site-packages (for Debian's numpy) and must import the
# package from its own site-packages with the version and metadata of the CMake project.
# Usage: python/check-install.sh WORK-FOLDER [VERSION]   (exit 77: a Debian package is missing)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:?usage: python/check-install.sh WORK-FOLDER [VERSION]}
version=${2:-$(sed -n 's/^project(kelvorfuncs VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")}
python=/usr/bin/python3
for module in build venv pip setuptools wheel numpy pybind11; do
  if ! $python -c "import $module" 2>/dev/null; then
    echo "SKIPPED: $python has no $module (Debian: scripts/install-deps.sh python3-build python3-venv python3-pip python3-setuptools python3-wheel python3-pybind11)"
    exit 77
  fi
done
rm -rf "$work/dist" "$work/venv-wheel" "$work/venv-source"
mkdir -p "$work"
export KELVORFUNCS_BUILD_DIR="$work/cmake"
# Keep pip from asking any index.
export PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_CACHE_DIR=1

check() {  # check VENV: the installed package, run from a folder with no package in it
  (cd "$work" && "$1/bin/python" - "$version" "$1" <<'PY'
import importlib.metadata, os, sys
import numpy as np
import kelvorfuncs as kf
version, venv = sys.argv[1], sys.argv[2]
here = os.path.dirname(kf.__file__)
assert os.path.realpath(here).startswith(os.path.realpath(venv)), f"imported {here}, not from {venv}"
assert kf.__version__ == version, (kf.__version__, version)
assert importlib.metadata.version("kelvorfuncs") == version
assert os.path.dirname(kf.library_path) == here, kf.library_path
for name in ("py.typed", kf._library.LIBRARY_NAME):
    assert os.path.exists(os.path.join(here, name)), name
a = np.arange(64, dtype=np.uint8).reshape(8, 8)
assert (kf.threshold_lt(a, 10) == np.maximum(a, 10)).all()
assert kf.dct_quant_fwd_blocks(a, kf.quant_fwd_table(np.ones(64, np.uint8))).shape == (1, 1, 8, 8)
print(f"kelvorfuncs {kf.__version__} from {here}")
PY
  )
}

echo "== wheel"
$python -m build --no-isolation --wheel --outdir "$work/dist" "$root" >"$work/build-wheel.log" 2>&1 ||
  { tail -20 "$work/build-wheel.log"; exit 1; }
wheel=$(ls "$work"/dist/kelvorfuncs-"$version"-*.whl)
$python -m venv --system-site-packages "$work/venv-wheel"
"$work/venv-wheel/bin/python" -m pip install -q "$wheel"
check "$work/venv-wheel"

echo "== pip install of the source tree"
$python -m venv --system-site-packages "$work/venv-source"
"$work/venv-source/bin/python" -m pip install -q --no-build-isolation "$root" >"$work/pip-source.log" 2>&1 ||
  { tail -20 "$work/pip-source.log"; exit 1; }
check "$work/venv-source"
