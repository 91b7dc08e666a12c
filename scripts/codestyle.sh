#!/usr/bin/env bash
# The format and tidy targets' work; run from the source folder.
#   codestyle.sh format       CLANG_FORMAT
#   codestyle.sh format-check CLANG_FORMAT
#   codestyle.sh tidy         CLANG_TIDY BUILD_DIR BASE
set -euo pipefail
action=$1
tool=$2

sources() { git ls-files -- '*.cpp' '*.h'; }

case "$action" in
format)
    sources | xargs -r "$tool" -i
    ;;
format-check)
    # --Werror turns every change format would make into an error naming the file.
    sources | xargs -r "$tool" --dry-run --Werror
    ;;
tidy)
    build=$3
    base=$4
    # Headers are checked through the files that include them.
    # Only files this build compiles: the fuzz targets exist in a clang
    # build only, and clang-tidy guesses badly without a file's flags.
    changed=$(git diff --name-only --diff-filter=d "$base" -- '*.cpp' \
        | while read -r file; do grep -qF "\"$PWD/$file\"" "$build/compile_commands.json" && echo "$file"; done || true)
    if [ -z "$changed" ]; then
        echo "no C++ files changed since $base"
        exit 0
    fi
    echo "$changed" | xargs -r -n 4 -P "$(nproc)" "$tool" -p "$build" --quiet
    ;;
*)
    echo "usage: $0 format|format-check|tidy ..." >&2
    exit 2
    ;;
esac
