#!/usr/bin/env python3
"""The golden demos: recorded games replayed by the headless driver.

Each tests/demos/NAME.rec is a recorded game (a driver script with the
version and seed header). It is replayed from a scratch copy of the data with
the demos' own high-score table (hiscores.dat here), and its trace must match
NAME.expect: the trace's SHA-256 and line count, then its final line, then a
hash of every stretch of 100 passes, so that a demo that goes another way
names the first stretch that differs.

  run_demos.py --headless BUILD/vornix-headless --data BUILD/run/data [--update]

--update writes the .expect files from the replays (after a rule changed on
purpose; see README.md). Exit status 0 when every demo matched.
"""

import argparse
import glob
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def replay(headless, data, demo, scratch):
    run = os.path.join(scratch, os.path.basename(demo)[:-4])
    shutil.copytree(data, os.path.join(run, "data"))
    shutil.copyfile(os.path.join(HERE, "hiscores.dat"), os.path.join(run, "data", "hiscores.dat"))
    trace = os.path.join(run, "trace.jsonl")
    result = subprocess.run([headless, "--script", demo, "--trace", trace], cwd=run,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
    with open(trace, "rb") as f:
        text = f.read()
    return result.returncode, result.stdout.decode(errors="replace").strip(), text


STRETCH = 100  # passes a stretch hash covers (the trace has one line a pass)


def stretches(text):
    """(first pass, last pass, hash) of each stretch of the trace's lines."""
    lines = text.splitlines(keepends=True)
    out = []
    for start in range(0, len(lines), STRETCH):
        part = b"".join(lines[start:start + STRETCH])
        out.append((start + 1, start + len(lines[start:start + STRETCH]), hashlib.sha256(part).hexdigest()[:16]))
    return out


def expectation(text):
    lines = text.splitlines()
    head = "sha256 %s %d\n%s\n" % (hashlib.sha256(text).hexdigest(), len(lines),
                                   lines[-1].decode() if lines else "")
    return head + "".join("passes %d-%d %s\n" % s for s in stretches(text))


def expected_stretches(want):
    """The stretch lines of an .expect file, as stretches() gives them."""
    out = []
    for line in want.splitlines()[2:]:
        words = line.split()
        if len(words) == 3 and words[0] == "passes" and "-" in words[1]:
            first, last = words[1].split("-")
            out.append((int(first), int(last), words[2]))
    return out


def first_difference(want, text):
    """Where the replay first leaves the expected course, in words."""
    expected = expected_stretches(want)
    if not expected:
        return "the game took another course (the expectation holds no stretch hashes)"
    replayed = stretches(text)
    for i, stretch in enumerate(expected):
        got = replayed[i] if i < len(replayed) else None
        if got == stretch:
            continue
        first, last, _ = stretch
        if got is None:
            return "the replay ended after pass %d; passes %d-%d were expected" % (
                replayed[-1][1] if replayed else 0, first, last)
        before = "passes 1-%d went as recorded" % (first - 1) if first > 1 else "from the first pass on"
        return "the game took another course in passes %d-%d (the first stretch of 100 whose hash differs; " \
            "%s)" % (first, last, before)
    return "the game played on past pass %d, where the recording's trace ended" % expected[-1][1]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--headless", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--update", action="store_true")
    args = parser.parse_args()
    demos = sorted(glob.glob(os.path.join(HERE, "*.rec")))
    if not demos:
        print("FAILED: no demos in %s" % HERE)
        return 1
    failed = 0
    with tempfile.TemporaryDirectory(prefix="vornix-demos-") as scratch:
        for demo in demos:
            name = os.path.basename(demo)[:-4]
            status, output, text = replay(os.path.abspath(args.headless), args.data, demo, scratch)
            got = expectation(text)
            path = os.path.join(HERE, name + ".expect")
            if status != 0:
                print("FAILED %s: the replay ended with status %d: %s" % (name, status, output))
                failed += 1
                continue
            if args.update:
                with open(path, "w") as f:
                    f.write(got)
                print("updated %s: %s" % (name, got.splitlines()[0]))
                continue
            with open(path) as f:
                want = f.read()
            if got == want:
                print("ok %s: %s" % (name, want.splitlines()[0]))
                continue
            failed += 1
            print("FAILED %s: %s" % (name, first_difference(want, text)))
            print("  expected: %s" % "\n            ".join(want.splitlines()[:2]))
            print("  replayed: %s" % "\n            ".join(got.splitlines()[:2]))
    if failed:
        print("%d of %d demos differ. If a rule changed on purpose, re-record them (tests/demos/README.md)."
              % (failed, len(demos)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
