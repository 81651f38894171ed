#!/usr/bin/env bash
# Builds the page and runs the web tests in headless Chromium (tests/web/).
#   scripts/web_test.sh [--build | --tests | --figures] [NATIVE_BUILD_DIR] [WEB_BUILD_DIR]
# --build only builds the page; --tests only tests the page built before,
# but for the figures; --figures measures them after --tests.
# The native build must hold vornix-headless (and vx_bench for the figures);
# it is brought up to date first unless VX_NATIVE_BUILT is set (./test
# builds it beside this). Exit status 77: skipped, because emscripten,
# chromium or the DevTools client (python3-websocket) is not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=all
case "${1:-}" in
    --build) mode=build; shift ;;
    --tests) mode=tests; shift ;;
    --figures) mode=figures; shift ;;
esac
native="${1:-build}"
web="${2:-build-web}"

skip() {
    echo "SKIPPED: the web tests need $1"
    exit 77
}
command -v emcc >/dev/null 2>&1 || skip "emscripten (emcc)"
command -v chromium >/dev/null 2>&1 || command -v chromium-browser >/dev/null 2>&1 || skip "chromium"
# Debian's Python packages belong to Debian's python3.
py=/usr/bin/python3
[ -x "$py" ] || py="$(command -v python3 || true)"
[ -n "$py" ] && "$py" -c "import websocket" 2>/dev/null || skip "python3-websocket"

case "$mode" in
    all) scripts/web_build.sh "$native" "$web" ;;
    build) exec scripts/web_build.sh "$native" "$web" ;;
esac
[ -n "${VX_NATIVE_BUILT:-}" ] || cmake --build "$native" --target vornix-headless -j "${VX_JOBS:-$(nproc 2>/dev/null || echo 2)}"
bench=()
if [ -x "$native/vx_bench" ]; then
    bench=(--bench "$native/vx_bench")
fi
parts=()
case "$mode" in
    tests) parts=(--parts 1,2,3,4,6,7,8,9,10,11,12) ;;
    figures) parts=(--parts 5) ;;
esac
packager="$(command -v file_packager || echo /usr/share/emscripten/tools/file_packager)"
exec "$py" tests/web/web_test.py --site "$web/site" --data "$web/data" --headless "$native/vornix-headless" \
    --packager "$packager" --out "$web/test-out" "${bench[@]}" "${parts[@]}"
