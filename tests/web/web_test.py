#!/usr/bin/env python3
"""The game in a page, in a real headless Chromium.

  web_test.py --site build-web/site --data build-web/data \
      --headless build/vornix-headless --packager .../file_packager --out DIR \
      [--bench build/vx_bench]

1. The same game, frame for frame: four scripts played in the page
   (index.html?script=NAME) and by vornix-headless on the same data; every
   shot must be the same PNG file, byte for byte, and the trace the same.
2. Real browser input (DevTools Input.dispatchKeyEvent, keys held 100 ms):
   the title shows, Return starts a game, holding Left moves the player,
   Escape pauses, N resumes, Escape Y ends; a game lost with a name typed
   is stored the moment it is confirmed, merged with a row another tab
   stored meanwhile, and is in the table after a reload; Escape on the title ends
   with a "Play again" page. Sound runs after the first key, through an
   AudioWorklet, and is not silent.
3. A page whose data lacks title.bmp says so in the page.
4. A page whose storage is refused still plays and says the table will not
   be kept; a stored table larger than any table file does not end the game:
   the page says it is damaged and offers to reset it.
5. With --bench: the page's play pass beside the native one, the main
   thread's idle share while playing, and a first visit over a slow network
   (figures beside goals).
6. In a larger window the picture is in the middle; the mouse works the
   Play button.
7. A 390 x 844 phone with touch events only (Input.dispatchTouchEvent): a
   tap on PLAY starts a game, swipes steer, a tap in play does not pause,
   the on-screen Pause and Resume, a name typed into the field (as the
   device's keyboard does) is in the table after a reload.
8. A test gamepad standing in for navigator.getGamepads(): A starts, the
   stick and the d-pad steer, B pauses, X resumes; read once per pass; a
   page that had no turn for a while does not jump.
9. Installable and offline: the build's packing and version, the manifest,
   icons, favicon and description, no request outside the site; after a
   first visit a reload with no server and no network plays.
10. The picture at five screens and a tablet's two: 4:3, the whole multiple or (under 80 % of
   the height) the smooth fill, each pixel a whole block, the buttons below
   or beside it on touch screens.
11. A hidden tab pauses the game and suspends the sound; shown again the
   dialog stays until the player resumes.
12. Opened from a file it says to serve it over http; the canvas's label;
   Tab through the page's buttons outside a game.

Exit status: 0 passed, 1 failed, 77 skipped (chromium or its client missing).
"""

import argparse
import base64
import concurrent.futures
import io
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import threading
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPTS = ["title_ring", "game_deaths", "pause_resume", "recorded_table"]
# The site's files a test copy takes as they are; its data it packages anew.
PAGE_FILES = ["index.html", "page.js", "page.css", "manifest.webmanifest", "vornix.js", "vornix.wasm",
              "icon-32.png", "icon-64.png", "icon-128.png", "icon-256.png"]
SITE_SHELL = ["index.html", "page.js", "page.css", "manifest.webmanifest", "icon-32.png"]
SITE_OTHER = ["icon-64.png", "icon-128.png", "icon-256.png"]
SITE_LARGE = ["vornix-data.js", "vornix.js", "vornix.wasm", "vornix.data"]

# A table any score gets into, so a short game ends in the name entry.
LOW_TABLE = "ANN\t40\nBO\t30\nCY\t20\nDI\t10\nEVE\t0\n"

# Where things are on the 640 x 480 screen.
LOGO = (160, 22, 480, 84)            # the title image's lettering
MAZE = (50, 20, 590, 460)
PLAYER_START = (310, 380, 330, 400)  # the player's 20 x 20 box at the start
PAUSE_DIALOG = (215, 170, 425, 240)  # the dialog's upper part, above the pointer


class Failure(Exception):
    pass


def check(ok, what):
    if not ok:
        raise Failure(what)
    print("  ok: " + what)


# ---------------------------------------------------------------------------
# PNG files: ours (8-bit indexed) and the browser's screenshots (8-bit RGB
# or RGBA, without interlacing).

def read_png(data, want_colour=3):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure("not a PNG file")
    pos, idat, palette, width, height, bpp = 8, b"", None, 0, 0, 1
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            bpp = {3: 1, 2: 3, 6: 4}.get(colour, 0)
            if depth != 8 or not bpp or (want_colour == 3) != (colour == 3) or body[12] != 0:
                raise Failure("not an 8-bit %s PNG" % ("indexed" if want_colour == 3 else "RGB"))
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pr = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[x] = (line[x] + pr) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, rows, palette if want_colour == 3 else bpp


def png_region_rgb(data, box):
    """The RGB bytes of box (left, top, right, bottom) of one of our PNGs."""
    _, _, rows, palette = read_png(data)
    out = bytearray()
    for y in range(box[1], box[3]):
        for i in rows[y][box[0]:box[2]]:
            out += palette[3 * i:3 * i + 3]
    return bytes(out)


# ---------------------------------------------------------------------------
# Sites and runs

