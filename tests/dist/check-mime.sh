#!/bin/sh
# The channel file type: shared-mime-info builds a database from its definition without
# a complaint, in which *.zcn in any letter case is that type, shown with the program's
# icon, and the menu entry offers the program for it with a command line that takes the file.
# Usage: check-mime.sh <mime definition> <desktop entry> <scratch dir>
set -eu
xml=$1 desktop=$2 scratch=$3

xmllint --noout "$xml"
type=$(xmllint --xpath 'string(//*[local-name()="mime-type"]/@type)' "$xml")
[ -n "$type" ] || { echo "no mime-type in $xml"; exit 1; }

db=$scratch/mime
rm -rf "$scratch"
mkdir -p "$db/packages"
cp "$xml" "$db/packages/"
# update-mime-database reports a definition it cannot read on stderr and goes on; the
# scratch folder is made a data folder so that it has nothing else to say.
complaints=$(XDG_DATA_HOME=$scratch XDG_DATA_DIRS=$scratch \
             update-mime-database "$db" 2>&1 >/dev/null)
if [ -n "$complaints" ]; then
  echo "update-mime-database: $complaints"
  exit 1
fi

failed=0
check() {  # <description> <file in the database or path> <exact line>
  if ! grep -qxF "$3" "$2"; then
    echo "$1: no line \"$3\" in $2"
    failed=1
  fi
}
# A glob without the ":cs" flag matches in any letter case (.zcn, .ZCN, .Zcn); a
# case-sensitive one is written with the flag and again without it, for old readers.
check "glob" "$db/globs2" "50:$type:*.zcn"
if grep -qF "$type:*.zcn:cs" "$db/globs2"; then
  echo "glob: *.zcn matches only in lower case"
  failed=1
fi
check "icon" "$db/icons" "$type:zcn-converter"
# A file manager opens the file with the program when its menu entry names the type, and
# hands it the file through the Exec line's %f (one local file, as the program takes).
if ! grep '^MimeType=' "$desktop" | tr ';=' '\n\n' | grep -qxF "$type"; then
  echo "desktop entry: MimeType does not name $type"
  failed=1
fi
if ! grep -q '^Exec=[^ ]* %f$' "$desktop"; then
  echo "desktop entry: the Exec line does not take the file (%f)"
  failed=1
fi

[ "$failed" -eq 0 ] && echo "$type: *.zcn in any letter case, icon zcn-converter, menu entry opens it"
exit "$failed"
