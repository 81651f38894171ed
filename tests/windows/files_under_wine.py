#!/usr/bin/env python3
"""The high-score table and the settings file through the Windows file
layer, under Wine, against the Linux driver on the same set-up: each case
runs both drivers in scratch directories whose data\\hiscores.dat (or
--settings file) is set up as the case says, and both must end with the
same status, say the same about the file (its path aside) and leave the
same files, byte for byte. A settings rewrite keeps the player's lines,
comments and unknown keys, and goes through a link to the file it leads
to. (A symbolic link is no reparse point under Wine, which follows it: the
table's refusal of a link is not reachable here; the settings file's link
is followed by the system on both.)

  files_under_wine.py --exe BUILD-WIN/vornix-headless.exe --native BUILD --prefix WINEPREFIX
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

import wine

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# Not in the layout the game writes: a table that comes out otherwise was saved.
OLD = b"ANN\t0050000\r\nBOB\t40000\r\nCY\t30000\r\nDEE\t20000\r\nED\t10000\r\n"
LOW = b"LOW0\t0000050\r\nLOW1\t40\r\nLOW2\t30\r\nLOW3\t20\r\nLOW4\t10\r\n"
NAME_GAME = ["--script", os.path.join(ROOT, "tests", "demos", "name.rec")]
SHORT_RUN = ["--passes", "5"]


def read_only(table):
    os.chmod(table, 0o444)


def directory(table):
    os.remove(table)
    os.makedirs(os.path.join(table, "inside"))


# name, the table, its set-up, the run, and what Windows must say about the
# table (None: nothing; the table is then saved)
CASES = [
    ("a name entered and saved", LOW, None, NAME_GAME, None),
    ("a name entered, the table read-only", LOW, read_only, NAME_GAME, "it is read-only"),
    ("a short run, the table read-only", OLD, read_only, SHORT_RUN, "it is read-only"),
    ("a directory in the table's place", OLD, directory, SHORT_RUN, "cannot be found"),
]


# The options screen (F1): the music one step down (60 to 55; the default
# 100 to 95), then Escape.
MUSIC_DOWN = b"5 down F1\n6 up F1\n7 down LEFT\n8 up LEFT\n9 down ESCAPE\n10 up ESCAPE\n"
# A player's file: a comment, an unknown key, a blank line, a key of the
# game's in a layout of their own, CRLF line ends.
MINE = b"# my settings\ncolour = blue\n\nmusic_volume = 60\n  fullscreen=1\r\nsound_volume=30\r\n"
MINE_AFTER = MINE.replace(b"music_volume = 60", b"music_volume = 55")


def settings_link(work):
    """The file is a link into a folder of its own (a dotfile manager's)."""
    os.makedirs(os.path.join(work, "dotfiles"))
    real = os.path.join(work, "dotfiles", "vornix.cfg")
    os.rename(os.path.join(work, "settings.cfg"), real)
    os.symlink(os.path.join("dotfiles", "vornix.cfg"), os.path.join(work, "settings.cfg"))
    return real


def settings_read_only(work):
    path = os.path.join(work, "settings.cfg")
    os.chmod(path, 0o444)
    return path


def settings_directory(work):
    path = os.path.join(work, "settings.cfg")
    os.remove(path)
    os.makedirs(os.path.join(path, "inside"))
    return path


# name, the file (None: none there), its set-up (gives the file the game
# must write), the status, what the file must hold after, what Windows must
# say (None: nothing)
SETTINGS_CASES = [
    ("settings kept line by line", MINE, None, 0, MINE_AFTER, None),
    ("settings through a link", MINE, settings_link, 0, MINE_AFTER, None),
    ("settings read-only", MINE, settings_read_only, 0, MINE, "it is read-only"),
    ("settings made afresh", None, None, 0, None, None),
    ("settings a directory", MINE, settings_directory, 2, None, "not a regular file"),
]


def snapshot(root):
    files = {}
    for base, dirs, names in os.walk(root):
        for n in dirs + names:
            path = os.path.join(base, n)
            rel = os.path.relpath(path, root)
            if os.path.isdir(path):
                files[rel] = "dir"
            elif not n.endswith(".bmp") and not n.endswith(".wav") and not n.endswith(".dat") or "hiscores" in n:
                with open(path, "rb") as f:
                    files[rel] = f.read()
    return files


def run(command, work, env):
    result = subprocess.run(command, cwd=work, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            timeout=300)
    out = result.stdout.decode(errors="replace")
    # The table's own path, as each system writes it, is the one difference.
    for path in (wine.windows_path(os.path.join(work, "data", "hiscores.dat")),
                 os.path.join(work, "data", "hiscores.dat")):
        out = out.replace(path, "TABLE")
    lines = [l for l in out.splitlines() if "hiscores" in l or "TABLE" in l]
    return result.returncode, lines


def run_case(args, scratch, name, table, plant, command, words):
    outcomes = []
    for system in ("linux", "windows"):
        work = os.path.join(scratch, name.replace(" ", "-").replace(",", ""), system)
        shutil.copytree(args.data, os.path.join(work, "data"), ignore=shutil.ignore_patterns("hiscores.dat*"))
        path = os.path.join(work, "data", "hiscores.dat")
        with open(path, "wb") as f:
            f.write(table)
        if plant:
            plant(path)
        if system == "linux":
            status, lines = run([args.headless] + command, work, None)
        else:
            status, lines = run([wine.WINE, args.exe] + command, work, wine.wine_env(args.prefix))
        if os.path.isfile(path):
            os.chmod(path, 0o644)
        outcomes.append((status, lines, snapshot(os.path.join(work, "data"))))
    (ls, ll, lf), (ws, wl, wf) = outcomes
    problems = []
    if ls != ws:
        problems.append("status %d on Linux, %d on Windows" % (ls, ws))
    if ll != wl:
        problems.append("Linux says %s, Windows %s" % (ll, wl))
    if lf != wf:
        differ = sorted(k for k in set(lf) | set(wf) if lf.get(k) != wf.get(k))
        problems.append("the files differ: %s" % ", ".join(differ))
    if words and not any(words in l for l in wl):
        problems.append("Windows does not say '%s': %s" % (words, wl))
    if not words and wf.get("hiscores.dat") in (None, table):
        problems.append("the table was not saved")
    if problems:
        print("FAILED %s: %s" % (name, "; ".join(problems)))
        return False
    print("ok %s: status %d on both, the same files%s" % (name, ws, (", " + wl[0]) if wl else ""))
    return True


def settings_case(args, scratch, name, text, plant, want_status, want_text, words):
    outcomes = []
    for system in ("linux", "windows"):
        work = os.path.join(scratch, name.replace(" ", "-"), system)
        shutil.copytree(args.data, os.path.join(work, "data"))
        with open(os.path.join(work, "rec"), "wb") as f:
            f.write(MUSIC_DOWN)
        target = os.path.join(work, "settings.cfg")
        if text is not None:
            with open(target, "wb") as f:
                f.write(text)
        if plant:
            target = plant(work)
        command = ["--script", "rec", "--passes", "15", "--settings", "settings.cfg"]
        if system == "linux":
            result = subprocess.run([args.headless] + command, cwd=work, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, timeout=120)
        else:
            result = subprocess.run([wine.WINE, args.exe] + command, cwd=work, env=wine.wine_env(args.prefix),
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
        out = result.stdout.decode(errors="replace")
        # Each system names the file in its own way.
        names = [wine.windows_path(os.path.realpath(target)), wine.windows_path(target),
                 os.path.relpath(target, work), "settings.cfg"]
        for n in names:
            out = out.replace(n, "FILE")
        lines = [l for l in out.splitlines() if "FILE" in l]
        linked = os.path.islink(os.path.join(work, "settings.cfg"))
        written = None
        if os.path.isfile(target):
            os.chmod(target, 0o644)
            with open(target, "rb") as f:
                written = f.read()
        outcomes.append((result.returncode, lines, written, linked))
    (ls, ll, lt, lk), (ws, wl, wt, wk) = outcomes
    problems = []
    if ls != ws or ws != want_status:
        problems.append("status %d on Linux, %d on Windows (not %d)" % (ls, ws, want_status))
    if ll != wl:
        problems.append("Linux says %s, Windows %s" % (ll, wl))
    if lt != wt:
        problems.append("the file differs: Linux %r, Windows %r" % (lt, wt))
    if lk != wk or wk != (plant is settings_link):
        problems.append("the link %s" % ("is gone on Windows" if lk else "was made"))
    if want_text is not None and wt != want_text:
        problems.append("the file holds %r, not %r" % (wt, want_text))
    if text is None and (not wt or b"music_volume = 95\n" not in wt):
        problems.append("no new file with the new volume: %r" % wt)
    if words and not any(words in l for l in wl):
        problems.append("Windows does not say '%s': %s" % (words, wl))
    if not words and wl:
        problems.append("Windows says %s" % wl)
    if problems:
        print("FAILED %s: %s" % (name, "; ".join(problems)))
        return False
    print("ok %s: status %d on both, the same file%s" % (name, ws, (", " + wl[0]) if wl else ""))
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("--exe", "--native", "--prefix"):
        parser.add_argument(name, required=True)
    args = parser.parse_args()
    args.exe, args.native, args.prefix = map(os.path.abspath, (args.exe, args.native, args.prefix))
    args.headless = os.path.join(args.native, "vornix-headless")
    args.data = os.path.join(args.native, "run", "data")
    ok = True
    with tempfile.TemporaryDirectory(prefix="vornix-win-files-") as scratch:
        for case in CASES:
            ok = run_case(args, scratch, *case) and ok
        for case in SETTINGS_CASES:
            ok = settings_case(args, scratch, *case) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
