#!/usr/bin/env python3
"""Finishes the page's site (run by the web build, and by the web tests on
their own copies): the large files packed for the wire, build.js (the
build's version, a hash of the site's files, and the packed sizes for the
progress bar) and sw.js (the offline worker, whose cache the version names).

  web_site.py SITE_DIR SW_TEMPLATE --shell FILE... --large FILE... [--other FILE...]
      [--png FILE...]

The worker fetches the --shell files when it is installed; it keeps the
others (--large, packed, and --other) once they are fetched.

vornix.js, vornix-data.js and vornix.wasm become NAME.gz (gzip). The data
package becomes vornix.data.packed: each byte minus the byte two before it,
then gzip. The sounds are 16-bit samples, and the differences of
neighbouring samples pack far better (to 0.69 of plain gzip); the page adds
them back up after unpacking. The --png files (the icons) get their image
data deflated anew at the best level, in place: the same pixels in a
fraction of the bytes."""

import argparse
import gzip
import hashlib
import os
import struct
import sys
import zlib


def delta2(data):
    out = bytearray(data)
    for i in range(2, len(data)):
        out[i] = (data[i] - data[i - 2]) & 0xFF
    return bytes(out)


def repack_png(data):
    """The PNG with its IDAT chunks as one, deflated at level 9."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit("web_site.py: not a PNG file")
    chunks, idat, pos = [], b"", 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IDAT":
            if not idat:
                chunks.append((b"IDAT", None))
            idat += body
        else:
            chunks.append((kind, body))
    packed = zlib.compress(zlib.decompress(idat), 9)
    out = bytearray(data[:8])
    for kind, body in chunks:
        body = packed if body is None else body
        out += struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    return bytes(out)


def write(path, data):
    with open(path + ".new", "wb") as f:
        f.write(data)
    os.replace(path + ".new", path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("site")
    ap.add_argument("template")
    ap.add_argument("--shell", nargs="+", required=True)
    ap.add_argument("--large", nargs="+", required=True)
    ap.add_argument("--other", nargs="*", default=[])
    ap.add_argument("--png", nargs="*", default=[])
    args = ap.parse_args()
    for name in args.png:
        path = os.path.join(args.site, name)
        with open(path, "rb") as f:
            data = f.read()
        packed = repack_png(data)
        if len(packed) < len(data):
            write(path, packed)
    digest = hashlib.sha256()
    sizes, packed = [], []
    for name in args.shell + args.other + args.large:
        with open(os.path.join(args.site, name), "rb") as f:
            data = f.read()
        digest.update(name.encode() + b"\0" + hashlib.sha256(data).digest())
        if name not in args.large:
            continue
        if name.endswith(".data"):
            wire, data = name + ".packed", delta2(data)
        else:
            wire = name + ".gz"
        # mtime 0 and no name: the same build packs to the same bytes.
        body = gzip.compress(data, compresslevel=9, mtime=0)
        write(os.path.join(args.site, wire), body)
        sizes.append("'%s': %d" % (wire, len(body)))
        packed.append(wire)
    version = digest.hexdigest()[:16]
    write(os.path.join(args.site, "build.js"), (
        "// Made by the build: its version (a hash of the site's files) and the packed sizes.\n"
        "var vornixBuild = { version: '%s', sizes: { %s } };\n" % (version, ", ".join(sizes))).encode())
    quote = lambda names: ", ".join("'%s'" % n for n in names)
    with open(args.template) as f:
        sw = f.read()
    sw = (sw.replace("@VX_SITE_VERSION@", version).replace("@VX_SITE_SHELL@", quote(args.shell + ["build.js"]))
            .replace("@VX_SITE_LARGE@", quote(args.other + args.large + packed)))
    write(os.path.join(args.site, "sw.js"), sw.encode())
    return 0


if __name__ == "__main__":
    sys.exit(main())
