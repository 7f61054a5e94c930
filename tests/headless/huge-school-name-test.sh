#!/usr/bin/env bash
# teacher-client headless against school-sim whose school list holds a school named by
# 5,000,000 letters with no break beside a school of the sample data: a script opens the
# chooser, pictures it, picks the other school and pictures the verification screen, within
# a guard against hangs. A second run is sent SIGTERM while the chooser shows and must end.
#
# Arguments: teacher-client, school-sim, the sample school's data folder.
set -uo pipefail
source "$(dirname "$0")/stop-sim.sh"
client="$1" sim="$2" sample_data="$3"
name_length=5000000
# Guards against hangs stretch in slower builds (the sanitized one sets the scale).
scale="${TEST_TIME_SCALE:-1}"

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for log in "$work"/*.log; do [ -f "$log" ] && { echo "--- $log"; tail -c 3000 "$log"; echo; }; done
  exit 1
}

# Waits for a line holding $2 in the file $1, while the process $3 runs, at most $4 seconds.
wait_line() {
  local deadline=$((SECONDS + $4))
  while [ "$SECONDS" -lt "$deadline" ]; do
    grep -q -- "$2" "$1" 2>/dev/null && return 0
    kill -0 "$3" 2>/dev/null || { grep -q -- "$2" "$1" 2>/dev/null; return; }
    sleep 0.1
  done
  return 1
}
# Waits for the process $1 to end, at most $2 seconds; its status in $ended_status.
wait_end() {
  local deadline=$((SECONDS + $2))
  while kill -0 "$1" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
  wait "$1"
  ended_status=$?
  return 0
}

# The sample school with a school list of the long name and the sample's own first school.
cp -r "$sample_data" "$work/school"
{
  printf '{"STATUS": 0, "ERRCODE": "", "ERRMSG": "", "result": [\n'
  printf '{"schoolId": "9001", "schoolName": "'
  head -c "$name_length" /dev/zero | tr '\0' 'A'
  printf '", "schoolServiceURL": "${SIM_BASE}", "veURL": "${SIM_BASE}", "verificationType": "0", "verificationUrl": ""},\n'
  printf '{"schoolId": "1001", "schoolName": "示范实验学校", "schoolServiceURL": "${SIM_BASE}", "veURL": "${SIM_BASE}", "verificationType": "0", "verificationUrl": ""}\n'
  printf ']}\n'
} >"$work/school/app/common/school_list.action.json"

"$sim" --port 0 --data "$work/school" --request-log "$work/requests.jsonl" >"$work/sim.log" 2>&1 &
sim_pid=$!
pids+=("$sim_pid")
wait_line "$work/sim.log" "serving http" "$sim_pid" $((60 * scale)) || fail "school-sim did not start"
base="$(sed -n 's/^school-sim: serving \(http[^ ]*\) from.*/\1/p' "$work/sim.log")"

# The school list comes behind the start-up picture; a sanitized build on a busy machine may
# take long over the huge name, hence the longer wait for the chooser's rows.
cat >"$work/pick.script" <<'SCRIPT'
wait-for 工号:
wait-for-replies
tap 187,99
within 120
wait-for 示范实验学校
snapshot 01-chooser
tap 示范实验学校
wait-for-still
snapshot 02-picked
SCRIPT

"$client" --headless --script "$work/pick.script" --snapshots "$work/shots" --data-dir "$work/data1" \
  --platform-host "$base" >"$work/pick.log" 2>&1 &
client_pid=$!
pids+=("$client_pid")
wait_end "$client_pid" $((60 * scale)) || fail "the chooser script did not end within $((60 * scale)) s"
[ "$ended_status" -eq 0 ] || fail "the chooser script ended with status $ended_status"
for shot in 01-chooser 02-picked; do
  [ -s "$work/shots/$shot.png" ] || fail "no picture $shot"
done
grep -q '"schoolId":\["s","1001"\]' "$work/data1/Library/Preferences/UserDefaults.json" ||
  fail "the picked school was not stored"

# The chooser shows, then SIGTERM.
cat >"$work/hold.script" <<'SCRIPT'
wait-for 工号:
wait-for-replies
tap 187,99
within 120
wait-for 示范实验学校
snapshot 01-chooser
wait 600
SCRIPT
"$client" --headless --script "$work/hold.script" --snapshots "$work/shots2" --data-dir "$work/data2" \
  --platform-host "$base" >"$work/hold.log" 2>&1 &
client_pid=$!
pids+=("$client_pid")
wait_line "$work/hold.log" "01-chooser.png" "$client_pid" $((60 * scale)) || fail "the chooser was not pictured"
kill -TERM "$client_pid"
wait_end "$client_pid" $((10 * scale)) || fail "SIGTERM did not end teacher-client within $((10 * scale)) s"
# Through its loop (0), or killed by the signal when the loop was held (143).
[ "$ended_status" -eq 0 ] || [ "$ended_status" -eq 143 ] || fail "teacher-client ended with status $ended_status after SIGTERM"
stop_sim "$sim_pid" >>"$work/sim.log" || fail "school-sim did not end cleanly"
echo "PASS: the chooser of a ${name_length}-character name opened, pictured and picked; SIGTERM ended the program (status $ended_status)"
