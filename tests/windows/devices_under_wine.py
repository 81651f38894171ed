#!/usr/bin/env python3
"""The Windows game's devices under Wine in a private Xvfb, end to end.

  controller  a stand-in XInput (devices_xinput.c, built here with MinGW-w64,
              put beside the .exe and preferred by Wine) plays a timeline:
              no controller at first, then one plugged in; Start starts a
              game, the d-pad and the stick steer, a button the player bound
              to pause pauses, X resumes, B pauses, Back opens the options,
              where the d-pad and A choose pause's button and LB is taken for
              it, B leaves them, X resumes, LB pauses, Y abandons the game and
              B on the title quits. The game's --record must hold the keys
              the desktop's mapping gives those buttons, each held as long as
              the timeline held it, the settings must keep LB for pause, and
              the recording replayed by the Linux vornix-headless must show
              the moves, the pauses and the options screen.

  sound       the sound as heard: a golden demo played by the real game
              (--play-demo), its sound routed by Wine's ALSA driver into
              ALSA's file plugin, which writes it into a pipe that this test
              drains at 22,050 frames a second, as a sound card would take
              it. The capture must be 22,050 Hz, 16-bit mono (no
              resampling), hold the Linux driver's mix of the same demo
              sample for sample, at one start offset, wherever only the music
              plays (the music runs on its own in the output, so a dropped,
              repeated or altered block shows), have no gap of silence, and
              carry about the headless mix's energy where the game's sounds
              start (they start when the sound thread next mixes, a little
              apart from the headless mix's exact passes).

  devices_under_wine.py controller|sound --exe BUILD-WIN/vornix.exe --data DATA
                        --headless BUILD/vornix-headless --prefix WINEPREFIX --out DIR
Exit status 77 when Xvfb, xdotool (controller), MinGW-w64's C compiler
(controller) or Wine's ALSA driver (sound) is missing.
"""
import argparse
import array
import fcntl
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import threading
import time

import wine

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))
from e2e import Failure, Skip, Xvfb  # noqa: E402

TITLE_STATES = (0, 1, 2)
PLAYING, PAUSE_ENTER, PAUSED, OPTIONS, QUIT = 6, 13, 14, 15, 99
MINGW_CC = "x86_64-w64-mingw32-gcc-posix"

# The player's table binds pause to the right shoulder button: the Windows
# game must read the table, as the desktop does.
SETTINGS = "pad_pause = RIGHTSHOULDER\n"

# The controller's timeline: (the game's poll of slot 0 it starts at, the
# state, the key the desktop's mapping gives it). Polls 0 and 1 find no
# controller (an empty slot is asked once a second); from poll 2 on it is
# plugged in and asked once a pass, so a state holds for as many passes as
# polls. Play starts 152 passes after Start.
TIMELINE = [
    (0, "unplugged", None),
    (2, "-", None),
    (30, "START", "RETURN"),
    (36, "-", None),
    (200, "LEFT", "LEFT"),  # the d-pad: from the start to the corner on the left
    (235, "lx=-7000 ly=7000", None),  # inside the dead zone: nothing
    (240, "ly=-30000", "DOWN"),  # the stick down (XInput's y grows upwards)
    (270, "lx=30000 ly=-9000", "RIGHT"),  # the stick right, along its stronger axis
    (300, "RB", "P"),  # bound to pause by the player's table
    (306, "-", None),
    (330, "X", "N"),  # resumes
    (336, "-", None),
    (350, "B", "ESCAPE"),  # pauses
    (356, "-", None),
    (380, "BACK", "F1"),  # the options
    (386, "-", None),
    # Up five rows to pause's (past Done, Reset, back and start), right to
    # its button, A: the options wait for a button, and every button reads
    # as a key of its own (LB as keypad 1) until one is taken. A and LB are
    # held one poll only: the options take the first button down after A,
    # even A itself still held.
    (400, "UP", "UP"), (406, "-", None), (412, "UP", "UP"), (418, "-", None), (424, "UP", "UP"),
    (430, "-", None), (436, "UP", "UP"), (442, "-", None), (448, "UP", "UP"), (454, "-", None),
    (460, "RIGHT", "RIGHT"), (466, "-", None), (472, "RIGHT", "RIGHT"), (478, "-", None),
    (490, "A", "RETURN"), (491, "-", None),
    (510, "LB", "NUMPAD1"), (511, "-", None),
    (530, "B", "ESCAPE"),  # leaves them
    (536, "-", None),
    (560, "X", "N"),  # resumes
    (566, "-", None),
    (580, "RB", None),  # pause's button no longer
    (586, "-", None),
    (600, "LB", "P"),  # pause's button now
    (606, "-", None),
    (630, "Y", "Y"),  # abandons the game
    (636, "-", None),
    (690, "B", "ESCAPE"),  # quits from the title, while held
]


