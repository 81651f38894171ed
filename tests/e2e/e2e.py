#!/usr/bin/env python3
"""The real game in a real window.

Starts the SDL build of vornix under a private Xvfb with SDL's disk audio
driver, drives it with real X key and mouse events (xdotool), grabs the
screen (xwd) and checks what a player would see, step by step. Pictures are
compared against what the game's own data files say should be there: the
palette, the title and pause-dialog images and the main font.

Exit status: 0 passed, 1 failed, 77 skipped (no X server can be started).
"""

import argparse
import array
import ctypes
import ctypes.util
import json
import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import time
import zlib

SKIP = 77
LOGICAL_W, LOGICAL_H = 640, 480
# Full screen fills 2 x 640 x 480 of it: whole multiples, nearest-neighbour.
SCREEN_W, SCREEN_H = 1280, 1024

# Where things are on the 640 x 480 screen.
PANEL = (70, 20, 570, 440)
PANEL_INDEX = 94
TITLE_AT = (160, 25)
PLAY_BUTTON = (210, 400, 310, 430)
POINTER_START = (320, 240)
MAZE = (50, 20, 590, 460)
PLAYER_START = (310, 380)  # top-left corner of its 20 x 20 box
PAUSE_DIALOG_AT = (215, 170)
BUTTONS_TOP = 250  # the Yes and No buttons sit in the dialog from here down

# Two distinctive tables, written with CR LF line ends: the game must keep the
# rows and write them back with plain "\n".
TABLE_1 = [("QUARTZ", 424242), ("MAGPIE", 313131), ("ZEPHYR", 202020), ("NOVA 7", 111111), ("OKAPI", 999)]
TABLE_2 = [("JADE", 777000), ("FERN", 65432), ("ONYX", 54321), ("IVY", 3210), ("ELM", 10)]


class Skip(Exception):
    pass


class Failure(Exception):
    pass


# ---------------------------------------------------------------------------
# The game's own data: palette, 8-bit BMP images, the main font.

def read_palette(path):
    with open(path, "r") as f:
        lines = f.read().splitlines()
    colours = []
    for line in lines[3:3 + 256]:
        parts = (line.split() + ["0", "0", "0"])[:3]
        colours.append(tuple(int(p) for p in parts))
    if len(colours) != 256:
        raise Failure("%s: %d colours, expected 256" % (path, len(colours)))
    return colours


class Bitmap:
    """An 8-bit bottom-up BMP as rows of palette indices, top row first."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        if data[:2] != b"BM":
            raise Failure("%s is not a BMP file" % path)
        offset = struct.unpack_from("<I", data, 10)[0]
        width, height = struct.unpack_from("<ii", data, 18)
        bits = struct.unpack_from("<H", data, 28)[0]
        if bits != 8 or width <= 0 or height == 0:
            raise Failure("%s: not an 8-bit image" % path)
        stride = (width + 3) & ~3
        rows = []
        for r in range(abs(height)):
            start = offset + r * stride
            rows.append(data[start:start + width])
        if height > 0:
            rows.reverse()
        self.width, self.height, self.rows = width, abs(height), rows


class Font:
    """The main font: its glyph sheet, the glyph rectangles and the characters."""

    def __init__(self, data_dir):
        self.sheet = Bitmap(os.path.join(data_dir, "font.bmp"))
        with open(os.path.join(data_dir, "font.dat"), "r") as f:
            lines = f.read().splitlines()
        count = int(lines[0].split("=", 1)[1])
        self.rects = []
        for line in lines[2:2 + count]:
            x, y, w, h = (int(v) for v in line.split())
            self.rects.append((x, y, w, h))
        self.chars = lines[2 + count].split("=", 1)[1]

    def width(self, text):
        return sum(self.rects[self.chars.find(c) if c in self.chars else len(self.chars) - 1][2] for c in text)

    def glyphs(self, text, x, y):
        """(x, y, palette index) of every opaque pixel of the text drawn at (x, y)."""
        for c in text:
            g = self.chars.find(c)
            if g < 0:
                g = len(self.chars) - 1
            gx, gy, gw, gh = self.rects[g]
            for row in range(gh):
                line = self.sheet.rows[gy + row]
                for col in range(gw):
                    index = line[gx + col]
                    if index:
                        yield x + col, y + row, index
            x += gw


def sprite_colours(data_dir, palette):
    """The colours of the player's sprite that nothing else in the maze uses."""
    def used(name):
        found = set()
        for row in Bitmap(os.path.join(data_dir, name)).rows:
            found.update(row)
        return {palette[i] for i in found}

    others = {palette[0]}
    for name in ("tiles.bmp", "pill.bmp", "super_pill.bmp", "bonus_pill.bmp", "ghostbox.bmp", "extra_life.bmp",
                 "ghost01.bmp", "ghost02.bmp", "ghost03.bmp", "ghost04.bmp", "font.bmp", "bonus_font.bmp",
                 "pointer.bmp"):
        others |= used(name)
    colours = used("player.bmp") - others
    if not colours:
        raise Failure("the player's sprite has no colour of its own: it cannot be found on the screen")
    return colours


# ---------------------------------------------------------------------------
# Screen grabs.