def make_site(args, out, data_dir, scripts=()):
    """A copy of the page with its own data package."""
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    for name in PAGE_FILES:
        shutil.copy(os.path.join(args.site, name), out)
    subprocess.run([args.packager, os.path.join(out, "vornix.data"), "--preload", data_dir + "@/data",
                    "--js-output=" + os.path.join(out, "vornix-data.js")],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Packed for the wire, with its version and worker, as the build does.
    root = os.path.dirname(os.path.dirname(HERE))
    subprocess.run([sys.executable, os.path.join(root, "scripts", "web_site.py"), out,
                    os.path.join(root, "src", "platform", "web", "site", "sw.js.in"), "--shell"] + SITE_SHELL +
                   ["--large"] + SITE_LARGE + ["--other"] + SITE_OTHER, check=True)
    for s in scripts:
        shutil.copy(os.path.join(HERE, "scripts", s + ".txt"), out)
    return out


def fresh_data(args, out, table=LOW_TABLE, drop=()):
    shutil.rmtree(out, ignore_errors=True)
    shutil.copytree(args.data, out)
    for name in drop:
        os.remove(os.path.join(out, name))
    if table is not None:
        with open(os.path.join(out, "hiscores.dat"), "w") as f:
            f.write(table)
    return out


def run_headless(args, data_dir, script, out):
    """vornix-headless in a run directory of its own, on a copy of the data."""
    run = os.path.join(out, "run-" + script)
    shutil.rmtree(run, ignore_errors=True)
    os.makedirs(run)
    shutil.copytree(data_dir, os.path.join(run, "data"))
    shots = os.path.join(out, "headless-" + script)
    shutil.rmtree(shots, ignore_errors=True)
    os.makedirs(shots)
    trace = os.path.join(out, "headless-" + script + ".jsonl")
    subprocess.run([os.path.abspath(args.headless), "--script", os.path.join(HERE, "scripts", script + ".txt"),
                    "--trace", trace, "--shots", shots], cwd=run, check=True, timeout=120)
    with open(trace) as f:
        lines = [l.rstrip("\n") for l in f]
    pngs = {}
    for name in os.listdir(shots):
        with open(os.path.join(shots, name), "rb") as f:
            pngs[name[:-4]] = f.read()
    return lines, pngs


def page_script_run(b, server, script):
    b.open(server.url("index.html?script=%s.txt" % script))
    b.wait_for("window.vornixDone === true", timeout=120, what="the scripted run of " + script)
    status = b.evaluate("window.vornixStatus")
    trace = b.evaluate("window.vornixTrace")
    shots = b.evaluate("window.vornixShots")
    pass_ms = b.evaluate("window.vornixPassMs")
    pngs = {k: base64.b64decode(v.split(",", 1)[1]) for k, v in shots.items()}
    return status, trace, pngs, pass_ms


def canvas_rgb(b, box):
    """The RGB bytes of box on the page's canvas."""
    data = b.evaluate(
        "(function(){var d=VX.ctx.getImageData(%d,%d,%d,%d).data,s='';"
        "for(var i=0;i<d.length;i+=4)s+=String.fromCharCode(d[i],d[i+1],d[i+2]);"
        "return btoa(s);})()" % (box[0], box[1], box[2] - box[0], box[3] - box[1]))
    return base64.b64decode(data)


def find_colour(b, box, colour):
    """The leftmost x and the count of the pixels of one colour in box."""
    r = b.evaluate(
        "(function(){var w=%d,d=VX.ctx.getImageData(%d,%d,w,%d).data,n=0,x0=1e9;"
        "for(var i=0;i<d.length;i+=4)if(d[i]==%d&&d[i+1]==%d&&d[i+2]==%d){n++;x0=Math.min(x0,(i/4)%%w);}"
        "return [n,x0];})()" % (box[2] - box[0], box[0], box[1], box[3] - box[1], colour[0], colour[1], colour[2]))
    n, x0 = r
    return (box[0] + x0 if n else None), n


def player_colour(get_ready_png):
    """A colour of the player's box that nothing else in the maze has: the
    player's own, to follow it on the canvas."""
    def counts(box):
        rgb = png_region_rgb(get_ready_png, box)
        c = {}
        for i in range(0, len(rgb), 3):
            c[rgb[i:i + 3]] = c.get(rgb[i:i + 3], 0) + 1
        return c
    inside, everywhere = counts(PLAYER_START), counts(MAZE)
    own = [(n, c) for c, n in inside.items() if everywhere[c] == n and n >= 20]
    if not own:
        raise Failure("the player has no colour of its own in the get-ready frame")
    return tuple(max(own)[1])


# ---------------------------------------------------------------------------
# The parts

def part_same_game(args, out, b):
    print("1. the same game, frame for frame")
    data = fresh_data(args, os.path.join(out, "data-low"))
    site = make_site(args, os.path.join(out, "site-low"), data, SCRIPTS)
    server = browser.Server(site)
    results = {}
    try:
        for script in SCRIPTS:
            ref_trace, ref_pngs = run_headless(args, data, script, out)
            status, trace, pngs, pass_ms = page_script_run(b, server, script)
            results[script] = (trace, pass_ms, pngs)
            check(status == 0, "%s: the page's run ended with status 0 (got %r)" % (script, status))
            check(len(trace) == len(ref_trace) and len(trace) > 0,
                  "%s: %d trace lines in the page, %d from vornix-headless" % (script, len(trace), len(ref_trace)))
            for i, (a, r) in enumerate(zip(trace, ref_trace)):
                if a != r:
                    raise Failure("%s: trace line %d differs:\n  page:     %s\n  headless: %s" % (script, i + 1, a, r))
            check(True, "%s: every trace line the same" % script)
            check(sorted(pngs) == sorted(ref_pngs) and pngs,
                  "%s: the same shots (%s)" % (script, ", ".join(sorted(pngs))))
            for name in sorted(pngs):
                with open(os.path.join(out, "page-%s-%s.png" % (script, name)), "wb") as f:
                    f.write(pngs[name])
                if pngs[name] != ref_pngs[name]:
                    raise Failure("%s: shot %s differs from vornix-headless's (%d and %d bytes)"
                                  % (script, name, len(pngs[name]), len(ref_pngs[name])))
            check(True, "%s: every shot the same PNG file, byte for byte" % script)
    finally:
        server.close()
    return results, site


# The page's clock (performance.now, which it paces its passes by) run
# faster while the test only waits: window.vxTestClockRate(r) from now on.
# The page plays at most 4 passes a frame, so up to about 3.6 times.
FAST_CLOCK_JS = """(function () {
  var real = performance.now.bind(performance);
  var fromReal = real(), fromShown = fromReal, rate = 1;
  performance.now = function () { return fromShown + (real() - fromReal) * rate; };
  window.vxTestClockRate = function (r) { fromShown = performance.now(); fromReal = real(); rate = r; };
})();"""
FAST_RATE = 3.5


def part_real_input(args, out, b, site, colour):
    print("2. real browser input, sound, the stored table")
    server = browser.Server(site)
    clock = b.send("Page.addScriptToEvaluateOnNewDocument", {"source": FAST_CLOCK_JS})["identifier"]
    try:
        b.open(server.url("index.html"))
        title_ref = png_region_rgb(open(os.path.join(out, "headless-title_ring", "points.png"), "rb").read(), LOGO)
        b.wait_for("typeof VX !== 'undefined' && VX.ctx && window.vornixAudio", timeout=30, what="the page")
        deadline = time.time() + 20
        while canvas_rgb(b, LOGO) != title_ref:
            if time.time() > deadline:
                raise Failure("the title never showed on the canvas")
            time.sleep(0.1)
        check(True, "the title shows")
        check(b.evaluate("window.vornixAudio.state") == "suspended",
              "before any key the sound waits (state %s)" % b.evaluate("window.vornixAudio.state"))
        b.screenshot(os.path.join(out, "real-1-title.png"))

        b.press("F12", after=0.3)
        downloads = b.evaluate("window.vornixDownloads || []")
        check(len(downloads) == 1 and downloads[0]["name"].startswith("vornix_")
              and downloads[0]["name"].endswith(".png"), "F12 offers the frame as a PNG download (%s)"
              % [d["name"] for d in downloads])
        shot = read_png(base64.b64decode(downloads[0]["png"]))
        check(shot[0] == 640 and shot[1] == 480, "the download is the 640 x 480 frame")

        b.press("Enter")
        deadline = time.time() + 10
        while find_colour(b, PLAYER_START, colour)[1] < 20:
            if time.time() > deadline:
                raise Failure("Return did not start a game (no player at its start)")
            time.sleep(0.05)
        check(True, "Return starts a game: the player stands at its start")
        audio = b.wait_for("window.vornixAudio.state === 'running' && window.vornixAudio.blocks > 5 "
                           "&& window.vornixAudio", timeout=10, what="the sound to run")
        check(audio["peak"] > 1000, "sound runs after the first key: %d blocks mixed, peak %d (not silent)"
              % (audio["blocks"], audio["peak"]))
        check(audio.get("kind") == "worklet", "through an AudioWorklet (%s)" % audio.get("kind"))
        # The get-ready pause: the player moves once play begins.
        time.sleep(2.8)
        x_before, _ = find_colour(b, MAZE, colour)
        b.press("ArrowLeft", hold=0.6, after=0.1)
        x_after, n = find_colour(b, MAZE, colour)
        b.screenshot(os.path.join(out, "real-2-moved.png"))
        check(x_before is not None and x_after is not None and x_after <= x_before - 8,
              "holding Left moves the player left (x %s -> %s, %d pixels of its colour)" % (x_before, x_after, n))

        dialog_ref = png_region_rgb(open(os.path.join(out, "headless-pause_resume", "paused.png"), "rb").read(),
                                    PAUSE_DIALOG)
        b.press("Escape", after=0.3)
        check(canvas_rgb(b, PAUSE_DIALOG) == dialog_ref, "Escape pauses: the pause dialog shows")
        b.screenshot(os.path.join(out, "real-3-paused.png"))
        b.press("KeyN", after=0.3)
        check(canvas_rgb(b, PAUSE_DIALOG) != dialog_ref, "N resumes: the dialog is gone")

        waited = time.time()
        wait_lost(b, colour)
        print("  (lost after %.1f s)" % (time.time() - waited))
        time.sleep(0.5)
        b.screenshot(os.path.join(out, "real-4-gameover.png"))
        b.press("Enter", after=0.5)
        # Meanwhile another tab saved a row of its own (its storage event, as
        # the browser sends it to the other tabs of the page).
        b.evaluate("(function() {"
                   " var table = new TextDecoder().decode(FS.readFile('/data/hiscores.dat'));"
                   " var text = 'TAB\\t9999999\\n' + table.split('\\n').slice(0, 4).join('\\n') + '\\n';"
                   " localStorage.setItem('vornix.hiscores', text);"
                   " window.dispatchEvent(new StorageEvent('storage', {key: 'vornix.hiscores', newValue: text,"
                   " storageArea: localStorage}));"
                   "})()")
        for code in ["KeyW", "KeyE", "KeyB"]:
            b.press(code)
        b.screenshot(os.path.join(out, "real-5-name.png"))
        b.press("Enter", after=0.5)
        # Stored when the name is confirmed (a tab killed now keeps it),
        # merged with the other tab's row.
        stored = b.evaluate("localStorage.getItem('vornix.hiscores') || ''")
        check("WEB\t" in stored and "TAB\t9999999\n" in stored,
              "the name is stored when it is confirmed, beside the other tab's row: %r" % stored)
        # Escape Y ends a game.
        b.press("Enter", after=1.0)
        check(find_colour(b, PLAYER_START, colour)[1] >= 20, "Return starts another game")
        b.press("Escape", after=0.3)
        b.press("KeyY", after=0.6)
        b.screenshot(os.path.join(out, "real-5b-ended-game.png"))
        check(find_colour(b, MAZE, colour)[1] == 0 and canvas_rgb(b, LOGO) == title_ref,
              "Escape Y ends the game: the title is back")

        b.reload()
        b.wait_for("typeof FS !== 'undefined' && typeof VX !== 'undefined' && !!VX.ctx", timeout=30, what="the reloaded page")
        time.sleep(1.0)
        table = b.evaluate("new TextDecoder().decode(FS.readFile('/data/hiscores.dat'))")
        rows = [r for r in table.split("\n") if r.startswith("WEB\t") and r != "WEB\t0"]
        check(len(rows) == 1, "after a reload the game reads the table with the name typed: %r" % table)
        b.screenshot(os.path.join(out, "real-6-reloaded.png"))

        b.press("Escape", after=1.5)
        check(b.evaluate("!document.getElementById('ended').hidden"),
              "Escape on the title ends the game with a \"Play again\" page")
        b.screenshot(os.path.join(out, "real-7-ended.png"))
    finally:
        b.send("Page.removeScriptToEvaluateOnNewDocument", {"identifier": clock})
        server.close()


def part_missing_title(args, out, b):
    print("3. data without title.bmp")
    data = fresh_data(args, os.path.join(out, "data-notitle"), drop=["title.bmp"])
    site = make_site(args, os.path.join(out, "site-notitle"), data)
    server = browser.Server(site)
    try:
        b.open(server.url("index.html"))
        b.wait_for("!document.getElementById('message').hidden", timeout=30, what="the message")
        text = b.evaluate("document.getElementById('message-text').textContent")
        b.screenshot(os.path.join(out, "notitle.png"))
        # The game's path, then where the page looked and what it found.
        check(text == "data\\title.bmp cannot be found! (/data/title.bmp: No such file or directory)",
              "the page says %r" % text)
        check(b.evaluate("window.vornixStatus") == 1, "the game stopped with status 1")
    finally:
        server.close()


def part_damaged_table(args, out, site):
    print("7. a stored table the game cannot read")
    b = browser.Browser()
    server = browser.Server(site)
    try:
        # Larger than any table file, stored once (not again after the reset).
        b.send("Page.addScriptToEvaluateOnNewDocument", {"source":
               "if (!sessionStorage.getItem('vx-damaged')) { sessionStorage.setItem('vx-damaged', '1');"
               " localStorage.setItem('vornix.hiscores', 'X'.repeat(1100000)); }"})
        b.open(server.url("index.html"))
        b.wait_for("typeof VX !== 'undefined' && VX.ctx && window.vornixAudio", timeout=30, what="the page")
        time.sleep(1.0)
        b.screenshot(os.path.join(out, "damaged-table.png"))
        check(b.evaluate("document.getElementById('message').hidden && window.vornixStatus === undefined"),
              "the game plays on: %r" % b.evaluate("window.vornixMessage || ''"))
        check(b.evaluate("!document.getElementById('scores-damaged').hidden"),
              "the page says the stored table is damaged and offers to reset it")
        check(b.evaluate("localStorage.getItem('vornix.hiscores').length") == 1100000,
              "the damaged table is kept until the player resets it")
        b.evaluate("document.getElementById('scores-reset').click()")
        stored = b.evaluate("localStorage.getItem('vornix.hiscores') || ''")
        check(b.evaluate("document.getElementById('scores-damaged').hidden") and stored.count("\n") == 5,
              "Reset stores the game's table in its place: %r" % stored[:200])
        b.reload()
        b.wait_for("typeof VX !== 'undefined' && VX.ctx && window.vornixAudio", timeout=30, what="the page again")
        time.sleep(0.5)
        check(b.evaluate("document.getElementById('scores-damaged').hidden"), "and the next visit says nothing")
    finally:
        server.close()
        b.close()


def part_no_storage(args, out, site):
    print("4. storage refused")
    b = browser.Browser()
    server = browser.Server(site)
    try:
        b.send("Page.addScriptToEvaluateOnNewDocument", {"source":
               "Object.defineProperty(window, 'localStorage', {get: function() {"
               " throw new DOMException('The page may not store data.', 'SecurityError'); }});"})
        b.open(server.url("index.html"))
        b.wait_for("typeof VX !== 'undefined' && VX.ctx && window.vornixAudio", timeout=30, what="the page")
        time.sleep(0.5)
        check(b.evaluate("!document.getElementById('storage-note').hidden"),
              "the page says the table will not be kept")
        b.press("Enter", after=1.0)
        colour = player_colour(open(os.path.join(out, "headless-game_deaths", "get_ready.png"), "rb").read())
        check(find_colour(b, PLAYER_START, colour)[1] >= 20, "and the game still plays")
        b.screenshot(os.path.join(out, "nostorage.png"))
    finally:
        server.close()
        b.close()


def part_mouse_and_scale(args, out, site, colour):
    print("6. a larger window: the picture's scale, the mouse")
    b = browser.Browser(width=1500, height=1200)
    server = browser.Server(site)
    try:
        b.open(server.url("index.html"))
        b.wait_for("typeof VX !== 'undefined' && !!VX.ctx && !!window.vornixAudio", timeout=30, what="the page")
        time.sleep(1.0)
        r = json.loads(b.evaluate("JSON.stringify([VX.scale, VX.canvas.getBoundingClientRect(),"
                                  " VX.el('stage').getBoundingClientRect(), getComputedStyle(VX.canvas).imageRendering])"))
        scale, rect, stage, rendering = r
        check(abs((rect["x"] - stage["x"]) - (stage["right"] - rect["right"])) <= 1 and
              abs((rect["y"] - stage["y"]) - (stage["bottom"] - rect["bottom"])) <= 1,
              "the picture (%g x %g) is letterboxed in the middle of the stage" % (rect["width"], rect["height"]))
        # The game's own pointer starts in the middle; motion moves it by
        # the picture's scale. The Play button is at (210, 400)-(310, 430).
        cx, cy = rect["x"] + 320 * scale, rect["y"] + 240 * scale
        tx, ty = rect["x"] + 250 * scale, rect["y"] + 415 * scale
        b.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": cx, "y": cy})
        for i in range(1, 21):
            b.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": cx + (tx - cx) * i / 20,
                                                "y": cy + (ty - cy) * i / 20})
            time.sleep(0.03)
        time.sleep(0.3)
        for kind in ("mousePressed", "mouseReleased"):
            b.send("Input.dispatchMouseEvent", {"type": kind, "x": tx, "y": ty, "button": "left", "clickCount": 1})
            time.sleep(0.1)
        time.sleep(1.0)
        b.screenshot(os.path.join(out, "mouse-play.png"))
        check(find_colour(b, PLAYER_START, colour)[1] >= 20, "the mouse moved onto Play and a click started a game")
        check(b.evaluate("document.pointerLockElement === VX.canvas"), "the click captured the pointer")
    finally:
        server.close()
        b.close()


