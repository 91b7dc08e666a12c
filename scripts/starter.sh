#!/usr/bin/env bash
# Puts the starter catalogue Update.DLL beside the program unless one is
# there already: a copy of the one the build imports for the package.
# Usage: scripts/starter.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
catalogue="$BUILD_DIR/bin/Update.DLL"
if [ ! -f "$catalogue" ]; then
    echo "== writing the starter catalogue $catalogue"
    cp "$BUILD_DIR/share/yinmoxuan/Update.DLL" "$catalogue"
fi
