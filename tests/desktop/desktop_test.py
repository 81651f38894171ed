#!/usr/bin/env python3
"""The desktop program as a player and a packager meet it.

    desktop_test.py CHECK --game BUILD/vornix --build BUILD --source SRC

CHECK is one of:
  cli         --help, --version, an unknown option, a bad --scale, --data with
              a missing directory
  start       no display: ends at once with the message and status 1; a
              failing SDL start: SDL's reason after the game's text; an
              explicit SDL_VIDEODRIVER=dummy runs
  install     cmake --install into a DESTDIR, the installed game run from
              elsewhere with its scores in a scratch XDG_DATA_HOME; the
              install tree unchanged
  deb         cpack -G DEB: the package's files and dependencies
  validate    desktop-file-validate and appstreamcli validate --no-net
  fullscreen  full screen under Xvfb at 1920 x 1080 and 1366 x 768
  play-setup  configure and build the game without GoogleTest (stand-ins
              that fail to compile and link hide the installed one)

Exit status: 0 passed, 1 failed, 77 skipped (a tool it needs is missing).
"""

import argparse
import hashlib
import atexit
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))


class Failure(Exception):
    pass


class Skip(Exception):
    pass


# The player's own files are never touched: every run has a scratch home
# (settings, pictures) unless a check gives its own.
SCRATCH_HOME = tempfile.mkdtemp(prefix="vornix-desktop-home-")
atexit.register(shutil.rmtree, SCRATCH_HOME, True)


def quiet_env(**extra):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", HOME=SCRATCH_HOME,
               XDG_CONFIG_HOME=os.path.join(SCRATCH_HOME, "config"),
               XDG_PICTURES_DIR=os.path.join(SCRATCH_HOME, "pictures"))
    env.update(extra)
    return env


def run(cmd, env=None, cwd=None, timeout=30):
    return subprocess.run(cmd, env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)


def expect(cond, message):
    if not cond:
        raise Failure(message)


# ---------------------------------------------------------------- command line

def check_cli(args):
    game = args.game
    r = run([game, "--help"])
    out = r.stdout.decode()
    expect(r.returncode == 0, "--help: status %d" % r.returncode)
    for text in ("--fullscreen", "--window", "--scale N", "--mute", "--data DIR", "--version", "F11", "Escape",
                 "hiscores.dat"):
        expect(text in out, "--help does not mention %r:\n%s" % (text, out))
    r = run([game, "--version"])
    expect(r.returncode == 0 and r.stdout.decode() == "Vornix 1.0\n", "--version: %d %r" % (r.returncode, r.stdout))
    for bad in (["--bogus"], ["--scale"], ["--scale", "0"], ["--scale", "2x"], ["--window", "extra"]):
        r = run([game] + bad)
        err = r.stderr.decode()
        expect(r.returncode == 2, "%s: status %d, expected 2" % (bad, r.returncode))
        expect("usage: vornix" in err and not r.stdout, "%s: the usage is not on standard error: %r" % (bad, err))
    with tempfile.TemporaryDirectory() as tmp:
        r = run([game, "--data", os.path.join(tmp, "missing")], env=quiet_env(SDL_VIDEODRIVER="dummy"), cwd=tmp,
                timeout=20)
        expect(r.returncode == 1, "--data with a missing directory: status %d, expected 1" % r.returncode)
        expect("data\\palette.pal cannot be found!" in r.stderr.decode(),
               "--data with a missing directory: %r" % r.stderr.decode())


# ---------------------------------------------------------------- honest start

