#!/bin/sh
# Installs what the five targets need from Debian's packages, then builds the library and runs
# the whole test suite for each of them:
#   native   Linux x86_64, through scripts/test.sh (build/)
#   i686     Linux 32-bit x86, -m32 with the multilib compiler (build-x-i686/)
#   win32    kelvorfuncs.dll for 32-bit Windows with mingw-w64, tests under Wine (build-x-win32/)
#   win64    kelvorfuncs.dll for 64-bit Windows with mingw-w64, tests under Wine (build-x-win64/)
#   aarch64  Linux 64-bit ARM with the cross compiler, tests under qemu-user (build-x-aarch64/)
# Usage: scripts/test-all-targets.sh [native] [i686] [win32] [win64] [aarch64]   (no argument: all)
# Works as root or, through sudo, as another user. JOBS=n limits the parallel builds and tests.
set -eu
cd "$(dirname "$0")/.."

targets=${*:-native i686 win32 win64 aarch64}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
# Every test gets a limit: a test that waits for input (a message box under a display, say)
# fails instead of blocking the run. Tests that set their own limit keep it.
timeout=300
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi

# The multilib compiler is asked for by its version (g++-12-multilib, say): the unversioned
# g++-multilib pulls in gcc-multilib, which Debian's cross compilers conflict with, so installing
# it would remove the aarch64 compiler (and installing that would remove it).
command -v gcc >/dev/null 2>&1 || scripts/install-deps.sh
gcc_major=$(gcc -dumpversion | cut -d. -f1)

packages=""
need_i386=0
# The import library for Microsoft's linker is made by llvm-dlltool and linked in a test by
# lld-link, from an object compiled by clang in its MSVC mode (packaging/windows.cmake).
windows_link="llvm clang lld"
for t in $targets; do
  case $t in
    native) ;;
    i686) packages="$packages g++-$gcc_major-multilib libgtest-dev:i386"; need_i386=1 ;;
    win32) packages="$packages g++-mingw-w64-i686-posix mingw-w64-i686-dev googletest wine wine32:i386 $windows_link"; need_i386=1 ;;
    win64) packages="$packages g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev googletest wine wine64 $windows_link" ;;
    aarch64) packages="$packages g++-aarch64-linux-gnu qemu-user googletest" ;;
    *) echo "unknown target '$t' (expected native, i686, win32, win64 or aarch64)" >&2; exit 2 ;;
  esac
done
# The 32-bit packages come from Debian's i386 architecture. install-deps.sh refreshes the
# package lists whenever something is missing, which it is right after the architecture is added.
if [ "$need_i386" = 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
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
# The prefix is of the target's width (win32 or win64): a 32-bit prefix cannot run 64-bit programs.
start_wine() {  # win32 | win64
  wine_root=$(mktemp -d "${TMPDIR:-/tmp}/kelvorfuncs-wine.XXXXXX")
  trap stop_wine EXIT
  trap 'exit 130' INT TERM
  mkdir "$wine_root/prefix" "$wine_root/tmp"
  export WINEPREFIX="$wine_root/prefix" TMPDIR="$wine_root/tmp"
  export WINEARCH="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  wineserver -p
  timeout "$timeout" wineboot -i >/dev/null 2>&1
}

for t in $targets; do
  echo "== $t"
  started=$(date +%s)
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
      (start_wine win32; run_suite build-x-win32)
      ;;
    win64)
      cross_build build-x-win64 mingw-x86_64.cmake
      (start_wine win64; run_suite build-x-win64)
      ;;
    aarch64)
      cross_build build-x-aarch64 linux-aarch64.cmake
      run_suite build-x-aarch64
      ;;
  esac
  echo "== $t passed in $(($(date +%s) - started)) s"
done
echo "all targets passed: $targets"
