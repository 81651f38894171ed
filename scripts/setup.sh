# Sourced by ./play and ./test: installs what is missing on Debian or Ubuntu.
vx_packages=(cmake g++ make pkg-config libsdl2-dev googletest libgtest-dev libbenchmark-dev)
# Tests that need these skip with a message where they cannot be installed.
vx_optional=(clang libclang-rt-dev xvfb xauth xfonts-base xdotool x11-apps imagemagick sox python3)
# The web page and its tests in headless Chromium (./play --web installs
# these as well).
vx_web_packages=(emscripten node-acorn chromium python3-websocket)
vx_optional+=("${vx_web_packages[@]}")

vx_setup() {
    local missing=() optional=()
    local p
    for p in "${vx_packages[@]}"; do
        vx_installed "$p" || missing+=("$p")
    done
    for p in "${vx_optional[@]}"; do
        vx_installed "$p" || optional+=("$p")
    done
    if [ ${#missing[@]} -eq 0 ] && [ ${#optional[@]} -eq 0 ]; then
        return 0
    fi
    if ! command -v apt-get >/dev/null 2>&1; then
        echo "Missing packages: ${missing[*]} (no apt-get here: install them by hand)" >&2
        return 1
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

vx_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

vx_jobs() {
    nproc 2>/dev/null || echo 2
}
