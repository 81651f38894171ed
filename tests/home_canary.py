#!/usr/bin/env python3
"""The home every test runs with, a canary of the player's own files.

    home_canary.py setup --home DIR --manifest FILE
    home_canary.py check --home DIR --manifest FILE

setup makes DIR a home such as a player has (settings that choose a window,
a high-score table of their own) and writes down every file and directory
in it; check, after the whole run, finds it byte for byte the same. A test
that ran a game on the player's files would have read them (and played in
a window, against another table) or written them: it fails here, named by
what changed. ctest runs setup before and check after every other test
(the home_canary fixture); both refuse a home that is not the one the tests
were given.
"""

import argparse
import hashlib
import json
import os
import shutil
import stat
import sys

PLANTED = {
    ".config/vornix/vornix.cfg": "# a player's settings: no test reads or writes them\n"
                                 "fullscreen = 0\nwindow_scale = 3\nmusic_volume = 11\n",
    ".local/share/vornix/hiscores.dat": "CANARY\t9999999\nCANARY\t8888888\nCANARY\t7777777\n"
                                        "CANARY\t6666666\nCANARY\t5555555\n",
}


def tree(home):
    entries = {}
    for top, dirs, files in os.walk(home):
        for name in dirs + files:
            path = os.path.join(top, name)
            rel = os.path.relpath(path, home)
            st = os.lstat(path)
            kind = "dir" if stat.S_ISDIR(st.st_mode) else "link" if stat.S_ISLNK(st.st_mode) else "file"
            entry = "%s %o" % (kind, stat.S_IMODE(st.st_mode))
            if kind == "file":
                with open(path, "rb") as f:
                    entry += " " + hashlib.sha256(f.read()).hexdigest()
            elif kind == "link":
                entry += " -> " + os.readlink(path)
            entries[rel] = entry
    return entries


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("mode", choices=("setup", "check"))
    ap.add_argument("--home", required=True)
    ap.add_argument("--manifest", required=True)
    args = ap.parse_args()
    home = os.path.abspath(args.home)
    if os.path.abspath(os.environ.get("HOME", "")) != home:
        print("FAILED: this test runs with HOME=%r, not the canary %r: the tests are not given the canary"
              % (os.environ.get("HOME"), home))
        return 1
    if args.mode == "setup":
        shutil.rmtree(home, ignore_errors=True)
        for rel, text in PLANTED.items():
            path = os.path.join(home, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        with open(args.manifest, "w") as f:
            json.dump(tree(home), f, indent=1, sort_keys=True)
        print("canary home %s: %d entries" % (home, len(tree(home))))
        return 0
    try:
        with open(args.manifest) as f:
            before = json.load(f)
    except OSError as e:
        print("FAILED: no record of the canary home (%s): its set-up did not run" % e)
        return 1
    if not all(rel in before for rel in PLANTED):
        print("FAILED: the record of the canary home lacks the planted files")
        return 1
    after = tree(home) if os.path.isdir(home) else {}
    changed = sorted(set(before) | set(after))
    diffs = []
    for rel in changed:
        if before.get(rel) != after.get(rel):
            diffs.append("%s: %s -> %s" % (rel, before.get(rel, "(none)"), after.get(rel, "(gone)")))
    if diffs:
        print("FAILED: the tests changed the home they ran with:\n  " + "\n  ".join(diffs))
        return 1
    print("PASSED: the canary home %s is as it was (%d entries)" % (home, len(after)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
