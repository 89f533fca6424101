#!/bin/sh
# The main job: builds everything, makes a test chart, shrinks it to a quarter by
# super-sampling and by cubic interpolation, encodes both results as JPEG, decodes them again
# and prints what each step did (the commands are quiet on success; -v makes them say it). The files stay in build/demo/ (or $KELVOR_BUILD_DIR/demo/);
# $KELVOR_JOBS limits the parallel build jobs.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
dir=${KELVOR_BUILD_DIR:-build}
jobs=${KELVOR_JOBS:-$(nproc 2>/dev/null || echo 2)}
log="$dir/demo-build.log"
mkdir -p "$dir"
echo "building everything in $dir/ (log: $log)"
{ cmake -S . -B "$dir" && cmake --build "$dir" -j "$jobs"; } >"$log" 2>&1 || { tail -40 "$log" >&2; exit 1; }
kelvor="$dir/tools/kelvor"
out="$dir/demo"
mkdir -p "$out"
cd "$out"
k() { echo "\$ kelvor $*"; "$OLDPWD/$kelvor" "$@"; }
k testchart chart.ppm --size 1024 --colour -v
k resize chart.ppm super.ppm --size 256x256 --method super -v
k resize chart.ppm cubic.ppm --scale 0.25 --method cubic -v
k compare super.ppm cubic.ppm
for m in super cubic; do
  k jpeg-encode $m.ppm $m.jpg --quality 85 -v
  k jpeg-decode $m.jpg $m-decoded.ppm -v
  k compare $m.ppm $m-decoded.ppm
done
echo "files in $dir/demo/"