def build_stand_in(out):
    """The stand-in XInput, named as the first XInput the game asks for."""
    dll = os.path.join(out, "xinput1_4.dll")
    result = subprocess.run([MINGW_CC, "-O2", "-Wall", "-Wextra", "-Werror", "-shared", "-o", dll,
                             os.path.join(HERE, "devices_xinput.c")], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if result.returncode != 0:
        raise Failure("the stand-in XInput did not build: %s" % result.stdout.decode())
    return dll


def make_app(args, name, extra=()):
    """The game as the zip holds it (vornix.exe, data\\ beside it), and `extra`."""
    app = os.path.join(args.out, name + "-app")
    shutil.rmtree(app, ignore_errors=True)
    os.makedirs(app)
    shutil.copy(args.exe, os.path.join(app, "vornix.exe"))
    shutil.copytree(args.data, os.path.join(app, "data"), ignore=shutil.ignore_patterns("*.new*"))
    for path in extra:
        shutil.copy(path, app)
    return app


def xdotool(display, *words):
    return subprocess.run(["xdotool"] + [str(w) for w in words], env=dict(os.environ, DISPLAY=display),
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30).stdout.decode()


def read_trace(path):
    lines = []
    with open(path) as f:
        for text in f:
            lines.append(json.loads(text))
    return lines


def read_recording(path):
    """[(pass, "down"/"up", key)] of a recording, past its header."""
    events = []
    with open(path) as f:
        for text in f:
            words = text.split("#")[0].split()
            if len(words) == 3 and words[1] in ("down", "up"):
                events.append((int(words[0]), words[1], words[2]))
    return events


def expected_holds():
    """[(key, passes held, passes since the previous key went down)] that the
    timeline gives through the desktop's mapping (None: held to the end)."""
    holds = []
    last = None
    for i, (poll, _, key) in enumerate(TIMELINE):
        if not key:
            continue
        length = TIMELINE[i + 1][0] - poll if i + 1 < len(TIMELINE) else None
        holds.append((key, length, None if last is None else poll - last))
        last = poll
    return holds


def recorded_holds(events):
    holds = []
    down = {}
    last = None
    for at, what, key in events:
        if what == "down":
            down[key] = at
        elif key in down:
            start = down.pop(key)
            holds.append((start, key, at - start))
    holds.extend((start, key, None) for key, start in down.items())  # held to the end
    holds.sort()
    out = []
    for start, key, length in holds:
        out.append((key, length, None if last is None else start - last))
        last = start
    return out


def course(trace):
    """What a player saw, in order: the states (the title's pages as one,
    the moments between them left out) and, in play, each new direction of
    the player's motion."""
    names = {PLAYING: "play", PAUSED: "paused", OPTIONS: "options", QUIT: "quit"}
    seen = []
    prev = last_state = last_move = None
    for line in trace:
        state = line["state"]
        what = "title" if state in TITLE_STATES else names.get(state)
        if what and what != last_state:
            seen.append(what)
            last_state, last_move = what, None
        if state == PLAYING and prev and prev["state"] == PLAYING:
            dx = line["player"][0] - prev["player"][0]
            dy = line["player"][1] - prev["player"][1]
            move = ("left" if dx < 0 else "right") if dx else (("up" if dy < 0 else "down") if dy else None)
            if move and move != last_move:
                seen.append(move)
                last_move = move
        prev = line
    return seen


def controller(args, xvfb):
    if not shutil.which(MINGW_CC):
        raise Skip(MINGW_CC + " is not installed")
    if not shutil.which("xdotool"):
        raise Skip("xdotool is not installed")
    out = os.path.join(args.out, "controller")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    app = make_app(args, os.path.join("controller", "game"), [build_stand_in(out)])
    timeline = os.path.join(out, "timeline.txt")
    with open(timeline, "w") as f:
        f.write("".join("%d %s\n" % (poll, words) for poll, words, _ in TIMELINE))
    pad_log = os.path.join(out, "pad.log")
    player = os.path.join(wine.app_data(args.prefix), "Vornix")
    shutil.rmtree(player, ignore_errors=True)
    os.makedirs(player)
    with open(os.path.join(player, "vornix.cfg"), "w") as f:
        f.write(SETTINGS)
    recording, trace = os.path.join(out, "game.rec"), os.path.join(out, "game.jsonl")
    home = os.path.join(out, "home")
    os.makedirs(home)
    # The stand-in beside the .exe, before Wine's own; no sound device.
    env = wine.wine_env(args.prefix, DISPLAY=xvfb.display, HOME=home, VX_PAD_TIMELINE=wine.windows_path(timeline),
                        VX_PAD_LOG=wine.windows_path(pad_log),
                        WINEDLLOVERRIDES=wine.wine_env(args.prefix)["WINEDLLOVERRIDES"] + ";xinput1_4=n")
    log = open(os.path.join(out, "game.log"), "wb")
    proc = subprocess.Popen([wine.WINE, os.path.join(app, "vornix.exe"), "--window", "--mute", "--record", recording,
                             "--trace", trace], cwd=out, env=env, stdin=subprocess.DEVNULL, stdout=log,
                            stderr=subprocess.STDOUT)
    try:
        deadline = time.time() + 30
        window = None
        while not window:
            if proc.poll() is not None:
                raise Failure("the game ended with status %d before its window appeared" % proc.returncode)
            if time.time() > deadline:
                raise Failure("no game window appeared in 30 s")
            ids = xdotool(xvfb.display, "search", "--onlyvisible", "--name", "^Vornix - ").split()
            window = ids[0] if ids else None
            time.sleep(0.2)
        # The game reads its devices, controllers too, only with the focus;
        # nothing else reaches it: no key, no pointer.
        xdotool(xvfb.display, "windowfocus", "--sync", window)
        try:
            status = proc.wait(60)
        except subprocess.TimeoutExpired:
            raise Failure("the game did not end within 60 s of the focus (the pad's log: %s)" % read_text(pad_log))
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        log.close()
        settings = read_text(os.path.join(player, "vornix.cfg"))
        shutil.rmtree(player, ignore_errors=True)
    if status != 0:
        raise Failure("B on the title ended the game with status %d: %s" % (status, read_text(log.name)))
    if "pad_pause = LEFTSHOULDER\n" not in settings:
        raise Failure("the settings do not keep the button the options took for pause: %s" % settings)

    # The stand-in served the whole timeline, and nothing it could not read.
    served = read_text(pad_log)
    if "error" in served:
        raise Failure("the stand-in XInput could not read its timeline: %s" % served)
    want, got = expected_holds(), recorded_holds(read_recording(recording))
    if got != want:
        raise Failure("the recording holds other keys than the desktop's mapping gives the timeline:\n"
                      "  want (key, passes held, passes since the last): %s\n  got: %s" % (want, got))
    polls = [int(line.split()[0]) for line in served.splitlines()]
    if polls != [poll for poll, _, _ in TIMELINE]:
        raise Failure("the game's polls did not take the timeline's states as planned: %s" % served)

    print("ok controller: plugged in after the start; the recording holds %s, each as long as the buttons "
          "were held; the options took LB for pause and saved it" % " ".join(k for k, _, _ in want))

    # What the recording plays on Linux.
    replay = os.path.join(out, "replay")
    shutil.copytree(args.data, os.path.join(replay, "data"))
    replayed = os.path.join(replay, "trace.jsonl")
    result = subprocess.run([args.headless, "--script", recording, "--trace", replayed], cwd=replay,
                            env=dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                                     XDG_DATA_HOME=os.path.join(home, ".local", "share")),
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    if result.returncode != 0:
        raise Failure("the Linux replay ended with status %d: %s" % (result.returncode, result.stdout.decode()))
    seen = course(read_trace(replayed))
    # Until the first pause the player moves only as the controller steers;
    # after it, where it runs to is left alone.
    first_pause = seen.index("paused") if "paused" in seen else len(seen)
    steered = seen[:first_pause]
    rest = [w for w in seen[first_pause:] if w not in ("left", "right", "up", "down")]
    want_steered = ["title", "play", "left", "down", "right"]
    want_rest = ["paused", "play", "paused", "options", "paused", "play", "paused", "title", "quit"]
    if steered != want_steered or rest != want_rest:
        raise Failure("the Linux replay of the recording shows %s, not %s" % (seen, want_steered + want_rest))
    if read_text(replayed) != read_text(trace):
        raise Failure("the Linux replay's trace is not the Windows game's")
    print("ok controller: the Linux replay shows %s" % ", ".join(want_steered + want_rest))


WINE_ALSA = "/usr/lib/x86_64-linux-gnu/wine/x86_64-unix/winealsa.so"
DEMO = os.path.join(os.path.dirname(HERE), "demos", "short.rec")
DEMO_TABLE = os.path.join(os.path.dirname(HERE), "demos", "hiscores.dat")
RATE = 22050
BLOCK = 1024  # frames of the headless mix looked for in the capture


class PacedSink:
    """Drains the pipe ALSA's file plugin writes into at RATE 16-bit mono
    frames a second: the pipe is one page, so the game's sound output runs
    at the pace of a sound card, not as fast as the null device would take
    it. Each open of the pipe by the plugin is one stream."""

    def __init__(self, path):
        self.path, self.streams, self.stop = path, [], False
        os.mkfifo(path)
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while not self.stop:
            fd = os.open(self.path, os.O_RDONLY)
            try:
                fcntl.fcntl(fd, 1031, 4096)  # F_SETPIPE_SZ: as small as a pipe goes
            except OSError:
                pass
            data, start = bytearray(), None
            while True:
                if start is not None:
                    due = int((time.monotonic() - start) * RATE * 2) - len(data) + 4096
                    if due <= 0:
                        time.sleep(0.002)
                        continue
                piece = os.read(fd, 4096 if start is None else min(due, 4096))
                if not piece:
                    break
                if start is None:
                    start = time.monotonic()
                data += piece
            os.close(fd)
            if data:
                self.streams.append(bytes(data))

    def close(self):
        self.stop = True
        try:  # a reader still waiting for the plugin to open the pipe
            os.close(os.open(self.path, os.O_WRONLY | os.O_NONBLOCK))
        except OSError:
            pass
        self.thread.join(10)


def read_wav(data):
    """(format tag, channels, rate, bits, samples) of a WAV stream; a pipe
    leaves the data chunk's length unset, so the samples run to the end."""
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise Failure("the capture is not a WAV stream: %r" % data[:16])
    at, fmt = 12, None
    while at + 8 <= len(data):
        chunk, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        if chunk == b"fmt ":
            tag, channels, rate, _, _, bits = struct.unpack("<HHIIHH", data[at + 8:at + 24])
            fmt = (tag, channels, rate, bits)
        if chunk == b"data":
            if not fmt:
                break
            body = data[at + 8:]
            samples = array.array("h", body[:len(body) // 2 * 2])
            if sys.byteorder != "little":
                samples.byteswap()
            return fmt + (samples,)
        at += 8 + size
    raise Failure("the capture's WAV stream has no format or no data")


def longest_zero_run(samples, start, end):
    best = run = 0
    for v in samples[start:end]:
        run = run + 1 if v == 0 else 0
        best = max(best, run)
    return best


def compare_sound(heard, mixed):
    """What the capture must hold of the headless mix (both 16-bit samples)."""
    sounding = [i for i in range(0, len(mixed) - BLOCK + 1, BLOCK) if any(mixed[i:i + BLOCK])]
    if not sounding:
        raise Failure("the headless mix of the demo is silent")
    raw = heard.tobytes()
    found = {}
    for i in sounding:
        at = raw.find(mixed[i:i + BLOCK].tobytes())
        while at >= 0 and at % 2:
            at = raw.find(mixed[i:i + BLOCK].tobytes(), at + 1)
        if at >= 0:
            found[i] = at // 2 - i
    offsets = sorted(set(found.values()))
    if not offsets:
        raise Failure("none of the headless mix's %d blocks is in the capture" % len(sounding))
    if len(offsets) != 1:
        raise Failure("the headless mix's blocks are in the capture at %d offsets %s (a block dropped, "
                      "repeated or resampled)" % (len(offsets), offsets[:8]))
    offset = offsets[0]
    if len(found) < len(sounding) // 4:
        raise Failure("only %d of the headless mix's %d blocks are in the capture" % (len(found), len(sounding)))
    quarter = len(mixed) // 4
    if min(found) > quarter or max(found) < len(mixed) - quarter:
        raise Failure("the capture holds the headless mix only from %.1f s to %.1f s of %.1f s"
                      % (min(found) / RATE, max(found) / RATE, len(mixed) / RATE))
    if not 0 <= offset <= RATE:
        raise Failure("the capture starts %.2f s off the headless mix" % (offset / RATE))
    # A block the device missed plays as silence.
    first = next(i for i, v in enumerate(heard) if v)
    last = len(heard) - next(i for i, v in enumerate(reversed(heard)) if v)
    gap = longest_zero_run(heard, first, last)
    allowed = max(64, 2 * longest_zero_run(mixed, 0, len(mixed)))
    if gap > allowed:
        raise Failure("the capture falls silent for %d samples (the headless mix at most %d)" % (gap, allowed))
    # Where the game's sounds start the two differ; the capture must carry
    # their energy there.
    stretches = []
    for i in sounding:
        if i in found or offset + i + BLOCK > len(heard):
            continue
        if stretches and stretches[-1][1] == i:
            stretches[-1][1] = i + BLOCK
        else:
            stretches.append([i, i + BLOCK])
    mixed_energy = sum(sum(v * v for v in mixed[a:b]) for a, b in stretches)
    heard_energy = sum(sum(v * v for v in heard[offset + a:offset + b]) for a, b in stretches)
    ratio = math.sqrt(heard_energy / mixed_energy) if mixed_energy else 1.0
    if not 0.7 <= ratio <= 1.4:
        raise Failure("where the game's sounds start the capture has %.2f times the headless mix's loudness" % ratio)
    return offset, len(found), len(sounding), gap, ratio, len(stretches)


def sound(args, xvfb):
    if not os.path.exists(WINE_ALSA):
        raise Skip("Wine's ALSA driver (%s) is not installed" % WINE_ALSA)
    out = os.path.join(args.out, "sound")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    app = make_app(args, os.path.join("sound", "game"))
    shutil.copy(DEMO_TABLE, os.path.join(app, "data", "hiscores.dat"))
    # The Linux driver's mix of the demo.
    replay = os.path.join(out, "replay")
    shutil.copytree(os.path.join(app, "data"), os.path.join(replay, "data"))
    home = os.path.join(out, "home")
    os.makedirs(home)
    mixed_wav, replayed = os.path.join(replay, "audio.wav"), os.path.join(replay, "trace.jsonl")
    result = subprocess.run([args.headless, "--script", DEMO, "--audio", mixed_wav, "--trace", replayed], cwd=replay,
                            env=dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                                     XDG_DATA_HOME=os.path.join(home, ".local", "share")),
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    if result.returncode != 0:
        raise Failure("the Linux driver ended with status %d: %s" % (result.returncode, result.stdout.decode()))
    with open(mixed_wav, "rb") as f:
        mixed = read_wav(f.read())[4]

    # ALSA's default device, for Wine in this home only: the file plugin over
    # the null device, writing a WAV stream into the pipe.
    sink = PacedSink(os.path.join(out, "sound.pipe"))
    with open(os.path.join(home, ".asoundrc"), "w") as f:
        f.write('pcm.!default { type file slave.pcm "null" file "%s" format "wav" }\n' % sink.path)
    trace = os.path.join(out, "game.jsonl")
    env = wine.wine_env(args.prefix, DISPLAY=xvfb.display, HOME=home)
    # The player's settings (volumes) are the defaults the headless mix has.
    player = os.path.join(wine.app_data(args.prefix), "Vornix")
    shutil.rmtree(player, ignore_errors=True)
    try:
        result = subprocess.run([wine.WINE, os.path.join(app, "vornix.exe"), "--window", "--play-demo", DEMO,
                                 "--trace", trace], cwd=out, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    except subprocess.TimeoutExpired:
        raise Failure("the demo did not end within 120 s")
    finally:
        sink.close()
        shutil.rmtree(player, ignore_errors=True)
    if result.returncode != 0:
        raise Failure("the demo ended with status %d: %s" % (result.returncode, result.stdout.decode()))
    if read_text(trace) != read_text(replayed):
        raise Failure("the Windows game's trace of the demo is not the Linux driver's")
    streams = [s for s in sink.streams if len(s) > 44]
    if len(streams) != 1:
        raise Failure("ALSA's file plugin wrote %d streams with sound, not one" % len(streams))
    with open(os.path.join(out, "heard.wav"), "wb") as f:
        f.write(streams[0])
    tag, channels, rate, bits, heard = read_wav(streams[0])
    if (tag, channels, rate, bits) != (1, 1, RATE, 16):
        raise Failure("the game's sound reached ALSA as format %d, %d channels, %d Hz, %d bits, not 16-bit "
                      "mono PCM at %d Hz" % (tag, channels, rate, bits, RATE))
    offset, found, blocks, gap, ratio, stretches = compare_sound(heard, mixed)
    print("ok sound: 22,050 Hz 16-bit mono, as mixed; %d of the headless mix's %d blocks exactly in the capture, "
          "all %.3f s in; no silence longer than %d samples; %d stretches where sounds start, %.2f times the "
          "headless loudness" % (found, blocks, offset / RATE, gap, stretches, ratio))

def read_text(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except OSError:
        return "(none)"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("step", choices=("controller", "sound"))
    for name in ("--exe", "--data", "--headless", "--prefix", "--out"):
        parser.add_argument(name, required=True)
    args = parser.parse_args()
    args.exe, args.data, args.headless = map(os.path.abspath, (args.exe, args.data, args.headless))
    args.out, args.prefix = os.path.abspath(args.out), os.path.abspath(args.prefix)
    os.makedirs(args.out, exist_ok=True)
    xvfb = None
    try:
        xvfb = Xvfb(args.out)
        wine.stop_wineserver(args.prefix)
        {"controller": controller, "sound": sound}[args.step](args, xvfb)
    except Skip as e:
        print("SKIPPED: the Windows %s test: %s" % (args.step, e))
        return 77
    except Failure as e:
        print("FAILED %s: %s (see %s)" % (args.step, e, args.out))
        return 1
    finally:
        wine.stop_wineserver(args.prefix)
        if xvfb:
            xvfb.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
