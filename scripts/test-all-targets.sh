#!/bin/sh
# Installs what the three targets need from Debian's packages, then builds the library and runs
# the whole test suite for each of them:
#   native  Linux x86_64, through scripts/test.sh (build/)
#   i686    Linux 32-bit x86, -m32 with the multilib compiler (build-x-i686/)
#   win32   kelvorfuncs.dll for 32-bit Windows with mingw-w64, tests under Wine (build-x-win32/)
# Usage: scripts/test-all-targets.sh [native] [i686] [win32]    (no argument: all three)
# Works as root or, through sudo, as another user.
set -eu
cd "$(dirname "$0")/.."

targets=${*:-native i686 win32}
jobs=$(nproc 2>/dev/null || echo 2)
# Every test gets a limit: a test that waits for input (a message box under a display, say)
# fails instead of blocking the run. Tests that set their own limit keep it.
timeout=300
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi

packages=""
for t in $targets; do
  case $t in
    native) ;;
    i686) packages="$packages g++-multilib libgtest-dev:i386" ;;
    win32) packages="$packages g++-mingw-w64-i686-posix mingw-w64-i686-dev googletest wine wine32:i386" ;;
    *) echo "unknown target '$t' (expected native, i686 or win32)" >&2; exit 2 ;;
  esac
done
# The 32-bit packages come from Debian's i386 architecture. install-deps.sh refreshes the
# package lists whenever something is missing, which it is right after the architecture is added.
if [ -n "$packages" ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "adding the i386 architecture"
  $sudo dpkg --add-architecture i386
fi
# shellcheck disable=SC2086
scripts/install-deps.sh $packages

cross_build() {  # folder, toolchain file
  cmake -S . -B "$1" -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$2" >/dev/null
  cmake --build "$1" -j "$jobs"
}

run_suite() {  # folder
  ctest --test-dir "$1" -j "$jobs" --timeout "$timeout" --output-on-failure
}

stop_wine() {
  if [ -n "${wine_root:-}" ] && [ -d "$wine_root" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    rm -rf "$wine_root"
  fi
  wine_root=""
}

# Wine without a display, in a folder of its own that nothing else uses or keeps: the prefix,
# and (through TMPDIR) the server's socket folder. One persistent server for the whole run,
# warmed up by creating the prefix, so the test programs do not each pay for starting it;
# stopped and removed when the (sub)shell that started it ends, whatever happens.
start_wine() {
  wine_root=$(mktemp -d "${TMPDIR:-/tmp}/kelvorfuncs-wine.XXXXXX")
  trap stop_wine EXIT
  trap 'exit 130' INT TERM
  mkdir "$wine_root/prefix" "$wine_root/tmp"
  export WINEPREFIX="$wine_root/prefix" TMPDIR="$wine_root/tmp"
  export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  wineserver -p
  timeout "$timeout" wineboot -i >/dev/null 2>&1
}

for t in $targets; do
  echo "== $t"
  case $t in
    native)
      scripts/test.sh
      ;;
    i686)
      cross_build build-x-i686 linux-i686.cmake
      run_suite build-x-i686
      ;;
    win32)
      cross_build build-x-win32 mingw-i686.cmake
      (start_wine; run_suite build-x-win32)
      ;;
  esac
done
echo "all targets passed: $targets"
