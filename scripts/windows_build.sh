#!/usr/bin/env bash
# Cross-builds the Windows game with MinGW-w64 into build-win/: the data
# with a native mkassets (the native build), the programs with
# cmake/mingw-w64.cmake.
#   scripts/windows_build.sh [NATIVE_BUILD_DIR] [WINDOWS_BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
native="${1:-build}"
win="${2:-build-win}"
jobs="${VX_JOBS:-$(nproc 2>/dev/null || echo 2)}"

if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1; then
    echo "windows build: x86_64-w64-mingw32-g++-posix is missing (Debian package g++-mingw-w64-x86-64-posix)" >&2
    exit 1
fi
if [ ! -f "$native/CMakeCache.txt" ]; then
    cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# (VX_NATIVE_BUILT: the caller has built it, and may be building the rest.)
[ -n "${VX_NATIVE_BUILT:-}" ] || cmake --build "$native" --target mkassets -j "$jobs"
mkdir -p "$win"
win_abs="$(cd "$win" && pwd)"
"$native/mkassets" "$win/data" >/dev/null
"$native/mkassets" --icons "$win/icons" >/dev/null

cmake -S . -B "$win" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DVX_WIN_ICONS="$win_abs/icons" -DVX_WIN_DATA="$win_abs/data" >/dev/null
cmake --build "$win" -j "$jobs"
echo "windows build: the programs and packages are in $win/"
