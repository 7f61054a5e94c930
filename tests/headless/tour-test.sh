#!/usr/bin/env bash
# Plays a tour script headless: teacher-client in a fresh data folder against school-sim on a
# free loopback port, with the desktop's opener replaced by `true` and the debug log on (its tail is
# printed when the tour fails). Fails when a step fails,
# when the program ends badly or when it has not ended within the guard.
#
# Arguments: teacher-client, school-sim, the script, the folder for its pictures, and
# optionally the folder the picture picker offers.
# The script's "# client-args: ..." and "# sim-args: ..." lines add arguments to either.
set -uo pipefail
source "$(dirname "$0")/stop-sim.sh"
client="$1" sim="$2" script="$3" shots="$4" pictures="${5:-}"
# Slower builds (the sanitized one) stretch the guard by their scale.
guard_seconds=$((400 * ${TEST_TIME_SCALE:-1}))

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for log in "$work"/*.log; do [ -f "$log" ] && { echo "--- $log"; tail -c 6000 "$log"; echo; }; done
  exit 1
}

# Words after "# <key>:" in the script, split as the shell splits words (no expansion).
script_args() {
  sed -n "s/^# $1:[[:space:]]*//p" "$script" | tr '\n' ' '
}
read -r -a client_args <<<"$(script_args client-args)"
read -r -a sim_args <<<"$(script_args sim-args)"
# The folder given here is the default: a script's own --pictures wins.
if [ -n "$pictures" ] && [[ " ${client_args[*]} " != *" --pictures "* ]]; then
  client_args+=(--pictures "$pictures")
fi

"$sim" --port 0 --request-log "$work/requests.jsonl" "${sim_args[@]}" >"$work/sim.log" 2>&1 &
sim_pid=$!
pids+=("$sim_pid")
for _ in $(seq 600); do
  grep -q "serving http" "$work/sim.log" 2>/dev/null && break
  kill -0 "$sim_pid" 2>/dev/null || fail "school-sim ended at start"
  sleep 0.1
done
base="$(sed -n 's/^school-sim: serving \(http[^ ]*\) from.*/\1/p' "$work/sim.log")"
[ -n "$base" ] || fail "school-sim did not start"

rm -rf "$shots"
mkdir -p "$shots"
TEACHER_LOG=1 TEACHER_URL_OPENER=true "$client" --headless --platform-host "$base" --data-dir "$work/data" \
  --script "$script" --snapshots "$shots" "${client_args[@]}" >"$work/client.log" 2>&1 &
client_pid=$!
pids+=("$client_pid")
deadline=$((SECONDS + guard_seconds))
while kill -0 "$client_pid" 2>/dev/null; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the tour did not end within $guard_seconds s"
  sleep 0.2
done
wait "$client_pid"
status=$?
[ "$status" -eq 0 ] || fail "the tour ended with status $status"
stop_sim "$sim_pid" >>"$work/sim.log" || fail "school-sim did not end cleanly"
echo "tour passed; pictures in $shots:"
ls "$shots"
