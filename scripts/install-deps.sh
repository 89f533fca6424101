#!/bin/sh
# Installs, from Debian's packages, whatever of the build and test tools is missing.
# Usage: scripts/install-deps.sh [extra-package ...]
# (strace: the tool test that reads the system calls of an output, its syncs and names;
# abigail-tools: the check of the binary interface; libpng-dev: the tool's PNG input and output)
set -eu
packages="cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev doxygen python3-numpy python3-pytest strace abigail-tools libpng-dev $*"
native=$(dpkg --print-architecture)
# A name without an architecture means the native one; once the i386 architecture is added,
# plain "dpkg -s libgtest-dev" is ambiguous, so the native instance is asked for first
# (packages of architecture "all" answer only to the plain name).
installed() {
  case "$1" in
    *:*) dpkg -s "$1" >/dev/null 2>&1 ;;
    *) dpkg -s "$1:$native" >/dev/null 2>&1 || dpkg -s "$1" >/dev/null 2>&1 ;;
  esac
}
missing=""
for p in $packages; do
  installed "$p" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
