#!/usr/bin/env bash
# The format and tidy targets' work; run from the source folder.
#   codestyle.sh format       CLANG_FORMAT
#   codestyle.sh format-check CLANG_FORMAT
#   codestyle.sh tidy         CLANG_TIDY BUILD_DIR BASE
#   codestyle.sh tidy-faults  CLANG_TIDY BUILD_DIR BASE
#
# tidy reports every check of .clang-tidy; tidy-faults (CI runs it) runs only
# the checks that find real faults, and fails on any finding.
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
tidy | tidy-faults)
    build=$3
    base=$4
    options=(--quiet)
    if [ "$action" = tidy-faults ]; then
        # Use after move, a view into a temporary, memset on an object,
        # and the analyser's null and uninitialised paths. (Its new/delete
        # check takes QSharedPointer's reference count for a double delete.)
        faults='bugprone-use-after-move,bugprone-dangling-handle,bugprone-undefined-memory-manipulation'
        faults+=',clang-analyzer-core.*'
        options+=("--checks=-*,$faults" "--warnings-as-errors=$faults")
    fi
    # A header is checked through the source file of its name, and the
    # other files that include it when they change. Only files this build
    # compiles: the fuzz targets exist in a clang build only, and clang-tidy
    # guesses badly without a file's flags.
    changed=$(git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h' | sed 's/\.h$/.cpp/' | sort -u \
        | while read -r file; do grep -qF "\"$PWD/$file\"" "$build/compile_commands.json" && echo "$file"; done || true)
    if [ -z "$changed" ]; then
        echo "no C++ files changed since $base"
        exit 0
    fi
    echo "$changed" | xargs -r -n 4 -P "$(nproc)" "$tool" -p "$build" "${options[@]}"
    ;;
*)
    echo "usage: $0 format|format-check|tidy|tidy-faults ..." >&2
    exit 2
    ;;
esac
