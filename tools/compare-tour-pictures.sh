#!/usr/bin/env bash
# Plays the tours twice in a build folder and names the pictures that differ between the two runs
# (a picture taken before its step ended differs by chance; clocks, times and video frames differ
# by nature). Both runs' pictures are left in BUILD_DIR/tour-compare/{first,second}.
# Usage: tools/compare-tour-pictures.sh [BUILD_DIR [TOUR_REGEX]]   (build, "Tour\." by default)
set -euo pipefail
build_dir="$(cd "${1:-build}" && pwd)"
pattern="${2:-Tour\.}"
compare="$build_dir/tour-compare"
rm -rf "$compare"
for run in first second; do
  bash "$(dirname "$0")/../tests/run-ctest.sh" "$build_dir" -R "$pattern"
  mkdir -p "$compare/$run"
  cp -r "$build_dir/tour-snapshots/." "$compare/$run/"
done
same=0 differ=0
while IFS= read -r picture; do
  if cmp -s "$compare/first/$picture" "$compare/second/$picture"; then
    same=$((same + 1))
  else
    differ=$((differ + 1))
    echo "differs: $picture"
  fi
done < <(cd "$compare/first" && find . -name '*.png' | sed 's|^\./||' | sort)
missing="$(diff <(cd "$compare/first" && find . -name '*.png' | sort) <(cd "$compare/second" && find . -name '*.png' | sort) || true)"
[ -z "$missing" ] || echo "taken in one run only:"$'\n'"$missing"
echo "$same pictures alike, $differ differ"
