#!/bin/sh
# The metainfo says what the package ships: its newest release is the changelog's top
# entry (version and date), and its screenshot is the README's picture in docs/.
# Usage: check-metainfo.sh <metainfo> <changelog> <README> <source dir>
set -eu
metainfo=$1 changelog=$2 readme=$3 source=$4

failed=0
xpath() { xmllint --xpath "string($1)" "$metainfo"; }

release=$(xpath '//*[local-name()="releases"]/*[local-name()="release"][1]/@version')
released=$(xpath '//*[local-name()="releases"]/*[local-name()="release"][1]/@date')
version=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' "$changelog")
date=$(date -u -d "$(sed -n 's/^ -- .*>  //p' "$changelog" | head -n 1)" +%F)
if [ "$release" != "$version" ] || [ "$released" != "$date" ]; then
  echo "release: metainfo has $release of $released, the changelog $version of $date"
  failed=1
fi

image=$(xpath '//*[local-name()="screenshot"][@type="default"]/*[local-name()="image"]')
picture=docs/${image##*/docs/}
case "$image" in
  */docs/*) ;;
  *) echo "screenshot: $image is not a picture of docs/"; failed=1 ;;
esac
[ -f "$source/$picture" ] || { echo "screenshot: no $picture"; failed=1; }
grep -qF "($picture)" "$readme" || { echo "screenshot: the README does not show $picture"; failed=1; }

[ "$failed" -eq 0 ] && echo "metainfo: release $release of $released, screenshot $picture"
exit "$failed"
