#!/usr/bin/env python3
"""CPU share and frame period of the SDL game under Xvfb.

Runs the SDL build of vornix in a private Xvfb (no window manager, no GPU),
once per renderer set-up, 30 s on the title screen and then 30 s of play
(Return starts a game; without input a game lasts about 31 s). It reports the
process CPU time (all threads, user + system, from /proc) over wall time for
each phase, and the frame period (median, 1st and 99th percentile, the
longest, and the share of frames longer than the goal): the time between
frame ends, where the frame clock lets a frame go (its last clock read before
the next pass reads the keyboard), taken by preloading present_clock.c.

The "display" set-ups emulate a display with a waiting flip, which Xvfb has
not: present_clock.c makes every present return at the next 1/N s boundary
(VX_DISPLAY_HZ), with SDL's own vsync off. For them the script also reports
the passes that slept, the most clock reads of a pass (a frame clock that
spins where the present held the frame reads the clock hundreds of times),
and the share of presents the emulated display itself let go more than
0.5 ms late (it wakes the game no sooner than this machine wakes a sleeper).

    cpu_frames.py --game build/vornix --data build/run/data [--seconds 30]
                  [--screen 1920x1080] [--config software,vsync ...]

--mode: how the game runs (repeatable; default live): live, trace (--trace
FILE), record (--record FILE), demo (--play-demo of tests/demos/level1.rec:
its first minute stands for both phases, no keys pressed). Every set-up is
run in every mode, the modes of a set-up one after another, so a recorded
game and the live one are measured side by side.

--floor: after each set-up, the same figures for sleep_floor.c, the frame
clock's sleep without the game (no X, no SDL): the floor this machine puts
under the period at that time.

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
    # Emulated displays with a waiting flip: 60 Hz (16.67 ms, longer than a
    # frame) and 144 Hz (6.94 ms, shorter). Through OpenGL, which presents
    # every frame, as on a machine with a GPU (under Xvfb the default is the
    # window framebuffer path, which presents only changed frames and has no
    # waiting flip anywhere).
    "opengl,display60": {"SDL_RENDER_DRIVER": "opengl", "SDL_RENDER_VSYNC": "0", "VX_DISPLAY_HZ": "60"},
    "opengl,display144": {"SDL_RENDER_DRIVER": "opengl", "SDL_RENDER_VSYNC": "0", "VX_DISPLAY_HZ": "144"},
}
HERE_DEMO = os.path.join(HERE, "..", "..", "tests", "demos", "level1.rec")
# name: (extra arguments, given a scratch directory; whether Return starts the play phase)
MODES = {
    "live": (lambda work: [], True),
    "trace": (lambda work: ["--trace", os.path.join(work, "trace.jsonl")], True),
    "record": (lambda work: ["--record", os.path.join(work, "game.rec")], True),
    "demo": (lambda work: ["--play-demo", os.path.abspath(HERE_DEMO)], False),
}
FRAME_MS = 15.0
SLACK_MS = 0.5


def goal_ms(env):
    """The longest period the goal allows: 15 ms, or one display period when
    that is longer, plus 0.5 ms."""
    hz = float(env.get("VX_DISPLAY_HZ", "0"))
    return max(FRAME_MS, 1000.0 / hz if hz > 0 else 0.0) + SLACK_MS


def build_shim(out_dir):
    shim = os.path.join(out_dir, "present_clock.so")
    cc = shutil.which("cc") or shutil.which("gcc")
    if not cc:
        raise SystemExit("no C compiler for present_clock.c")
    subprocess.run([cc, "-O2", "-shared", "-fPIC", "-o", shim, os.path.join(HERE, "present_clock.c"), "-ldl"],
                   check=True)
    return shim


def build_floor(out_dir):
    tool = os.path.join(out_dir, "sleep_floor")
    cc = shutil.which("cc") or shutil.which("gcc")
    subprocess.run([cc, "-O2", "-o", tool, os.path.join(HERE, "sleep_floor.c")], check=True)
    return tool


def floor_row(tool, seconds):
    words = subprocess.run([tool, str(seconds)], check=True, stdout=subprocess.PIPE).stdout.decode().split()
    f = {k: float(v) for k, v in zip(words[::2], words[1::2])}
    return "| floor: sleep_floor, no game | - | - | - | %.2f ms | %.2f ms | %.2f ms | %.1f ms | %.2f %% (> 15.50 ms) | - | - | - |" % (
        f["median"], f["p1"], f["p99"], f["max"], f["over"])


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


def measure(game, data, display, env_extra, seconds, shim, work, phases, mode="live"):
    run_dir = os.path.join(work, "run")
    shutil.rmtree(run_dir, ignore_errors=True)
    os.makedirs(run_dir)
    shutil.copytree(data, os.path.join(run_dir, "data"))
    log_path = os.path.join(work, "presents.txt")
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", LD_PRELOAD=shim, VX_PRESENT_LOG=log_path,
               XDG_DATA_HOME=os.path.join(work, "xdg"), XDG_CONFIG_HOME=os.path.join(work, "config"),
               HOME=work)
    env.pop("WAYLAND_DISPLAY", None)
    env.update(env_extra)
    mode_args, press_return = MODES[mode]
    proc = subprocess.Popen([os.path.abspath(game)] + mode_args(work), cwd=run_dir, env=env, stdout=subprocess.DEVNULL,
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
        if phase == "play" and press_return:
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
    # The frames' ends: (time, clock reads of the pass, slept).
    ends = []
    if os.path.exists(log_path + ".ends"):
        with open(log_path + ".ends") as f:
            for line in f:
                t, reads, slept = line.split()
                ends.append((int(t) / 1e9, int(reads), int(slept)))
    # The presents: (time, how late the emulated display let it go).
    presents = []
    if os.path.exists(log_path):
        with open(log_path) as f:
            presents = [(int(t) / 1e9, int(late) / 1e6) for t, late in (line.split() for line in f)]
    limit = goal_ms(env_extra)
    for phase, r in results.items():
        t0, t1 = r["span"]
        inside = [e for e in ends if t0 <= e[0] <= t1]
        periods = sorted((b[0] - a[0]) * 1e3 for a, b in zip(inside, inside[1:]))
        if len(periods) > 10:
            r["median"] = statistics.median(periods)
            r["p1"] = periods[int(len(periods) * 0.01)]
            r["p99"] = periods[min(len(periods) - 1, int(len(periods) * 0.99))]
            r["max"] = periods[-1]
            r["over"] = sum(p > limit for p in periods) / len(periods) * 100
            r["slept"] = sum(e[2] for e in inside) / len(inside) * 100
            r["reads"] = max(e[1] for e in inside)
            r["frames"] = len(periods)
            flips = [late for t, late in presents if t0 <= t <= t1]
            if "VX_DISPLAY_HZ" in env_extra and flips:
                r["late"] = sum(late > SLACK_MS for late in flips) / len(flips) * 100
    return results


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--seconds", type=float, default=30)
    ap.add_argument("--screen", default="1920x1080")
    ap.add_argument("--config", action="append")
    ap.add_argument("--budget", type=float)
    ap.add_argument("--floor", action="store_true")
    ap.add_argument("--mode", action="append", choices=sorted(MODES))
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
        print("screen %s, %.0f s per phase; the periods: title, play" % (args.screen, args.seconds))
        print("| set-up | mode | title CPU | play CPU | period median | p1 | p99 | longest | over the goal "
              "| passes that slept | most clock reads a pass | emulated flips late |")
        print("|---|---|---|---|---|---|---|---|---|---|---|---|")
        for name, mode in [(n, m) for n in args.config or list(CONFIGS) for m in args.mode or ["live"]]:
            res = measure(args.game, args.data, display, CONFIGS[name], args.seconds, shim, work, ["title", "play"],
                          mode)
            def each(k, form):
                return " / ".join(form % res[p][k] if k in res[p] else "-" for p in ("title", "play"))
            print("| %s | %s | %.1f %% | %.1f %% | %s ms | %s ms | %s ms | %s ms | %s (> %.2f ms) | %s | %s | %s |" % (
                name, mode, res["title"]["cpu"] * 100, res["play"]["cpu"] * 100, each("median", "%.2f"),
                each("p1", "%.2f"), each("p99", "%.2f"), each("max", "%.1f"), each("over", "%.2f %%"),
                goal_ms(CONFIGS[name]), each("slept", "%.0f %%"), each("reads", "%d"),
                each("late", "%.2f %%")), flush=True)
            if args.floor:
                print(floor_row(build_floor(work), args.seconds), flush=True)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
