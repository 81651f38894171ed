#!/usr/bin/env python3
"""The same game on Windows: vornix-headless.exe under Wine replays every
golden demo and plays every golden script with traces, shots, audio and
high-score tables byte-identical to the Linux driver's.

  headless_parity.py --native BUILD --exe BUILD-WIN/vornix-headless.exe --prefix WINEPREFIX
"""
import argparse
import os
import subprocess
import sys
import tempfile

import wine

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PY = sys.executable


def golden_list(driver, data, scratch, name):
    """golden_runs.py's list for a driver, through a build directory of its
    own that holds only the driver and the data."""
    build = os.path.join(scratch, name)
    os.makedirs(os.path.join(build, "run"))
    os.symlink(os.path.abspath(data), os.path.join(build, "run", "data"))
    os.symlink(driver, os.path.join(build, "vornix-headless"))
    out = subprocess.run([PY, os.path.join(ROOT, "scripts", "golden_runs.py"), build, os.path.join(scratch, name + "-out")],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True, timeout=1200)
    return out.stdout.decode().splitlines()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--native", required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--prefix", required=True)
    args = parser.parse_args()
    native = os.path.abspath(args.native)
    data = os.path.join(native, "run", "data")
    failed = []
    with tempfile.TemporaryDirectory(prefix="vornix-win-parity-") as scratch:
        exe = wine.wrapper(scratch, os.path.abspath(args.exe), os.path.abspath(args.prefix), "wine-headless")

        demos = subprocess.run([PY, os.path.join(ROOT, "tests", "demos", "run_demos.py"), "--headless", exe,
                                "--data", data], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=1200)
        print(demos.stdout.decode(errors="replace").rstrip())
        if demos.returncode != 0:
            failed.append("the golden demos under Wine")

        linux = golden_list(os.path.join(native, "vornix-headless"), data, scratch, "linux")
        windows = golden_list(exe, data, scratch, "windows")
        if not linux:
            failed.append("the Linux driver gave no golden list")
        for want, got in zip(linux, windows):
            if want != got:
                print("FAILED golden script: Linux   %s\n                      Windows %s" % (want, got))
        if linux != windows:
            if len(linux) != len(windows):
                print("FAILED golden scripts: %d lines on Linux, %d on Windows" % (len(linux), len(windows)))
            failed.append("the golden scripts under Wine")
        else:
            print("ok golden scripts: %d files byte-identical (traces, shots, audio, tables)" % len(linux))
    if failed:
        print("FAILED: " + "; ".join(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
