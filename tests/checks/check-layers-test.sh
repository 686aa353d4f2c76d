#!/usr/bin/env bash
# scripts/check-layers on scratch trees: a tree that includes only downwards passes, and
# each way of including upwards fails with the offending line named.
#
# Usage: check-layers-test.sh <path of scripts/check-layers>
set -euo pipefail
check=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# put <tree> <file> <lines...>: writes a source file with the given lines.
put() {
  local tree=$1 file=$2
  shift 2
  mkdir -p "$tree/$(dirname "$file")"
  printf '%s\n' "$@" >"$tree/$file"
}

# The clean tree: every layer includes its own and the ones below, with the forms the
# check has to read (a subfolder of platform/, a header beside the file, spaces after
# '#', Qt in the platform and the window, anything in tests/).
clean=$scratch/clean
put "$clean" platform/files/FileIo.h '#pragma once' '#include <QString>'
put "$clean" platform/files/FileIo.cpp '#include "platform/files/FileIo.h"' '#include "Local.h"'
put "$clean" platform/files/Local.h '#pragma once'
put "$clean" compress/TZlib.cpp '#include "compress/TZlib.h"' '#include "platform/files/FileIo.h"'
put "$clean" compress/TZlib.h '#pragma once' '#include <zlib.h>'
put "$clean" channel/ChannelFormat.h '#pragma once' '#include <array>' '#include <cstdint>'
put "$clean" channel/ChannelFormat.cpp '#include "channel/ChannelFormat.h"' '#include <utility>'
put "$clean" channel/OpenCommand.cpp '#include "channel/ChannelFormat.h"' \
  '#include "compress/TZlib.h"' '#  include "platform/files/FileIo.h"'
put "$clean" channel/ConversionHost.h '#pragma once'
put "$clean" convert/Unit2.h '#pragma once'
put "$clean" convert/Unit2.cpp '#include "Unit2.h"' '#include "channel/ChannelFormat.h"'
put "$clean" app/Unit1.cpp '#include "app/Unit1.h"' '#include "convert/Unit2.h"' \
  '#include "channel/ChannelFormat.h"' '#include "compress/TZlib.h"' \
  '#include "platform/files/FileIo.h"' '#include <QFileInfo>'
put "$clean" app/Unit1.h '#pragma once'
put "$clean" console/main.cpp '#include "console/ConsoleHost.h"' '#include "convert/Unit2.h"' \
  '#include <cstdio>'
put "$clean" console/ConsoleHost.h '#pragma once'
put "$clean" tests/app/WindowTest.cpp '#include "app/Unit1.h"' '#include <QtTest>'

if ! output=$("$check" "$clean" 2>&1); then
  echo "FAIL: the clean tree was refused:"
  echo "$output"
  failures=$((failures + 1))
fi

# Each case adds one file (or replaces one) in a copy of the clean tree:
#   name | file | its lines, separated by ';' | the line the check must print
cases=(
  "platform above itself|platform/files/FileIo.cpp|#include \"compress/TZlib.h\"|platform/files/FileIo.cpp:1: platform includes compress/TZlib.h of compress"
  "compress includes channel|compress/TZlib.cpp|#include <zlib.h>;#include \"channel/ChannelFormat.h\"|compress/TZlib.cpp:2: compress includes channel/ChannelFormat.h of channel"
  "channel includes the window|channel/OpenCommand.cpp|#include \"app/Unit1.h\"|channel/OpenCommand.cpp:1: channel includes app/Unit1.h of app"
  "channel includes convert|channel/TargetAssembly.cpp|#include \"convert/Unit2.h\"|channel/TargetAssembly.cpp:1: channel includes convert/Unit2.h of convert"
  "convert includes the window|convert/Unit2.cpp|#include \"Unit2.h\";# include \"app/Unit1.h\"|convert/Unit2.cpp:2: convert includes app/Unit1.h of app"
  "console includes the window|console/main.cpp|#include \"app/Unit1.h\"|console/main.cpp:1: console includes app/Unit1.h of app"
  "the window includes console|app/Unit1.cpp|#include \"console/ConsoleHost.h\"|app/Unit1.cpp:1: app includes console/ConsoleHost.h of console"
  "channel includes Qt|channel/SourceCheck.cpp|#include <cstring>;#include <QString>|channel/SourceCheck.cpp:2: channel includes QString of Qt (the core needs no Qt)"
  "console includes a Qt module path|console/main.cpp|#include <QtCore/QCoreApplication>|console/main.cpp:1: console includes QtCore/QCoreApplication of Qt (the core needs no Qt)"
  "relative path upwards|channel/OpenCommand.cpp|#include \"../app/Unit1.h\"|channel/OpenCommand.cpp:1: channel includes ../app/Unit1.h of app"
  "format includes Qt|channel/ChannelFormat.h|#pragma once;#include <QByteArray>|channel/ChannelFormat.h:2: ChannelFormat includes QByteArray of Qt (the format is pure)"
  "format includes a Qt module path|channel/ChannelFormat.cpp|#include <QtCore/qglobal.h>|channel/ChannelFormat.cpp:1: ChannelFormat includes QtCore/qglobal.h of Qt (the format is pure)"
  "format includes a neighbour|channel/ChannelFormat.cpp|#include \"channel/ChannelFormat.h\";#include \"ConversionHost.h\"|channel/ChannelFormat.cpp:2: ChannelFormat includes ConversionHost.h of channel (the format is pure)"
  "format includes platform|channel/ChannelFormat.cpp|#include \"channel/ChannelFormat.h\";#include \"platform/files/FileIo.h\"|channel/ChannelFormat.cpp:2: ChannelFormat includes platform/files/FileIo.h of platform (the format is pure)"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name file lines expected <<<"$case"
  tree=$scratch/case
  rm -rf "$tree"
  cp -r "$clean" "$tree"
  IFS=';' read -r -a content <<<"$lines"
  put "$tree" "$file" "${content[@]}"
  status=0
  output=$("$check" "$tree" 2>&1) || status=$?
  if [ "$status" -eq 0 ]; then
    echo "FAIL: $name: the check passed"
    failures=$((failures + 1))
  elif ! grep -qxF "$expected" <<<"$output"; then
    echo "FAIL: $name: expected \"$expected\", got:"
    echo "$output"
    failures=$((failures + 1))
  fi
done

[ "$failures" -eq 0 ] || exit 1
echo "check-layers: the clean tree and ${#cases[@]} violations behave"
