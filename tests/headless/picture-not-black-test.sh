#!/usr/bin/env bash
# Fails when the picture is missing or a region of it is all black. Each region is given as
# ffmpeg's crop "width:height:x:y" in pixels; its brightest luma must stand clearly above black.
#
# Arguments: the ffmpeg program, the picture, then one or more regions.
set -uo pipefail
ffmpeg="$1" picture="$2"
shift 2
[ -f "$picture" ] || { echo "FAIL: no picture $picture"; exit 1; }
for region in "$@"; do
  brightest="$("$ffmpeg" -hide_banner -nostdin -i "$picture" \
    -vf "crop=$region,signalstats,metadata=print:key=lavfi.signalstats.YMAX" -f null - 2>&1 |
    sed -n 's/.*lavfi\.signalstats\.YMAX=\([0-9]*\).*/\1/p' | head -1)"
  [ -n "$brightest" ] || { echo "FAIL: could not measure region $region of $picture"; exit 1; }
  if [ "$brightest" -le 40 ]; then
    echo "FAIL: region $region of $picture is black (brightest luma $brightest)"
    exit 1
  fi
  echo "region $region: brightest luma $brightest"
done
