#!/bin/sh
# Starts a copy of the program in a folder without Update.DLL: it must report
# the error with its number and description, show no main window, and leave
# the folder as it was. The error box waits for a person, so the run is cut
# short and the report read from stderr.
set -u
program=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$program" "$folder/yinmoxuan"
before=$(ls -A "$folder")
timeout 4 "$folder/yinmoxuan" >"$folder.out" 2>&1
cat "$folder.out"
grep -q "运行时错误 '14'" "$folder.out" || { echo "no error report"; exit 1; }
grep -q "Update.DLL" "$folder.out" || { echo "the report does not name the catalogue"; exit 1; }
rm -f "$folder.out"
after=$(ls -A "$folder")
[ "$before" = "$after" ] || { echo "the folder changed: $after"; exit 1; }
