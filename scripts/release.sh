#!/bin/sh
# Builds every release artifact into dist/, with SHA256SUMS:
#   libkelvorfuncs1, libkelvorfuncs-dev, kelvor-tools   Debian packages for amd64, i386, arm64
#   kelvorfuncs-<version>-win32.zip, -win64.zip         the DLLs with both import libraries
#   kelvorfuncs-<version>-*.whl                         the Python package (when python/ has its
#                                                       pyproject.toml)
# Installs what it needs from Debian's packages (the cross tool chains as
# scripts/test-all-targets.sh does), builds in the usual folders (build/, build-x-*/) and reuses
# what they hold. The README's "Releases" section says how a user installs each artifact.
# Usage: scripts/release.sh
set -eu
cd "$(dirname "$0")/.."
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
command -v gcc >/dev/null 2>&1 || scripts/install-deps.sh
gcc_major=$(gcc -dumpversion | cut -d. -f1)
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
scripts/install-deps.sh "g++-$gcc_major-multilib" libgtest-dev:i386 g++-aarch64-linux-gnu \
  g++-mingw-w64-i686-posix mingw-w64-i686-dev g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev \
  googletest llvm clang lld file dpkg-dev

version=$(sed -n 's/^project(kelvorfuncs VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
scripts/build-packages.sh native i686 aarch64 win32 win64

rm -rf dist
mkdir dist
cp build/packages/*.deb build-x-i686/packages/*.deb build-x-aarch64/packages/*.deb dist/
cp build-x-win32/packages/*.zip build-x-win64/packages/*.zip dist/

if [ -f pyproject.toml ]; then
  echo "== Python wheel"
  scripts/install-deps.sh python3-build python3-setuptools python3-wheel
  rm -rf build-wheel
  /usr/bin/python3 -m build --no-isolation --wheel --outdir build-wheel . > build/wheel.log 2>&1 \
    || { tail -n 30 build/wheel.log >&2; echo "release: the wheel failed (log: build/wheel.log)" >&2; exit 1; }
  cp build-wheel/*.whl dist/
else
  echo "== Python wheel: skipped, there is no pyproject.toml at the project root yet"
fi

(cd dist && sha256sum -- * > SHA256SUMS)
echo "== dist/ (kelvorfuncs $version)"
(cd dist && ls -l -- *)