def part_bench(args, out, b, site, warm_up):
    print("5. figures")
    # The page's passes and the native ones measured one right after the
    # other (a busy machine slows both).
    server = browser.Server(site)
    try:
        if warm_up:
            # A browser that has not played the page yet runs its first game
            # on the first, quick compile of the game's code: played once
            # first, as the first part does in the same browser.
            page_script_run(b, server, "game_deaths")
        _, trace, _, pass_ms = page_script_run(b, server, "game_deaths")
    finally:
        server.close()
    play = [ms for line, ms in zip(trace, pass_ms) if json.loads(line)["state"] == 6]
    web_ms = sum(play) / len(play)
    native_ms = None
    if args.bench:
        r = subprocess.run([os.path.abspath(args.bench), "--benchmark_filter=^BM_HeadlessPlayPass/",
                            "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true",
                            "--benchmark_format=json"], cwd=os.path.dirname(os.path.abspath(args.bench)) + "/run",
                           capture_output=True, text=True, timeout=300)
        for bm in json.loads(r.stdout)["benchmarks"]:
            if bm.get("aggregate_name") == "median":
                scale = {"us": 1e-3, "ms": 1.0, "ns": 1e-6}[bm["time_unit"]]
                native_ms = bm["real_time"] * scale
    # Idle share of the main thread while a game is played in real time.
    server = browser.Server(site)
    try:
        b.open(server.url("index.html"))
        b.wait_for("typeof VX !== 'undefined' && VX.ctx && window.vornixAudio", timeout=30, what="the page")
        b.press("Enter", after=3.0)
        b.send("Performance.enable", {"timeDomain": "timeTicks"})

        def metrics():
            m = {x["name"]: x["value"] for x in b.send("Performance.getMetrics")["metrics"]}
            # The main thread's CPU time: what the page takes of it, which
            # other work on the machine does not inflate.
            return m["Timestamp"], m["ThreadTime"]
        b.key_event("keyDown", "ArrowLeft")
        t0, busy0 = metrics()
        time.sleep(4.0)
        t1, busy1 = metrics()
        b.key_event("keyUp", "ArrowLeft")
    finally:
        server.close()
    idle = 1.0 - (busy1 - busy0) / (t1 - t0)
    load_s, load_bytes = part_load(args, out)
    print("  web play pass (mean of %d passes in the page): %.3f ms" % (len(play), web_ms))
    if native_ms is not None:
        ratio = web_ms / native_ms
        print("  native play pass (BM_HeadlessPlayPass median): %.3f ms" % native_ms)
        print("  ratio web / native: %.2f (goal <= 2)" % ratio)
    print("  main thread idle while playing: %.1f %% of the time (goal > 80 %%)" % (100 * idle))
    print("  first visit at 1.6 Mbit/s, 150 ms: %.2f MB transferred (goal <= 1.8 MB), the title after %.1f s "
          "(goal <= 10 s)" % (load_bytes / 1e6, load_s))
    figures = {"web_ms": web_ms, "native_ms": native_ms, "idle": idle, "load_s": load_s, "load_bytes": load_bytes}
    with open(os.path.join(out, "figures.json"), "w") as f:
        json.dump(figures, f)
    ok = (idle > 0.80 and (native_ms is None or web_ms <= 2 * native_ms) and load_bytes <= 1.8e6 and
          load_s <= 10.0)
    return ok, figures


