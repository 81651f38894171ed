#!/usr/bin/env python3
"""Records long scripted games with the headless driver and prints one
checksum line per output file (trace, shots, audio).

    scripts/golden_runs.py BUILD_DIR OUT_DIR > sums.txt

Run it before and after a change that must not alter the game and compare
the two lists: any difference is a change of behaviour. The scripts are made
from fixed seeds, so every run of this file plays the same games.
"""
import hashlib
import os
import random
import shutil
import subprocess
import sys

STEER = ["LEFT", "RIGHT", "UP", "DOWN", "A", "D", "W", "S", "J", "L", "I", "K"]
TYPE = ["A", "B", "C", "X", "Y", "Z", "0", "7", "SPACE", "BACK"]


def make_script(seed, passes):
    rnd = random.Random(seed)
    lines = []
    pass_no = 2
    held = None

    def tap(key, at):
        lines.append(f"{at} down {key}")
        lines.append(f"{at + rnd.randint(3, 8)} up {key}")

    # A look at the title pages first, for some runs.
    if seed % 2:
        tap("SPACE", 3)
        tap("SPACE", 420)
        pass_no = 900
    tap("RETURN", pass_no)
    pass_no += 20
    shot = 0
    while pass_no < passes:
        r = rnd.random()
        if r < 0.80:
            key = rnd.choice(STEER)
            if held:
                lines.append(f"{pass_no} up {held}")
            lines.append(f"{pass_no} down {key}")
            held = key
            pass_no += rnd.randint(5, 80)
        elif r < 0.85:
            # Pause, then resume (N) or stay paused a while first.
            tap(rnd.choice(["ESCAPE", "P"]), pass_no)
            pass_no += rnd.randint(15, 120)
            tap(rnd.choice(["N", "SPACE"]), pass_no)
            pass_no += 20
        elif r < 0.90:
            # Keys a name entry would take, and Return (starts a new game
            # from the title, ends a name entry).
            for _ in range(rnd.randint(1, 4)):
                tap(rnd.choice(TYPE), pass_no)
                pass_no += 12
            tap("RETURN", pass_no)
            pass_no += 20
        elif r < 0.93:
            lines.append(f"{pass_no} move {rnd.randint(-40, 40)} {rnd.randint(-40, 40)}")
            pass_no += 2
        elif r < 0.95:
            lines.append(f"{pass_no} down LCONTROL")
            tap("F", pass_no + 1)
            lines.append(f"{pass_no + 12} up LCONTROL")
            pass_no += 20
        else:
            lines.append(f"{pass_no} shot s{shot:03d}")
            shot += 1
            pass_no += rnd.randint(1, 30)
    lines.append(f"{passes} shot last")
    return lines


def sha(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        h.update(f.read())
    return h.hexdigest()


def main():
    build, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    driver = os.path.join(build, "vornix-headless")
    runs = [(1, 12000), (2, 30000), (3, 45000), (4, 20000)]
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    for seed, passes in runs:
        work = os.path.join(out, f"run{seed}")
        os.makedirs(os.path.join(work, "shots"))
        shutil.copytree(os.path.join(build, "run", "data"), os.path.join(work, "data"))
        if seed >= 3:
            # A low table, so that these games end in a name entry.
            with open(os.path.join(work, "data", "hiscores.dat"), "w") as f:
                f.write("".join(f"LOW{i}\t{50 * (5 - i)}\n" for i in range(5)))
        script = os.path.join(work, "script.txt")
        with open(script, "w") as f:
            f.write("\n".join(make_script(seed, passes)) + "\n")
        proc = subprocess.run([driver, "--script", script, "--trace", os.path.join(work, "trace.jsonl"),
                               "--shots", os.path.join(work, "shots"), "--audio", os.path.join(work, "audio.wav")],
                              cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        print(f"run{seed} exit {proc.returncode} {proc.stderr.decode(errors='replace').strip()}")
        files = ["trace.jsonl", "audio.wav", "data/hiscores.dat"]
        files += sorted("shots/" + n for n in os.listdir(os.path.join(work, "shots")))
        for name in files:
            print(f"run{seed} {name} {sha(os.path.join(work, name))}")


if __name__ == "__main__":
    main()
