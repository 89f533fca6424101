#!/bin/sh
# Installs, from Debian's packages, whatever of the build and test tools is missing.
# Usage: scripts/install-deps.sh [extra-package ...]
set -eu
packages="cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev $*"
missing=""
for p in $packages; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
