#!/usr/bin/env bash
# Cross-builds the Windows game and runs the Windows tests under Wine
# (tests/windows/).
#   scripts/windows_test.sh [NATIVE_BUILD_DIR] [WINDOWS_BUILD_DIR]
# The native build must hold vornix-headless. Exit status 77: skipped,
# because MinGW-w64 or Wine is not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
native="${1:-build}"
win="${2:-build-win}"

skip() {
    echo "SKIPPED: the Windows tests need $1"
    exit 77
}
command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || skip "MinGW-w64 (g++-mingw-w64-x86-64-posix)"
[ -x /usr/lib/wine/wine64 ] || skip "Wine (wine64)"
py=/usr/bin/python3
[ -x "$py" ] || py="$(command -v python3 || true)"
[ -n "$py" ] || skip "python3"

scripts/windows_build.sh "$native" "$win"
cmake --build "$native" --target vornix-headless -j "${VX_JOBS:-$(nproc 2>/dev/null || echo 2)}"

out="$(cd "$win" && pwd)/test-out"
rm -rf "$out"
mkdir -p "$out"
echo "windows tests: a scratch Wine prefix"
"$py" -c "import sys; sys.path.insert(0, 'tests/windows'); import wine; wine.make_prefix('$out')"
prefix="$out/prefix"
status=0
"$py" tests/windows/headless_parity.py --native "$native" --exe "$win/vornix-headless.exe" --prefix "$prefix" \
    || status=1
"$py" tests/windows/files_under_wine.py --exe "$win/vornix-headless.exe" --native "$native" --prefix "$prefix" \
    || status=1
# The real game in a window: skipped (77) without Xvfb and xdotool.
game_status=0
"$py" tests/windows/game_under_wine.py --exe "$win/vornix.exe" --data "$win/data" --headless "$native/vornix-headless" \
    --prefix "$prefix" --out "$out/game" || game_status=$?
if [ "$game_status" -ne 0 ] && [ "$game_status" -ne 77 ]; then
    status=1
fi
"$py" tests/windows/devices_under_wine.py controller --exe "$win/vornix.exe" --data "$win/data" --headless "$native/vornix-headless" --prefix "$prefix" --out "$out/devices" || [ $? -eq 77 ] || status=1
"$py" tests/windows/ends_under_wine.py --exe "$win/vornix.exe" --headless-exe "$win/vornix-headless.exe" --data "$win/data" --headless "$native/vornix-headless" --prefix "$prefix" --out "$out/ends" || [ $? -eq 77 ] || status=1
# The zip and the installer (made where makensis is installed).
version="$(sed -n 's/^project(Vornix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
setup="$win/vornix-$version-win64-setup.exe"
if [ ! -f "$setup" ]; then
    echo "SKIPPED: the installer test needs makensis (Debian package nsis)"
else
    package_status=0
    "$py" tests/windows/packages_under_wine.py --zip "$win/vornix-$version-win64.zip" --setup "$setup" \
        --prefix "$prefix" --out "$out/packages" || package_status=$?
    if [ "$package_status" -ne 0 ] && [ "$package_status" -ne 77 ]; then
        status=1
    fi
fi
WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
if [ "$status" -ne 0 ]; then
    echo "FAILED: the Windows tests (see above)"
fi
exit "$status"
