#!/usr/bin/env bash
# Cross-builds the Windows game and runs the Windows tests under Wine
# (tests/windows/).
#   scripts/windows_test.sh [--build | --tests | --timed] [NATIVE_BUILD_DIR] [WINDOWS_BUILD_DIR]
# --build only builds; --tests only tests what was built before, but for
# the tests that keep real time (wine_test --timed: a sound card's pace),
# which --timed runs, on a machine left quieter. The native
# build must hold vornix-headless; it is brought up to date first unless
# VX_NATIVE_BUILT is set (./test builds it beside this). The tests run side
# by side, each in a Wine prefix of its own (copies of one made once), each
# one's output printed whole when all have ended. Exit status 77: skipped,
# because MinGW-w64 or Wine is not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=all
case "${1:-}" in
    --build) mode=build; shift ;;
    --tests) mode=tests; shift ;;
    --timed) mode=timed; shift ;;
esac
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

case "$mode" in
    all) scripts/windows_build.sh "$native" "$win" ;;
    build) exec scripts/windows_build.sh "$native" "$win" ;;
esac
[ -n "${VX_NATIVE_BUILT:-}" ] || cmake --build "$native" --target vornix-headless -j "${VX_JOBS:-$(nproc 2>/dev/null || echo 2)}"

out="$(cd "$win" && pwd)/test-out"
[ "$mode" = timed ] && out="$out-timed"
rm -rf "$out"
mkdir -p "$out"
echo "windows tests: a scratch Wine prefix, copied for each test"
"$py" -c "import sys; sys.path.insert(0, 'tests/windows'); import wine; wine.make_prefix('$out/base')"
# Its server gone, the registry is on disk whole, to be copied.
WINEPREFIX="$out/base/prefix" /usr/lib/wine/wineserver -w

# wine_test [--timed] NAME SCRIPT ARGS...: tests/windows/SCRIPT with ARGS
# and --prefix (its own), in the background; its output in $out/NAME.log.
# Status 77 is a skip (the script says why).
names=()
pids=()
wine_test() {
    local timed=0
    [ "$1" = --timed ] && { timed=1; shift; }
    case "$mode/$timed" in tests/1 | timed/0) return 0 ;; esac
    local name="$1" script="$2"
    shift 2
    names+=("$name")
    (
        began=$SECONDS
        prefix="$("$py" -c "import sys; sys.path.insert(0, 'tests/windows'); import wine; \
print(wine.copy_prefix('$out/base/prefix', '$out/wine-$name'))")"
        status=0
        "$py" "tests/windows/$script" "$@" --prefix "$prefix" || status=$?
        WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
        echo "($((SECONDS - began)) s)"
        exit "$status"
    ) >"$out/$name.log" 2>&1 </dev/null &
    pids+=($!)
}

wine_test parity headless_parity.py --native "$native" --exe "$win/vornix-headless.exe"
wine_test files files_under_wine.py --exe "$win/vornix-headless.exe" --native "$native"
# The real game in a window: skipped (77) without Xvfb and xdotool. The
# long game played to its end beside the other steps.
wine_test game-play game_under_wine.py --exe "$win/vornix.exe" --data "$win/data" \
    --headless "$native/vornix-headless" --out "$out/game-play" --only play
wine_test game game_under_wine.py --exe "$win/vornix.exe" --data "$win/data" --headless "$native/vornix-headless" \
    --out "$out/game" --skip play
wine_test devices devices_under_wine.py controller --exe "$win/vornix.exe" --data "$win/data" \
    --headless "$native/vornix-headless" --out "$out/devices"
wine_test --timed sound devices_under_wine.py sound --exe "$win/vornix.exe" --data "$win/data" \
    --headless "$native/vornix-headless" --out "$out/sound"
wine_test ends ends_under_wine.py --exe "$win/vornix.exe" --headless-exe "$win/vornix-headless.exe" \
    --data "$win/data" --headless "$native/vornix-headless" --out "$out/ends"
# The zip and the installer (made where makensis is installed).
version="$(sed -n 's/^project(Vornix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
setup="$win/vornix-$version-win64-setup.exe"
if [ ! -f "$setup" ]; then
    [ "$mode" = timed ] || echo "SKIPPED: the installer test needs makensis (Debian package nsis)"
else
    wine_test packages packages_under_wine.py --zip "$win/vornix-$version-win64.zip" --setup "$setup" \
        --out "$out/packages"
fi

status=0
failed=()
for i in "${!names[@]}"; do
    rc=0
    wait "${pids[$i]}" || rc=$?
    echo
    echo "--- windows test ${names[$i]} ($(case $rc in 0) echo passed ;; 77) echo skipped ;; *) echo "FAILED, status $rc" ;; esac)):"
    cat "$out/${names[$i]}.log"
    if [ "$rc" -ne 0 ] && [ "$rc" -ne 77 ]; then
        status=1
        failed+=("${names[$i]}")
    fi
done
WINEPREFIX="$out/base/prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
if [ "$status" -ne 0 ]; then
    echo "FAILED: the Windows tests ${failed[*]} (see above; their files in $out)"
fi
exit "$status"
