#!/usr/bin/env python3
"""A whole game with a game controller, in a real window.

Runs vornix-controller-game (the desktop game with a virtual controller in
its own process) under a private Xvfb, gives its window the focus and sends
it nothing else: the controller starts the game from the title with A,
pauses with B and resumes with X, steers with the d-pad and the stick,
loses all lives, leaves the game-over screen with A, types a name with Y
and X (the letters Y and N) and confirms it with A, and quits with B on the
title. Then checks the game's trace against what the pad did and the
high-score file the game saved, and replays the game's recording with
vornix-headless on a machine whose table no score of this game beats: the
recording brings its own table, so the replay gives the same trace, name
entry and all, and leaves that machine's table as it was.

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb or xdotool).
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402  (the Xvfb and window helpers)

SKIP = 77
TITLE = (0, 1, 2)
NEW_GAME, PLAYING, DYING, GAME_OVER, NAME_ENTRY, PAUSE_ENTER, PAUSED, QUIT = 3, 6, 8, 11, 12, 13, 14, 99
HISCORES_PAGE = 2
# The last row is beaten by the pills the pad eats on its way.
TABLE = [("ORCA", 9000), ("LYNX", 7000), ("IBIS", 5000), ("MOTH", 3000), ("NEWT", 10)]


class Failure(Exception):
    pass


def read_trace(path):
    lines = []
    with open(path) as f:
        for n, text in enumerate(f, 1):
            line = json.loads(text)
            if line["pass"] != n:
                raise Failure("trace line %d is of pass %d" % (n, line["pass"]))
            lines.append(line)
    if not lines:
        raise Failure("the trace is empty")
    return lines


def read_pad_log(path):
    """[(pass, what)] of the pad's log."""
    out = []
    with open(path) as f:
        for text in f:
            number, what = text.rstrip("\n").split(" ", 1)
            out.append((int(number), what))
    return out


def pad_pass(log, what, after=0):
    """The first pass at or after `after` in which the pad did `what`."""
    for number, did in log:
        if did == what and number >= after:
            return number
    raise Failure("the pad's log has no %r from pass %d on: %s" % (what, after, log))


def state_at(trace, number):
    return trace[number - 1]["state"]


def first_state(trace, states, start, within):
    """The first pass from `start` on whose line shows one of `states`, if within `within` passes."""
    for line in trace[start - 1:start - 1 + within]:
        if line["state"] in states:
            return line["pass"]
    raise Failure("no state %s within %d passes of pass %d (states there: %s)"
                  % (states, within, start, sorted({l["state"] for l in trace[start - 1:start - 1 + within]})))


def check(trace, log, saved):
    steps = []

    def step(text):
        steps.append(text)
        print("  " + text, flush=True)

    if log[0][1] != "plugged in" or pad_pass(log, "focus") < log[0][0]:
        raise Failure("the controller was not plugged in before the game had the focus: %s" % log[:3])
    if any(what == "gave up" for _, what in log):
        raise Failure("the pad gave up waiting: %s" % log[-3:])

    # A on the title starts a game in the pass it is pressed.
    a = pad_pass(log, "press a")
    if state_at(trace, a - 1) not in TITLE:
        raise Failure("A was pressed at pass %d, not on the title (state %d)" % (a, state_at(trace, a - 1)))
    started = first_state(trace, (NEW_GAME,), a, 2)
    step("A on the title at pass %d: a new game at pass %d" % (a, started))
    playing = first_state(trace, (PLAYING,), started, 200)

    # B pauses, X resumes.
    b = pad_pass(log, "press b", playing)
    paused = first_state(trace, (PAUSE_ENTER, PAUSED), b, 2)
    x = pad_pass(log, "press x", b)
    if any(l["state"] not in (PAUSE_ENTER, PAUSED) for l in trace[paused - 1:x - 1]):
        raise Failure("the pause dialog did not stay until X (passes %d to %d)" % (paused, x))
    resumed = first_state(trace, (PLAYING,), x, 2)
    step("B at pass %d: paused at pass %d; X at pass %d: playing again at pass %d" % (b, paused, x, resumed))

    # The d-pad and the stick steer.
    def moved(start_what, end_what):
        start = pad_pass(log, start_what, resumed)
        end = pad_pass(log, end_what, start + 1)
        p0, p1 = trace[start - 1]["player"], trace[end - 1]["player"]
        return start, end, p1[0] - p0[0], p1[1] - p0[1]

    s, e, dx, dy = moved("press dpad-left", "release dpad-left")
    if dx > -8 or dy != 0:
        raise Failure("the d-pad held left from pass %d to %d moved the player by (%d, %d)" % (s, e, dx, dy))
    step("the d-pad held left, passes %d to %d: the player moved %d px left" % (s, e, -dx))
    s, e, dx, dy = moved("stick 30000 -2000", "stick 0 0")
    if dx < 8 or dy != 0:
        raise Failure("the stick held right (and a little up) from pass %d to %d moved the player by (%d, %d)"
                      % (s, e, dx, dy))
    step("the stick held right, passes %d to %d: the player moved %d px right" % (s, e, dx))

    # All three lives lost, then game over.
    over = first_state(trace, (GAME_OVER,), e, len(trace))
    deaths = [l["pass"] for prev, l in zip(trace[e - 1:over], trace[e:over]) if l["state"] == DYING != prev["state"]]
    if len(deaths) != 3 or trace[over - 1]["lives"] != 0:
        raise Failure("game over at pass %d after %d deaths (passes %s), %d lives left"
                      % (over, len(deaths), deaths, trace[over - 1]["lives"]))
    score = trace[over - 1]["score"]
    step("three deaths (passes %s), game over at pass %d with %d points" % (deaths, over, score))

    # A leaves the game-over screen for name entry; Y and X type, A confirms.
    a2 = pad_pass(log, "press a", over)
    entry = first_state(trace, (NAME_ENTRY,), a2, 2)
    if a2 - over >= 400:
        raise Failure("A at pass %d came after the game-over screen's own end" % a2)
    a3 = pad_pass(log, "press a", a2 + 1)
    if pad_pass(log, "press y", entry) > a3 or pad_pass(log, "press x", entry) > a3:
        raise Failure("Y and X were not pressed before the name was confirmed")
    page = first_state(trace, (HISCORES_PAGE,), a3, 2)
    step("A on game over at pass %d: name entry at pass %d; Y, X, then A at pass %d: the high-score page at pass %d"
         % (a2, entry, a3, page))

    # B on the title quits.
    b2 = pad_pass(log, "press b", page)
    end = first_state(trace, (QUIT,), b2, 2)
    if end != len(trace):
        raise Failure("the game went on after it quit at pass %d (%d lines)" % (end, len(trace)))
    step("B on the title at pass %d: the game ended at pass %d" % (b2, end))

    # The name typed with the controller is in the table.
    # An equal score goes below the rows that have it.
    rows = [r for r in TABLE if r[1] >= score] + [("YN", score)] + [r for r in TABLE if r[1] < score]
    want = rows[:5]
    expected = "".join("%s\t%d\n" % row for row in want)
    if saved != expected:
        raise Failure("the saved table is %r, expected %r" % (saved, expected))
    step("the table holds YN with %d points" % score)
    return steps