# ---------------------------------------------------------------------------
# Devices

def wait_title(b, out, timeout=20):
    """Waits for the title on the frame canvas."""
    title_ref = png_region_rgb(open(os.path.join(out, "headless-title_ring", "points.png"), "rb").read(), LOGO)
    b.wait_for("typeof VX !== 'undefined' && !!VX.ctx && !!window.vornixAudio", timeout=30, what="the page")
    deadline = time.time() + timeout
    while canvas_rgb(b, LOGO) != title_ref:
        if time.time() > deadline:
            raise Failure("the title never showed on the canvas")
        time.sleep(0.05)


def wait_player(b, colour, what, timeout=10):
    deadline = time.time() + timeout
    while find_colour(b, PLAYER_START, colour)[1] < 20:
        if time.time() > deadline:
            raise Failure(what)
        time.sleep(0.05)


def wait_lost(b, colour):
    """The three deaths: the player stays away from the maze for longer than
    a death lasts once the game-over screen is up. Nothing is pressed
    meanwhile, so the page's clock runs fast (FAST_CLOCK_JS; the times here
    are the page's)."""
    print("  (waiting for the game to be lost, about 25 s of the page's clock, %.1f times as fast)" % FAST_RATE)
    b.evaluate("window.vxTestClockRate(%s)" % FAST_RATE)
    page_ms = lambda: b.evaluate("performance.now()")
    deadline = page_ms() + 60000
    gone_since = None
    while True:
        now = page_ms()
        if now > deadline:
            raise Failure("the game was not lost within a minute")
        if find_colour(b, MAZE, colour)[1] == 0:
            gone_since = gone_since or now
            if now - gone_since > 4000:
                break
        else:
            gone_since = None
        time.sleep(0.1)
    b.evaluate("window.vxTestClockRate(1)")


