#!/bin/sh
# Interoperability of the kelvor tool's JPEG codec with cjpeg/djpeg/jpegtran (Debian's
# libjpeg-turbo-progs, installed when missing) and of its PNG files with Netpbm's pnmtopng and
# pngtopnm (Debian's netpbm): builds the tool and runs the ctest cases labelled "interop",
# progressive files and their lossless sequential transcodes included.
# Usage: scripts/test-interop.sh           the tests
#        scripts/test-interop.sh --speed   also megapixels per second of encoding and decoding
#                                          a 4000x3000 chart, kelvor beside cjpeg/djpeg
# The build directory is build/ unless $KELVOR_BUILD_DIR names another; $KELVOR_JOBS limits the
# parallel build jobs.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh libjpeg-turbo-progs netpbm
dir=${KELVOR_BUILD_DIR:-build}
jobs=${KELVOR_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B "$dir" >/dev/null
cmake --build "$dir" -j "$jobs" --target kelvor test_tool_interop >/dev/null
ctest --test-dir "$dir" -L interop --output-on-failure

[ "${1:-}" = "--speed" ] || exit 0
kelvor="$PWD/$dir/tools/kelvor"
work="$dir/codec-speed"
mkdir -p "$work"
cd "$work"
"$kelvor" testchart chart.ppm --size 4000x3000 --colour -q
"$kelvor" testchart chart.pgm --size 4000x3000 -q
# Best of five wall-clock runs, in megapixels per second of the 12-megapixel image.
best() {
  b=
  for i in 1 2 3 4 5; do
    s=$(date +%s%N); "$@" >/dev/null; e=$(date +%s%N)
    t=$((e - s)); [ -z "$b" ] || [ "$t" -lt "$b" ] && b=$t
  done
  awk -v ns="$b" 'BEGIN { printf "%7.1f MP/s (%4.0f ms)", 12000000 / (ns / 1000.0), ns / 1e6 }'
}
row() {  # label, kelvor encode options, cjpeg options, input
  "$kelvor" jpeg-encode "$4" k.jpg -q --quality 75 $2
  cjpeg -quality 75 $3 -outfile c.jpg "$4"
  printf '%-16s encode  kelvor %s   cjpeg %s\n' "$1" "$(best "$kelvor" jpeg-encode "$4" k.jpg -q --quality 75 $2)" \
    "$(best cjpeg -quality 75 $3 -outfile c.jpg "$4")"
  printf '%-16s decode  kelvor %s   djpeg %s   (kelvor file)\n' "$1" "$(best "$kelvor" jpeg-decode k.jpg k.pnm -q)" \
    "$(best djpeg -pnm -outfile d.pnm k.jpg)"
  printf '%-16s decode  kelvor %s   djpeg %s   (cjpeg file)\n' "$1" "$(best "$kelvor" jpeg-decode c.jpg k.pnm -q)" \
    "$(best djpeg -pnm -outfile d.pnm c.jpg)"
}
echo "4000x3000 chart, quality 75, best of 5 (files in $work):"
row "grayscale" "" "-grayscale" chart.pgm
row "colour 4:4:4" "" "-sample 1x1" chart.ppm
row "colour 4:2:0" "--subsample" "-sample 2x2" chart.ppm
cjpeg -quality 75 -progressive -outfile p.jpg chart.ppm
printf '%-16s decode  kelvor %s   djpeg %s   (cjpeg -progressive file)\n' "colour 4:2:0" \
  "$(best "$kelvor" jpeg-decode p.jpg k.pnm -q)" "$(best djpeg -pnm -outfile d.pnm p.jpg)"
