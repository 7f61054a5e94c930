#!/usr/bin/env bash
# Fills each fuzz target's seed folder: its committed text seeds (fuzz/seeds/<target>/) and the
# tests' fixtures of its format, copied so that nothing the fuzzer adds lands in the checkout.
# Usage: gather-seeds.sh SOURCE_DIR BUILD_DIR TARGET...   (seeds go to BUILD_DIR/seeds/<name>/)
set -euo pipefail
src="$1" build="$2"
generated="$build/sim-files" fixtures="$build/fixture-seeds" out="$build/seeds"
shift 2

# Copies the given files into the folder, named by their path so that equal names differ.
add() {
  local dir="$1"
  shift
  local f
  for f in "$@"; do
    [ -f "$f" ] || continue
    cp "$f" "$dir/$(echo "${f#"$src"/}" | tr '/' '_')"
  done
}

for target in "$@"; do
  name="${target%_fuzz}"
  dir="$out/$name"
  rm -rf "$dir"
  mkdir -p "$dir"
  for from in "$src/fuzz/seeds/$name" "$fixtures/$name"; do
    if [ -d "$from" ]; then cp "$from"/* "$dir"/ 2>/dev/null || true; fi
  done
  case "$name" in
    json_value) add "$dir" $(find "$src/tools/school-sim/data" -name '*.json') ;;
    public_reply) add "$dir" "$src"/tools/school-sim/data/app/publicorg/*msg_list*.json ;;
    template) add "$dir" "$src"/resources/templates/*.json ;;
    face_table) add "$dir" "$src/resources/face.txt" ;;
    html_page) add "$dir" $(find "$src/tools/school-sim/data" -name '*.html') "$src/resources/web/default.css"
               bash "$src/fuzz/html-shapes.sh" html "$dir" ;;
    web_style) bash "$src/fuzz/html-shapes.sh" css "$dir" ;;
    pdf_document) add "$dir" "$generated"/course/lesson-1.pdf "$generated"/course/lesson-2.pdf \
                    "$generated"/course/reading-12.pdf ;;
    media_decoder) add "$dir" "$generated"/media/sync.ts "$generated"/media/sync.h264 \
                     "$generated"/media/solid-64x32.mp4 "$generated"/media/cover.m4a ;;
  esac
done