def replay_recording(args, recording, trace_path):
    with open(recording) as f:
        header = [line.rstrip("\n") for line in f if line.startswith("0 hiscore ")]
    want = ['0 hiscore %d %d "%s"' % (i + 1, score, name) for i, (name, score) in enumerate(TABLE)]
    if header != want:
        raise Failure("the recording's table lines are %r, expected %r" % (header, want))
    machine = os.path.join(args.out, "elsewhere")
    shutil.copytree(args.data, os.path.join(machine, "data"))
    table = os.path.join(machine, "data", "hiscores.dat")
    with open(table, "rb") as f:
        local = f.read()
    replayed = os.path.join(machine, "replay.jsonl")
    result = subprocess.run([os.path.abspath(args.headless), "--script", recording, "--trace", replayed],
                            cwd=machine, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    if result.returncode != 0:
        raise Failure("the headless replay ended with status %d: %s"
                      % (result.returncode, result.stdout.decode(errors="replace").strip()))
    with open(trace_path, "rb") as f:
        game = f.read().splitlines()
    with open(replayed, "rb") as f:
        again = f.read().splitlines()
    for n, (a, b) in enumerate(zip(game, again), 1):
        if a != b:
            raise Failure("the replay differs from the game at line %d:\n  game:   %s\n  replay: %s"
                          % (n, a.decode(), b.decode()))
    if len(game) != len(again):
        raise Failure("the game wrote %d trace lines, the replay %d" % (len(game), len(again)))
    with open(table, "rb") as f:
        if f.read() != local:
            raise Failure("the replay wrote the machine's high-score table")
    print("  the replay's %d trace lines are the game's, byte for byte; the machine's table is untouched"
          % len(again))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", required=True, help="vornix-controller-game")
    parser.add_argument("--headless", required=True, help="vornix-headless, to replay the recording")
    parser.add_argument("--data", required=True, help="the generated data directory (copied, never changed)")
    parser.add_argument("--out", required=True, help="scratch and output directory (emptied first)")
    parser.add_argument("--keep-grabs", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()

    if not os.path.isfile(args.game) or not os.access(args.game, os.X_OK):
        print("FAILED: no program at %s" % args.game)
        return 1
    missing = [tool for tool in ("Xvfb", "xdotool") if not shutil.which(tool)]
    if missing:
        print("SKIPPED: the controller game needs %s (packages xvfb, xdotool)" % ", ".join(missing))
        return SKIP
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    try:
        xvfb = e2e.Xvfb(args.out)
    except e2e.Skip as e:
        print("SKIPPED: %s" % e)
        return SKIP

    started = time.time()
    s = e2e.Session("controller-game", args, xvfb, None, None)
    trace_path = os.path.join(s.dir, "trace.jsonl")
    log_path = os.path.join(s.dir, "pad.log")
    recording = os.path.join(s.dir, "game.rec")
    code = 1
    try:
        s.begin("the game's window, given the focus; nothing but the controller from here on")
        s.start(TABLE, ["--record", recording, "--trace", trace_path, "--pad-log", log_path])
        s.find_window()
        s.xdotool("windowfocus", "--sync", s.window)
        s.begin("the controller plays from the title to game over and quits")
        status = s.wait_exit(100)
        if status is None:
            raise Failure("the game did not end within 100 s")
        if status != 0:
            raise Failure("exit status %d; output: %s" % (status, s.game_log()))
        with open(s.hiscores) as f:
            saved = f.read()
        check(read_trace(trace_path), read_pad_log(log_path), saved)
        s.begin("the recording, replayed headless on a machine with another table, gives the same trace")
        replay_recording(args, recording, trace_path)
        print("PASSED in %.1f s" % (time.time() - started))
        code = 0
    except (Failure, e2e.Failure) as e:
        print("FAILED at step '%s': %s" % (s.step, e))
        for path in (log_path, trace_path):
            print("  see %s" % path)
        log = s.game_log() if s.proc else ""
        if log:
            print("  game output: %s" % log.replace("\n", "\n    "))
    finally:
        s.kill()
        xvfb.stop()
    return code


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main())
