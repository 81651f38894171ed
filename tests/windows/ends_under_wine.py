#!/usr/bin/env python3
"""How the Windows game ends, under Wine, and what it leaves behind:

  sweep        stale scratch tables in the Windows temporary folder, planted
               before a start (a killed driver's, a day-old one without an
               owner lock, one holding a file of someone else's), are swept
               by the next start; a live run's, and a fresh one without its
               lock yet, stay.
  ctrl-c       Ctrl+C in the console the game was started from (cmd /c): a
               demo ends the orderly way, status 0, its scratch table gone.
               Wine hands a SIGINT of a process with a console to its console
               handlers as CTRL_C_EVENT, as it does for a Ctrl+C typed in the
               terminal.
  end-session  a log-off (wineboot --end-session: WM_QUERYENDSESSION and
               WM_ENDSESSION, after which the process is ended) during a
               demo: status 0, the demo's scratch table gone.
  usage-box    a bad option, or a demo that cannot be read, started without
               a console (as from Explorer):
               the reason in a message box (Wine's window log
               shows its text), status 2 once it is answered.

Wine cannot deliver the console's close (CTRL_CLOSE_EVENT) here.

  ends_under_wine.py --exe BUILD-WIN/vornix.exe --headless-exe BUILD-WIN/vornix-headless.exe
                     --data DATA --headless BUILD/vornix-headless --prefix WINEPREFIX --out DIR
Exit status 77 when Xvfb or xdotool is missing (the sweep runs before).
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

import wine
from game_under_wine import Failure, Game, Skip, Xvfb, make_app, message_box_run

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.join(os.path.dirname(HERE), "demos", "name.rec")
# A recording with a table of its own: the driver plays it against a scratch
# copy, held for as long as it runs.
TABLE_SCRIPT = "".join('0 hiscore %d %d "P%d"\n' % (row, 60 - 10 * row, row) for row in range(1, 6))


def temp_dir(args):
    """The prefix's %TEMP%, as a Unix path."""
    r = subprocess.run([wine.WINE, "cmd", "/c", "echo", "%TEMP%"], env=wine.wine_env(args.prefix),
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60)
    temp = r.stdout.decode(errors="replace").strip().splitlines()[-1].strip()
    if not temp[1:3] == ":\\":
        raise Failure("no %%TEMP%% from Wine: %r" % temp)
    drive = os.path.join(args.prefix, "dosdevices", temp[0].lower() + ":")
    return os.path.realpath(os.path.join(drive, *temp[3:].split("\\")))


def scratch(temp):
    return sorted(n for n in os.listdir(temp) if n.startswith("vornix-scores-"))


