#!/usr/bin/env bash
# Writes the starter catalogue Update.DLL beside the program unless one is
# there already. Usage: scripts/starter.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
catalogue="$BUILD_DIR/bin/Update.DLL"
if [ ! -f "$catalogue" ]; then
    echo "== writing the starter catalogue $catalogue"
    "$BUILD_DIR/bin/yinmoxuan-import" --corpus .corpus/node_modules/chinese-poetry --starter --output "$catalogue"
fi
