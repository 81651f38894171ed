#!/usr/bin/env python3
"""The real Windows game under Wine in a private Xvfb, played with real X
key events (xdotool, each held about 100 ms):

  play      the window appears; F12 keeps a PNG; Return starts a game, Left steers, Escape
            pauses and N resumes, Left held until the last life is lost, a
            name typed and Return, F11 to full screen and back, Escape on the
            title quits with status 0; the table with the name and the
            settings are saved in %APPDATA%\\Vornix of the test's prefix (the
            data beside the .exe untouched); the game's --record replayed by
            the Linux driver gives its --trace byte for byte.
  help-box  --help started without a console (as from Explorer): the usage
            text in a message box (Wine's window log shows the box's text),
            status 0 once the box is answered.
  pointer   in a window the game's pointer goes where an absolute move
            (xdotool mousemove) puts the system's, which is hidden over the
            picture and leaves the window freely; a click on Play starts a
            game.
  raw_mouse in full screen raw mouse motion takes the game's pointer to Play
            on the title, and a click there starts a game.
  demo      --play-demo of a golden demo: DEMO in the window's title and a
            mark below the picture, in a window with a strip for it; the
            system's pointer shown over the strip; the demo's trace the
            golden one.
  missing   a data file missing: the game's message in a message box (and on
            standard error), status 1 once the box is answered.

  game_under_wine.py --exe BUILD-WIN/vornix.exe --data DATA --headless BUILD/vornix-headless
                     --prefix WINEPREFIX --out DIR
Exit status 77 when Xvfb or xdotool is missing.
"""
import argparse
import ctypes
import ctypes.util
import json
import os
import shutil
import subprocess
import sys
import time

import wine

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))
from e2e import Failure, Grab, Skip, Xvfb  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "demos"))
import run_demos  # noqa: E402

TITLE_STATES = (0, 1, 2)
PLAYING, NAME_ENTRY, PAUSED = 6, 12, 14
PLAY_CENTRE = (260, 415)  # the title's Play button, in picture pixels
POINTER_MAX = (624, 464)  # the farthest the game's pointer goes (its image is 16 x 16)
DEMO_GREY = (200, 200, 200)  # the demo mark's colour
# Not in the layout the game writes (CRLF, a leading zero): a table that
# comes out in the game's layout was saved by it.
SHIPPED_TABLE = b"LOW0\t0000005\r\nLOW1\t4\r\nLOW2\t3\r\nLOW3\t2\r\nLOW4\t1\r\n"


