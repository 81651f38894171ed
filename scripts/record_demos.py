#!/usr/bin/env python3
"""Records the golden demos again: vornix-demobot plays each plan (trying
seeds from the one in the old recording's header on) until it carries the
plan out, the recording goes to tests/demos/NAME.rec, and the expectations
are written from the replays (the whole trace's hash, its last line and a
hash of every stretch of 100 passes, by run_demos.py --update).

  scripts/record_demos.py BUILD_DIR [--tries N]

For a change of the rules made on purpose; commit the new demos with it.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEMOS = os.path.join(ROOT, "tests", "demos")
PLANS = (("short", "short"), ("level1", "level"), ("name", "name"))


def old_seed(name):
    try:
        with open(os.path.join(DEMOS, name + ".rec")) as f:
            m = re.search(r"^0 seed (\d+)$", f.read(), re.M)
            return int(m.group(1)) if m else 1
    except OSError:
        return 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--tries", type=int, default=300)
    args = parser.parse_args()
    bot = os.path.abspath(os.path.join(args.build, "vornix-demobot"))
    data = os.path.abspath(os.path.join(args.build, "run", "data"))
    for name, plan in PLANS:
        first = old_seed(name)
        for seed in range(first, first + args.tries):
            with tempfile.TemporaryDirectory(prefix="vornix-record-") as run:
                shutil.copytree(data, os.path.join(run, "data"))
                shutil.copyfile(os.path.join(DEMOS, "hiscores.dat"), os.path.join(run, "data", "hiscores.dat"))
                out = os.path.join(run, "demo.rec")
                result = subprocess.run([bot, "--plan", plan, "--seed", str(seed), "--out", out], cwd=run,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                if result.returncode == 0:
                    shutil.copyfile(out, os.path.join(DEMOS, name + ".rec"))
                    print("%s: seed %d" % (name, seed))
                    break
        else:
            print("%s: the bot did not carry the plan out with %d seeds from %d" % (name, args.tries, first))
            return 1
    return subprocess.call([sys.executable, os.path.join(DEMOS, "run_demos.py"), "--headless",
                            os.path.join(args.build, "vornix-headless"), "--data", data, "--update"])


if __name__ == "__main__":
    sys.exit(main())
