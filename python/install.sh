#!/bin/sh
# Builds the library and installs it, its header and the Python package kelvorfuncs for
# Debian's interpreter (/usr/bin/python3) into a prefix, then imports the package once.
# Usage: python/install.sh [prefix]      default prefix: /usr/local (sudo is used if needed);
#        JOBS=n sets the build jobs (default: every core)
# The package goes to <prefix>/lib/python3.X/dist-packages/kelvorfuncs with a copy of
# libkelvorfuncs.so.1 inside it; for /usr/local that folder is already on Debian's sys.path.
set -eu
cd "$(dirname "$0")/.."
prefix="${1:-/usr/local}"
scripts/install-deps.sh
cmake -S . -B build-install -DKELVOR_BUILD_TESTS=OFF -DKELVOR_PYTHON=/usr/bin/python3 >/dev/null
cmake --build build-install -j "${JOBS:-$(nproc 2>/dev/null || echo 2)}"
mkdir -p "$prefix" 2>/dev/null || true
if [ -w "$prefix" ]; then run=""; else run="sudo"; fi
$run cmake --install build-install --prefix "$prefix"
pydir=$(sed -n 's/^KELVOR_PYTHON_INSTALL_DIR:PATH=//p' build-install/CMakeCache.txt)
case "$pydir" in /*) ;; *) pydir="$prefix/$pydir" ;; esac
if /usr/bin/python3 -c "import sys; sys.exit(0 if '$pydir' in sys.path else 1)"; then
  /usr/bin/python3 -c "import kelvorfuncs; print('kelvorfuncs', kelvorfuncs.__version__, 'uses', kelvorfuncs.library_path)"
else
  PYTHONPATH="$pydir" /usr/bin/python3 -c "import kelvorfuncs; print('kelvorfuncs', kelvorfuncs.__version__, 'uses', kelvorfuncs.library_path)"
  echo "add $pydir to PYTHONPATH to import kelvorfuncs"
fi
