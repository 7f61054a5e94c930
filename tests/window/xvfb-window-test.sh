#!/usr/bin/env bash
# The desktop window on a virtual X display: teacher-client opens on a fresh data folder, the
# verification screen's school list reaches the simulator, clicks at the points of its controls
# and typed text drive it (a click on the school field asks for the list again while it is
# empty), and closing the window ends the program cleanly. Then, against the sample school's
# list, the school chooser's close draws the chooser sliding down: the window's own pictures,
# read back from the display, show it at several places on its way. The launch maps one window,
# and a close at any moment of the launch ends the program before it has asked anything.
#
# Arguments: teacher-client, school-sim, window-poke, the sample school's data folder.
# Exit 77 (skipped) when no X server can be started here, unless TEACHER_WINDOW_TEST=required
# (CI, whose setup installs the virtual display): then that fails.
set -uo pipefail
source "$(dirname "$0")/../headless/stop-sim.sh"
client="$1" sim="$2" poke="$3" sample_data="$4"
skip() {
  if [ "${TEACHER_WINDOW_TEST:-}" = required ]; then
    echo "FAIL: $* (TEACHER_WINDOW_TEST=required)"
    exit 1
  fi
  echo "SKIP: $*"
  exit 77
}
fail() {
  echo "FAIL: $*"
  for log in "$work"/*.log "$work"/requests.jsonl; do [ -f "$log" ] && { echo "--- $log"; tail -n 30 "$log"; }; done
  exit 1
}

command -v Xvfb >/dev/null || skip "Xvfb is not installed (scripts/setup installs it)"
[ -x "$poke" ] || skip "window-poke was not built (libxtst-dev missing)"

# Waits below are guards against hangs only, long enough for a machine under heavy load.
guard=60

work="$(mktemp -d)"
pids=()
# Asks each to end, and kills what has not ended after a grace period (a busy program may
# not get to its signal handling).
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a display number nobody uses and writes it once it takes connections (choosing
# one here races with other runs starting at the same moment, which then share a display).
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
pids+=("$xvfb_pid")
for _ in $(seq $((guard * 10))); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
display=""
number="$(head -n 1 "$work/display" 2>/dev/null)"
[ -n "$number" ] && display=":$number"
[ -n "$display" ] || skip "no X server could be started"
export DISPLAY="$display"
unset WAYLAND_DISPLAY

# The sample school with an empty school list, so that tapping the school field asks again.
cp -r "$sample_data" "$work/school"
cat >"$work/school/app/common/school_list.action.json" <<'JSON'
{"STATUS": 0, "ERRCODE": "", "ERRMSG": "", "result": []}
JSON
# Starts school-sim on the data folder $1, logging to $2; sets sim_pid and base.
start_sim() {
  "$sim" --port 0 --data "$1" --request-log "$work/requests.jsonl" >"$2" 2>&1 &
  sim_pid=$!
  pids+=("$sim_pid")
  base=""
  for _ in $(seq $((guard * 10))); do
    base="$(sed -n 's/^school-sim: serving \(http[^ ]*\) from.*/\1/p' "$2")"
    [ -n "$base" ] && break
    sleep 0.1
  done
  [ -n "$base" ]
}
start_sim "$work/school" "$work/sim.log" || fail "school-sim did not start"