class Game:
    def __init__(self, args, xvfb, app, options, name, launcher=(), **env_extra):
        self.args, self.xvfb, self.name = args, xvfb, name
        self.dir = os.path.join(args.out, name)
        os.makedirs(self.dir, exist_ok=True)
        self.trace = os.path.join(self.dir, "game.jsonl")
        self.log = open(os.path.join(self.dir, "game.log"), "wb")
        # The pictures (F12) go to the test's own directory, never the player's.
        env = wine.wine_env(args.prefix, DISPLAY=xvfb.display, HOME=sound_home(args.out),
                            XDG_PICTURES_DIR=os.path.join(sound_home(args.out), "Pictures"), **env_extra)
        # Started from a directory of its own: the data is found beside the .exe.
        self.proc = subprocess.Popen([wine.WINE] + list(launcher) + [os.path.join(app, "vornix.exe")] + options,
                                     cwd=self.dir, env=env, stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=subprocess.STDOUT)
        self.window = None

    def xdotool(self, *words, check=True):
        result = subprocess.run(["xdotool"] + [str(w) for w in words], env=dict(os.environ, DISPLAY=self.xvfb.display),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        if check and result.returncode != 0:
            raise Failure("xdotool %s: %s" % (" ".join(map(str, words)), result.stderr.decode().strip()))
        return result.stdout.decode()

    def find_window(self, name="^Vornix - ", seconds=30):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if self.proc.poll() is not None:
                raise Failure("the game ended with status %d before its window appeared: %s"
                              % (self.proc.returncode, self.output()))
            ids = self.xdotool("search", "--onlyvisible", "--name", name, check=False).split()
            if ids:
                self.window = ids[0]
                self.xdotool("windowfocus", "--sync", self.window, check=False)
                # Wine tells the window of its focus a moment later; a key
                # before that is not the window's.
                time.sleep(1.0)
                return self.window
            time.sleep(0.2)
        raise Failure("no window named %s appeared in %d s" % (name, seconds))

    def key(self, name, hold=0.1):
        self.xdotool("windowfocus", "--sync", self.window, check=False)
        self.xdotool("keydown", name)
        time.sleep(hold)
        self.xdotool("keyup", name)

    def last(self):
        try:
            with open(self.trace, "rb") as f:
                lines = f.read().splitlines()
        except OSError:
            return None
        for line in reversed(lines):
            try:
                return json.loads(line)
            except ValueError:
                continue  # a line still being written
        return None

    def wait_state(self, what, states, seconds=10):
        deadline = time.time() + seconds
        while time.time() < deadline:
            line = self.last()
            if line and line["state"] in states:
                return line
            if self.proc.poll() is not None:
                raise Failure("the game ended (status %d) waiting for %s" % (self.proc.returncode, what))
            time.sleep(0.05)
        raise Failure("%s did not come in %d s (last state %s)" % (what, seconds, line and line["state"]))

    def wait_exit(self, seconds):
        try:
            return self.proc.wait(seconds)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise Failure("the game did not end within %d s" % seconds)

    def output(self):
        self.log.flush()
        with open(os.path.join(self.dir, "game.log"), "rb") as f:
            return f.read().decode(errors="replace")

    def grab(self, label, window="root"):
        """A PNG of the screen (or of one window) for whoever looks into a
        failure; the pixels, when xwd gave any."""
        path = os.path.join(self.dir, label + ".png")
        where = ["-root"] if window == "root" else ["-id", str(window)]
        xwd = subprocess.run(["xwd", "-silent"] + where, env=dict(os.environ, DISPLAY=self.xvfb.display),
                             stdout=subprocess.PIPE, check=False).stdout
        if not xwd:
            return None
        pixels = Grab(xwd)
        pixels.save_png(path)
        return pixels

    def geometry(self):
        """The window's place and size on the screen (its client area)."""
        shell = dict(line.split("=", 1) for line in self.xdotool("getwindowgeometry", "--shell", self.window).split())
        return tuple(int(shell[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def pointer_at(self):
        """Where the X pointer is on the screen."""
        where = dict(w.split(":") for w in self.xdotool("getmouselocation").split() if ":" in w)
        return int(where["x"]), int(where["y"])

    def wait_mouse(self, what, want, seconds=5):
        """Waits until the trace shows the game's pointer at `want`."""
        deadline = time.time() + seconds
        at = None
        while time.time() < deadline:
            line = self.last()
            at = line and line["mouse"]
            if at == list(want):
                return
            time.sleep(0.05)
        raise Failure("%s: the game's pointer is at %s, not %s" % (what, at, list(want)))


class XFixesCursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong))]


class CursorShape:
    """The X server's cursor image where the pointer is (XFixes), which is
    what the player sees: a window that hides the pointer gives the server
    one with no visible pixel."""

    def __init__(self, display):
        self.dpy = None
        x11_name, fixes_name = ctypes.util.find_library("X11"), ctypes.util.find_library("Xfixes")
        if not x11_name or not fixes_name:
            return
        self.x11, self.fixes = ctypes.CDLL(x11_name), ctypes.CDLL(fixes_name)
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.fixes.XFixesQueryExtension.argtypes = [ctypes.c_void_p] + [ctypes.POINTER(ctypes.c_int)] * 2
        self.fixes.XFixesQueryVersion.argtypes = [ctypes.c_void_p] + [ctypes.POINTER(ctypes.c_int)] * 2
        self.fixes.XFixesGetCursorImage.restype = ctypes.POINTER(XFixesCursorImage)
        self.fixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
        dpy = self.x11.XOpenDisplay(display.encode())
        event, error, major, minor = ctypes.c_int(), ctypes.c_int(), ctypes.c_int(1), ctypes.c_int(0)
        if dpy and self.fixes.XFixesQueryExtension(dpy, ctypes.byref(event), ctypes.byref(error)):
            self.fixes.XFixesQueryVersion(dpy, ctypes.byref(major), ctypes.byref(minor))
            self.dpy = dpy
        elif dpy:
            self.x11.XCloseDisplay(dpy)

    def visible(self):
        """True when the cursor shows a pixel; None where XFixes is missing."""
        if not self.dpy:
            return None
        image = self.fixes.XFixesGetCursorImage(self.dpy)
        if not image:
            return None
        c = image.contents
        shown = any((c.pixels[i] >> 24) & 0xFF for i in range(c.width * c.height))
        self.x11.XFree(image)
        return shown

    def close(self):
        if self.dpy:
            self.x11.XCloseDisplay(self.dpy)
            self.dpy = None


def sound_home(out):
    """A home whose ALSA default is the null device: Wine's waveOut then
    opens as on a machine with a sound card, so the game's sounds run (and
    are traced) as the Linux replay plays them; a machine without a card
    would play the game silent."""
    home = os.path.join(out, "home")
    os.makedirs(home, exist_ok=True)
    with open(os.path.join(home, ".asoundrc"), "w") as f:
        f.write("pcm.!default { type null }\n")
    return home


def make_app(args, name, drop=None):
    """The game as the zip holds it: vornix.exe with data\\ beside it."""
    app = os.path.join(args.out, name + "-app")
    shutil.rmtree(app, ignore_errors=True)
    os.makedirs(app)
    shutil.copy(args.exe, os.path.join(app, "vornix.exe"))
    shutil.copytree(args.data, os.path.join(app, "data"), ignore=shutil.ignore_patterns("*.new*"))
    with open(os.path.join(app, "data", "hiscores.dat"), "wb") as f:
        f.write(SHIPPED_TABLE)
    if drop:
        os.remove(os.path.join(app, "data", drop))
    return app


def play(args, xvfb):
    player = os.path.join(wine.app_data(args.prefix), "Vornix")
    shutil.rmtree(player, ignore_errors=True)
    shutil.rmtree(os.path.join(sound_home(args.out), "Pictures"), ignore_errors=True)
    app = make_app(args, "play")
    recording = os.path.join(args.out, "play", "game.rec")
    focus = ""
    g = Game(args, xvfb, app, ["--window", "--record", recording, "--trace",
                               os.path.join(args.out, "play", "game.jsonl")], "play")
    try:
        g.find_window()
        g.wait_state("the title", TITLE_STATES, 30)
        g.grab("title")
        g.key("F12")
        shots = os.path.join(sound_home(args.out), "Pictures", "Vornix")
        deadline = time.time() + 5
        while time.time() < deadline and not (os.path.isdir(shots) and os.listdir(shots)):
            time.sleep(0.1)
        kept = os.listdir(shots) if os.path.isdir(shots) else []
        if len(kept) != 1 or not kept[0].endswith(".png"):
            raise Failure("F12 did not keep one PNG in %s: %s" % (shots, kept))
        with open(os.path.join(shots, kept[0]), "rb") as f:
            if f.read(8) != b"\x89PNG\r\n\x1a\n":
                raise Failure("F12's file is not a PNG")
        g.key("Return")
        start = g.wait_state("play after Return", (PLAYING,), 15)
        g.key("Left", hold=0.5)
        time.sleep(0.3)
        moved = g.last()
        if moved["player"][0] >= start["player"][0]:
            raise Failure("Left did not steer the player left: x %d then %d" % (start["player"][0], moved["player"][0]))
        g.grab("play")
        g.key("Escape")
        g.wait_state("the pause after Escape", (PAUSED,), 5)
        g.grab("paused")
        g.key("n")
        g.wait_state("play again after N", (PLAYING,), 5)
        if shutil.which("xlogo"):
            # Another window takes the focus: the game pauses, as on the desktop.
            other = subprocess.Popen(["xlogo", "-geometry", "100x100+0+0"], env=dict(os.environ, DISPLAY=xvfb.display),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                deadline = time.time() + 10
                ids = []
                while not ids and time.time() < deadline:
                    ids = g.xdotool("search", "--onlyvisible", "--class", "xlogo", check=False).split()
                    time.sleep(0.1)
                if not ids:
                    raise Failure("the other window (xlogo) did not appear")
                g.xdotool("windowfocus", "--sync", ids[0], check=False)
                g.wait_state("the pause when the window lost the focus", (PAUSED,), 5)
            finally:
                other.kill()
                other.wait()
            # The focus back: a click on the window (away from the dialog's
            # buttons), as a player would; Wine tells the window a moment later.
            g.xdotool("mousemove", "--window", g.window, 8, 8, check=False)
            g.xdotool("click", 1, check=False)
            g.xdotool("windowfocus", "--sync", g.window, check=False)
            time.sleep(1.0)
            g.key("n")
            g.wait_state("play again after the focus came back and N", (PLAYING,), 5)
            focus = ", the focus pause"
        # Held until the ghosts have taken every life: the low table takes
        # any score, so the game asks for a name.
        g.xdotool("keydown", "Left")
        try:
            g.wait_state("the name entry after the last life", (NAME_ENTRY,), 150)
        finally:
            g.xdotool("keyup", "Left")
        g.grab("name")
        for letter in "win":
            g.key(letter)
            time.sleep(0.2)
        g.key("Return")
        g.wait_state("the title after the name", TITLE_STATES, 15)
        g.key("F11")
        time.sleep(1.0)
        geometry = g.xdotool("getwindowgeometry", g.window)
        g.grab("fullscreen")
        if "1280x1024" not in geometry:
            raise Failure("F11 did not cover the screen: %s" % geometry.strip())
        g.key("F11")
        time.sleep(1.0)
        g.key("Escape")
        status = g.wait_exit(15)
        if status != 0:
            raise Failure("Escape on the title ended the game with status %d: %s" % (status, g.output()))
    finally:
        if g.proc.poll() is None:
            g.proc.kill()
    print("ok play: the window, F12, Return, Left, Escape and N%s, a lost game and a name, F11 twice, Escape on the "
          "title: status 0" % focus)

    with open(os.path.join(app, "data", "hiscores.dat"), "rb") as f:
        if f.read() != SHIPPED_TABLE:
            raise Failure("the game wrote the table beside the .exe")
    table = os.path.join(player, "hiscores.dat")
    if not os.path.isfile(table):
        raise Failure("no table in %%APPDATA%%\\Vornix (%s)" % player)
    with open(table, "rb") as f:
        saved = f.read()
    rows = [line.split(b"\t") for line in saved.splitlines()]
    if len(rows) != 5 or rows[0][0] != b"WIN" or [r[0] for r in rows[1:]] != [b"LOW0", b"LOW1", b"LOW2", b"LOW3"]:
        raise Failure("the table in %%APPDATA%%\\Vornix does not hold the new name first: %r" % saved)
    with open(os.path.join(player, "vornix.cfg")) as f:
        settings = f.read()
    if "fullscreen = 0" not in settings:
        raise Failure("the settings after F11 twice do not say windowed: %r" % settings)
    print("ok play: the table saved in %APPDATA%\\Vornix in the game's layout, the settings beside it, "
          "the data beside the .exe untouched")

    # The recording replayed on Linux: the same trace, byte for byte.
    replay_dir = os.path.join(args.out, "replay")
    shutil.rmtree(replay_dir, ignore_errors=True)
    shutil.copytree(args.data, os.path.join(replay_dir, "data"))
    replay_trace = os.path.join(replay_dir, "trace.jsonl")
    result = subprocess.run([args.headless, "--script", recording, "--trace", replay_trace], cwd=replay_dir,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    if result.returncode != 0:
        raise Failure("the Linux replay ended with status %d: %s" % (result.returncode, result.stdout.decode()))
    with open(os.path.join(args.out, "play", "game.jsonl"), "rb") as f:
        game = f.read().splitlines()
    with open(replay_trace, "rb") as f:
        replayed = f.read().splitlines()
    if game != replayed:
        for i, (a, b) in enumerate(zip(game, replayed)):
            if a != b:
                raise Failure("the Linux replay took another course at line %d:\n  game:   %s\n  replay: %s"
                              % (i + 1, a.decode(), b.decode()))
        raise Failure("the game wrote %d trace lines, the Linux replay %d" % (len(game), len(replayed)))
    print("ok play: the recording replayed by the Linux driver gives the game's trace (%d lines)" % len(game))


def wait_cursor(shape, what, want, seconds=3):
    """Waits until the X cursor is shown (want True) or hidden; nothing to
    wait for where XFixes is missing (None)."""
    deadline = time.time() + seconds
    seen = shape.visible()
    while seen is not None and seen != want and time.time() < deadline:
        time.sleep(0.05)
        seen = shape.visible()
    if seen is not None and seen != want:
        raise Failure("%s: the system's pointer is %s" % (what, "shown" if seen else "hidden"))
    return seen is not None


def click(g):
    g.xdotool("mousedown", 1)
    time.sleep(0.1)
    g.xdotool("mouseup", 1)


def pointer(args, xvfb):
    """In a window the game's pointer is where the system's is (the trace
    shows where the game's is; the window shows the picture at scale 1),
    with no raw motion between: each move is absolute. The system's pointer
    is hidden over the picture, leaves the window freely, and a click on
    Play starts a game. Wine drops a clip when the X pointer is moved past
    it, so its cursor log (+cursor) shows whether the game ever asked for one."""
    app = make_app(args, "pointer")
    g = Game(args, xvfb, app, ["--window", "--trace", os.path.join(args.out, "pointer", "game.jsonl")], "pointer",
             WINEDEBUG="+cursor")
    shape = CursorShape(xvfb.display)
    try:
        g.find_window()
        g.wait_state("the title", TITLE_STATES, 30)
        wx, wy, ww, wh = g.geometry()
        if (ww, wh) != (640, 480):
            raise Failure("the window is %d x %d, not 640 x 480" % (ww, wh))
        # Straight from one place to another, each where the system's pointer
        # lands, whatever the way between: one jump each.
        for target in ((100, 50), (600, 20), POINTER_MAX, (0, 0)):
            g.xdotool("mousemove", wx + target[0], wy + target[1])
            g.wait_mouse("an absolute move to %s" % (target,), target)
        # Beyond the area the game's pointer keeps: as near as it goes.
        g.xdotool("mousemove", wx + 639, wy + 479)
        g.wait_mouse("a move to the window's far corner", POINTER_MAX)
        g.xdotool("mousemove", wx + 300, wy + 200)
        g.wait_mouse("a move back into the picture", (300, 200))
        hidden = wait_cursor(shape, "over the picture", False)
        g.grab("over-picture", g.window)
        # Out of the window: nothing holds the system's pointer, and the
        # game's stays where it last was.
        outside = (wx + ww + 40, wy + wh // 2)
        g.xdotool("mousemove", *outside)
        time.sleep(0.5)
        if g.pointer_at() != outside:
            raise Failure("the pointer was held: asked for %s, it is at %s" % (outside, g.pointer_at()))
        if g.last()["mouse"] != [300, 200]:
            raise Failure("the game's pointer moved while the system's was outside: %s" % g.last()["mouse"])
        wait_cursor(shape, "outside the window", True)
        # Back in, on Play, and a click there.
        g.xdotool("mousemove", wx + PLAY_CENTRE[0], wy + PLAY_CENTRE[1])
        g.wait_mouse("a move onto Play", PLAY_CENTRE)
        g.grab("on-play", g.window)
        if g.last()["state"] not in TITLE_STATES:
            raise Failure("the motion alone left the title")
        click(g)
        g.wait_state("play after the click on Play", tuple(range(3, 16)), 15)
    finally:
        shape.close()
        if g.proc.poll() is None:
            g.proc.kill()
            g.proc.wait()
    clips = [line for line in g.output().splitlines() if "ClipCursor Clipping to (" in line
             and "Clipping to (null)" not in line]
    if clips:
        raise Failure("the game clipped the pointer in a window: %s" % clips[0].strip())
    print("ok pointer: in a window absolute moves put the game's pointer where the system's is%s, the pointer "
          "leaves the window freely, a click on Play starts a game"
          % (" (hidden over the picture, shown outside)" if hidden else " (XFixes missing: its shape not seen)"))


def raw_mouse(args, xvfb):
    """In full screen the game's pointer follows raw relative motion, at the
    picture's scale (1280 x 1024: the picture at 2, 32 rows of bars above
    and below); a click on Play starts a game."""
    app = make_app(args, "raw_mouse")
    g = Game(args, xvfb, app, ["--fullscreen", "--trace", os.path.join(args.out, "raw_mouse", "game.jsonl")],
             "raw_mouse")
    try:
        g.find_window()
        g.wait_state("the title", TITLE_STATES, 30)
        if g.geometry()[2:] != (1280, 1024):
            raise Failure("--fullscreen did not cover the screen: %s" % (g.geometry(),))
        # Wine makes raw motion from the X pointer's motion over the window.
        # Top left to bottom right is 638 picture pixels across at scale 2:
        # the game's pointer is in its bottom right corner, wherever it was.
        g.xdotool("mousemove", "--window", g.window, 1, 1)
        time.sleep(0.3)
        g.xdotool("mousemove", "--window", g.window, 1278, 1022)
        g.wait_mouse("the motion to the bottom right corner", POINTER_MAX)
        # To Play in steps, as a hand moves a mouse: two screen pixels a
        # picture pixel.
        dx, dy = PLAY_CENTRE[0] - POINTER_MAX[0], PLAY_CENTRE[1] - POINTER_MAX[1]
        steps = 20
        for i in range(steps):
            g.xdotool("mousemove_relative", "--", 2 * (dx * (i + 1) // steps - dx * i // steps),
                      2 * (dy * (i + 1) // steps - dy * i // steps))
            time.sleep(0.02)
        g.wait_mouse("raw motion to Play", PLAY_CENTRE)
        g.grab("on-play")
        if g.last()["state"] not in TITLE_STATES:
            raise Failure("the motion alone left the title")
        click(g)
        g.wait_state("play after the click on Play", tuple(range(3, 16)), 15)
    finally:
        if g.proc.poll() is None:
            g.proc.kill()
            g.proc.wait()
    print("ok raw_mouse: in full screen raw motion takes the pointer to Play at the picture's scale, a click there "
          "starts a game")


def demo(args, xvfb):
    """--play-demo of the short golden demo in a window: the title says DEMO
    and that Escape ends it; the window is 20 rows taller than the picture,
    and the mark is drawn there in grey, the picture above it; the system's
    pointer shows over the strip and hides over the picture; the demo's
    trace is the golden one."""
    player = os.path.join(wine.app_data(args.prefix), "Vornix")
    shutil.rmtree(player, ignore_errors=True)
    app = make_app(args, "demo")
    demos = os.path.join(os.path.dirname(HERE), "demos")
    # The table the golden demos were made against, seeded as the player's.
    shutil.copyfile(os.path.join(demos, "hiscores.dat"), os.path.join(app, "data", "hiscores.dat"))
    trace = os.path.join(args.out, "demo", "game.jsonl")
    g = Game(args, xvfb, app, ["--window", "--play-demo", os.path.join(demos, "short.rec"), "--trace", trace],
             "demo")
    shape = CursorShape(xvfb.display)
    try:
        g.find_window()
        name = g.xdotool("getwindowname", g.window).strip()
        if "DEMO" not in name or "Escape" not in name:
            raise Failure("the demo's window title does not say DEMO and that Escape ends it: %r" % name)
        wx, wy, ww, wh = g.geometry()
        if (ww, wh) != (640, 500):
            raise Failure("the demo's window is %d x %d, not 640 x 500" % (ww, wh))
        # The demo leaves the title after a third of a second: its play.
        g.wait_state("the demo's play", (PLAYING,), 30)
        time.sleep(0.5)
        shot = g.grab("demo", g.window)
        # The picture is centred: 10 rows of bars above it, 10 below, where
        # the mark goes.
        grey = lambda rows: sum(1 for y in rows for x in range(ww) if shot.rgb(x, y) == DEMO_GREY)  # noqa: E731
        above, below = grey(range(0, 10)), grey(range(490, 500))
        if below < 200 or above != 0:
            raise Failure("the mark is not below the picture: %d grey pixels below it, %d above" % (below, above))
        others = sum(1 for y in range(490, 500) for x in range(ww) if shot.rgb(x, y) not in (DEMO_GREY, (0, 0, 0)))
        if others:
            raise Failure("the strip below the picture holds %d pixels neither grey nor black" % others)
        picture = sum(1 for y in range(10, 490, 4) for x in range(0, ww, 4) if shot.rgb(x, y) != (0, 0, 0))
        if picture < 1000:
            raise Failure("no picture above the mark (%d lit pixels of a sample)" % picture)
        g.xdotool("mousemove", wx + 320, wy + 240)
        shown = wait_cursor(shape, "over the picture", False)
        g.xdotool("mousemove", wx + 320, wy + 495)
        wait_cursor(shape, "over the mark's strip", True)
        if g.proc.poll() is not None:
            raise Failure("the demo ended before the pointer over its strip was seen")
        status = g.wait_exit(60)
    finally:
        shape.close()
        if g.proc.poll() is None:
            g.proc.kill()
            g.proc.wait()
    if status != 0:
        raise Failure("the demo ended with status %d: %s" % (status, g.output()))
    with open(trace, "rb") as f:
        text = f.read()
    with open(os.path.join(demos, "short.expect")) as f:
        want = f.read()
    if run_demos.expectation(text) != want:
        raise Failure("the demo's trace is not the golden one: %s" % run_demos.first_difference(want, text))
    print("ok demo: DEMO in the title, the mark (%d grey pixels) on the strip below the picture%s, the golden "
          "trace" % (below, ", the pointer shown there" if shown else ""))


def alt_tab(args, xvfb):
    """Left Alt held and Tab in play: the game ends at once, status 0, as on
    the desktop."""
    app = make_app(args, "alt-tab")
    g = Game(args, xvfb, app, ["--window", "--trace", os.path.join(args.out, "alt-tab", "game.jsonl")], "alt-tab")
    try:
        g.find_window()
        g.wait_state("the title", TITLE_STATES, 30)
        g.key("Return")
        g.wait_state("play after Return", (PLAYING,), 15)
        g.xdotool("keydown", "Alt_L")
        time.sleep(0.1)
        g.key("Tab")
        time.sleep(0.1)
        g.xdotool("keyup", "Alt_L")
        status = g.wait_exit(15)
    finally:
        if g.proc.poll() is None:
            g.proc.kill()
    if status != 0:
        raise Failure("left Alt + Tab ended the game with status %d: %s" % (status, g.output()))
    print("ok alt-tab: left Alt + Tab in play ends the game, status 0")


def missing(args, xvfb):
    app = make_app(args, "missing", drop="title.bmp")
    g = Game(args, xvfb, app, ["--window"], "missing")
    try:
        box = g.find_window(name="^Vornix$", seconds=30)
        time.sleep(1.0)
        g.grab("message", box)
        if g.proc.poll() is not None:
            raise Failure("the game ended (status %d) without waiting for its message box" % g.proc.returncode)
        g.key("Return")
        status = g.wait_exit(15)
    finally:
        if g.proc.poll() is None:
            g.proc.kill()
    out = g.output()
    if status != 1:
        raise Failure("a missing data file ended the game with status %d, not 1: %s" % (status, out))
    if "title.bmp" not in out:
        raise Failure("the message does not name the missing file: %s" % out)
    print("ok missing: a message box (window %s), the message names data\\title.bmp, status 1" % box)


def message_box_run(args, xvfb, name, options):
    """Runs the game with `options` as Explorer would (`start`: no console,
    no standard output or error), answers the message box it should show,
    and gives the box's window, the texts Wine's window log (+win) shows set
    in windows, and the exit status."""
    app = make_app(args, name)
    g = Game(args, xvfb, app, options, name, launcher=("start", "/wait", "/unix"), WINEDEBUG="+win")
    try:
        box = g.find_window(name="^Vornix$", seconds=30)
        g.grab(name, box)
        g.key("Return")
        status = g.wait_exit(15)
    finally:
        if g.proc.poll() is None:
            g.proc.kill()
    texts = [line for line in g.output().splitlines() if "set_window_text" in line]
    return box, texts, status, os.path.join(g.dir, "game.log")


def help_box(args, xvfb):
    """Without a console the help comes in a message box."""
    box, texts, status, log = message_box_run(args, xvfb, "help-box", ["--help"])
    if not any('L"usage: vornix [OPTION]...\\nPlays Vornix' in line for line in texts):
        raise Failure("no window took the usage text (see %s)" % log)
    if status != 0:
        raise Failure("--help in a message box ended with status %d" % status)
    print("ok help-box: --help without a console: the usage text in a message box (window %s), status 0" % box)


def cli(args, xvfb):
    """The desktop's command line: the version, the help in the console it was
    started from (naming where the scores are kept), a bad option."""
    app = make_app(args, "cli")
    cases = [(["--version"], 0, "Vornix 1.0"), (["--help"], 0, "AppData\\Roaming\\Vornix\\hiscores.dat"),
             (["--scale", "0"], 2, "--scale needs 1 to 16"), (["--bogus"], 2, "--bogus is not an option")]
    for options, want_status, words in cases:
        result = subprocess.run([wine.WINE, os.path.join(app, "vornix.exe")] + options, cwd=args.out,
                                env=wine.wine_env(args.prefix), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                timeout=60)
        out = result.stdout.decode(errors="replace")
        if result.returncode != want_status or words not in out:
            raise Failure("%s: status %d (not %d) or no '%s' in: %s"
                          % (" ".join(options), result.returncode, want_status, words, out))
    print("ok cli: --version, --help (with the scores' place), a bad value and a bad option (status 2)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("--exe", "--data", "--headless", "--prefix", "--out"):
        parser.add_argument(name, required=True)
    # Steps by name (play, help_box, ...), to run some beside the others.
    parser.add_argument("--only", help="only these steps (a comma-separated list)")
    parser.add_argument("--skip", help="all steps but these (a comma-separated list)")
    args = parser.parse_args()
    args.exe, args.data, args.headless = map(os.path.abspath, (args.exe, args.data, args.headless))
    args.out, args.prefix = os.path.abspath(args.out), os.path.abspath(args.prefix)
    os.makedirs(args.out, exist_ok=True)
    try:
        for tool in ("xdotool", "xwd"):
            if not shutil.which(tool):
                raise Skip(tool + " is not installed")
        xvfb = Xvfb(args.out)
        # A Wine server left from an earlier run would keep its desktop on
        # another display.
        wine.stop_wineserver(args.prefix)
    except Skip as e:
        print("SKIPPED: the Windows game tests: %s" % e)
        return 77
    failed = 0
    try:
        steps = (cli, help_box, play, pointer, raw_mouse, demo, alt_tab, missing)
        names = {step.__name__ for step in steps}
        only, skip = (set(words.split(",")) if words else set() for words in (args.only, args.skip))
        if not only | skip <= names:
            raise SystemExit("no such step: %s" % ", ".join(sorted((only | skip) - names)))
        for step in steps:
            name = step.__name__
            if (only and name not in only) or name in skip:
                continue
            try:
                step(args, xvfb)
            except Failure as e:
                failed += 1
                name = step.__name__.replace("_", "-")
                print("FAILED %s: %s (see %s)" % (name, e, os.path.join(args.out, name)))
    finally:
        wine.stop_wineserver(args.prefix)
        xvfb.stop()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
