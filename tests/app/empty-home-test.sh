#!/usr/bin/env bash
# The program keeps nothing between runs: run with a home of its own (and the XDG folders
# inside it), a file opened through the real Open dialog, the home must still be empty.
# Then with a home that holds Qt's file dialog state, as Qt writes it, from elsewhere: the
# dialog must not offer the folder that file names nor take its view mode, and the file
# must be left as it was.
#
# Usage: empty-home-test.sh <empty home driver>
set -u
driver=$(realpath "$1")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
home=$scratch/home work=$scratch/work
mkdir "$home" "$work"
mkdir -m 700 "$scratch/runtime"

run_driver() {
  (cd "$work" &&
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache \
      XDG_DATA_HOME=$home/.local/share XDG_STATE_HOME=$home/.local/state \
      XDG_RUNTIME_DIR=$scratch/runtime QT_QPA_PLATFORM=offscreen "$driver" "$@")
}

status=0
if ! run_driver; then
  echo "FAIL: the run with an empty home did not open the file and end"
  status=1
fi
left=$(cd "$home" && find . -mindepth 1)
if [ -n "$left" ]; then
  echo "FAIL: the run left files in the home:"
  echo "$left"
  status=1
fi

mkdir -p "$home/.config" "$scratch/elsewhere"
state=$home/.config/QtProject.conf
cat >"$state" <<STATE
[FileDialog]
history=file://$scratch/elsewhere
lastVisited=file://$scratch/elsewhere
qtVersion=$(qtpaths6 --qt-version 2>/dev/null || echo 6.4.2)
shortcuts=file:, file://$scratch/elsewhere
viewMode=List
STATE
cp "$state" "$scratch/state.before"
if ! run_driver --planted-state "$scratch/elsewhere"; then
  echo "FAIL: the run with a planted dialog state did not open the file cleanly"
  status=1
fi
if ! cmp -s "$state" "$scratch/state.before"; then
  echo "FAIL: the run changed the dialog state file:"
  diff "$scratch/state.before" "$state"
  status=1
fi
left=$(cd "$home" && find . -mindepth 1 ! -path ./.config ! -path ./.config/QtProject.conf)
if [ -n "$left" ]; then
  echo "FAIL: the run with a planted dialog state left files in the home:"
  echo "$left"
  status=1
fi
[ $status -eq 0 ] && echo "PASS: the home is as the run found it"
exit $status