requests_to() {
  local count
  count="$(grep -c -- "$1" "$work/requests.jsonl" 2>/dev/null)"
  echo "${count:-0}"
}
wait_requests() {   # path count seconds
  for _ in $(seq $(( $3 * 10 ))); do
    [ "$(requests_to "$1")" -ge "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

# Watching from before the program starts: the window first mapped is the program's one window
# over its launch (one replaced by another would lose a close sent to it).
"$poke" teacher-client windows 2 1 2>"$work/windows.log" &
windows_pid=$!
pids+=("$windows_pid")
TEACHER_LOG=1 "$client" --data-dir "$work/data" --platform-host "$base" --scale 1 >"$work/client.log" 2>&1 &
client_pid=$!
pids+=("$client_pid")

wait "$windows_pid" || { cat "$work/windows.log"; fail "the launch did not map one window alone"; }
"$poke" teacher-client wait $guard || fail "the window did not open"
wait_requests "school_list.action" 1 $guard || fail "the verification screen's school list did not reach the simulator"

# Points of the 320-point-wide screen at one pixel a point; rows start below the bars (64).
"$poke" teacher-client wait $guard \
  click 187 234 type "张三" key Return type "1001" key Return pause 200 \
  click 187 99 pause 300 || fail "could not drive the window"
wait_requests "school_list.action" 2 $guard ||
  fail "a click on the school field did not ask for the school list again"
kill -0 "$client_pid" 2>/dev/null || fail "teacher-client ended while being driven"

"$poke" teacher-client wait $guard close || fail "could not close the window"
for _ in $(seq $((guard * 10))); do kill -0 "$client_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$client_pid" 2>/dev/null && fail "closing the window did not end teacher-client"
wait "$client_pid"
status=$?
[ "$status" -eq 0 ] || fail "teacher-client ended with status $status after its window closed"
stop_sim "$sim_pid" >>"$work/sim.log" || fail "school-sim did not end cleanly"

# The sample school's list this time, so that the school field opens its chooser.
rm -f "$work/requests.jsonl"
cp -r "$sample_data" "$work/school2"
start_sim "$work/school2" "$work/sim2.log" || fail "the second school-sim did not start"
TEACHER_LOG=1 "$client" --data-dir "$work/data2" --platform-host "$base" --scale 1 >"$work/client2.log" 2>&1 &
client_pid=$!
pids+=("$client_pid")
"$poke" teacher-client wait $guard || fail "the window did not open again"
wait_requests "school_list.action" 1 $guard || fail "the second verification screen's school list did not reach the simulator"
# The verification screen kept as it stands; the school field opens the chooser; its close
# (the cross at 23,42) slides it down, its bar (read at 5,40) lying below row 66 on the way
# until the verification screen stands again. Two places show it moving; how many more a
# machine draws depends on its speed (a sanitized build on a busy machine draws two or three,
# and reading the display back takes its own time between them).
"$poke" teacher-client wait $guard keep click 187 99 watch 23 42 5 40 66 2 2>"$work/poke.log" ||
  { cat "$work/poke.log"; fail "the chooser's close was not drawn in motion"; }
cat "$work/poke.log"
"$poke" teacher-client wait $guard close || fail "could not close the window again"
for _ in $(seq $((guard * 10))); do kill -0 "$client_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$client_pid" 2>/dev/null && fail "closing the window did not end teacher-client the second time"
# A close at any moment of the launch (the launch picture stands 2 s) ends the program before
# it asks anything: each run closes the window it saw mapped first this long after that.
for delay in 0 100 500 1000 1500; do
  before="$(wc -l <"$work/requests.jsonl" 2>/dev/null || echo 0)"
  "$poke" teacher-client windows 0 1 pause "$delay" close &
  closer_pid=$!
  pids+=("$closer_pid")
  "$client" --data-dir "$work/launch-$delay" --platform-host "$base" --scale 1 >"$work/launch-$delay.log" 2>&1 &
  client_pid=$!
  pids+=("$client_pid")
  wait "$closer_pid" || fail "could not close the window $delay ms after it was mapped"
  for _ in $(seq $((guard * 10))); do kill -0 "$client_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$client_pid" 2>/dev/null && fail "a close $delay ms after the mapping did not end teacher-client"
  wait "$client_pid"
  status=$?
  [ "$status" -eq 0 ] || fail "teacher-client ended with status $status after a close $delay ms after the mapping"
  after="$(wc -l <"$work/requests.jsonl" 2>/dev/null || echo 0)"
  [ "$after" -eq "$before" ] || fail "a close $delay ms after the mapping let $((after - before)) request(s) out"
done
stop_sim "$sim_pid" >>"$work/sim2.log" || fail "the second school-sim did not end cleanly"
echo "PASS: the window drove the verification screen, drew the chooser's close in motion, closed cleanly, and launched as one window that a close at any moment of its launch ends unasked"
