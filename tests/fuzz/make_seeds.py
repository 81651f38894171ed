#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target from a generated data/ directory.

    make_seeds.py DATA_DIR OUT_DIR

OUT_DIR/<target>/ gets small files derived from the game's own data: the real
descriptors, maze, palette and score table as they are, the smallest images as
they are, and the sounds cut down to a few hundred samples (each still a
well-formed RIFF WAVE in its own format), plus a few format variants the data
does not use (a 16-bit stereo sound, an 18-byte format chunk, a chunk before
"data"). Kept small: a few KB per target.
"""
import os
import struct
import sys


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(out, target, name, data):
    d = os.path.join(out, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def wave(channels, rate, bits, samples, fmt_extra=b"", before_data=b""):
    block = channels * bits // 8
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * block, block, bits) + fmt_extra
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + before_data
    body += b"data" + struct.pack("<I", len(samples)) + samples
    return b"RIFF" + struct.pack("<I", len(body)) + body


def cut_wave(data, keep):
    """The file's own format chunk and its first `keep` bytes of samples."""
    fmt_size = struct.unpack_from("<I", data, 16)[0]
    fmt = data[20:20 + fmt_size]
    at = 20 + fmt_size
    while at + 8 <= len(data) and data[at:at + 4] != b"data":
        at += 8 + struct.unpack_from("<I", data, at + 4)[0]
    samples = data[at + 8:at + 8 + keep]
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(samples)) + samples
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    data_dir, out = sys.argv[1], sys.argv[2]
    d = lambda name: os.path.join(data_dir, name)
    for name in ("pointer.bmp", "menu_obj_rect.bmp", "bonus_font.bmp"):
        write(out, "fuzz_bmp", name, read(d(name)))
        # A bitmap resource is the file without its 14-byte file header.
        write(out, "fuzz_dib_resource", name, read(d(name))[14:])
    write(out, "fuzz_palette", "palette.pal", read(d("palette.pal")))
    for name in ("tiles.dat", "play_butt.dat", "yes_butt.dat"):
        write(out, "fuzz_frame_dat", name, read(d(name)))
    for name in ("pill.dat", "bonus_pill.dat", "player.dat", "ghostbox.dat"):
        write(out, "fuzz_anim_dat", name, read(d(name)))
    for name in ("font.dat", "bonus_font.dat"):
        write(out, "fuzz_font_dat", name, read(d(name)))
    write(out, "fuzz_level", "level.dat", read(d("level.dat")))
    write(out, "fuzz_hiscores", "hiscores.dat", read(d("hiscores.dat")))
    write(out, "fuzz_wave", "reg_pill.wav", cut_wave(read(d("reg_pill.wav")), 400))
    ramp8 = bytes((i * 7) & 0xFF for i in range(300))
    ramp16 = b"".join(struct.pack("<h", (i * 331) % 30000 - 15000) for i in range(300))
    write(out, "fuzz_wave", "mono8.wav", wave(1, 11025, 8, ramp8))
    write(out, "fuzz_wave", "stereo16.wav", wave(2, 44100, 16, ramp16))
    write(out, "fuzz_wave", "fmt18.wav", wave(1, 22050, 16, ramp16[:200], fmt_extra=b"\0\0"))
    write(out, "fuzz_wave", "list_chunk.wav",
          wave(1, 22050, 16, ramp16[:200], before_data=b"LIST" + struct.pack("<I", 5) + b"INFO!\0"))


if __name__ == "__main__":
    main()
