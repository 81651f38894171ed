#!/usr/bin/env python3
"""The high-score table through the Windows file layer, under Wine, against
the Linux driver on the same set-up: each case runs both drivers in scratch
directories whose data\\hiscores.dat is set up as the case says, and both
must end with the same status, say the same about the table (its path
aside) and leave the same files, byte for byte. (A symbolic link is no
reparse point under Wine, which follows it: that refusal is not reachable
here.)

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
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
