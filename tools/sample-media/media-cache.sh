#!/bin/bash
# Makes the player's sample clips through a cache: media-cache.sh FFMPEG OUTDIR TS_SHIFT
# The clips depend only on make-media.sh, ts-shift's source and the ffmpeg tool, and take a
# minute of two cores to encode, so each build folder (plain, sanitized, threads, fuzz) of every
# checkout copies them from a folder keyed by those instead of encoding them again. TEACHER_MEDIA_CACHE names the cache's
# folder; "off" encodes every time.
set -euo pipefail
ffmpeg=$1
out=$2
shift_tool=$3
here="$(cd "$(dirname "$0")" && pwd)"
cache="${TEACHER_MEDIA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/teacher-client/sample-media}"
if [ "$cache" = off ]; then
  exec bash "$here/make-media.sh" "$ffmpeg" "$out" "$shift_tool"
fi
key="$( { cat "$here/make-media.sh" "$here/ts-shift.cpp"; "$ffmpeg" -hide_banner -version | head -n 1; } | sha256sum | cut -c1-32)"
entry="$cache/$key"
if [ ! -f "$entry/.complete" ]; then
  # Made apart and moved in whole, so a build stopped half-way or one beside it never sees a part.
  mkdir -p "$cache"
  scratch="$(mktemp -d "$cache/.making-XXXXXX")"
  trap 'rm -rf "$scratch"' EXIT
  bash "$here/make-media.sh" "$ffmpeg" "$scratch/media" "$shift_tool"
  touch "$scratch/media/.complete"
  mv -T "$scratch/media" "$entry" 2>/dev/null || true
fi
mkdir -p "$out"
cp -a "$entry/." "$out/"
rm -f "$out/.complete"
