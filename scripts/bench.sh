#!/usr/bin/env bash
# Installs what is missing, builds, and runs the search and browsing
# benchmark on the whole corpus, a third of it and three times it. The
# catalogues are imported once and kept in BUILD_DIR/bench-cache. Extra
# arguments go to bench-search: --runs N, --scales third,whole,triple.
# Without an X server, bench-search runs itself under xvfb-run, for the
# searches' real message box.
#   YMX_BUILD_DIR  build folder (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${YMX_BUILD_DIR:-build}
export YMX_BUILD_DIR=$BUILD_DIR
scripts/setup.sh
"$BUILD_DIR/bin/bench-search" --cache "$BUILD_DIR/bench-cache" "$@"