def dialog_ref(out):
    return png_region_rgb(open(os.path.join(out, "headless-pause_resume", "paused.png"), "rb").read(), PAUSE_DIALOG)


def touch_buttons(b):
    return b.evaluate("Array.prototype.map.call(document.querySelectorAll('#touch button'),"
                      " function(e) { return e.offsetParent ? e.textContent : null; })")


def tap_button(b, label, after=0.4):
    r = b.evaluate("(function(){var l=Array.prototype.filter.call(document.querySelectorAll('#touch button'),"
                   "function(e){return e.textContent===%s;});if(!l.length)return null;"
                   "var r=l[0].getBoundingClientRect();return {x:r.x+r.width/2,y:r.y+r.height/2};})()"
                   % json.dumps(label))
    if not r:
        raise Failure("no on-screen button %r (there are %r)" % (label, touch_buttons(b)))
    b.tap(r["x"], r["y"], after=after)


def on_picture(pic, gx, gy):
    """The page point (CSS pixels) of a game pixel."""
    return pic["x"] + (gx + 0.5) * pic["w"] / 640, pic["y"] + (gy + 0.5) * pic["h"] / 480


def part_touch(args, out, site, colour):
    print("7. a phone, played with touch alone")
    b = browser.Browser()
    server = browser.Server(site)
    try:
        b.emulate(390, 844, 3, touch=True)
        b.send("Page.addScriptToEvaluateOnNewDocument", {"source": FAST_CLOCK_JS})
        b.open(server.url("index.html"))
        wait_title(b, out)
        pic, bar = b.rect("#screen"), b.rect("#touch")
        check(abs(pic["w"] - 390) < 1 and bar["y"] >= pic["y"] + pic["h"] - 1,
              "portrait: the picture takes the full width (%g), the buttons are below it" % pic["w"])
        check(touch_buttons(b) == ["Play", "Next page"], "the title's buttons: %r" % touch_buttons(b))
        b.screenshot(os.path.join(out, "phone-1-title.png"))
        # The Play button is at (210, 400)-(310, 430).
        b.tap(*on_picture(pic, 260, 415), after=0.2)
        wait_player(b, colour, "a tap on PLAY did not start a game")
        check(True, "a tap on PLAY starts a game")
        check(touch_buttons(b) == ["Pause"], "in a game only Pause shows: %r" % touch_buttons(b))
        time.sleep(2.8)
        cx, cy = on_picture(pic, 320, 300)
        x0, _ = find_colour(b, MAZE, colour)
        b.swipe(cx, cy, cx - 60, cy)
        time.sleep(0.6)
        x1, _ = find_colour(b, MAZE, colour)
        b.swipe(cx, cy, cx + 60, cy)
        time.sleep(0.6)
        x2, _ = find_colour(b, MAZE, colour)
        b.screenshot(os.path.join(out, "phone-2-swiped.png"))
        check(None not in (x0, x1, x2) and x1 <= x0 - 8 and x2 >= x1 + 8,
              "a swipe left turns the player left, a swipe right turns it back (x %s -> %s -> %s)" % (x0, x1, x2))
        b.tap(cx, cy, after=0.5)
        check(b.evaluate("VX.screen") == 6 and canvas_rgb(b, PAUSE_DIALOG) != dialog_ref(out),
              "a tap during play does not pause")
        tap_button(b, "Pause")
        check(canvas_rgb(b, PAUSE_DIALOG) == dialog_ref(out), "the on-screen Pause pauses: the dialog shows")
        check(touch_buttons(b) == ["Resume", "End game"], "the pause dialog's buttons: %r" % touch_buttons(b))
        b.screenshot(os.path.join(out, "phone-3-paused.png"))
        tap_button(b, "Resume")
        check(canvas_rgb(b, PAUSE_DIALOG) != dialog_ref(out) and b.evaluate("VX.screen") == 6,
              "Resume goes on with the game")
        wait_lost(b, colour)
        check(touch_buttons(b) == ["Continue"], "the game-over screen's button: %r" % touch_buttons(b))
        tap_button(b, "Continue", after=0.6)
        check(b.evaluate("VX.screen") == 12 and b.evaluate(
            "document.activeElement === VX.el('name-field') && !VX.el('name-field').hidden"),
              "name entry: the name field shows, focused (the device's keyboard opens)")
        # What a device's keyboard does: text into the field, a Backspace.
        b.send("Input.insertText", {"text": "wex"})
        time.sleep(0.4)
        b.key_event("keyDown", "Backspace")
        b.key_event("keyUp", "Backspace")
        time.sleep(0.3)
        b.send("Input.insertText", {"text": "b"})
        time.sleep(0.4)
        b.screenshot(os.path.join(out, "phone-4-name.png"))
        tap_button(b, "Done", after=1.0)
        check(b.evaluate("VX.screen") == 2 and b.evaluate("VX.el('name-field').hidden"),
              "Done ends the entry: the table shows, the field is gone")
        b.reload()
        b.wait_for("typeof FS !== 'undefined' && typeof VX !== 'undefined' && !!VX.ctx", timeout=30,
                   what="the reloaded page")
        time.sleep(1.0)
        table = b.evaluate("new TextDecoder().decode(FS.readFile('/data/hiscores.dat'))")
        rows = [r for r in table.split("\n") if r.startswith("WEB\t") and r != "WEB\t0"]
        check(len(rows) == 1, "after a reload the table holds the name typed on the phone: %r" % table)
    finally:
        server.close()
        b.close()


# A stand-in for the browser's gamepads: one pad of the standard layout.
TEST_PAD = """(function() {
  var pad = { id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
              buttons: [], axes: [0, 0, 0, 0] };
  for (var i = 0; i < 17; ++i) pad.buttons.push({ pressed: false, touched: false, value: 0 });
  window.testPad = pad;
  window.testPadReads = 0;
  Object.defineProperty(Navigator.prototype, 'getGamepads',
                        { value: function() { ++window.testPadReads; return [pad, null, null, null]; },
                          configurable: true });
})();"""


def pad_button(b, index, hold=0.15, after=0.4):
    b.evaluate("testPad.buttons[%d].pressed = true; testPad.buttons[%d].value = 1" % (index, index))
    time.sleep(hold)
    b.evaluate("testPad.buttons[%d].pressed = false; testPad.buttons[%d].value = 0" % (index, index))
    time.sleep(after)


