#!/usr/bin/env bash
# Regenerates the README's screenshots with the headless driver (run after a
# build: ./test or ./play). The runs are deterministic.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$build/run/data" "$work/data"
cd "$work"

shoot() {  # name, pass, script lines...
    local name="$1" pass="$2"
    shift 2
    printf '%s\n' "$@" "$pass shot $name" > script.txt
    "$build/vornix-headless" --script script.txt --shots "$here" --passes "$pass" > /dev/null
}

shoot title 5
shoot play 500 "2 down RETURN" "3 up RETURN" "160 down LEFT"
shoot pause 580 "2 down RETURN" "3 up RETURN" "160 down LEFT" "560 down P" "561 up P"
shoot gameover 2000 "2 down RETURN" "3 up RETURN" "160 down LEFT"
echo "screenshots written to $here"
# The driver writes stored (uncompressed) PNGs; squeeze them for the repository.
if command -v python3 > /dev/null; then
    python3 - "$here"/title.png "$here"/play.png "$here"/pause.png "$here"/gameover.png <<'PY'
import struct, sys, zlib
for path in sys.argv[1:]:
    data = open(path, 'rb').read()
    out, raw, at = [data[:8]], b'', 8
    chunks = []
    while at < len(data):
        n = struct.unpack('>I', data[at:at + 4])[0]
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + n]
        at += 12 + n
        if kind == b'IDAT':
            raw += body
        else:
            chunks.append((kind, body))
    pixels = zlib.decompress(raw)
    for kind, body in chunks:
        if kind == b'IEND':
            body = zlib.compress(pixels, 9)
            out.append(struct.pack('>I', len(body)) + b'IDAT' + body + struct.pack('>I', zlib.crc32(b'IDAT' + body)))
            body = b''
        out.append(struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body)))
    open(path, 'wb').write(b''.join(out))
PY
fi
