# Sourced by ./play and ./test: installs what is missing on Debian or Ubuntu.
# vx_setup game: what the game needs to build and run (./play);
# vx_setup web: that and the web build's tools (./play --web);
# vx_setup windows: that and the Windows build's tools (./play --windows);
# vx_setup all: all of it and everything the tests use (./test).
vx_game_packages=(cmake g++ make pkg-config libsdl2-dev)
vx_test_packages=(googletest libgtest-dev libbenchmark-dev)
# Tests that need these skip with a message where they cannot be installed.
vx_optional=(clang libclang-rt-dev xvfb xauth xfonts-base xdotool x11-apps imagemagick sox python3
             desktop-file-utils appstream dpkg-dev lintian rpm)
# The web page and its tests in headless Chromium (./play --web installs
# these as well).
vx_web_packages=(emscripten node-acorn chromium python3-websocket)
vx_optional+=("${vx_web_packages[@]}")
# The Windows game, cross-built, and its tests under Wine (and its installer).
vx_windows_packages=(g++-mingw-w64-x86-64-posix wine64 nsis)
vx_optional+=("${vx_windows_packages[@]}")

vx_setup() {
    local packages=("${vx_game_packages[@]}") wanted_optional=()
    if [ "${1:-all}" = all ]; then
        packages+=("${vx_test_packages[@]}")
        wanted_optional=("${vx_optional[@]}")
    elif [ "$1" = web ]; then
        wanted_optional=("${vx_web_packages[@]}")
    elif [ "$1" = windows ]; then
        wanted_optional=("${vx_windows_packages[@]}")
    fi
    if ! command -v apt-get >/dev/null 2>&1 || ! command -v dpkg-query >/dev/null 2>&1; then
        vx_found_by_hand "$1"
        return
    fi
    local missing=() optional=()
    local p
    for p in "${packages[@]}"; do
        vx_installed "$p" || missing+=("$p")
    done
    for p in "${wanted_optional[@]}"; do
        vx_installed "$p" || optional+=("$p")
    done
    if [ ${#missing[@]} -eq 0 ] && [ ${#optional[@]} -eq 0 ]; then
        return 0
    fi
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    echo "Installing: ${missing[*]} ${optional[*]}"
    # A fresh machine knows no packages until the lists have been fetched once.
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    if [ ${#missing[@]} -gt 0 ]; then
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
    for p in "${optional[@]}"; do
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$p" \
            || echo "Optional package $p could not be installed; the tests that need it will be skipped." >&2
    done
}

# No apt-get: go on when the tools are already there (CMake leaves out the
# tests by itself where GoogleTest is missing).
vx_found_by_hand() {
    local lacking=()
    command -v cmake >/dev/null 2>&1 || lacking+=("cmake")
    command -v c++ >/dev/null 2>&1 || command -v g++ >/dev/null 2>&1 || command -v clang++ >/dev/null 2>&1 \
        || lacking+=("a C++ compiler")
    command -v make >/dev/null 2>&1 || command -v ninja >/dev/null 2>&1 || lacking+=("make")
    if ! command -v pkg-config >/dev/null 2>&1; then
        lacking+=("pkg-config")
    elif ! pkg-config --exists sdl2; then
        lacking+=("SDL2 development files (pkg-config sdl2)")
    fi
    if [ ${#lacking[@]} -gt 0 ]; then
        echo "Missing: ${lacking[*]} (no apt-get here: install them by hand)" >&2
        return 1
    fi
    echo "No apt-get here; cmake, a C++ compiler and SDL2 are present: going on."
}

vx_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

vx_jobs() {
    nproc 2>/dev/null || echo 2
}
