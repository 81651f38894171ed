#!/usr/bin/env python3
"""CPU of the Windows game under Wine beside the Linux game, on the same
private Xvfb in the same run: each game in a 640 x 480 window (--window
--scale 1 --mute), first the still title, then a game in play (Return), each
phase measured over SECONDS from the processes' own CPU clocks
(/proc/PID/stat). For Wine the game's process and the Wine server are
counted apart (the server carries the window system's traffic).

  bench/windows_cpu.py --exe BUILD-WIN/vornix.exe --data DATA --linux BUILD/vornix --prefix WINEPREFIX [--seconds 10]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "windows"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "e2e"))
import wine  # noqa: E402
from e2e import Xvfb  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICK
    except OSError:
        return 0.0


def pids_named(name):
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/comm" % entry) as f:
                    if f.read().strip() == name:
                        found.append(int(entry))
            except OSError:
                pass
    return found


def xdotool(display, *words):
    return subprocess.run(["xdotool"] + list(words), env=dict(os.environ, DISPLAY=display),
                          stdout=subprocess.PIPE).stdout.decode()


def measure(display, pids, seconds):
    before = [cpu_seconds(p) for p in pids]
    time.sleep(seconds)
    return [100.0 * (cpu_seconds(p) - b) / seconds for p, b in zip(pids, before)]


def run_game(name, command, env, cwd, display, seconds, game_pids, window_name):
    proc = subprocess.Popen(command, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = None
        deadline = time.time() + 30
        while not window and time.time() < deadline:
            ids = xdotool(display, "search", "--onlyvisible", "--name", window_name).split()
            window = ids[0] if ids else None
            time.sleep(0.2)
        if not window:
            raise SystemExit("%s: no window" % name)
        xdotool(display, "windowfocus", "--sync", window)
        time.sleep(3.0)  # loading and the first page done
        pids = game_pids(proc)
        title = measure(display, pids, seconds)
        xdotool(display, "keydown", "Return")
        time.sleep(0.1)
        xdotool(display, "keyup", "Return")
        time.sleep(2.0)
        play = measure(display, pids, seconds)
        return title, play
    finally:
        proc.kill()
        proc.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("--exe", "--data", "--linux", "--prefix"):
        parser.add_argument(name, required=True)
    parser.add_argument("--seconds", type=float, default=10.0)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="vornix-wincpu-") as scratch:
        xvfb = Xvfb(scratch)
        try:
            app = os.path.join(scratch, "app")
            os.makedirs(app)
            shutil.copy(args.exe, app)
            shutil.copytree(args.data, os.path.join(app, "data"))
            options = ["--window", "--scale", "1", "--mute"]
            home = os.path.join(scratch, "home")
            os.makedirs(home)
            wine.stop_wineserver(args.prefix)
            env = wine.wine_env(args.prefix, DISPLAY=xvfb.display, HOME=home, XDG_PICTURES_DIR=home)

            def wine_pids(proc):
                game = pids_named("vornix.exe")
                server = pids_named("wineserver") + pids_named("wineserver64")
                return game[:1] + server[:1]

            win = run_game("Windows", [wine.WINE, os.path.join(app, "vornix.exe")] + options, env, scratch,
                           xvfb.display, args.seconds, wine_pids, "^Vornix - ")
            wine.stop_wineserver(args.prefix)
            lenv = dict(os.environ, DISPLAY=xvfb.display, HOME=home, XDG_DATA_HOME=home, XDG_CONFIG_HOME=home,
                        XDG_PICTURES_DIR=home)
            linux = run_game("Linux", [os.path.abspath(args.linux)] + options + ["--data", os.path.dirname(
                os.path.abspath(args.data))], lenv, scratch, xvfb.display, args.seconds, lambda p: [p.pid], "^Vornix")
        finally:
            xvfb.stop()
    print("%-34s %8s %8s" % ("% of one core", "title", "play"))
    print("%-34s %8.1f %8.1f" % ("Windows game under Wine (process)", win[0][0], win[1][0]))
    if len(win[0]) > 1:
        print("%-34s %8.1f %8.1f" % ("  + the Wine server", win[0][1], win[1][1]))
    print("%-34s %8.1f %8.1f" % ("Linux game (SDL)", linux[0][0], linux[1][0]))


if __name__ == "__main__":
    main()