def wait_for(what, test, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        found = test()
        if found:
            return found
        time.sleep(0.1)
    raise Failure("%s did not come in %d s" % (what, seconds))


def driver(args, work):
    """vornix-headless.exe on a long run against a scratch table."""
    with open(os.path.join(work, "table.rec"), "w") as f:
        f.write(TABLE_SCRIPT)
    return subprocess.Popen([wine.WINE, args.headless_exe, "--script", "table.rec", "--passes", "100000000"],
                            cwd=work, env=wine.wine_env(args.prefix), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def plant(temp, name, files, age_days=0):
    path = os.path.join(temp, name)
    os.makedirs(path)
    for f in files:
        with open(os.path.join(path, f), "wb") as out:
            out.write(b"x")
    if age_days:
        then = time.time() - age_days * 86400
        os.utime(path, (then, then))
    return name


def sweep(args, xvfb):
    temp = temp_dir(args)
    for name in scratch(temp):
        shutil.rmtree(os.path.join(temp, name))
    work = os.path.join(args.out, "sweep")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    shutil.copytree(args.data, os.path.join(work, "data"))
    live = killed = None
    try:
        live = driver(args, work)
        live_dir = wait_for("the live run's scratch table", lambda: scratch(temp), 60)
        killed = driver(args, work)
        killed_dir = wait_for("the second run's scratch table",
                              lambda: [n for n in scratch(temp) if n not in live_dir], 60)
        time.sleep(0.5)
        killed.kill()  # the Wine process ends at once: its lock is let go, its folder stays
        killed.wait()
        old = plant(temp, "vornix-scores-OLD001", ["hiscores.dat"], age_days=2)
        new = plant(temp, "vornix-scores-NEW001", ["hiscores.dat"])
        other = plant(temp, "vornix-scores-OTHER1", ["hiscores.dat", "owner.lock", "hiscores.dat.new-abc123", "mine.txt"])
        before = scratch(temp)
        if not set(killed_dir) <= set(before):
            raise Failure("the killed run's scratch table is gone before any sweep: %s" % before)
        # Any start of the game sweeps (--help too, printed to a pipe here).
        r = subprocess.run([wine.WINE, args.exe, "--help"], cwd=work, env=wine.wine_env(args.prefix),
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        if r.returncode != 0:
            raise Failure("--help: status %d: %s" % (r.returncode, r.stdout.decode(errors="replace")[-400:]))
        after = scratch(temp)
        want = sorted(live_dir + [new, other])
        if after != want:
            raise Failure("after the sweep %s, not %s (before: %s)" % (after, want, before))
        kept = sorted(os.listdir(os.path.join(temp, live_dir[0])))
        if kept != ["hiscores.dat", "owner.lock"]:
            raise Failure("the live run's scratch folder holds %s after the sweep" % kept)
        left = sorted(os.listdir(os.path.join(temp, other)))
        if left != ["mine.txt"]:
            raise Failure("the stale folder with a file of someone else's holds %s, not only mine.txt" % left)
        if live.poll() is not None:
            raise Failure("the live run ended (status %d)" % live.returncode)
    finally:
        for p in (live, killed):
            if p and p.poll() is None:
                p.kill()
                p.wait()
    print("ok sweep: a killed run's and a day-old scratch table swept, a live run's and a fresh one kept, "
          "someone else's file left")


def game_process(prefix):
    """The Unix process of a vornix.exe in this prefix (others may run elsewhere)."""
    mine = ("WINEPREFIX=" + prefix).encode()
    for pid in os.listdir("/proc"):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                argv0 = f.read().split(b"\0")[0]
            with open("/proc/%s/environ" % pid, "rb") as f:
                env = f.read().split(b"\0")
        except OSError:
            continue
        if argv0.lower().endswith(b"vornix.exe") and mine in env:
            return int(pid)
    return None


def ctrl_c(args, xvfb):
    temp = temp_dir(args)
    for name in scratch(temp):
        shutil.rmtree(os.path.join(temp, name), ignore_errors=True)
    app = make_app(args, "ctrl-c")
    log = open(os.path.join(args.out, "ctrl-c.log"), "wb")
    env = wine.wine_env(args.prefix, DISPLAY=xvfb.display)
    # cmd has a console; the game started from it takes that console as its own.
    proc = subprocess.Popen([wine.WINE, "cmd", "/c", wine.windows_path(os.path.join(app, "vornix.exe")), "--window",
                             "--play-demo", wine.windows_path(DEMO)], cwd=app, env=env, stdin=subprocess.DEVNULL,
                            stdout=log, stderr=subprocess.STDOUT)
    try:
        def window():
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Vornix - "],
                               env=dict(os.environ, DISPLAY=xvfb.display), stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, timeout=30)
            if proc.poll() is not None:
                raise Failure("the game ended with status %d before its window appeared" % proc.returncode)
            return r.stdout.split()
        wait_for("the demo's window", window, 30)
        if len(scratch(temp)) != 1:
            raise Failure("the demo has no scratch table: %s" % scratch(temp))
        game = wait_for("the game's process", lambda: game_process(args.prefix), 10)
        time.sleep(1.0)
        os.kill(game, signal.SIGINT)
        try:
            status = proc.wait(15)
        except subprocess.TimeoutExpired:
            raise Failure("the game did not end within 15 s of Ctrl+C")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        left = game_process(args.prefix)
        if left:
            os.kill(left, signal.SIGKILL)
        log.close()
    if status != 0:
        raise Failure("Ctrl+C ended the game with status %d (0x%X), not 0" % (status, status & 0xFFFFFFFF))
    if scratch(temp):
        raise Failure("the demo's scratch table is left: %s" % scratch(temp))
    print("ok ctrl-c: Ctrl+C in the console ends a demo the orderly way, status 0, no scratch table left")


def end_session(args, xvfb):
    """Wine ends the process once WM_ENDSESSION is answered, as Windows does:
    the demo's scratch table must be gone by then."""
    temp = temp_dir(args)
    for name in scratch(temp):
        shutil.rmtree(os.path.join(temp, name), ignore_errors=True)
    app = make_app(args, "end-session")
    g = Game(args, xvfb, app, ["--window", "--play-demo", DEMO], "end-session")
    try:
        g.find_window()
        if len(scratch(temp)) != 1:
            raise Failure("the demo has no scratch table: %s" % scratch(temp))
        r = subprocess.run([wine.WINE, "wineboot", "--end-session"], env=wine.wine_env(args.prefix, DISPLAY=xvfb.display),
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        if r.returncode != 0:
            raise Failure("wineboot --end-session: status %d: %s" % (r.returncode, r.stdout.decode(errors="replace")))
        status = g.wait_exit(15)
    finally:
        if g.proc.poll() is None:
            g.proc.kill()
            g.proc.wait()
    if status != 0:
        raise Failure("the end of the session ended the game with status %d: %s" % (status, g.output()[-400:]))
    if scratch(temp):
        raise Failure("the demo's scratch table is left: %s" % scratch(temp))
    print("ok end-session: a log-off during a demo: status 0, no scratch table left")


# Started without a console, what stops the game before its window comes in
# a message box: (name, options, the box's text begins, status).
BOX_CASES = [
    ("usage", ["--bogus"], 'L"vornix: --bogus is not an option\\nusage: vornix [OPTION]...\\nPlays Vornix', 2),
    ("demo", ["--play-demo", "no-such-demo.rec"], 'L"vornix: cannot read the demo no-such-demo.rec (', 2),
]


def usage_box(args, xvfb):
    """Without a console a usage error, or a demo the game cannot read, comes
    in a message box."""
    for name, options, text, expected in BOX_CASES:
        box, texts, status, log = message_box_run(args, xvfb, "usage-box-" + name, options)
        if not any(text in line for line in texts):
            raise Failure("%s: no window took the text %s (see %s)" % (name, text, log))
        if status != expected:
            raise Failure("%s: the message box's game ended with status %d, not %d" % (name, status, expected))
        print("ok usage-box %s: %s without a console: its reason in a message box (window %s), status %d"
              % (name, " ".join(options), box, status))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("--exe", "--headless-exe", "--data", "--headless", "--prefix", "--out"):
        parser.add_argument(name, required=True)
    args = parser.parse_args()
    args.exe, args.headless_exe, args.data, args.headless = map(
        os.path.abspath, (args.exe, args.headless_exe, args.data, args.headless))
    args.out, args.prefix = os.path.abspath(args.out), os.path.abspath(args.prefix)
    os.makedirs(args.out, exist_ok=True)
    failed = 0
    steps = [sweep]
    xvfb = None
    try:
        for tool in ("xdotool", "xwd"):
            if not shutil.which(tool):
                raise Skip(tool + " is not installed")
        xvfb = Xvfb(args.out)
        wine.stop_wineserver(args.prefix)  # its desktop on this display
        steps += [ctrl_c, end_session, usage_box]
    except Skip as e:
        print("SKIPPED: the Windows game's window tests: %s" % e)
    try:
        for step in steps:
            try:
                step(args, xvfb)
            except Failure as e:
                failed += 1
                print("FAILED %s: %s (see %s)" % (step.__name__, e, os.path.join(args.out, step.__name__)))
    finally:
        wine.stop_wineserver(args.prefix)
        if xvfb:
            xvfb.stop()
    if failed:
        return 1
    return 0 if xvfb else 77


if __name__ == "__main__":
    sys.exit(main())
