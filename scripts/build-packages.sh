#!/bin/sh
# Builds the release artifacts of some targets from their usual build folders (reusing what an
# earlier build made there), each into <folder>/packages/:
#   native   build/           Debian packages for amd64    (libkelvorfuncs1, libkelvorfuncs-dev,
#   i686     build-x-i686/    Debian packages for i386      kelvor-tools; CPack, see
#   aarch64  build-x-aarch64/ Debian packages for arm64     packaging/packaging.cmake)
#   win32    build-x-win32/   kelvorfuncs-<version>-win32.zip (packaging/windows.cmake)
#   win64    build-x-win64/   kelvorfuncs-<version>-win64.zip
# The Linux folders are configured for the prefix /usr (the packages' layout; the test suite of
# the folder is unaffected). Usage: scripts/build-packages.sh [native] [i686] [aarch64] [win32] [win64]
set -eu
cd "$(dirname "$0")/.."
targets=${*:-native i686 aarch64 win32 win64}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
# A step's output goes to <folder>/packages.log, printed when the step fails.
quiet() {
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "failed: $* (log: $log)" >&2
    exit 1
  fi
}
for t in $targets; do
  case $t in
    native) dir=build toolchain="" ;;
    i686) dir=build-x-i686 toolchain=linux-i686.cmake triplet=i386-linux-gnu ;;
    aarch64) dir=build-x-aarch64 toolchain=linux-aarch64.cmake triplet=aarch64-linux-gnu ;;
    win32) dir=build-x-win32 toolchain=mingw-i686.cmake ;;
    win64) dir=build-x-win64 toolchain=mingw-x86_64.cmake ;;
    *) echo "unknown target '$t' (expected native, i686, aarch64, win32 or win64)" >&2; exit 2 ;;
  esac
  set --
  [ -n "$toolchain" ] && set -- -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$toolchain"
  case $t in win*) ;; *) set -- "$@" -DCMAKE_INSTALL_PREFIX=/usr ;; esac
  # GNUInstallDirs picks the multiarch folder (lib/<triplet>) for prefix /usr only in a native
  # build; a cross build is told.
  case $t in i686|aarch64) set -- "$@" -DCMAKE_INSTALL_LIBDIR="lib/$triplet" ;; esac
  echo "== packages of $t ($dir)"
  mkdir -p "$dir"
  log=$dir/packages.log
  : >"$log"
  quiet cmake -S . -B "$dir" "$@"
  quiet cmake --build "$dir" -j "$jobs"
  quiet cmake --build "$dir" --target docs
  rm -rf "$dir/packages"
  case $t in
    win*) quiet cmake --build "$dir" --target windows_zip ;;
    *) quiet cpack --config "$dir/CPackConfig.cmake" ;;
  esac
  ls "$dir"/packages/*.deb "$dir"/packages/*.zip 2>/dev/null || true
done
