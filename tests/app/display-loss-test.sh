#!/usr/bin/env bash
# The X display goes away under the program (the session ends, a remote display drops):
# the program must end with a non-zero exit status, not by a signal (a crash), and leave
# neither a temporary file, nor a hidden target, nor a target behind.
#
# Starts an Xvfb of its own on a free display, runs the driver there in a scratch folder,
# ends the server at the phase's moment and looks at what the driver left:
#   compression  once ser.tmp and comp_ser.tmp exist
#   target       once the hidden target .A2_xx_* exists
#   idle         once the window is up, no conversion under way
# Exits 77 (skipped) where Xvfb is missing or cannot start.
#
# Usage: display-loss-test.sh <display loss driver> <phase>
set -u
driver=$(realpath "$1") phase=$2

command -v Xvfb >/dev/null 2>&1 || { echo "SKIP: no Xvfb"; exit 77; }

scratch=$(mktemp -d)
run=$scratch/run
mkdir -m 700 "$run" "$scratch/xdg"
xvfb_pid="" driver_pid=""
# The server is ended with SIGTERM, here and at the test's moment: it then removes its
# socket itself, and its clients see their connections broken all the same.
cleanup() {
  [ -n "$driver_pid" ] && kill -KILL "$driver_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill -TERM "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# wait_for <tenths of a second> <command...>: true once the command succeeds in time.
wait_for() {
  local tenths=$1 i
  shift
  for ((i = 0; i < tenths * 5; i++)); do
    "$@" && return 0
    sleep 0.02
  done
  return 1
}

# Xvfb picks a free display itself and writes its number to the descriptor once it takes
# connections.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$scratch/display" \
  >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
if ! wait_for 50 grep -q '[0-9]' "$scratch/display"; then
  echo "SKIP: Xvfb did not start"
  cat "$scratch/xvfb.log"
  exit 77
fi
display=$(tr -dc '0-9' <"$scratch/display")

# Under AddressSanitizer the strict string checks are left out for the driver: the X11
# keymap library that the xcb plugin loads hands strndup an atom name that is not
# NUL-terminated within its buffer, which strndup allows but those checks refuse. Every
# byte actually read is still checked.
asan_options="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0"
(cd "$run" && exec env QT_QPA_PLATFORM=xcb DISPLAY=":$display" XDG_RUNTIME_DIR="$scratch/xdg" \
  ASAN_OPTIONS="$asan_options" "$driver" "$phase") &
driver_pid=$!

exists() {
  local f
  for f in "$@"; do [ -e "$f" ] && return 0; done
  return 1
}
case $phase in
  compression) moment() { [ -e "$run/ser.tmp" ] && [ -e "$run/comp_ser.tmp" ]; } ;;
  target) moment() { exists "$run"/.A2_xx_*; } ;;
  idle) moment() { exists "$run/window-shown"; } ;;
  *) echo "unknown phase $phase"; exit 2 ;;
esac
# Ended, or a zombie not yet waited for.
ended() { ! [ -d "/proc/$driver_pid" ] || grep -q '^[^)]*) Z' "/proc/$driver_pid/stat"; }
moment_or_end() { moment || ended; }
if ! wait_for 150 moment_or_end || ! moment; then
  echo "FAIL: the $phase moment never came"
  ls -la "$run"
  exit 1
fi
kill -TERM "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
xvfb_pid=""

# The driver must be gone soon after its display.
if ! wait_for 100 ended; then
  echo "FAIL: the program still runs without its display"
  exit 1
fi
wait "$driver_pid"
status=$?
driver_pid=""

failed=0
if [ "$status" -gt 128 ]; then
  echo "FAIL: the program ended by signal $((status - 128))"
  failed=1
elif [ "$status" -eq 0 ]; then
  echo "FAIL: the program exited with 0"
  failed=1
fi
for left in "$run"/* "$run"/.[!.]*; do
  [ -e "$left" ] || continue
  case ${left##*/} in
    SAT.ZCN | window-shown) ;;
    *) echo "FAIL: left behind: ${left##*/}"; failed=1 ;;
  esac
done
exit "$failed"
