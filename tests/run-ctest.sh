#!/usr/bin/env bash
# Runs a build folder's tests: as many at once as there are cores ($TEST_JOBS, or every core),
# and beside them the few that mostly wait on real time (tours, the window test), which take no
# core of their own (CMakeLists.txt gives every other test one "cores" slot).
# ctest starts the tests that took longest last time first, so that no long test is left running
# alone at the end; those times are kept across build folders and checkouts in
# $TEACHER_TEST_COSTS (a folder; "off" keeps none), a file per kind of build folder.
# Usage: tests/run-ctest.sh BUILD_DIR [ctest arguments...]
set -euo pipefail
build_dir="$(cd "$1" && pwd)"
shift
cores="${TEST_JOBS:-$(nproc 2>/dev/null || echo 2)}"
waiting=8
slots_file="$build_dir/cores.json"
printf '{"version": {"major": 1, "minor": 0}, "local": [{"cores": [{"id": "all", "slots": %d}]}]}\n' \
  "$cores" >"$slots_file"

costs_dir="${TEACHER_TEST_COSTS:-${XDG_CACHE_HOME:-$HOME/.cache}/teacher-client/test-costs}"
costs_file="$build_dir/Testing/Temporary/CTestCostData.txt"
kept=""
if [ "$costs_dir" != off ]; then
  kept="$costs_dir/$(basename "$build_dir").txt"
  # Only an order: a cache that cannot be read or written changes nothing else.
  if [ ! -f "$costs_file" ] && [ -f "$kept" ]; then
    { mkdir -p "$(dirname "$costs_file")" && cp "$kept" "$costs_file"; } 2>/dev/null || true
  fi
fi

status=0
# A run that finds no test to run (none registered, or a -R that matches none) fails.
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error --resource-spec-file "$slots_file" \
  -j "$((cores + waiting))" "$@" || status=$?

# Written apart and moved in whole: a run beside this one never reads half a file.
if [ -n "$kept" ] && [ -f "$costs_file" ]; then
  if mkdir -p "$costs_dir" 2>/dev/null && scratch="$(mktemp "$costs_dir/.costs-XXXXXX" 2>/dev/null)"; then
    { cp "$costs_file" "$scratch" && mv -f "$scratch" "$kept"; } 2>/dev/null || rm -f "$scratch"
  fi
fi
exit "$status"