def part_gamepad(args, out, site, colour):
    print("8. a gamepad")
    b = browser.Browser()
    server = browser.Server(site)
    try:
        b.send("Page.addScriptToEvaluateOnNewDocument", {"source": TEST_PAD})
        b.open(server.url("index.html"))
        wait_title(b, out)
        pad_button(b, 0, after=0.2)
        wait_player(b, colour, "A on the pad did not start a game")
        check(True, "A starts a game")
        time.sleep(2.8)
        x0, _ = find_colour(b, MAZE, colour)
        b.evaluate("testPad.axes[0] = -0.9")
        time.sleep(0.6)
        b.evaluate("testPad.axes[0] = 0")
        x1, _ = find_colour(b, MAZE, colour)
        pad_button(b, 15, hold=0.6, after=0.0)
        x2, _ = find_colour(b, MAZE, colour)
        check(None not in (x0, x1, x2) and x1 <= x0 - 8 and x2 >= x1 + 8,
              "the stick steers left, the d-pad right (x %s -> %s -> %s)" % (x0, x1, x2))
        pad_button(b, 1)
        check(canvas_rgb(b, PAUSE_DIALOG) == dialog_ref(out), "B pauses: the dialog shows")
        pad_button(b, 2)
        check(canvas_rgb(b, PAUSE_DIALOG) != dialog_ref(out) and b.evaluate("VX.screen") == 6,
              "X (N) resumes the game")
        b.screenshot(os.path.join(out, "gamepad.png"))

        def reads(seconds):
            n0 = b.evaluate("testPadReads")
            time.sleep(seconds)
            return b.evaluate("testPadReads") - n0
        # The game runs 66.7 passes a second.
        n = reads(1.5) / 1.5
        check(45 <= n <= 80, "the pad is read once per pass: %.0f reads a second" % n)
        # A page that had no turn for a while (frozen, or a stalled machine:
        # here 1.5 s of the main thread taken) goes on at its pace, without
        # playing the time it missed at four passes a frame.
        b.evaluate("(function() { var t = performance.now(); while (performance.now() - t < 1500) {} })()")
        n = reads(0.6) / 0.6
        check(n <= 80, "after 1.5 s without a turn the game does not jump: %.0f passes a second" % n)
    finally:
        server.close()
        b.close()


CACHED_URLS = """caches.keys().then(function(names) {
  return Promise.all(names.map(function(n) {
    return caches.open(n).then(function(c) { return c.keys(); })
                 .then(function(rs) { return rs.map(function(r) { return r.url; }); });
  }));
}).then(function(lists) { return [].concat.apply([], lists); })"""


def site_version(folder):
    """The version in build.js, if sw.js names its cache after it."""
    with open(os.path.join(folder, "build.js")) as f:
        v = re.search(r"version: '([0-9a-f]+)'", f.read()).group(1)
    with open(os.path.join(folder, "sw.js")) as f:
        return v if ("var CACHE = 'vornix-%s';" % v) in f.read() else None


def check_packing(out):
    """The build's packing on a small site: every packed file unpacks to its
    file, and a change of any file makes another version."""
    import gzip
    root = os.path.dirname(os.path.dirname(HERE))
    site = os.path.join(out, "pack-site")
    shutil.rmtree(site, ignore_errors=True)
    os.makedirs(site)
    files = {"index.html": b"<!doctype html>", "vornix.js": b"var a = 1;\n" * 50,
             "vornix.data": bytes((i * 7 + (i >> 3)) & 255 for i in range(5001))}

    def pack():
        for name, data in files.items():
            with open(os.path.join(site, name), "wb") as f:
                f.write(data)
        subprocess.run([sys.executable, os.path.join(root, "scripts", "web_site.py"), site,
                        os.path.join(root, "src", "platform", "web", "site", "sw.js.in"),
                        "--shell", "index.html", "--large", "vornix.js", "vornix.data"], check=True)
        return site_version(site)
    first = pack()
    with open(os.path.join(site, "vornix.js.gz"), "rb") as f:
        js = gzip.decompress(f.read())
    with open(os.path.join(site, "vornix.data.packed"), "rb") as f:
        data = bytearray(gzip.decompress(f.read()))
    for i in range(2, len(data)):
        data[i] = (data[i] + data[i - 2]) & 255
    check(js == files["vornix.js"] and bytes(data) == files["vornix.data"],
          "the packed files unpack to the files (gzip; the data's differences added back up)")
    versions = [first]
    for name in ("index.html", "vornix.data"):
        files[name] = files[name][:-1] + bytes([files[name][-1] ^ 1])
        versions.append(pack())
    check(None not in versions and len(set(versions)) == 3,
          "one byte changed in a page file or the data: another version, another cache (%s)" % ", ".join(versions))


def part_offline(args, out, site):
    print("9. installable and offline")
    check_packing(out)
    b = browser.Browser()
    server = browser.Server(site)
    try:
        b.send("Network.enable")
        b.drain()
        b.open(server.url("index.html"))
        wait_title(b, out)
        b.wait_for("navigator.serviceWorker.ready.then(function(r) { return !!r.active; })", timeout=20,
                   what="the offline worker")
        kept = ["index.html", "page.js", "page.css", "build.js", "manifest.webmanifest", "icon-32.png",
                "vornix-data.js.gz", "vornix.js.gz", "vornix.wasm.gz", "vornix.data.packed"]
        deadline = time.time() + 20
        while True:
            have = [u.rsplit("/", 1)[1] for u in b.evaluate(CACHED_URLS)]
            if all(k in have for k in kept):
                break
            if time.time() > deadline:
                raise Failure("the site was not kept: %r of %r" % (have, kept))
            time.sleep(0.2)
        check(True, "after the first visit the worker's cache holds the site (%d files)" % len(have))
        urls = [e["params"]["request"]["url"] for e in b.drain() if e["method"] == "Network.requestWillBeSent"]
        check(urls and all(u.startswith(server.url("")) for u in urls),
              "no request leaves the site's folder (%d requests)" % len(urls))
        head = b.evaluate("JSON.stringify({manifest: document.querySelector('link[rel=manifest]').href,"
                          " icon: document.querySelector('link[rel=icon]').href,"
                          " description: (document.querySelector('meta[name=description]') || {}).content})")
        head = json.loads(head)
        manifest = json.loads(b.evaluate("fetch(%s).then(function(r) { return r.text(); })"
                                         % json.dumps(head["manifest"])))
        sizes = []
        for icon in manifest.get("icons", []):
            with open(os.path.join(site, icon["src"]), "rb") as f:
                png = f.read(24)
            w, h = struct.unpack(">II", png[16:24])
            check(png[:8] == b"\x89PNG\r\n\x1a\n" and "%dx%d" % (w, h) == icon["sizes"],
                  "the manifest's icon %s is a %s PNG" % (icon["src"], icon["sizes"]))
            sizes.append(w)
        check(manifest.get("name") == "Vornix" and manifest.get("short_name") and
              manifest.get("display") in ("standalone", "fullscreen") and manifest.get("theme_color") and
              manifest.get("background_color") and max(sizes or [0]) >= 192 and head["description"] and
              head["icon"].startswith(server.url("")),
              "a manifest (name, short name, %s display, colours, icons up to %d px), a favicon, a description"
              % (manifest.get("display"), max(sizes or [0])))
        # No network at all: the server is gone and the browser is offline.
        server.close()
        server = None
        b.send("Network.emulateNetworkConditions", {"offline": True, "latency": 0, "downloadThroughput": -1,
                                                    "uploadThroughput": -1})
        b.send("Page.reload", {})
        wait_title(b, out)
        check(True, "a reload with no network shows the title")
        check(b.evaluate("fetch('not-kept.txt').then(function() { return false; }, function() { return true; })"),
              "(and the network is really off: a file the site does not keep cannot be fetched)")
        colour = player_colour(open(os.path.join(out, "headless-game_deaths", "get_ready.png"), "rb").read())
        b.press("Enter")
        wait_player(b, colour, "Return did not start a game offline")
        check(True, "offline, Return starts a game")
        b.screenshot(os.path.join(out, "offline.png"))
    finally:
        if server:
            server.close()
        b.close()


