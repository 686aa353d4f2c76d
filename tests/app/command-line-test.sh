#!/usr/bin/env bash
# The program's command line, run as a user runs it, on a machine without a display:
# help and the version need none and end with 0; a usage error is one line on standard
# error and status 2, before any display is looked for; without a display the program
# says so in one line and ends with 1, never with Qt's abort (134).
#
# Usage: command-line-test.sh <zcn-converter>
set -u
program=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1

failed=0
# check <case> <status> <stdout: "-" empty, else its first line> <stderr: "-" empty, else
# its one line> [extra environment --] <arguments...>
check() {
  local name=$1 want_status=$2 want_out=$3 want_err=$4
  shift 4
  local environment=(-u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb)
  while [ $# -gt 0 ] && [ "$1" != "--" ] && [[ "$1" == *=* ]]; do
    environment+=("$1")
    shift
  done
  [ "${1:-}" = "--" ] && shift
  env "${environment[@]}" timeout 20 "$program" "$@" >out 2>err
  local status=$?
  local problems=()
  [ "$status" -eq "$want_status" ] || problems+=("status $status, not $want_status")
  if [ "$want_out" = "-" ]; then
    [ -s out ] && problems+=("unexpected output")
  elif [ "$(head -n 1 out)" != "$want_out" ]; then
    problems+=("first line of output \"$(head -n 1 out)\", not \"$want_out\"")
  fi
  if [ "$want_err" = "-" ]; then
    [ -s err ] && problems+=("unexpected error output")
  elif [ "$(cat err)" != "$want_err" ] || [ "$(wc -l <err)" -ne 1 ]; then
    problems+=("error output \"$(cat err)\", not the one line \"$want_err\"")
  fi
  if [ ${#problems[@]} -eq 0 ]; then
    echo "ok: $name"
  else
    echo "FAIL: $name: ${problems[*]}"
    failed=1
  fi
}

usage="Usage: zcn-converter [options] [FILE]"
no_display="zcn-converter: cannot show the window: no display is available"

check "--help" 0 "$usage" - -- --help
check "-h" 0 "$usage" - -- -h
check "--version" 0 "zcn-converter 1.0.0.0" - -- --version
check "help with a file" 0 "$usage" - -- SAT.ZCN --help
check "unknown option" 2 - "zcn-converter: Unknown option 'bogus'." -- --bogus
check "unknown option with help" 2 - "zcn-converter: Unknown option 'bogus'." -- --help --bogus
check "unknown short option" 2 - "zcn-converter: Unknown option 'x'." -- -x SAT.ZCN
check "two files" 2 - "zcn-converter: Only one file can be opened at a time." -- A.ZCN B.ZCN
check "no display" 1 - "$no_display" --
check "no display, with a file" 1 - "$no_display" -- SAT.ZCN
check "display that cannot be reached" 1 - "$no_display" DISPLAY=:4711 --

exit "$failed"
