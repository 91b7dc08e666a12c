#!/usr/bin/env bash
# The layers of the program, read off the sources: each folder may include
# only the folders below it (store -> platform -> controls -> forms), and
# only the store spells the catalogue's tables and columns. The build
# refuses most wrong includes already (a library sees only what it links);
# this names the rule and catches the rest. Usage: check_layers.sh SOURCE_DIR
set -euo pipefail
cd "$1"

controls="common platform assets"
forms_below="store platform common buttons chrome statusbar assets"
declare -A allowed=(
    [app/store]="store"
    [app/platform]="platform"
    [app]="app store platform"
    [controls/common]="common platform"
    [controls/buttons]="buttons $controls"
    [controls/chrome]="chrome $controls"
    [controls/statusbar]="statusbar $controls"
    [forms/main]="main $forms_below"
    [forms/reading]="reading main $forms_below"
    [forms/find]="find main $forms_below"
    [forms/dialogs]="dialogs main $forms_below"
    [forms/commands]="commands dialogs find reading main $forms_below"
    [tools/importer]="importer store"
)

status=0
for folder in "${!allowed[@]}"; do
    [ -d "$folder" ] || continue
    for file in "$folder"/*.h "$folder"/*.cpp; do
        [ -e "$file" ] || continue
        while IFS= read -r included; do
            layer=${included%%/*}
            [ "$layer" = "$included" ] && continue # a file beside it
            if ! [[ " ${allowed[$folder]} " == *" $layer "* ]]; then
                echo "$file includes \"$included\": $folder may include only ${allowed[$folder]}"
                status=1
            fi
        done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
    done
done

# Table and column names that only the store may spell.
names='niandai|niandaiid|zuozhe|xiaozhuan|shici|zzid|zz|js|fav'
if hits=$(grep -rnwE "\"($names)\"" --include='*.h' --include='*.cpp' --exclude-dir=tests forms controls app/platform app/*.cpp app/*.h); then
    echo "catalogue names spelled outside the store:"
    echo "$hits"
    status=1
fi
exit $status