def check_start(args):
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copytree(args.data, os.path.join(tmp, "data"))
        env = quiet_env()
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
            env.pop(name, None)
        started = time.monotonic()
        try:
            r = run([args.game], env=env, cwd=tmp, timeout=2)
        except subprocess.TimeoutExpired:
            raise Failure("with no display the game still ran after 2 s")
        took = time.monotonic() - started
        err = r.stderr.decode()
        print("no display: status %d after %.2f s; %s" % (r.returncode, took, err.strip().replace("\n", " | ")))
        expect(r.returncode == 1, "no display: status %d, expected 1" % r.returncode)
        expect("Vornix: DirectDraw cannot be initialized!" in err, "no display: the message is missing: %r" % err)

        r = run([args.game], env=dict(env, SDL_VIDEODRIVER="no-such-driver"), cwd=tmp, timeout=5)
        err = r.stderr.decode()
        expect(r.returncode == 1, "SDL start failure: status %d, expected 1" % r.returncode)
        text = err.find("DirectDraw cannot be initialized!")
        reason = err.find("no-such-driver not available")
        expect(0 <= text < reason, "SDL start failure: SDL's reason must follow the game's text: %r" % err)

        # Asked for, the dummy driver runs the game (unseen) until told to end.
        proc = subprocess.Popen([args.game], env=dict(env, SDL_VIDEODRIVER="dummy"), cwd=tmp,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        time.sleep(1.5)
        if proc.poll() is not None:
            raise Failure("SDL_VIDEODRIVER=dummy: the game ended: %r" % proc.communicate()[1])
        proc.send_signal(signal.SIGTERM)
        try:
            status = proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            raise Failure("SDL_VIDEODRIVER=dummy: the game did not end on SIGTERM")
        expect(status == 0, "SDL_VIDEODRIVER=dummy: status %s after SIGTERM" % status)


# ---------------------------------------------------------------- installing

def checksums(root):
    sums = {}
    for top, _, files in os.walk(root):
        for name in files:
            path = os.path.join(top, name)
            with open(path, "rb") as f:
                sums[os.path.relpath(path, root)] = hashlib.sha256(f.read()).hexdigest()
    return sums


def run_installed(game, cwd, xdg, seconds=2.0):
    env = quiet_env(SDL_VIDEODRIVER="dummy", XDG_DATA_HOME=xdg)
    proc = subprocess.Popen([game], env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    time.sleep(seconds)
    if proc.poll() is not None:
        raise Failure("the installed game ended by itself, status %d: %r" % (proc.returncode, proc.communicate()[1]))
    proc.send_signal(signal.SIGTERM)
    try:
        status = proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        raise Failure("the installed game did not end on SIGTERM")
    err = proc.communicate()[1].decode()
    expect(status == 0, "the installed game: status %d after SIGTERM: %r" % (status, err))


def check_install(args):
    dest = os.path.join(args.build, "install-test")
    shutil.rmtree(dest, ignore_errors=True)
    r = run(["cmake", "--install", args.build, "--prefix", "/usr"], env=dict(os.environ, DESTDIR=dest), timeout=120)
    expect(r.returncode == 0, "cmake --install: %s" % r.stderr.decode())
    prefix = os.path.join(dest, "usr")
    for path in ("bin/vornix", "share/vornix/data/level.dat", "share/vornix/data/hiscores.dat",
                 "share/applications/vornix.desktop", "share/icons/hicolor/256x256/apps/vornix.png",
                 "share/metainfo/org.vornix.Vornix.metainfo.xml", "share/man/man6/vornix.6",
                 "share/doc/vornix/copyright"):
        expect(os.path.isfile(os.path.join(prefix, path)), "not installed: %s" % path)
    before = checksums(dest)
    with open(os.path.join(prefix, "share/vornix/data/hiscores.dat"), "rb") as f:
        shipped = f.read()
    game = os.path.join(prefix, "bin", "vornix")
    with tempfile.TemporaryDirectory() as elsewhere:
        xdg = os.path.join(elsewhere, "xdg")
        r = run([game, "--help"], env=quiet_env(XDG_DATA_HOME=xdg), cwd=elsewhere)
        scores = os.path.join(xdg, "vornix", "hiscores.dat")
        expect(scores in r.stdout.decode(), "--help does not name %s: %r" % (scores, r.stdout.decode()))
        expect(not os.path.exists(xdg), "--help wrote into XDG_DATA_HOME")

        started = time.time()
        run_installed(game, elsewhere, xdg)
        expect(os.path.isfile(scores), "no table saved at %s" % scores)
        expect(os.stat(scores).st_mtime >= started, "the table was not written by this run")
        with open(scores, "rb") as f:
            saved = f.read()
        rows = [line.split(b"\t") for line in saved.splitlines()]
        want = [line.split(b"\t") for line in shipped.splitlines()]
        expect(len(rows) == 5 and rows == want, "the saved table is not the shipped one: %r" % saved)
        expect(sorted(os.listdir(os.path.dirname(scores))) == ["hiscores.dat"],
               "other files beside the table: %s" % os.listdir(os.path.dirname(scores)))

        # The player's own table is read the next time, not the shipped one.
        mine = b"QUARTZ\t424242\nMAGPIE\t313131\nZEPHYR\t202020\nNOVA 7\t111111\nOKAPI\t999\n"
        with open(scores, "wb") as f:
            f.write(mine)
        run_installed(game, elsewhere, xdg)
        with open(scores, "rb") as f:
            expect(f.read() == mine, "the second run did not keep the player's table")
    after = checksums(dest)
    changed = sorted(set(before.items()) ^ set(after.items()))
    expect(not changed, "the install tree changed: %s" % changed)
    print("installed %d files; two runs from elsewhere left them unchanged" % len(before))


def check_deb(args):
    for tool in ("cpack", "dpkg-deb", "dpkg-shlibdeps"):
        if not shutil.which(tool):
            raise Skip("%s is not installed (Debian: dpkg-dev)" % tool)
    out = os.path.join(args.build, "packages")
    shutil.rmtree(out, ignore_errors=True)
    r = run(["cpack", "-G", "DEB", "--config", os.path.join(args.build, "CPackConfig.cmake")], cwd=args.build,
            timeout=300)
    expect(r.returncode == 0, "cpack: %s %s" % (r.stdout.decode()[-2000:], r.stderr.decode()))
    debs = [f for f in os.listdir(out) if f.endswith(".deb")] if os.path.isdir(out) else []
    expect(len(debs) == 1, "expected one .deb in %s, found %s" % (out, debs))
    deb = os.path.join(out, debs[0])
    expect(debs[0].startswith("vornix_1.0.0"), "the package is not version 1.0.0: %s" % debs[0])
    listing = run(["dpkg-deb", "-c", deb]).stdout.decode()
    for path in ("./usr/bin/vornix", "./usr/share/vornix/data/level.dat", "./usr/share/vornix/data/hiscores.dat",
                 "./usr/share/applications/vornix.desktop", "./usr/share/metainfo/org.vornix.Vornix.metainfo.xml",
                 "./usr/share/man/man6/vornix.6", "./usr/share/doc/vornix/copyright"):
        expect(path in listing, "%s is not in the package:\n%s" % (path, listing))
    for size in (32, 64, 128, 256):
        path = "./usr/share/icons/hicolor/%dx%d/apps/vornix.png" % (size, size)
        expect(path in listing, "%s is not in the package" % path)
    depends = run(["dpkg-deb", "-f", deb, "Depends"]).stdout.decode()
    print("%s: Depends: %s" % (debs[0], depends.strip()))
    expect("libsdl2-2.0-0" in depends, "the package does not depend on the SDL2 runtime: %r" % depends)


def check_validate(args):
    ran = []
    if shutil.which("desktop-file-validate"):
        r = run(["desktop-file-validate", os.path.join(args.source, "packaging", "vornix.desktop")])
        expect(r.returncode == 0 and not r.stdout.strip(), "desktop-file-validate: %s" % r.stdout.decode())
        ran.append("desktop-file-validate")
    else:
        print("desktop-file-validate is not installed (Debian: desktop-file-utils): not checked")
    if shutil.which("appstreamcli"):
        metainfo = os.path.join(args.build, "dist", "org.vornix.Vornix.metainfo.xml")
        r = run(["appstreamcli", "validate", "--no-net", metainfo])
        expect(r.returncode == 0, "appstreamcli validate: %s" % r.stdout.decode())
        ran.append("appstreamcli")
    else:
        print("appstreamcli is not installed (Debian: appstream): not checked")
    if not ran:
        raise Skip("neither desktop-file-validate nor appstreamcli is installed")
    print("passed: %s" % ", ".join(ran))


# ---------------------------------------------------------------- full screen

def check_fullscreen(args):
    import e2e
    for tool in ("Xvfb", "xwd"):
        if not shutil.which(tool):
            raise Skip("%s is not installed" % tool)
    palette = e2e.read_palette(os.path.join(args.data, "palette.pal"))
    panel = palette[e2e.PANEL_INDEX]
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copytree(args.data, os.path.join(tmp, "data"))
        # One server per size: SDL opens its window on an X server's first
        # screen whatever DISPLAY names.
        for size, check in (("1920x1080", even_multiple), ("1366x768", filled_height)):
            r, w = os.pipe()
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", size + "x24", "-nolisten", "tcp"],
                                    pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(w)
            number = b""
            while not number.endswith(b"\n"):  # written whole once the server is ready
                piece = os.read(r, 16)
                if not piece:
                    break
                number += piece
            number = number.decode().strip()
            os.close(r)
            if not number.isdigit():
                xvfb.kill()
                raise Skip("Xvfb did not start")
            try:
                display = ":" + number
                env = quiet_env(DISPLAY=display)
                env.pop("SDL_VIDEODRIVER", None)
                game = subprocess.Popen([args.game], env=env, cwd=tmp, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE)
                try:
                    box = None
                    deadline = time.time() + 15
                    while not box and time.time() < deadline:
                        time.sleep(0.5)
                        if game.poll() is not None:
                            raise Failure("the game ended: %r" % game.communicate()[1])
                        box = colour_box(e2e.Grab(run(["xwd", "-root", "-silent", "-display", display]).stdout), panel)
                    expect(box, "the title's panel never showed at %s" % size)
                    time.sleep(0.5)
                    grab = e2e.Grab(run(["xwd", "-root", "-silent", "-display", display]).stdout)
                    check(grab, colour_box(grab, panel))
                finally:
                    game.send_signal(signal.SIGTERM)
                    try:
                        game.wait(10)
                    except subprocess.TimeoutExpired:
                        game.kill()
            finally:
                xvfb.terminate()
                xvfb.wait()


def colour_box(grab, colour):
    """The bounding box of the pixels of one colour, or None."""
    xs, ys = [], []
    for y in range(0, grab.height, 2):
        for x in range(0, grab.width, 2):
            if grab.rgb(x, y) == colour:
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def even_multiple(grab, panel):
    """1920 x 1080: the picture is 2 x 640 x 480 centred, and every run of a
    colour along a row is a whole number of 2-pixel cells."""
    scale, left, top = 2, (1920 - 1280) // 2, (1080 - 960) // 2
    # The title panel starts at logical (70, 20): found there, to a cell.
    expect(abs(panel[0] - (left + 70 * scale)) <= 2 and abs(panel[1] - (top + 20 * scale)) <= 2,
           "1920 x 1080: the panel is at %s, expected near (%d, %d)" % (panel[:2], left + 140, top + 40))
    uneven = 0
    for y in range(top, top + 960):
        for x in range(left, left + 1280, 2):
            if grab.rgb(x, y) != grab.rgb(x + 1, y):
                uneven += 1
        if (y - top) % 2 == 1:
            for x in range(left, left + 1280, 7):
                if grab.rgb(x, y) != grab.rgb(x, y - 1):
                    uneven += 1
    expect(uneven == 0, "1920 x 1080: %d screen pixels break the 2 x 2 cells of the picture" % uneven)
    for x, y in ((left - 1, 540), (left + 1280, 540), (960, top - 1), (960, top + 960)):
        expect(grab.rgb(x, y) == (0, 0, 0), "1920 x 1080: the border at (%d, %d) is not black" % (x, y))
    print("1920 x 1080: 1280 x 960 centred, every pixel 2 x 2")


def filled_height(grab, panel):
    """1366 x 768: the picture fills the height at 4:3, centred (1024 x 768 at x 171)."""
    scale, left = 768 / 480, (1366 - 1024) / 2
    want = (left + 70 * scale, 20 * scale, left + 570 * scale, 440 * scale)
    for got, wanted in zip(panel, want):
        expect(abs(got - wanted) <= 4, "1366 x 768: the panel spans %s, expected about %s" % (panel, want))
    print("1366 x 768: panel at %s, as a 1024 x 768 picture centred would put it" % (panel,))


# ---------------------------------------------------------------- ./play's build

# Stand-ins for GoogleTest and Google Benchmark, found before the real ones:
# ./test installed those here, so without these a game that used them would
# still build on this machine, unlike on a player's.
POISON_HEADERS = ("gtest/gtest.h", "gmock/gmock.h", "benchmark/benchmark.h")
POISON_LIBRARIES = ("gtest", "gtest_main", "gmock", "gmock_main", "benchmark", "benchmark_main")


def make_poison(root):
    for header in POISON_HEADERS:
        path = os.path.join(root, header)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write('#error "%s: not on a machine without GoogleTest"\n' % header)
    for name in POISON_LIBRARIES:
        for suffix in (".a", ".so"):
            with open(os.path.join(root, "lib" + name + suffix), "w") as f:
                f.write("not on a machine without GoogleTest\n")


def build_errors(r):
    # The compiler and linker write their errors to standard error.
    return "%s\n%s" % (r.stdout.decode()[-1500:], r.stderr.decode()[-3000:])


def check_play_setup(args):
    tree = os.path.join(args.build, "play-setup-test")
    shutil.rmtree(tree, ignore_errors=True)
    poison = os.path.join(tree, "no-googletest")
    make_poison(poison)
    r = run(["cmake", "-S", args.source, "-B", tree, "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON",
             "-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON", "-DCMAKE_CXX_FLAGS=-I" + poison,
             "-DCMAKE_EXE_LINKER_FLAGS=-L" + poison], timeout=120)
    out = r.stdout.decode()
    expect(r.returncode == 0, "configure without GoogleTest failed: %s" % r.stderr.decode())
    expect("GoogleTest not found: the tests are not built" in out, "no line says the tests are left out:\n" + out)
    r = run(["cmake", "--build", tree, "-j", "4", "--target", "vornix", "data"], timeout=900)
    expect(r.returncode == 0, "the game did not build without GoogleTest:\n%s" % build_errors(r))
    expect(os.path.isfile(os.path.join(tree, "vornix")), "no vornix")
    expect(os.path.isfile(os.path.join(tree, "run", "data", "level.dat")), "no data")
    # And as ./play configures and builds it.
    r = run(["cmake", "-S", args.source, "-B", tree, "-DVX_TESTS=OFF"], timeout=120)
    expect(r.returncode == 0, "configure with VX_TESTS=OFF failed: %s" % r.stderr.decode())
    expect("VX_TESTS is OFF" in r.stdout.decode(), "VX_TESTS=OFF is not reported")
    r = run(["cmake", "--build", tree, "-j", "4", "--target", "vornix", "data"], timeout=900)
    expect(r.returncode == 0, "the game did not build with VX_TESTS=OFF:\n%s" % build_errors(r))
    shutil.rmtree(tree, ignore_errors=True)


CHECKS = {"cli": check_cli, "start": check_start, "install": check_install, "deb": check_deb,
          "validate": check_validate, "fullscreen": check_fullscreen, "play-setup": check_play_setup}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("check", choices=sorted(CHECKS))
    ap.add_argument("--game", required=True)
    ap.add_argument("--build", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--data", required=True)
    args = ap.parse_args()
    for name in ("game", "build", "source", "data"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    try:
        CHECKS[args.check](args)
    except Skip as e:
        print("SKIPPED: %s" % e)
        return SKIP
    except Failure as e:
        print("FAILED: %s" % e)
        return 1
    print("PASSED")
    return 0


if __name__ == "__main__":
    sys.exit(main())