# The picture's plan at five screens and a tablet's two: (what, CSS width, height, device pixels
# per CSS pixel, touch, whole multiple or None for a smooth picture, the
# multiple the picture is drawn at).
SCREENS = [
    ("desktop 1920 x 1080", 1920, 1080, 1.0, False, 2, 2),
    ("laptop at 125 %", 1536, 864, 1.25, False, 2, 2),
    ("1366 x 768", 1366, 768, 1.0, False, None, 2),
    ("phone portrait", 390, 844, 3.0, True, None, 2),
    ("phone landscape", 844, 390, 3.0, True, 2, 2),
    ("tablet portrait", 820, 1180, 2.0, True, None, 3),
    ("tablet landscape", 1180, 820, 2.0, True, 3, 3),
]


def part_picture(args, out, site):
    print("10. the picture at five screens")
    b = browser.Browser()
    server = browser.Server(site)
    try:
        for what, w, h, dpr, touch, whole, multiple in SCREENS:
            b.emulate(w, h, dpr, touch)
            b.open(server.url("index.html"))
            wait_title(b, out)
            time.sleep(0.3)
            r = json.loads(b.evaluate(
                "JSON.stringify({pic: VX.canvas.getBoundingClientRect(), view: VX.el('view').getBoundingClientRect(),"
                " bar: VX.el('touchbar').getBoundingClientRect(), width: VX.canvas.width, height: VX.canvas.height,"
                " rendering: getComputedStyle(VX.canvas).imageRendering, dpr: devicePixelRatio})"))
            pw, ph = round(r["pic"]["width"] * dpr), round(r["pic"]["height"] * dpr)
            vw, vh = int(r["view"]["width"] * dpr), int(r["view"]["height"] * dpr)
            name = what.replace(" ", "-").replace("%", "pc")
            b.screenshot(os.path.join(out, "screen-%s.png" % name))
            check(abs(pw * 3 - ph * 4) <= 4, "%s: a 4:3 picture, %d x %d device pixels in %d x %d" % (what, pw, ph, vw, vh))
            check(r["width"] == 640 * multiple and r["height"] == 480 * multiple,
                  "%s: drawn at %d x (%d x %d)" % (what, r["width"] // 640, r["width"], r["height"]))
            k = min(vw // 640, vh // 480)
            if whole:
                check(pw == 640 * whole and ph == 480 * whole and k == whole and 480 * k >= 0.8 * vh,
                      "%s: the largest whole multiple, %dx, fills %.0f %% of the height" % (what, whole, 100.0 * ph / vh))
                check(r["rendering"] == "pixelated", "%s: sharp pixels" % what)
                # Each game pixel is a whole block of the screen's pixels: a
                # screenshot of the title's lettering, in device pixels.
                pic = r["pic"]
                clip = {"x": pic["x"] + LOGO[0] * pic["width"] / 640, "y": pic["y"] + LOGO[1] * pic["height"] / 480,
                        "width": (LOGO[2] - LOGO[0]) * pic["width"] / 640,
                        "height": (LOGO[3] - LOGO[1]) * pic["height"] / 480, "scale": 1}
                png = base64.b64decode(b.send("Page.captureScreenshot", {"format": "png", "clip": clip})["data"])
                sw, sh, rows, bpp = read_png(png, want_colour=2)
                frame = canvas_rgb(b, LOGO)
                bad = 0
                lw = LOGO[2] - LOGO[0]
                for y in range(min(sh, (LOGO[3] - LOGO[1]) * whole)):
                    for x in range(min(sw, lw * whole)):
                        i = 3 * ((y // whole) * lw + x // whole)
                        bad += rows[y][x * bpp:x * bpp + 3] != frame[i:i + 3]
                check((sw, sh) == (lw * whole, (LOGO[3] - LOGO[1]) * whole) and bad == 0,
                      "%s: each pixel of the title's lettering a %d x %d block of its colour (%d x %d shot, %d off)"
                      % (what, whole, whole, sw, sh, bad))
            else:
                fills = abs(ph - vh) <= 1 or abs(pw - vw) <= 1
                check(480 * max(k, 1) < 0.8 * vh and fills,
                      "%s: a whole multiple would fill %.0f %% of the height; the picture fills the %s"
                      % (what, 100.0 * 480 * max(k, 1) / vh, "height" if abs(ph - vh) <= 1 else "width"))
                check(r["rendering"] != "pixelated" and multiple == -(-ph // 480),
                      "%s: blown up to the next whole multiple (%dx), then scaled down smoothly" % (what, multiple))
            if not touch:
                check(r["bar"]["height"] == 0, "%s: no touch screen, no on-screen buttons" % what)
            if touch:
                pic, bar = r["pic"], r["bar"]
                below = bar["y"] >= pic["y"] + pic["height"] - 1
                beside = bar["x"] >= pic["x"] + pic["width"] - 1
                check(below if h > w else beside, "%s: the buttons %s the picture" % (what, "below" if h > w else "beside"))
    finally:
        server.close()
        b.close()


# A page the test can hide and show (a headless window is never hidden).
HIDEABLE = """(function() {
  var hidden = false;
  Object.defineProperty(Document.prototype, 'visibilityState',
                        { get: function() { return hidden ? 'hidden' : 'visible'; }, configurable: true });
  Object.defineProperty(Document.prototype, 'hidden', { get: function() { return hidden; }, configurable: true });
  window.testHide = function(h) { hidden = h; document.dispatchEvent(new Event('visibilitychange')); };
})();"""


def part_hidden(args, out, site, colour):
    print("11. a hidden tab")
    b = browser.Browser()
    server = browser.Server(site)
    try:
        b.send("Page.addScriptToEvaluateOnNewDocument", {"source": HIDEABLE})
        b.open(server.url("index.html"))
        wait_title(b, out)
        b.press("Enter")
        wait_player(b, colour, "Return did not start a game")
        b.wait_for("window.vornixAudio.state === 'running'", timeout=10, what="the sound to run")
        time.sleep(3.0)
        b.evaluate("testHide(true)")
        time.sleep(1.5)
        check(b.evaluate("VX.screen") == 14 and canvas_rgb(b, PAUSE_DIALOG) == dialog_ref(out),
              "hidden, the game pauses: the dialog shows")
        check(b.evaluate("window.vornixAudio.state") == "suspended", "and the sound is suspended")
        b.evaluate("testHide(false)")
        time.sleep(1.0)
        check(b.evaluate("VX.screen") == 14 and canvas_rgb(b, PAUSE_DIALOG) == dialog_ref(out),
              "shown again, the dialog stays until the player resumes")
        check(b.evaluate("window.vornixAudio.state") == "running", "and the sound runs again")
        b.press("KeyN", after=0.4)
        check(b.evaluate("VX.screen") == 6, "N resumes")
    finally:
        server.close()
        b.close()


def part_load(args, out):
    """A first visit over a slow network: bytes and the time to the title."""
    b = browser.Browser()
    server = browser.Server(args.site)
    try:
        b.send("Network.enable")
        b.send("Network.setCacheDisabled", {"cacheDisabled": True})
        b.send("Network.emulateNetworkConditions", {"offline": False, "latency": 150,
                                                    "downloadThroughput": 1.6e6 / 8, "uploadThroughput": 1.6e6 / 8})
        b.drain()
        start = time.time()
        b.open(server.url("index.html"))
        wait_title(b, out, timeout=60)
        seconds = time.time() - start
        time.sleep(1.0)
        page = sum(e["params"]["encodedDataLength"] for e in b.drain() if e["method"] == "Network.loadingFinished")
        # The worker's own fetches of the small files (not the page's, so not
        # in the page's network events).
        with open(os.path.join(args.site, "sw.js")) as f:
            shell = re.search(r"var SHELL = \[(.*?)\]", f.read()).group(1)
        worker = sum(os.path.getsize(os.path.join(args.site, n.strip(" '"))) for n in shell.split(","))
    finally:
        server.close()
        b.close()
    return seconds, page + worker


def part_behaves(args, out, site):
    print("12. a page that behaves")
    b = browser.Browser()
    server = browser.Server(site)
    try:
        b.open("file://" + os.path.abspath(os.path.join(site, "index.html")))
        b.wait_for("!document.getElementById('message').hidden", timeout=20, what="the file:// message")
        text = b.evaluate("document.getElementById('message-text').textContent")
        check("./play --web" in text and "http" in text, "opened from a file it says to serve it over http: %r"
              % text.split("\n")[0])
        b.open(server.url("index.html"))
        wait_title(b, out)
        check(len(b.evaluate("VX.canvas.getAttribute('aria-label') || ''")) > 10, "the canvas has a label")
        focused = []
        for _ in range(3):
            b.press("Tab", hold=0.05, after=0.1)
            focused.append(b.evaluate("document.activeElement.id || document.activeElement.tagName"))
        check("fullscreen" in focused and "SUMMARY" in focused,
              "outside a game Tab reaches the page's own buttons (%s)" % " -> ".join(focused))
        b.evaluate("document.querySelector('#controls summary').focus()")
        b.press("Enter", after=0.8)
        check(b.evaluate("document.getElementById('controls').open") and b.evaluate("VX.screen") <= 2,
              "Return on a focused button works the button, not the game (it stays on the title)")
    finally:
        server.close()
        b.close()


class PartOutput:
    """sys.stdout while parts run side by side: each thread's lines go to
    its own part's buffer, printed whole once the parts have ended."""

    def __init__(self, real):
        self.real, self.local = real, threading.local()

    def write(self, text):
        buf = getattr(self.local, "buf", None)
        (buf if buf is not None else self.real).write(text)

    def flush(self):
        self.real.flush()


def run_parts(parts, jobs):
    """Runs parts [(title, function)] side by side, at most `jobs` at once,
    each function making its own browser; prints each one's lines whole, in
    the order given, with its time. Gives the failures' titles."""
    out = PartOutput(sys.stdout)
    results = [None] * len(parts)

    def run(i):
        title, fn = parts[i]
        out.local.buf = io.StringIO()
        start = time.time()
        failure = None
        try:
            fn()
        except (Failure, TimeoutError, browser.Unavailable, subprocess.SubprocessError, OSError) as e:
            failure = "%s: %s" % (type(e).__name__, e) if not isinstance(e, Failure) else str(e)
        except Exception as e:  # a fault of the test itself, said as such
            failure = "%s: %s" % (type(e).__name__, e)
        results[i] = (out.local.buf.getvalue(), failure, time.time() - start)
        out.local.buf = None

    sys.stdout = out
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
            list(pool.map(run, range(len(parts))))
    finally:
        sys.stdout = out.real
    failed = []
    for (title, _), (text, failure, seconds) in zip(parts, results):
        sys.stdout.write(text)
        if failure:
            print("  FAILED: %s (%s)" % (failure, title))
            failed.append(title)
        print("  (%.1f s)" % seconds)
    return failed


def with_browser(fn, *rest):
    """fn(b, *rest) with a browser of its own, its console shown on failure."""
    def run():
        b = browser.Browser()
        try:
            fn(b, *rest)
        except Exception:
            for line in b.console_messages()[-20:]:
                print("  console: " + line)
            raise
        finally:
            b.close()
    return run


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--headless", required=True)
    ap.add_argument("--packager", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--bench")
    ap.add_argument("--parts", default="1,2,3,4,5,6,7,8,9,10,11,12",
                    help="which parts to run, by number; without 1, what it made in --out before is used")
    ap.add_argument("--jobs", type=int, default=int(os.environ.get("VX_JOBS", 0)) or os.cpu_count() or 2,
                    help="the machine's cores: parts 2 to 12 run side by side, half as many browsers at once "
                         "(at least 2)")
    args = ap.parse_args()
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    try:
        b = browser.Browser()
    except browser.Unavailable as e:
        print("SKIPPED: " + str(e))
        return SKIP
    try:
        parts = set(args.parts.split(","))
        if "1" in parts:
            _, site = part_same_game(args, out, b)
        else:
            site = os.path.join(out, "site-low")
            if not os.path.isfile(os.path.join(out, "headless-game_deaths", "get_ready.png")):
                raise Failure("the first part has not run in %s" % out)
        colour = player_colour(open(os.path.join(out, "headless-game_deaths", "get_ready.png"), "rb").read())
        # Each part plays in a browser and a page of its own, beside the
        # others; the figures (5) are measured after them, alone.
        side = [("2", with_browser(lambda b: part_real_input(args, out, b, site, colour))),
                ("3", with_browser(lambda b: part_missing_title(args, out, b))),
                ("4", lambda: part_no_storage(args, out, site)),
                ("4", lambda: part_damaged_table(args, out, site)),
                ("6", lambda: part_mouse_and_scale(args, out, site, colour)),
                ("7", lambda: part_touch(args, out, site, colour)),
                ("8", lambda: part_gamepad(args, out, site, colour)),
                ("9", lambda: part_offline(args, out, site)),
                ("10", lambda: part_picture(args, out, site)),
                ("11", lambda: part_hidden(args, out, site, colour)),
                ("12", lambda: part_behaves(args, out, site))]
        side = [("part " + n, fn) for n, fn in side if n in parts]
        failed = run_parts(side, max(2, args.jobs // 2))
        if failed:
            raise Failure("%s failed (see above)" % ", ".join(failed))
        ok = True
        if "5" in parts:
            ok, _ = part_bench(args, out, b, site, warm_up="1" not in parts)
        if not ok:
            # A busy machine: measured once more, and it must miss again.
            print("  a goal was missed; measuring once more")
            ok, _ = part_bench(args, out, b, site, warm_up=False)
            if not ok:
                raise Failure("a speed goal was missed twice (figures above)")
    except (Failure, TimeoutError) as e:
        print("FAILED: %s" % e)
        for line in b.console_messages()[-20:]:
            print("  console: " + line)
        print("  (pictures and files in %s)" % out)
        return 1
    finally:
        b.close()
    print("web tests passed (pictures in %s)" % out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
