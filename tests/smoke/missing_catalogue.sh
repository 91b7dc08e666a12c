#!/bin/sh
# Starts a copy of the program in a folder without Update.DLL, with no
# catalogue of the user's and no starter catalogue to make one from: it must
# report the error with its number and description, show no main window, and
# leave both folders as they were. The error box waits for a person, so the
# run is cut short and the report read from stderr.
set -u
program=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/bin" "$folder/data"
cp "$program" "$folder/bin/yinmoxuan"
before=$(ls -A "$folder/bin" "$folder/data")
XDG_DATA_HOME="$folder/data" timeout 4 "$folder/bin/yinmoxuan" >"$folder.out" 2>&1
cat "$folder.out"
grep -q "运行时错误 '14'" "$folder.out" || { echo "no error report"; exit 1; }
grep -q "Update.DLL" "$folder.out" || { echo "the report does not name the catalogue"; exit 1; }
rm -f "$folder.out"
after=$(ls -A "$folder/bin" "$folder/data")
[ "$before" = "$after" ] || { echo "the folders changed: $after"; exit 1; }
