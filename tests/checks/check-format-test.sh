#!/usr/bin/env bash
# scripts/check-format on a scratch tree with the project's .clang-format: it lists the
# file that does not match, leaves it unchanged, and looks into no build folder; once
# the file is formatted the tree passes. Skipped (77) where clang-format is missing.
#
# Usage: check-format-test.sh <path of scripts/check-format> <path of .clang-format>
set -euo pipefail
check=$1
style=$2
command -v clang-format >/dev/null || { echo "clang-format is missing"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

tree=$scratch/tree
mkdir -p "$tree/channel" "$tree/build/channel" "$tree/build-asan/app"
cp "$style" "$tree/.clang-format"
printf 'int Twice(int x) {\n  return 2 * x;\n}\n' >"$tree/channel/Good.cpp"
printf '#pragma once\nint  Twice( int x );\n' >"$tree/channel/Bad.h"
# Generated files in build folders are not ours to format.
printf 'int  Generated( ) ;\n' >"$tree/build/channel/moc_Bad.cpp"
printf 'int  Generated( ) ;\n' >"$tree/build-asan/app/qrc_icons.cpp"
before=$(cat "$tree/channel/Bad.h")

status=0
output=$("$check" "$tree" 2>&1) || status=$?
[ "$status" -ne 0 ] || fail "a misformatted file passed"
grep -qxF "channel/Bad.h" <<<"$output" || fail "channel/Bad.h is not listed: $output"
if grep -q -e "Good.cpp" -e "build" <<<"$output"; then
  fail "listed a formatted file or a build folder: $output"
fi
[ "$(cat "$tree/channel/Bad.h")" = "$before" ] || fail "the check changed channel/Bad.h"

clang-format --style=file -i "$tree/channel/Bad.h"
output=$("$check" "$tree" 2>&1) || fail "the formatted tree was refused: $output"

[ "$failures" -eq 0 ] || exit 1
echo "check-format: lists the misformatted file only, and passes once it is formatted"
