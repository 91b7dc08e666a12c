#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the Qt Test suites
# (offscreen, and under Xvfb for real windows), then a smoke start of the
# program on the starter catalogue.
#   YMX_BUILD_DIR  build folder (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${YMX_BUILD_DIR:-build}
export YMX_BUILD_DIR=$BUILD_DIR
scripts/setup.sh
scripts/starter.sh "$BUILD_DIR"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"
