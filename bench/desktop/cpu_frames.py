#!/usr/bin/env python3
"""CPU share and frame period of the SDL game under Xvfb.

Runs the SDL build of vornix in a private Xvfb (no window manager, no GPU),
once per renderer set-up, 30 s on the title screen and then 30 s of play
(Return starts a game; without input a game lasts about 31 s). It reports the
process CPU time (all threads, user + system, from /proc) over wall time for
each phase, and the period between presents (median, 1st and 99th
percentile) between the passes' keyboard reads, taken by preloading
present_clock.c, which times every SDL_GetKeyboardState (once a pass) and
every SDL_RenderPresent.

    cpu_frames.py --game build/vornix --data build/run/data [--seconds 30]
                  [--screen 1920x1080] [--config software,vsync ...]

--budget RATIO: only the title screen with the software renderer and no
OpenGL (software-nogl,vsync); exit 1 when CPU time / wall time is not below
RATIO (a vx_budget-style figure; a miss is measured once more and must
repeat to count).
Exit 77 when no X server can be started.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SKIP = 77
CONFIGS = {
    # name: extra environment. SDL's software renderer still puts the window
    # surface on the screen through OpenGL (Mesa's llvmpipe under Xvfb)
    # unless SDL_FRAMEBUFFER_ACCELERATION=0 says no: "software-nogl".
    "software,vsync": {"SDL_RENDER_DRIVER": "software"},
    "software,novsync": {"SDL_RENDER_DRIVER": "software", "SDL_RENDER_VSYNC": "0"},
    "software-nogl,vsync": {"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"},
    "software-nogl,novsync": {"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0",
                              "SDL_RENDER_VSYNC": "0"},
    "default,vsync": {},
    "default,novsync": {"SDL_RENDER_VSYNC": "0"},
}


def build_shim(out_dir):
    shim = os.path.join(out_dir, "present_clock.so")
    cc = shutil.which("cc") or shutil.which("gcc")
    if not cc:
        raise SystemExit("no C compiler for present_clock.c")
    subprocess.run([cc, "-O2", "-shared", "-fPIC", "-o", shim, os.path.join(HERE, "present_clock.c"), "-ldl"],
                   check=True)
    return shim


def start_xvfb(screen, log):
    if not shutil.which("Xvfb"):
        print("SKIPPED: Xvfb is not installed")
        sys.exit(SKIP)
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", screen + "x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stdout=log, stderr=log)
    os.close(w)
    number = b""
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline and not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            break
        number += chunk
    os.close(r)
    if not number.strip():
        proc.kill()
        print("SKIPPED: Xvfb did not start")
        sys.exit(SKIP)
    return proc, ":" + number.decode().strip()


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15 of the line, 12 and 13 here.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def xdotool(display, *words):
    return subprocess.run(["xdotool"] + list(words), env=dict(os.environ, DISPLAY=display),
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode()


def measure(game, data, display, env_extra, seconds, shim, work, phases):
    run_dir = os.path.join(work, "run")
    shutil.rmtree(run_dir, ignore_errors=True)
    os.makedirs(run_dir)
    shutil.copytree(data, os.path.join(run_dir, "data"))
    log_path = os.path.join(work, "presents.txt")
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", LD_PRELOAD=shim, VX_PRESENT_LOG=log_path,
               XDG_DATA_HOME=os.path.join(work, "xdg"))
    env.pop("WAYLAND_DISPLAY", None)
    env.update(env_extra)
    proc = subprocess.Popen([os.path.abspath(game)], cwd=run_dir, env=env, stdout=subprocess.DEVNULL,
                            stderr=open(os.path.join(work, "game.log"), "w"))
    window = ""
    deadline = time.monotonic() + 10
    while not window and time.monotonic() < deadline:
        time.sleep(0.2)
        window = xdotool(display, "search", "--onlyvisible", "--name", "Vornix").split()
        window = window[0] if window else ""
    if not window:
        proc.kill()
        raise SystemExit("the game window did not show")
    xdotool(display, "windowfocus", "--sync", window)
    time.sleep(2.0)
    results = {}
    for phase in phases:
        if phase == "play":
            xdotool(display, "keydown", "Return")
            time.sleep(0.1)
            xdotool(display, "keyup", "Return")
            time.sleep(0.2)
        c0, t0 = cpu_seconds(proc.pid), time.monotonic()
        time.sleep(seconds)
        c1, t1 = cpu_seconds(proc.pid), time.monotonic()
        results[phase] = {"cpu": (c1 - c0) / (t1 - t0), "span": (t0, t1)}
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
    # The passes' keyboard reads: the frame clock's periods (a present may
    # be left out for a frame like the last).
    times = []
    if os.path.exists(log_path + ".passes"):
        with open(log_path + ".passes") as f:
            times = [int(line) / 1e9 for line in f if line.strip()]
    for phase, r in results.items():
        t0, t1 = r["span"]
        inside = [t for t in times if t0 <= t <= t1]
        periods = sorted((b - a) * 1e3 for a, b in zip(inside, inside[1:]))
        if len(periods) > 10:
            r["median"] = statistics.median(periods)
            r["p1"] = periods[int(len(periods) * 0.01)]
            r["p99"] = periods[min(len(periods) - 1, int(len(periods) * 0.99))]
            r["frames"] = len(periods)
    return results


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--seconds", type=float, default=30)
    ap.add_argument("--screen", default="1920x1080")
    ap.add_argument("--config", action="append")
    ap.add_argument("--budget", type=float)
    args = ap.parse_args()
    if not shutil.which("xdotool"):
        print("SKIPPED: xdotool is not installed")
        return SKIP
    work = tempfile.mkdtemp(prefix="vx-cpu-")
    xlog = open(os.path.join(work, "xvfb.log"), "w")
    xvfb, display = start_xvfb(args.screen, xlog)
    try:
        shim = build_shim(work)
        if args.budget:
            print("screen %s, title screen, %.0f s, software renderer without OpenGL" % (args.screen, args.seconds))
            print("%-22s %-26s %-30s %7s  %s" % ("what", "figure", "budget", "ratio", "verdict"))
            for attempt in range(2):
                r = measure(args.game, args.data, display, CONFIGS["software-nogl,vsync"], args.seconds, shim, work,
                            ["title"])["title"]
                ratio = r["cpu"] / args.budget
                print("%-22s %-26s %-30s %7.3f  %s" % ("title CPU", "%.1f %% of a core" % (r["cpu"] * 100),
                                                       "< %.0f %% of a core" % (args.budget * 100), ratio,
                                                       "met" if ratio < 1 else "MISSED"), flush=True)
                if ratio < 1:
                    return 0
                if attempt == 0:
                    print("measuring again: a miss must repeat to count")
            return 1
        print("screen %s, %.0f s per phase" % (args.screen, args.seconds))
        print("| set-up | title CPU | play CPU | period median | p1 | p99 |")
        print("|---|---|---|---|---|---|")
        for name in args.config or list(CONFIGS):
            res = measure(args.game, args.data, display, CONFIGS[name], args.seconds, shim, work, ["title", "play"])
            def period(k):
                vals = [res[p][k] for p in res if k in res[p]]
                return "%.2f ms" % statistics.mean(vals) if vals else "-"
            print("| %s | %.1f %% | %.1f %% | %s | %s | %s |" % (name, res["title"]["cpu"] * 100,
                                                                res["play"]["cpu"] * 100, period("median"),
                                                                period("p1"), period("p99")), flush=True)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