class Grab:
    """One grab of the root window, read from xwd's output."""

    def __init__(self, xwd):
        fields = struct.unpack_from(">25I", xwd, 0)
        header_size, version = fields[0], fields[1]
        if version != 7:
            raise Failure("unexpected xwd version %d" % version)
        self.width, self.height = fields[4], fields[5]
        byte_order, bpp, self.stride = fields[7], fields[11], fields[12]
        masks = fields[14:17]
        ncolours = fields[19]
        if bpp not in (24, 32):
            raise Failure("xwd: %d bits per pixel, expected 24 or 32" % bpp)
        self.bpp = bpp // 8
        start = header_size + ncolours * 12
        self.raw = xwd[start:start + self.stride * self.height]
        # Byte offset of red, green and blue within a pixel.
        shifts = [(m & -m).bit_length() - 1 for m in masks]
        if byte_order == 0:  # least significant byte first
            self.offsets = [sh // 8 for sh in shifts]
        else:
            self.offsets = [self.bpp - 1 - sh // 8 for sh in shifts]

    def rgb(self, x, y):
        p = y * self.stride + x * self.bpp
        r, g, b = self.offsets
        return self.raw[p + r], self.raw[p + g], self.raw[p + b]

    def save_png(self, path):
        rows = bytearray()
        r, g, b = self.offsets
        n = self.bpp
        for y in range(self.height):
            line = self.raw[y * self.stride:y * self.stride + self.width * n]
            out = bytearray(self.width * 3)
            out[0::3], out[1::3], out[2::3] = line[r::n], line[g::n], line[b::n]
            rows += b"\0" + out

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


class View:
    """The game's 640 x 480 picture inside a grab: the window's area, letterboxed."""

    def __init__(self, grab, window):
        self.grab = grab
        wx, wy, ww, wh = window
        # The largest whole multiple: the picture is never scaled unevenly.
        scale = max(1, min(ww // LOGICAL_W, wh // LOGICAL_H))
        self.scale = scale
        self.ox = wx + (ww - LOGICAL_W * scale) / 2
        self.oy = wy + (wh - LOGICAL_H * scale) / 2

    def rgb(self, x, y):
        # The centre of the logical pixel: nearest-neighbour scaling puts its
        # colour there whatever the scale.
        sx = int(self.ox + (x + 0.5) * self.scale)
        sy = int(self.oy + (y + 0.5) * self.scale)
        return self.grab.rgb(sx, sy)

    def to_screen(self, dx, dy):
        return round(dx * self.scale), round(dy * self.scale)


def safe_name(label):
    return "".join(c if c.isalnum() else "_" for c in label)[:60]


def share(pairs):
    """Fraction of (got, wanted) pairs that are equal; 0 for none."""
    total = hits = 0
    for got, wanted in pairs:
        total += 1
        hits += got == wanted
    return hits / total if total else 0.0


def image_match(view, bitmap, at, palette, rows=None):
    """How much of an image's opaque part is on screen at `at`."""
    x0, y0 = at
    rows = rows if rows is not None else bitmap.height
    return share((view.rgb(x0 + x, y0 + y), palette[bitmap.rows[y][x]])
                 for y in range(rows) for x in range(bitmap.width) if bitmap.rows[y][x])


def text_match(view, font, text, at, palette):
    return share((view.rgb(x, y), palette[i]) for x, y, i in font.glyphs(text, at[0], at[1]))


def colour_share(view, rect, colour, step=2):
    l, t, r, b = rect
    return share((view.rgb(x, y), colour) for y in range(t, b, step) for x in range(l, r, step))


def region_change(a, b, rect):
    """Fraction of the pixels of a logical rectangle that differ between two views."""
    l, t, r, b_ = rect
    return 1.0 - share((a.rgb(x, y), b.rgb(x, y)) for y in range(t, b_) for x in range(l, r))


# ---------------------------------------------------------------------------
# The X server, the game process, the input events.

class Xvfb:
    def __init__(self, out_dir):
        if not shutil.which("Xvfb"):
            raise Skip("Xvfb is not installed")
        read_end, write_end = os.pipe()
        log = open(os.path.join(out_dir, "xvfb.log"), "wb")
        try:
            # -displayfd: the server picks a free display number and reports it.
            self.proc = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (SCREEN_W, SCREEN_H),
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdout=log, stderr=log, start_new_session=True)
        except OSError as e:
            raise Skip("Xvfb cannot be started: %s" % e)
        finally:
            os.close(write_end)
            log.close()
        number = b""
        deadline = time.time() + 15
        while not number.endswith(b"\n"):
            left = deadline - time.time()
            if left <= 0 or self.proc.poll() is not None:
                os.close(read_end)
                self.stop()
                raise Skip("Xvfb did not start (see %s)" % os.path.join(out_dir, "xvfb.log"))
            ready, _, _ = select.select([read_end], [], [], left)
            if ready:
                piece = os.read(read_end, 16)
                if not piece:
                    break
                number += piece
        os.close(read_end)
        if not number.strip().isdigit():
            self.stop()
            raise Skip("Xvfb reported no display number")
        self.display = ":" + number.strip().decode()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class Session:
    """One run of the game: its process, its scratch data, its captured sound."""

    def __init__(self, name, args, xvfb, palette, font):
        self.name = name
        self.args = args
        self.display = xvfb.display
        self.palette = palette
        self.font = font
        self.dir = os.path.join(args.out, name)
        os.makedirs(self.dir)
        shutil.copytree(args.data, os.path.join(self.dir, "data"))
        self.hiscores = os.path.join(self.dir, "data", "hiscores.dat")
        self.audio = os.path.join(self.dir, "audio.raw")
        self.log_path = os.path.join(self.dir, "game.log")
        self.proc = None
        self.window = None
        self.baseline = set()
        self.grabs = []
        self.count = 0
        self.step = "start"

    # -- process --
    def start(self, table, options=(), config=None, audio_driver="disk"):
        """config: the XDG_CONFIG_HOME the game sees (default: a fresh one of
        the session's own, never the user's); audio_driver: SDL's (a name SDL
        does not have: no sound device)."""
        if table is None:
            os.remove(self.hiscores)
        else:
            with open(self.hiscores, "wb") as f:
                f.write(b"".join(("%s\t%d\r\n" % row).encode() for row in table))
            self.table_mtime = os.stat(self.hiscores).st_mtime_ns
        self.config = config or os.path.join(self.dir, "config")
        env = dict(os.environ, DISPLAY=self.display, SDL_AUDIODRIVER=audio_driver, SDL_DISKAUDIOFILE=self.audio,
                   XDG_CONFIG_HOME=self.config, HOME=self.dir, XDG_DATA_HOME=os.path.join(self.dir, "share"),
                   XDG_PICTURES_DIR=os.path.join(self.dir, "pictures"))
        env.pop("SDL_VIDEODRIVER", None)
        self.log = open(self.log_path, "wb")
        self.proc = subprocess.Popen([os.path.abspath(self.args.game)] + list(options), cwd=self.dir, env=env,
                                     stdout=self.log, stderr=subprocess.STDOUT)

    def alive(self):
        return self.proc is not None and self.proc.poll() is None

    def wait_exit(self, seconds):
        try:
            return self.proc.wait(seconds)
        except subprocess.TimeoutExpired:
            return None

    def kill(self):
        if self.alive():
            self.proc.kill()
            self.proc.wait()
        if self.proc is not None and not self.log.closed:
            self.log.close()

    def game_log(self):
        if not self.log.closed:
            self.log.flush()
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace").strip()

    # -- X --
    def xdotool(self, *words, check=True):
        result = subprocess.run(["xdotool"] + [str(w) for w in words], env=dict(os.environ, DISPLAY=self.display),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=10)
        if check and result.returncode != 0:
            raise Failure("xdotool %s: %s" % (" ".join(map(str, words)), result.stderr.decode().strip()))
        return result.stdout.decode()

    def visible_windows(self):
        """{id: name} of every window shown. Searched by class: a name search
        misses windows whose name is typed UTF-8, as SDL's message box is."""
        ids = self.xdotool("search", "--onlyvisible", "--class", ".*", check=False).split()
        return {int(i): self.xdotool("getwindowname", i, check=False).strip() for i in ids}

    def find_window(self, seconds=10):
        deadline = time.time() + seconds
        while time.time() < deadline:
            self.ensure_alive()
            # The caption starts with the title; a message box has the bare title.
            ids = [w for w, name in self.visible_windows().items() if name.startswith("Vornix ")]
            if ids:
                # Making an OpenGL renderer replaces the first X window with a
                # new one: only a window that stays is the game's.
                time.sleep(0.5)
                if ids[0] not in self.visible_windows():
                    continue
                self.window = ids[0]
                # What is shown now is the game's own; a window that comes
                # later is a message box.
                self.baseline = set(self.visible_windows())
                return
            time.sleep(0.1)
        raise Failure("the game's window did not appear")

    def geometry(self):
        text = self.xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in text.split() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def key(self, name, hold=0.08):
        # Down, a pause longer than a frame, up: a press shorter than one
        # frame is never seen by a game that polls its keyboard.
        self.xdotool("keydown", name)
        time.sleep(hold)
        self.xdotool("keyup", name)

    def click(self):
        self.xdotool("mousedown", 1)
        time.sleep(0.08)
        self.xdotool("mouseup", 1)

    def move(self, dx, dy):
        self.xdotool("mousemove_relative", "--", dx, dy)

    def close_request(self):
        """Asks the window to close the way a window manager does: WM_DELETE_WINDOW."""
        name = ctypes.util.find_library("X11") or "libX11.so.6"
        x11 = ctypes.CDLL(name)
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

        class XEvent(ctypes.Union):
            _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

        dpy = x11.XOpenDisplay(self.display.encode())
        if not dpy:
            raise Failure("cannot open %s for the close request" % self.display)
        try:
            event = XEvent()
            event.xclient.type = 33  # ClientMessage
            event.xclient.window = self.window
            event.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
            event.xclient.format = 32
            event.xclient.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
            event.xclient.data[1] = 0  # CurrentTime
            if not x11.XSendEvent(dpy, self.window, 0, 0, ctypes.byref(event)):
                raise Failure("XSendEvent failed")
            x11.XFlush(dpy)
        finally:
            x11.XCloseDisplay(dpy)

    # -- pictures --
    def grab(self, label):
        result = subprocess.run(["xwd", "-root", "-silent"], env=dict(os.environ, DISPLAY=self.display),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=10)
        if result.returncode != 0:
            raise Failure("xwd: %s" % result.stderr.decode().strip())
        grab = Grab(result.stdout)
        self.count += 1
        if self.args.keep_grabs:
            grab.save_png(os.path.join(self.dir, "grab-%03d-%s.png" % (self.count, safe_name(label))))
        self.grabs.append((label, grab))
        del self.grabs[:-6]  # the last few are enough to show a failure
        return View(grab, self.geometry())

    def wait_for(self, what, test, seconds):
        """Grabs until test(view) holds; returns that view."""
        deadline = time.time() + seconds
        next_look = time.time() + 1.0
        while True:
            self.ensure_alive()
            view = self.grab(what)
            if test(view):
                return view
            if time.time() >= next_look:
                # A fatal error waits in its message box: say so at once.
                boxes = self.new_windows()
                if boxes:
                    raise Failure("waiting for %s, a message box opened: %s" % (what, ", ".join(boxes.values())))
                next_look = time.time() + 1.0
            if time.time() >= deadline:
                raise Failure("timed out after %.0f s waiting for: %s" % (seconds, what))
            time.sleep(0.1)

    def ensure_alive(self):
        if not self.alive():
            raise Failure("the game ended early, status %s; its output: %s" % (self.proc.returncode, self.game_log()))

    # -- what the screens look like --
    def is_title(self, view):
        black = self.palette[0]
        panel = self.palette[PANEL_INDEX]
        # The panel shows between the maze border and the page's content,
        # the desktop outside the maze border stays black.
        left_strip = (PANEL[0] + 2, PANEL[1] + 2, 130, PANEL[3] - 2)
        right_strip = (500, PANEL[1] + 2, PANEL[2] - 2, PANEL[3] - 2)
        return (colour_share(view, left_strip, panel) > 0.98 and colour_share(view, right_strip, panel) > 0.98
                and colour_share(view, (0, 0, 48, LOGICAL_H), black) > 0.98
                and image_match(view, self.title_image, TITLE_AT, self.palette) > 0.95)

    def level_label(self, view, y):
        return text_match(view, self.font, "LEVEL 01", (270, y), self.palette) > 0.95

    def hud_shown(self, view):
        return (self.level_label(view, 0)
                and text_match(view, self.font, "LIVES: ", (500, 0), self.palette) > 0.95
                and text_match(view, self.font, "3", (575, 0), self.palette) > 0.95
                and text_match(view, self.font, "000", (52, 0), self.palette) > 0.95)

    def find_player(self, view):
        """The centre of the pixels only the player's sprite has, or None."""
        xs = ys = n = 0
        colours = self.player_colours
        for y in range(MAZE[1], MAZE[3], 2):
            for x in range(MAZE[0], MAZE[2], 2):
                if view.rgb(x, y) in colours:
                    xs += x
                    ys += y
                    n += 1
        return (xs / n, ys / n) if n >= 8 else None

    def dialog_match(self, view):
        return image_match(view, self.dialog_image, PAUSE_DIALOG_AT, self.palette,
                           rows=BUTTONS_TOP - PAUSE_DIALOG_AT[1])

    def high_scores_shown(self, view, table):
        for i, (name, score) in enumerate(table):
            y = 160 + 35 * i
            if text_match(view, self.font, name, (230, y), self.palette) < 0.95:
                return False
            if text_match(view, self.font, "%07d" % score, (330, y), self.palette) < 0.95:
                return False
        return True

    def begin(self, step):
        self.step = step
        print("[%s] %s" % (self.name, step), flush=True)

    def save_failure(self):
        paths = []
        for n, (label, grab) in enumerate(self.grabs):
            path = os.path.join(self.dir, "fail-%d-%s.png" % (n, safe_name(label)))
            grab.save_png(path)
            paths.append(path)
        return paths

    def answer_message_boxes(self):
        """A fatal error's message box waits for OK: answer it, never leave it open."""
        boxes = self.new_windows()
        for w in boxes:
            self.xdotool("windowfocus", "--sync", w, check=False)
            self.xdotool("keydown", "Return", check=False)
            time.sleep(0.08)
            self.xdotool("keyup", "Return", check=False)
        return list(boxes.values())

    def new_windows(self):
        """Named windows shown since the game's window appeared."""
        return {w: name for w, name in self.visible_windows().items()
                if name and w != self.window and w not in self.baseline}

    # -- common checks at the end of a run --
    def check_table_kept(self, table):
        """A run that added no row leaves the table as it was, byte for byte
        (the CR LF layout start() wrote): a game that adds nothing writes
        nothing."""
        with open(self.hiscores, "rb") as f:
            got = f.read()
        want = b"".join(("%s\t%d\r\n" % row).encode() for row in table)
        if got != want:
            raise Failure("the high-score file changed although no row was added:\n  wanted %r\n  got    %r"
                          % (want, got))
        if os.stat(self.hiscores).st_mtime_ns != self.table_mtime:
            raise Failure("the high-score file was rewritten")
        leftovers = [n for n in os.listdir(os.path.dirname(self.hiscores))
                     if n.startswith("hiscores.dat.") and n != "hiscores.dat.lock"]
        if leftovers:
            raise Failure("a temporary high-score file was left behind: %s" % leftovers)

    def check_audio(self, seconds):
        if not os.path.exists(self.audio):
            raise Failure("no sound was captured (%s is missing)" % self.audio)
        samples = array.array("h")
        with open(self.audio, "rb") as f:
            samples.frombytes(f.read()[: (os.path.getsize(self.audio) // 2) * 2])
        if sys.byteorder == "big":
            samples.byteswap()
        rate = 22050
        if len(samples) < rate * seconds:
            raise Failure("only %.2f s of sound captured, expected at least %.1f s" % (len(samples) / rate, seconds))
        peak = max(abs(s) for s in samples)
        rms = (sum(s * s for s in samples) / len(samples)) ** 0.5
        print("[%s] sound: %.1f s captured, peak %d, RMS %.0f" % (self.name, len(samples) / rate, peak, rms))
        if peak < 2000 or rms < 100:
            raise Failure("the captured sound is (nearly) silent: peak %d, RMS %.0f" % (peak, rms))

    def check_silent(self):
        if not os.path.exists(self.audio):
            raise Failure("no sound was captured (%s is missing)" % self.audio)
        with open(self.audio, "rb") as f:
            data = f.read()
        print("[%s] sound: %.1f s captured, all zero: %s" % (self.name, len(data) / 44100.0, not data.strip(b"\0")))
        if len(data) < 22050 or data.strip(b"\0"):
            raise Failure("with both volumes at 0 the captured sound is not silence")

    def check_settings(self, lines):
        path = os.path.join(self.config, "vornix", "vornix.cfg")
        if not os.path.exists(path):
            raise Failure("no settings file at %s" % path)
        with open(path) as f:
            text = f.read()
        for line in lines:
            if line not in text.splitlines():
                raise Failure("the settings file lacks %r: %r" % (line, text))


# ---------------------------------------------------------------------------
# The runs.

def wait_for_play(s, what):
    """From the click or key that starts a game to the moment the player may move."""
    s.wait_for(what + ": the get-ready screen (LEVEL 01 in the middle of the maze)",
               lambda v: s.level_label(v, 200) and not s.is_title(v), 10)
    view = s.wait_for(what + ": play (the HUD at the top)", s.hud_shown, 10)
    at = s.find_player(view)
    centre = (PLAYER_START[0] + 10, PLAYER_START[1] + 10)
    if at is None or abs(at[0] - centre[0]) > 6 or abs(at[1] - centre[1]) > 6:
        raise Failure("%s: the player is not at its start (%d, %d) but at %s" % (what, centre[0], centre[1], at))
    return view


def player_moves(s, before, what):
    """Left held for a second takes the player left along its row."""
    start = s.find_player(before)
    if start is None:
        raise Failure("%s: the player is not on the screen before the move" % what)
    s.key("Left", hold=1.0)
    after = s.grab(what + ": after holding Left")
    end = s.find_player(after)
    print("[%s] player at (%.0f, %.0f), after holding Left at %s"
          % (s.name, start[0], start[1], "(%.0f, %.0f)" % end if end else "nowhere"))
    if end is None:
        raise Failure("%s: the player is gone after holding Left" % what)
    if end[0] > start[0] - 8 or abs(end[1] - start[1]) > 6:
        raise Failure("%s: the player did not move left: from (%.0f, %.0f) to (%.0f, %.0f)"
                      % (what, start[0], start[1], end[0], end[1]))
    return after


def expect_normal_end(s, what):
    """The game ends within a few seconds, with exit status 0."""
    status = s.wait_exit(8)
    if status is None:
        raise Failure("the game did not end after %s" % what)
    if status != 0:
        raise Failure("exit status %d after %s; output: %s" % (status, what, s.game_log()))


def end_game_and_quit(s):
    """From play: Escape, Y to end the game, Escape on the title; a normal end."""
    s.key("Escape")
    s.wait_for("the pause dialog", lambda v: s.dialog_match(v) > 0.95, 5)
    s.key("y")
    s.wait_for("the title", s.is_title, 5)
    s.key("Escape")
    expect_normal_end(s, "Escape on the title")


def first_run(s):
    s.begin("the title screen appears")
    s.start(TABLE_1)
    s.find_window()
    title = s.wait_for("the title screen", s.is_title, 15)

    s.begin("the pointer goes to Play and a click starts a game")
    px, py = PLAY_BUTTON[0] + 50, PLAY_BUTTON[1] + 15
    dx, dy = title.to_screen(px - POINTER_START[0], py - POINTER_START[1])
    before = title
    s.move(dx, dy)
    # The button shows its second frame under the pointer.
    s.wait_for("Play highlighted under the pointer",
               lambda v: region_change(before, v, (PLAY_BUTTON[0] + 5, PLAY_BUTTON[1] + 3, PLAY_BUTTON[2] - 5,
                                                   PLAY_BUTTON[3] - 3)) > 0.1, 5)
    s.click()
    playing = wait_for_play(s, "click on Play")

    s.begin("the arrow keys move the player")
    player_moves(s, playing, "arrow keys")

    s.begin("Escape opens the pause dialog")
    s.key("Escape")
    s.wait_for("the pause dialog", lambda v: s.dialog_match(v) > 0.95, 5)

    s.begin("N closes it and the game goes on")
    s.key("n")
    s.wait_for("the pause dialog gone", lambda v: s.dialog_match(v) < 0.5 and s.hud_shown(v), 5)

    s.begin("Escape then Y returns to the high-score page")
    s.key("Escape")
    s.wait_for("the pause dialog again", lambda v: s.dialog_match(v) > 0.95, 5)
    s.key("y")
    s.wait_for("the title's high-score page with our table",
               lambda v: s.is_title(v) and s.high_scores_shown(v, TABLE_1), 5)

    s.begin("Escape on the title quits")
    s.key("Escape")
    expect_normal_end(s, "Escape on the title")
    s.check_table_kept(TABLE_1)
    s.check_audio(2.0)


def second_run(s):
    s.begin("start a game with Return")
    # The settings cannot be saved here (a file stands where their directory
    # would go): the switches below still work, with a warning.
    with open(os.path.join(s.dir, "not-a-dir"), "w") as f:
        f.write("x")
    s.start(TABLE_2, config=os.path.join(s.dir, "not-a-dir", "config"))
    s.find_window()
    s.wait_for("the title screen", s.is_title, 15)
    s.key("Return")
    playing = wait_for_play(s, "Return")

    s.begin("F11 switches to a window")
    s.key("F11")
    s.wait_for("a 640 x 480 window", lambda v: s.geometry()[2:] == (LOGICAL_W, LOGICAL_H), 5)
    windowed = s.wait_for("the game in the window, the desktop around it black",
                          lambda v: s.hud_shown(v) and v.grab.rgb(5, 5) == (0, 0, 0)
                          and v.grab.rgb(SCREEN_W - 5, SCREEN_H - 5) == (0, 0, 0), 5)
    x, y, w, h = s.geometry()
    print("[%s] window at (%d, %d), %d x %d" % (s.name, x, y, w, h))
    if x + w <= 0 or y + h <= 0 or x >= SCREEN_W or y >= SCREEN_H:
        raise Failure("the window is off the screen at (%d, %d)" % (x, y))

    s.begin("F11 switches back to full screen")
    s.key("F11")
    s.wait_for("full screen again", lambda v: s.geometry()[2:] == (SCREEN_W, SCREEN_H), 5)
    back = s.wait_for("the game full screen, HUD shown", s.hud_shown, 5)
    if s.is_title(back) or s.is_title(windowed):
        raise Failure("the game left play while switching")

    s.begin("the game goes on: the player still moves")
    player_moves(s, back, "after F11 twice")
    s.wait_for("the HUD still there", s.hud_shown, 3)

    s.begin("a close request quits, the table kept")
    s.close_request()
    expect_normal_end(s, "the close request")
    s.check_table_kept(TABLE_2)
    s.check_audio(2.0)
    if "settings not saved" not in s.game_log():
        raise Failure("no warning that the settings could not be saved: %r" % s.game_log())


def alt_tab_run(s):
    s.begin("left Alt + Tab quits from play, the table kept")
    # Both volumes at 0 from the command line: silence, and kept.
    s.start(TABLE_1, options=("--music-volume", "0", "--sound-volume", "0"))
    s.find_window()
    s.wait_for("the title screen", s.is_title, 15)
    s.key("Return")
    wait_for_play(s, "Return")
    # Alt held, then Tab pressed while it is down.
    s.xdotool("keydown", "Alt_L")
    time.sleep(0.08)
    s.key("Tab")
    time.sleep(0.08)
    s.xdotool("keyup", "Alt_L")
    expect_normal_end(s, "left Alt + Tab")
    s.check_table_kept(TABLE_1)
    s.check_silent()
    s.check_settings(["music_volume = 0", "sound_volume = 0", "fullscreen = 1"])


def third_run(s):
    s.begin("a fatal error's message box waits for OK")
    s.start(None)  # no high-score file: start-up cannot go on
    deadline = time.time() + 15
    box = None
    while box is None:
        s.ensure_alive()
        ids = [w for w, name in s.visible_windows().items() if name == "Vornix"]
        if ids:
            box = ids[0]
        elif time.time() >= deadline:
            raise Failure("no message box appeared for the missing high-score file")
        else:
            time.sleep(0.1)
    s.baseline = set()  # from here on every window left open counts
    time.sleep(1.0)
    if not s.alive():
        raise Failure("the game ended without waiting for OK (status %s)" % s.proc.returncode)

    s.begin("Return answers the box and the game ends")
    s.xdotool("windowfocus", "--sync", box)
    s.key("Return")
    status = s.wait_exit(8)
    if status is None:
        raise Failure("the message box did not close on Return")
    if status != 1:
        raise Failure("exit status %s after a fatal error, expected 1" % status)
    log = s.game_log()
    if "hiscores.dat cannot be found!" not in log:
        raise Failure("the fatal error's message is not on standard error: %r" % log)
    if os.path.exists(s.hiscores):
        raise Failure("a high-score table was written although none was read")


def replay(s, table, recording, trace):
    """Replays a recording with the headless driver on a machine whose table
    is `table`; returns the trace lines. The recording brings its own table,
    so the machine's is left as it was."""
    local = b"".join(("%s\t%d\r\n" % row).encode() for row in table)
    with open(s.hiscores, "wb") as f:
        f.write(local)
    # Its shot lines (if any) go beside the recording: shots are written only
    # into the --shots directory.
    result = subprocess.run([os.path.abspath(s.args.headless), "--script", recording, "--trace", trace,
                             "--shots", s.dir],
                            cwd=s.dir, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    if result.returncode != 0:
        raise Failure("the headless replay ended with status %d: %s"
                      % (result.returncode, result.stdout.decode(errors="replace").strip()))
    with open(s.hiscores, "rb") as f:
        if f.read() != local:
            raise Failure("the headless replay wrote the machine's high-score table")
    return read_lines(trace)


def read_lines(path):
    with open(path, "rb") as f:
        return f.read().splitlines(keepends=True)


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return "line %d:\n  game:   %s\n  replay: %s" % (i + 1, x.decode().strip(), y.decode().strip())
    return "the game wrote %d lines, the replay %d" % (len(a), len(b))


def start_recorded_game(s, table, audio_driver="disk"):
    """Starts the game with --record and --trace and a game from the title.
    Gives the recording's path, the trace's path and the first frame of play."""
    recording = os.path.join(s.dir, "game.rec")
    trace = os.path.join(s.dir, "game.jsonl")
    s.start(table, ["--record", recording, "--trace", trace], audio_driver=audio_driver)
    s.find_window()
    s.wait_for("the title screen", s.is_title, 15)
    s.key("Return")
    return recording, trace, wait_for_play(s, "Return")


def record_run(s):
    s.begin("a game played with --record and --trace")
    recording, trace, playing = start_recorded_game(s, TABLE_1)
    player_moves(s, playing, "recorded game")
    s.key("Up", hold=0.4)
    s.move(40, -25)
    s.key("Escape")
    s.wait_for("the pause dialog", lambda v: s.dialog_match(v) > 0.95, 5)
    s.key("n")
    s.wait_for("the pause dialog gone", lambda v: s.dialog_match(v) < 0.5 and s.hud_shown(v), 5)
    s.key("Right", hold=0.6)
    s.key("Escape")
    s.wait_for("the pause dialog again", lambda v: s.dialog_match(v) > 0.95, 5)
    s.key("y")
    s.wait_for("the title's high-score page", lambda v: s.is_title(v) and s.high_scores_shown(v, TABLE_1), 5)
    s.key("Escape")
    expect_normal_end(s, "Escape on the title")

    s.begin("the recording holds the table; its headless replay on a machine with another table gives the "
            "same trace, byte for byte")
    with open(recording) as f:
        header = [line.rstrip("\n") for line in f if line.startswith("0 hiscore ")]
    want = ['0 hiscore %d %d "%s"' % (i + 1, score, name) for i, (name, score) in enumerate(TABLE_1)]
    if header != want:
        raise Failure("the recording's table lines are %r, expected %r" % (header, want))
    game = read_lines(trace)
    again = replay(s, TABLE_2, recording, os.path.join(s.dir, "replay.jsonl"))
    print("[%s] the game wrote %d trace lines; the replay %d" % (s.name, len(game), len(again)))
    if len(game) < 200:
        raise Failure("the game's trace is too short to show anything: %d lines" % len(game))
    if game != again:
        raise Failure("the replay differs from the game at %s" % first_difference(game, again))

    s.begin("--play-demo shows the recording in the window, to the same trace, while keys are ignored, "
            "on a machine with another table")
    demo_trace = os.path.join(s.dir, "demo.jsonl")
    s.start(TABLE_2, ["--play-demo", recording, "--trace", demo_trace])
    with open(s.hiscores, "rb") as f:
        local = f.read()
    s.find_window()
    view = s.wait_for("the demo's title screen", s.is_title, 15)
    name = s.visible_windows().get(s.window, "")
    if "DEMO" not in name or "Escape" not in name:
        raise Failure("the demo's window title does not say DEMO and that Escape ends it: %r" % name)
    wx, wy, ww, wh = s.geometry()
    below = range(int(view.oy + LOGICAL_H * view.scale), wy + wh)
    marked = sum(1 for y in below for x in range(wx, wx + ww, 2) if view.grab.rgb(x, y) == (200, 200, 200))
    if marked < 50:
        raise Failure("no DEMO mark in the letterbox below the picture (%d pixels of it)" % marked)
    s.key("Return")  # not the demo's: ignored
    s.key("Left", hold=0.3)
    status = s.wait_exit(30)
    if status is None:
        raise Failure("the demo did not end by itself")
    if status != 0:
        raise Failure("exit status %d after the demo; output: %s" % (status, s.game_log()))
    shown = read_lines(demo_trace)
    if shown != game:
        raise Failure("the demo differs from the game at %s" % first_difference(game, shown))
    with open(s.hiscores, "rb") as f:
        if f.read() != local:
            raise Failure("the demo wrote the player's high-score table")

    s.begin("--play-demo refuses a recording with a malformed table line, with its line, status 2")
    with open(recording) as f:
        lines = f.read().split("\n")
    row = next(i for i, line in enumerate(lines) if line.startswith("0 hiscore 3 "))
    lines[row] = "0 hiscore 3 15000 MOSS"
    broken = os.path.join(s.dir, "broken.rec")
    with open(broken, "w") as f:
        f.write("\n".join(lines))
    s.start(TABLE_2, ["--play-demo", broken])
    status = s.wait_exit(10)
    want = "%s: line %d: the name of high-score row 3 is not in double quotes" % (broken, row + 1)
    if status != 2 or want not in s.game_log():
        raise Failure("status %s, output %r; expected 2 and %r" % (status, s.game_log(), want))
    with open(s.hiscores, "rb") as f:
        if f.read() != local:
            raise Failure("the refused demo wrote the player's high-score table")


def killed_run(s):
    s.begin("a recorded game killed with SIGKILL")
    recording, trace, playing = start_recorded_game(s, TABLE_2)
    player_moves(s, playing, "before the kill")
    s.xdotool("keydown", "Up")
    time.sleep(2.5)  # held: no event lines, only the recording's marks of time
    s.proc.kill()
    s.proc.wait()
    s.xdotool("keyup", "Up")  # the X server would keep it held for the runs after this one

    s.begin("the cut recording replays up to the cut")
    game = read_lines(trace)
    again = replay(s, TABLE_2, recording, os.path.join(s.dir, "replay.jsonl"))
    print("[%s] the killed game wrote %d trace lines; the replay of its recording %d"
          % (s.name, len(game), len(again)))
    # The recording reaches the disk at least once a second.
    if len(again) < len(game) - 70 or len(again) > len(game):
        raise Failure("the replay ran %d passes of the game's %d" % (len(again), len(game)))
    if game[:len(again)] != again:
        raise Failure("the replay differs from the game at %s" % first_difference(game, again))


def signal_in_box_run(s):
    s.begin("SIGTERM while a message box waits ends the game with status 1")
    s.start(None)
    deadline = time.time() + 15
    while not [w for w, name in s.visible_windows().items() if name == "Vornix"]:
        s.ensure_alive()
        if time.time() >= deadline:
            raise Failure("no message box appeared for the missing high-score file")
        time.sleep(0.1)
    s.proc.send_signal(signal.SIGTERM)
    status = s.wait_exit(3)
    if status is None:
        raise Failure("the game kept waiting for OK after SIGTERM")
    if status != 1:
        raise Failure("exit status %s after SIGTERM in a message box, expected 1" % status)
    deadline = time.time() + 2
    while [w for w, name in s.visible_windows().items() if name.startswith("Vornix")]:
        if time.time() >= deadline:
            raise Failure("the message box outlived the game: %s" % s.visible_windows())
        time.sleep(0.1)


class OtherWindow:
    """A plain X window of another client that takes the keyboard focus."""

    def __init__(self, display):
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XCreateSimpleWindow.restype = ctypes.c_ulong
        x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
            [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
        for name in ("XMapRaised", "XDestroyWindow"):
            getattr(x11, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11 = x11
        self.dpy = x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise Failure("cannot open %s for a second window" % display)
        self.window = x11.XCreateSimpleWindow(self.dpy, x11.XDefaultRootWindow(self.dpy), 0, 0, 200, 100, 0, 0, 0)
        x11.XMapRaised(self.dpy, self.window)
        x11.XSync(self.dpy, 0)
        time.sleep(0.2)
        x11.XSetInputFocus(self.dpy, self.window, 1, 0)  # RevertToPointerRoot, CurrentTime
        x11.XSync(self.dpy, 0)

    def close(self):
        self.x11.XDestroyWindow(self.dpy, self.window)
        self.x11.XSync(self.dpy, 0)
        self.x11.XCloseDisplay(self.dpy)


def focus_run(s):
    s.begin("another window taking the focus pauses the game (recorded)")
    recording, trace, _ = start_recorded_game(s, TABLE_1)
    other = OtherWindow(s.display)
    try:
        s.wait_for("the pause dialog", lambda v: s.dialog_match(v) > 0.9, 5)
    finally:
        other.close()

    s.begin("back in the game window, N resumes")
    s.xdotool("windowfocus", "--sync", s.window)
    time.sleep(1.0)  # SDL takes a focus change in after 200 ms; a busy machine takes longer
    s.key("n", hold=0.2)
    s.wait_for("play again, no dialog", lambda v: s.hud_shown(v) and s.dialog_match(v) < 0.5, 5)
    s.close_request()
    expect_normal_end(s, "the close request")

    s.begin("the recording holds the focus: its headless replay pauses in the same pass")
    with open(recording, "rb") as f:
        lines = f.read().decode().splitlines()
    if not any(line.endswith(" focus out") for line in lines) or not any(line.endswith(" focus in") for line in lines):
        raise Failure("the recording has no focus lines")
    game = read_lines(trace)
    again = replay(s, TABLE_1, recording, os.path.join(s.dir, "replay.jsonl"))
    if game != again:
        raise Failure("the replay differs from the game at %s" % first_difference(game, again))


def no_sound_run(s):
    s.begin("a game recorded where no sound device opens")
    recording, trace, playing = start_recorded_game(s, TABLE_1, audio_driver="no-such-driver")
    player_moves(s, playing, "game without sound")
    end_game_and_quit(s)

    s.begin("a quiet start: one line of the game's own about the sound, nothing from the sound library")
    log = s.game_log().splitlines()
    if len(log) != 1 or not log[0].startswith("Vornix: no sound device"):
        raise Failure("the game's output is not the one line about the sound: %r" % log)

    s.begin("its headless replay has the same sound events: the same trace, byte for byte")
    game = read_lines(trace)
    if not any(b'"start"' in line for line in game[1:]):
        raise Failure("the game without a sound device traced no sound starting")
    again = replay(s, TABLE_1, recording, os.path.join(s.dir, "replay.jsonl"))
    print("[%s] the game wrote %d trace lines; the replay %d" % (s.name, len(game), len(again)))
    if game != again:
        raise Failure("the replay differs: " + first_difference(game, again))


def read_png(path):
    """(width, height, rows of RGB bytes) of an 8-bit indexed PNG as the game
    and the driver write them (filter 0 on every row)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure("%s is not a PNG file" % path)
    at, chunks = 8, {}
    while at < len(data):
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks[kind] = chunks.get(kind, b"") + data[at + 8:at + 8 + size]
        at += 12 + size
    width, height, depth, colour = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
    if depth != 8 or colour != 3:
        raise Failure("%s is not 8-bit indexed" % path)
    raw, palette, rows = zlib.decompress(chunks[b"IDAT"]), chunks[b"PLTE"], []
    for y in range(height):
        line = raw[y * (width + 1):(y + 1) * (width + 1)]
        if line[0] != 0:
            raise Failure("%s: row %d is filtered" % (path, y))
        rows.append(b"".join(palette[3 * i:3 * i + 3] for i in line[1:]))
    return width, height, rows


HINT = "PRESS F1 FOR THE OPTIONS AND CONTROLS"


def comforts_run(s):
    s.begin("a new player's first start tells where the options are")
    s.start(TABLE_1, ["--window"])
    s.find_window()
    hint_at = (320 - s.font.width(HINT) // 2, 449)
    s.wait_for("the title with the hint", lambda v: s.is_title(v) and
               text_match(v, s.font, HINT, hint_at, s.palette) > 0.95, 15)
    s.key("Escape")
    expect_normal_end(s, "Escape on the title")
    s.log.close()

    s.begin("the next start shows no hint; in a window F1 opens the options, and the mouse works them")
    recording = os.path.join(s.dir, "game.rec")
    trace = os.path.join(s.dir, "game.jsonl")
    s.start(TABLE_1, ["--window", "--record", recording, "--trace", trace], config=s.config)
    s.find_window()
    view = s.wait_for("the title screen", s.is_title, 15)
    time.sleep(0.5)
    view = s.grab("the title of a second start")
    if text_match(view, s.font, HINT, hint_at, s.palette) > 0.5:
        raise Failure("the hint shows again for a player who has started before")

    def at(px, py):
        """The screen point over the picture's pixel (px, py)."""
        return int(view.ox + (px + 0.5) * view.scale), int(view.oy + (py + 0.5) * view.scale)

    s.key("F1")
    s.wait_for("the options screen", lambda v: text_match(v, s.font, "MUSIC VOLUME", (88, 60), s.palette) > 0.95
               and text_match(v, s.font, "ACTION", (88, 150), s.palette) > 0.95, 5)
    s.xdotool("mousemove", *at(268, 90))  # the sound volume's "-"
    time.sleep(0.2)
    s.click()

    def options_shown(v):
        return text_match(v, s.font, "MUSIC VOLUME", (88, 60), s.palette) > 0.95

    def wait_geometry(what, test):
        deadline = time.time() + 5
        while not test(s.geometry()):
            if time.time() > deadline:
                raise Failure("%s: the window is %s" % (what, s.geometry()))
            time.sleep(0.1)

    def wait_settings(line):
        deadline = time.time() + 5
        while True:
            try:
                s.check_settings([line])
                return
            except Failure:
                if time.time() > deadline:
                    raise
                time.sleep(0.1)

    s.key("Down")  # from the sound volume to the display's row
    s.key("Return")
    wait_geometry("full screen from the options", lambda g: g[2:] == (SCREEN_W, SCREEN_H))
    wait_settings("fullscreen = 1")
    # The switch moves the window and its focus: the next key once it shows.
    s.wait_for("the options full screen", options_shown, 5)
    time.sleep(0.5)
    s.key("Return")
    wait_geometry("a window again", lambda g: g[2:] == (LOGICAL_W, LOGICAL_H))
    wait_settings("fullscreen = 0")
    time.sleep(0.3)
    view = s.wait_for("the options in the window", options_shown, 5)
    s.xdotool("mousemove", *at(100, 364))  # DONE
    time.sleep(0.2)
    s.click()
    view = s.wait_for("the title again after DONE", s.is_title, 5)
    wait_settings("sound_volume = 95")

    s.begin("F12 writes the frame as a PNG into the pictures folder")
    s.key("F12")
    shots_dir = os.path.join(s.dir, "pictures", "Vornix")
    deadline = time.time() + 5
    while time.time() < deadline and not (os.path.isdir(shots_dir) and os.listdir(shots_dir)):
        time.sleep(0.1)
    shots = sorted(os.listdir(shots_dir)) if os.path.isdir(shots_dir) else []
    if len(shots) != 1 or not shots[0].startswith("vornix_") or not shots[0].endswith(".png"):
        raise Failure("F12 wrote %r into %s, expected one vornix_DATE_TIME.png" % (shots, shots_dir))

    s.begin("an absolute pointer move puts the game's pointer there; a click on PLAY starts a game")
    target = (PLAY_BUTTON[0] + 37, PLAY_BUTTON[1] + 11)
    s.xdotool("mousemove", *at(*target))
    time.sleep(0.3)
    s.click()
    wait_for_play(s, "a click on Play")

    s.begin("the pointer leaves the window freely")
    wx, wy, ww, wh = s.geometry()
    outside = (wx + ww + 40, wy + wh // 2)
    s.xdotool("mousemove", *outside)
    time.sleep(0.3)
    where = dict(w.split(":") for w in s.xdotool("getmouselocation").split() if ":" in w)
    if (int(where["x"]), int(where["y"])) != outside:
        raise Failure("the pointer was held: asked for %s, it is at (%s, %s)" % (outside, where["x"], where["y"]))
    end_game_and_quit(s)

    s.begin("a normal start says nothing")
    if s.game_log():
        raise Failure("the game wrote on a normal start: %r" % s.game_log())

    s.begin("the game saw its pointer exactly where the system's was")
    lines = [json.loads(line) for line in read_lines(trace)]
    if not any(t["mouse"] == list(target) for t in lines):
        raise Failure("no pass shows the game's pointer at %s" % (target,))

    s.begin("the screenshot's pixels are the headless driver's shot of the same pass")
    with open(recording) as f:
        text = f.read()
    presses = [line.split()[0] for line in text.splitlines() if line.endswith(" down F12")]
    if len(presses) != 1:
        raise Failure("the recording holds %d presses of F12" % len(presses))
    script = os.path.join(s.dir, "shot.rec")
    with open(script, "w") as f:
        f.write(text + "%s shot f12\n" % presses[0])
    again = replay(s, TABLE_1, script, os.path.join(s.dir, "replay.jsonl"))
    game = read_lines(trace)
    if game != again:
        raise Failure("the replay of a game with the options differs: " + first_difference(game, again))
    taken = read_png(os.path.join(shots_dir, shots[0]))
    headless = read_png(os.path.join(s.dir, "f12.png"))
    if taken != headless:
        rows = [y for y in range(min(taken[1], headless[1])) if taken[2][y] != headless[2][y]]
        raise Failure("the screenshot differs from the driver's shot in %d rows (first %s)"
                      % (len(rows), rows[:1]))


# Each run starts the game afresh; ctest runs each as a test of its own, on
# an X server of its own, side by side.
RUNS = (("run1-keys-mouse-pause", first_run), ("run2-f11-close", second_run),
        ("run3-alt-tab", alt_tab_run), ("run4-fatal-box", third_run),
        ("run5-record-replay", record_run), ("run6-record-killed", killed_run),
        ("run7-signal-in-box", signal_in_box_run), ("run8-focus-pause", focus_run),
        ("run9-no-sound-device", no_sound_run), ("run10-options-shot-pointer", comforts_run))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", required=True, help="the SDL build of vornix")
    parser.add_argument("--headless", required=True, help="vornix-headless, to replay the recordings")
    parser.add_argument("--data", required=True, help="the generated data directory (copied, never changed)")
    parser.add_argument("--out", required=True, help="scratch and output directory (emptied first)")
    parser.add_argument("--keep-grabs", action="store_true", help="save every grab as a PNG file")
    parser.add_argument("--run", action="append", choices=[name for name, _ in RUNS],
                        help="only this run (repeatable; default: all, one after another)")
    args = parser.parse_args()

    if not os.path.isfile(args.game) or not os.access(args.game, os.X_OK):
        print("FAILED: no game at %s" % args.game)
        return 1
    if not os.path.isfile(os.path.join(args.data, "hiscores.dat")):
        print("FAILED: no data directory at %s" % args.data)
        return 1
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)

    missing = [tool for tool in ("Xvfb", "xdotool", "xwd") if not shutil.which(tool)]
    if missing:
        print("SKIPPED: the real-window test needs %s (packages xvfb, xdotool, x11-apps)" % ", ".join(missing))
        return SKIP
    try:
        xvfb = Xvfb(args.out)
    except Skip as e:
        print("SKIPPED: %s" % e)
        return SKIP
    print("Xvfb on display %s, %d x %d" % (xvfb.display, SCREEN_W, SCREEN_H), flush=True)

    started = time.time()
    palette = read_palette(os.path.join(args.data, "palette.pal"))
    font = Font(args.data)
    title_image = Bitmap(os.path.join(args.data, "title.bmp"))
    dialog_image = Bitmap(os.path.join(args.data, "pause_dlg.bmp"))
    player_colours = sprite_colours(args.data, palette)
    code = 0
    try:
        for name, run in RUNS:
            if args.run and name not in args.run:
                continue
            s = Session(name, args, xvfb, palette, font)
            s.title_image, s.dialog_image, s.player_colours = title_image, dialog_image, player_colours
            try:
                run(s)
            except Failure as e:
                print("FAILED at step '%s': %s" % (s.step, e))
                boxes = s.answer_message_boxes() if s.alive() else []
                if boxes:
                    print("  a message box was open (answered): %s" % ", ".join(boxes))
                for path in s.save_failure():
                    print("  grab: %s" % path)
                log = s.game_log() if s.proc else ""
                if log:
                    print("  game output: %s" % log.replace("\n", "\n    "))
                code = 1
            finally:
                s.kill()
            if code:
                break
    finally:
        xvfb.stop()
    if code == 0:
        print("PASSED in %.1f s" % (time.time() - started))
    return code


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main())
