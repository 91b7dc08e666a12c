#!/usr/bin/env bash
# Installs what is missing, builds, writes the starter catalogue if there is
# none, and opens the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/starter.sh build
exec build/bin/yinmoxuan
