#!/bin/sh
# The Debian packages, as a user gets them:
#  1. makes the packages of build/ (amd64), build-x-i686/ (i386) and build-x-aarch64/ (arm64)
#     with scripts/build-packages.sh, reusing those builds;
#  2. lintian on all nine: no error may be reported;
#  3. dpkg-deb inspection of each: architecture, the library's SONAME link and machine, the files
#     each package must hold;
#  4. installs the amd64 packages with apt-get into a fresh Debian root (debootstrap, minbase),
#     builds and runs a consumer there through pkg-config and through find_package, runs the
#     tool, then purges the packages and checks that nothing of them is left.
# Needs root (debootstrap, chroot, mount). KELVOR_DEBIAN_MIRROR overrides the mirror, which is
# otherwise the one of the machine's own apt sources.
set -eu
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then echo "scripts/test-packages.sh: needs root (debootstrap, chroot)" >&2; exit 2; fi
scripts/install-deps.sh lintian debootstrap file
version=$(sed -n 's/^project(kelvorfuncs VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb_version=$version-1
major=${version%%.*}

scripts/build-packages.sh native i686 aarch64

echo "== lintian"
debs=$(ls build/packages/*.deb build-x-i686/packages/*.deb build-x-aarch64/packages/*.deb)
# shellcheck disable=SC2086
lintian --fail-on error --tag-display-limit 0 $debs

echo "== dpkg-deb inspection"
fail() { echo "package check: $*" >&2; exit 1; }
for arch_dir in amd64:build:x86_64-linux-gnu:X86-64 i386:build-x-i686:i386-linux-gnu:80386 \
                arm64:build-x-aarch64:aarch64-linux-gnu:AArch64; do
  IFS=: read -r arch dir triplet machine <<EOF2
$arch_dir
EOF2
  for p in libkelvorfuncs$major libkelvorfuncs-dev kelvor-tools; do
    deb=$dir/packages/${p}_${deb_version}_$arch.deb
    [ -f "$deb" ] || fail "$deb is missing"
    [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "$deb: not of architecture $arch"
    [ "$(dpkg-deb -f "$deb" Version)" = "$deb_version" ] || fail "$deb: not of version $deb_version"
    dpkg-deb -c "$deb" > "$deb.contents"
    grep -q " ./usr/share/doc/$p/copyright$" "$deb.contents" || fail "$deb: no copyright file"
  done
  lib=$dir/packages/libkelvorfuncs${major}_${deb_version}_$arch.deb
  dev=$dir/packages/libkelvorfuncs-dev_${deb_version}_$arch.deb
  tools=$dir/packages/kelvor-tools_${deb_version}_$arch.deb
  grep -q " ./usr/lib/$triplet/libkelvorfuncs.so.$major -> libkelvorfuncs.so.$version$" "$lib.contents" \
    || fail "$lib: no SONAME link in /usr/lib/$triplet"
  for f in "usr/include/kelvorfuncs.h" "usr/include/kelvorfuncs_version.h" \
           "usr/lib/$triplet/pkgconfig/kelvorfuncs.pc" "usr/lib/$triplet/cmake/kelvorfuncs/kelvorfuncsConfig.cmake" \
           "usr/share/doc/libkelvorfuncs-dev/html/index.html"; do
    grep -q " ./$f$" "$dev.contents" || fail "$dev: no $f"
  done
  grep -q " ./usr/lib/$triplet/libkelvorfuncs.so -> libkelvorfuncs.so.$major$" "$dev.contents" \
    || fail "$dev: no development link"
  for f in usr/bin/kelvor usr/share/man/man1/kelvor.1.gz; do
    grep -q " ./$f$" "$tools.contents" || fail "$tools: no $f"
  done
  # The library's machine and SONAME, read from the package's own copy.
  x=$(mktemp -d)
  dpkg-deb -x "$lib" "$x"
  readelf -h "$x/usr/lib/$triplet/libkelvorfuncs.so.$version" | grep -q "Machine:.*$machine" \
    || fail "$lib: the library is not for $machine"
  readelf -d "$x/usr/lib/$triplet/libkelvorfuncs.so.$version" | grep -q "SONAME.*\[libkelvorfuncs.so.$major\]" \
    || fail "$lib: wrong SONAME"
  rm -rf "$x" "$dir"/packages/*.contents
  echo "$arch: the three packages hold their files; libkelvorfuncs$major depends on $(dpkg-deb -f "$lib" Depends)"
done

echo "== installing the amd64 packages into a fresh Debian root"
mirror=${KELVOR_DEBIAN_MIRROR:-$(sed -n 's/^URIs: *\(.*\/debian\)$/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)}
[ -n "$mirror" ] || mirror=$(sed -n 's/^deb \(http[^ ]*\/debian\) .*/\1/p' /etc/apt/sources.list 2>/dev/null | head -n 1)
mirror=${mirror:-http://deb.debian.org/debian}
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
root=$(mktemp -d "${TMPDIR:-/tmp}/kelvorfuncs-root.XXXXXX")
mounted=""
cleanup() {
  for m in $mounted; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; done
  rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
# The machine's package cache serves what it already downloaded, for debootstrap and for apt.
cache=/var/cache/apt/archives
debootstrap --variant=minbase --cache-dir="$cache" "$suite" "$root/fs" "$mirror" > "$root/debootstrap.log" 2>&1 \
  || { tail -n 20 "$root/debootstrap.log" >&2; fail "debootstrap of $suite from $mirror failed"; }
mount -t proc proc "$root/fs/proc" && mounted="$root/fs/proc"
mount --bind "$cache" "$root/fs/var/cache/apt/archives" && mounted="$root/fs/var/cache/apt/archives $mounted"
mkdir -p "$root/fs/work"
cp build/packages/*_amd64.deb "$root/fs/work/"
cp -r tests/exports/consumer "$root/fs/work/consumer"
cat > "$root/fs/work/check.sh" <<EOF2
set -eu
cd /work
export DEBIAN_FRONTEND=noninteractive
# The root has no /dev/pts for dpkg's pseudo-terminal.
echo 'Dpkg::Use-Pty "0";' > /etc/apt/apt.conf.d/90kelvor-no-pty
apt-get install -y -qq --no-install-recommends ./libkelvorfuncs${major}_${deb_version}_amd64.deb \
  ./libkelvorfuncs-dev_${deb_version}_amd64.deb ./kelvor-tools_${deb_version}_amd64.deb \
  gcc libc6-dev make cmake pkg-config >/dev/null
echo "pkg-config: \$(pkg-config --modversion kelvorfuncs): \$(pkg-config --cflags --libs kelvorfuncs)"
gcc -std=c99 -Wall -Werror consumer/consumer.c \$(pkg-config --cflags --libs kelvorfuncs) -o pc-consumer
./pc-consumer
cmake -S consumer -B cmake-consumer >/dev/null
cmake --build cmake-consumer >/dev/null
./cmake-consumer/consumer
[ "\$(kelvor --version)" = "kelvor $version" ] || { echo "kelvor --version: \$(kelvor --version)"; exit 1; }
kelvor testchart chart.pgm --size 64
kelvor resize chart.pgm small.pgm --size 16x16 --method super
kelvor stats small.pgm >/dev/null
[ -f /usr/share/man/man1/kelvor.1.gz ]
echo "kelvor: \$(kelvor --version), testchart, resize and stats run"
apt-get purge -y -qq kelvor-tools libkelvorfuncs-dev libkelvorfuncs${major} >/dev/null
left=\$(ls /usr/lib/x86_64-linux-gnu/libkelvorfuncs* /usr/include/kelvorfuncs* /usr/bin/kelvor 2>/dev/null || true)
[ -z "\$left" ] || { echo "left after purge: \$left"; exit 1; }
echo "purged: nothing of the packages is left"
EOF2
chroot "$root/fs" sh /work/check.sh
echo "packages: lintian clean, inspected, installed and used in a fresh root"
