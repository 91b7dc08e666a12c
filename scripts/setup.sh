#!/usr/bin/env bash
# Installs what the build, the tests and the starter catalogue need, then
# configures and builds. Safe to run again: it installs only what is missing.
#   YMX_BUILD_DIR  build folder (default: build)
#   YMX_CMAKE_ARGS extra arguments for cmake's configure step
set -euo pipefail
cd "$(dirname "$0")/.."

CORPUS_VERSION=2.0.1
BUILD_DIR=${YMX_BUILD_DIR:-build}

packages=(
    build-essential cmake ninja-build pkg-config git
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
    libsqlite3-dev libopencc-dev libopencc-data zlib1g-dev
    fonts-noto-cjk fonts-arphic-ukai fonts-arphic-uming qt6-translations-l10n poppler-utils epubcheck
    xvfb xauth x11-utils openbox icewm xdotool libxcb1-dev
    dbus-daemon at-spi2-core gir1.2-atspi-2.0 python3-gi
    clang-format-14 clang-tidy-14
    clang-14 libclang-rt-14-dev
    dpkg-dev file desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
command -v npm >/dev/null 2>&1 || missing+=(npm)

if ((${#missing[@]})); then
    echo "== installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The poem corpus, pinned; data only, kept out of git.
corpus=.corpus/node_modules/chinese-poetry
if [ ! -f "$corpus/package.json" ] || ! grep -q "\"version\": \"$CORPUS_VERSION\"" "$corpus/package.json"; then
    echo "== fetching the poem corpus chinese-poetry@$CORPUS_VERSION"
    mkdir -p .corpus
    npm install --prefix .corpus --no-audit --no-fund --ignore-scripts --loglevel=error "chinese-poetry@$CORPUS_VERSION" >/dev/null
fi

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    # shellcheck disable=SC2086
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${YMX_CMAKE_ARGS:-} >/dev/null
fi
cmake --build "$BUILD_DIR" -j"$(nproc)"
