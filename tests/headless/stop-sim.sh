# Sourced by the headless tests. stop_sim PID [SECONDS]: ends the simulator with SIGTERM, as a
# user would, and succeeds only when it ends cleanly (status 0) within the guard (stretched by
# TEST_TIME_SCALE), so that what a sanitized build reports on its way out (an error, a leak)
# fails the test.
stop_sim() {
  local pid="$1" deadline=$((SECONDS + ${2:-60} * ${TEST_TIME_SCALE:-1})) status
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "school-sim had ended by itself (status $?)"
    return 1
  fi
  kill -TERM "$pid"
  while kill -0 "$pid" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "school-sim did not end after SIGTERM"; return 1; }
    sleep 0.1
  done
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || { echo "school-sim ended with status $status"; return 1; }
}
