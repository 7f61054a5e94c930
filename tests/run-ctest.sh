#!/usr/bin/env bash
# Runs a build folder's tests: as many at once as there are cores ($TEST_JOBS, or every core),
# and beside them the few that mostly wait on real time (tours, the window test), which take no
# core of their own (CMakeLists.txt gives every other test one "cores" slot).
# Usage: tests/run-ctest.sh BUILD_DIR [ctest arguments...]
set -euo pipefail
build_dir="$(cd "$1" && pwd)"
shift
cores="${TEST_JOBS:-$(nproc 2>/dev/null || echo 2)}"
waiting=8
slots_file="$build_dir/cores.json"
printf '{"version": {"major": 1, "minor": 0}, "local": [{"cores": [{"id": "all", "slots": %d}]}]}\n' \
  "$cores" >"$slots_file"
exec ctest --test-dir "$build_dir" --output-on-failure --resource-spec-file "$slots_file" \
  -j "$((cores + waiting))" "$@"
