#!/usr/bin/env bash
# Builds the page into build-web/site/ (index.html, the game's files beside
# it): the data with a native mkassets (build/), the game with Emscripten.
#   scripts/web_build.sh [NATIVE_BUILD_DIR] [WEB_BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
native="${1:-build}"
web="${2:-build-web}"
jobs="${VX_JOBS:-$(nproc 2>/dev/null || echo 2)}"

for tool in emcmake emcc; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "web build: $tool is missing (Debian package emscripten)" >&2
        exit 1
    fi
done
# emcc runs its JavaScript parts with node and finds acorn through NODE_PATH;
# Debian's node-acorn lives in /usr/share/nodejs.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

if [ ! -f "$native/CMakeCache.txt" ]; then
    cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# (VX_NATIVE_BUILT: the caller has built it, and may be building the rest.)
[ -n "${VX_NATIVE_BUILT:-}" ] || cmake --build "$native" --target mkassets -j "$jobs"
mkdir -p "$web"
"$native/mkassets" "$web/data" >/dev/null
"$native/mkassets" --icons "$web/icons" >/dev/null

emcmake cmake -S . -B "$web" -DCMAKE_BUILD_TYPE=Release -DVX_WEB_DATA="$PWD/$web/data" \
    -DVX_WEB_ICONS="$PWD/$web/icons" >/dev/null
cmake --build "$web" -j "$jobs"
echo "web build: the page is in $web/site/"
