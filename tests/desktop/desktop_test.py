#!/usr/bin/env python3
"""The desktop program as a player and a packager meet it.

    desktop_test.py CHECK --game BUILD/vornix --build BUILD --source SRC

CHECK is one of:
  cli         --help, --version, an unknown option, a bad --scale, --data with
              a missing directory
  start       no display: ends at once with the message and status 1; a
              failing SDL start: SDL's reason after the game's text; an
              explicit SDL_VIDEODRIVER=dummy runs
  install     cmake --install into a DESTDIR, the installed game run from a
              directory holding an unrelated data/ with its scores in a
              scratch XDG_DATA_HOME, a recording of it replayed by the
              installed vornix-headless; the install tree unchanged; a copy
              of the program with data/ beside it keeps everything there
  deb         cpack -G DEB: the package's fields and files, installed with
              dpkg into a scratch root and played there, then removed
  lintian     lintian --pedantic on the .deb: no tag at all
  rpm         cpack -G RPM and TGZ: the same files as the install rules
  source      cpack's source package: what git holds, and it builds
  validate    desktop-file-validate and appstreamcli validate --pedantic --no-net
  icons       the PNG icons: every size, compressed, the same pixels as the
              window icon; the SVG draws the 32 x 32 picture
  fullscreen  full screen under Xvfb at 1920 x 1080 and 1366 x 768
  play-setup  configure and build the game without GoogleTest (stand-ins
              that fail to compile and link hide the installed one)
  play-windows  ./play --windows's arguments, in a copy of ./play over
              stand-ins of the build script, MinGW, Wine and the package
              tools: it builds and runs vornix.exe with the game's options,
              --build-only builds only, a missing MinGW or Wine is named, and
              only --windows installs the Windows packages
  files       the player's files around a run: --record and --trace never
              over the table, the settings or the data, FIFOs refused at
              once, a demo that cannot have a scratch table refused, a score
              directory that cannot be written said once, SIGHUP an orderly
              end, and no scratch table left by signals, a fatal error or a
              kill -9 (swept at the next start)

Every game run here has its own scratch HOME, XDG_CONFIG_HOME and
XDG_DATA_HOME: the player's own files are never read or written.

Exit status: 0 passed, 1 failed, 77 skipped (a tool it needs is missing).
"""

import argparse
import gzip
import hashlib
import atexit
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET
import zlib

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))


class Failure(Exception):
    pass


class Skip(Exception):
    pass


# The player's own files are never touched: every run has a scratch home
# (settings, scores, pictures) unless a check gives its own.
SCRATCH_HOME = tempfile.mkdtemp(prefix="vornix-desktop-home-")
atexit.register(shutil.rmtree, SCRATCH_HOME, True)


def quiet_env(**extra):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", HOME=SCRATCH_HOME,
               XDG_CONFIG_HOME=os.path.join(SCRATCH_HOME, "config"),
               XDG_DATA_HOME=os.path.join(SCRATCH_HOME, "share"),
               XDG_PICTURES_DIR=os.path.join(SCRATCH_HOME, "pictures"))
    env.update(extra)
    return env


def run(cmd, env=None, cwd=None, timeout=30):
    # The packagers' tools keep state in the home too (rpmbuild's ~/.rpmdb).
    return subprocess.run(cmd, env=env or quiet_env(), cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=timeout)


def expect(cond, message):
    if not cond:
        raise Failure(message)


def project_version(source):
    """The one version: project(Vornix VERSION ...) in CMakeLists.txt."""
    with open(os.path.join(source, "CMakeLists.txt")) as f:
        found = re.search(r"project\(Vornix VERSION ([0-9.]+)", f.read())
    expect(found, "no project(Vornix VERSION ...) in CMakeLists.txt")
    return found.group(1)


# ---------------------------------------------------------------- command line

def check_cli(args):
    game = args.game
    r = run([game, "--help"], env=quiet_env())
    out = r.stdout.decode()
    expect(r.returncode == 0, "--help: status %d" % r.returncode)
    for text in ("--fullscreen", "--window", "--scale N", "--mute", "--data DIR", "--version", "F11", "Escape",
                 "hiscores.dat"):
        expect(text in out, "--help does not mention %r:\n%s" % (text, out))
    r = run([game, "--version"], env=quiet_env())
    want = "Vornix %s\n" % project_version(args.source)
    expect(r.returncode == 0 and r.stdout.decode() == want, "--version: %d %r, expected %r" % (r.returncode, r.stdout,
                                                                                             want))
    for bad in (["--bogus"], ["--scale"], ["--scale", "0"], ["--scale", "2x"], ["--window", "extra"]):
        r = run([game] + bad, env=quiet_env())
        err = r.stderr.decode()
        expect(r.returncode == 2, "%s: status %d, expected 2" % (bad, r.returncode))
        expect("usage: vornix" in err and not r.stdout, "%s: the usage is not on standard error: %r" % (bad, err))
    with tempfile.TemporaryDirectory() as tmp:
        r = run([game, "--data", os.path.join(tmp, "missing")], env=quiet_env(SDL_VIDEODRIVER="dummy"), cwd=tmp,
                timeout=20)
        expect(r.returncode == 1, "--data with a missing directory: status %d, expected 1" % r.returncode)
        want = "data\\palette.pal cannot be found! (%s: No such file or directory)" % os.path.join(
            tmp, "missing", "data", "palette.pal")
        expect(want in r.stderr.decode(), "--data with a missing directory: %r, wanted %r" % (r.stderr.decode(), want))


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


def run_installed(game, cwd, xdg, seconds=2.0, options=()):
    """Plays the game (unseen) for a while, then ends it as the desktop does."""
    env = quiet_env(SDL_VIDEODRIVER="dummy", XDG_DATA_HOME=xdg, XDG_CONFIG_HOME=os.path.join(xdg, "config"),
                    HOME=os.path.join(xdg, "home"))
    proc = subprocess.Popen([game] + list(options), env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    time.sleep(seconds)
    if proc.poll() is not None:
        raise Failure("%s ended by itself, status %d: %r" % (game, proc.returncode, proc.communicate()[1]))
    proc.send_signal(signal.SIGTERM)
    try:
        status = proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        raise Failure("%s did not end on SIGTERM" % game)
    err = proc.communicate()[1].decode()
    expect(status == 0, "%s: status %d after SIGTERM: %r" % (game, status, err))


def unrelated_data(parent):
    """A directory holding a data/ that has nothing to do with the game."""
    here = os.path.join(parent, "somewhere")
    os.makedirs(os.path.join(here, "data"))
    with open(os.path.join(here, "data", "notes.txt"), "w") as f:
        f.write("my own notes\n")
    return here


def play_installed(games, work):
    """The game in GAMES/ played from a directory holding an unrelated data/:
    it plays on its installed data, saves the table into a scratch
    XDG_DATA_HOME, and its recording, which names the replay tool, is
    replayed by the vornix-headless beside it without touching that table."""
    here = unrelated_data(work)
    xdg = os.path.join(work, "xdg")
    scores = os.path.join(xdg, "vornix", "hiscores.dat")
    recording = os.path.join(work, "game.rec")
    started = time.time()
    run_installed(os.path.join(games, "vornix"), here, xdg, options=["--record", recording])
    expect(os.path.isfile(scores) and os.stat(scores).st_mtime >= started, "no table saved at %s" % scores)
    expect(sorted(os.listdir(os.path.join(here, "data"))) == ["notes.txt"], "the game wrote into the unrelated data/")
    with open(recording) as f:
        text = f.read()
    tools = set(re.findall(r"^#.*?\b(vornix(?:-[a-z]+)?) --", text, re.M))
    expect(tools, "the recording names no program to replay it with:\n%s" % text[:600])
    for tool in tools:
        expect(os.path.isfile(os.path.join(games, tool)), "the recording names %s, which is not installed" % tool)
    with open(scores, "rb") as f:
        table = f.read()
    trace = os.path.join(work, "replay.jsonl")
    env = quiet_env(XDG_DATA_HOME=xdg, HOME=os.path.join(xdg, "home"))
    r = run([os.path.join(games, "vornix-headless"), "--script", recording, "--trace", trace], env=env, cwd=here,
            timeout=60)
    expect(r.returncode == 0, "the installed vornix-headless did not replay the recording: status %d: %s" %
           (r.returncode, r.stderr.decode()))
    with open(trace) as f:
        passes = sum(1 for _ in f)
    last = max(int(line.split()[0]) for line in text.splitlines() if line[:1].isdigit())
    expect(passes == last, "the replay ran %d passes, the recording %d" % (passes, last))
    with open(scores, "rb") as f:
        expect(f.read() == table, "the replay changed the player's table")
    # A script without a table plays against the player's, in a scratch copy:
    # the game's save at its end never reaches the player's file.
    script = os.path.join(work, "plain.txt")
    with open(script, "w") as f:
        f.write("30 close\n")
    os.utime(scores, (0, 0))
    r = run([os.path.join(games, "vornix-headless"), "--script", script], env=env, cwd=here, timeout=60)
    expect(r.returncode == 0, "vornix-headless on a plain script: status %d: %s" % (r.returncode, r.stderr.decode()))
    expect(os.stat(scores).st_mtime == 0, "the installed vornix-headless saved into the player's table")
    return scores


def install_tree(args, dest):
    shutil.rmtree(dest, ignore_errors=True)
    r = run(["cmake", "--install", args.build, "--prefix", "/usr"], env=dict(os.environ, DESTDIR=dest), timeout=120)
    expect(r.returncode == 0, "cmake --install: %s" % r.stderr.decode())


# What a distribution's package holds, relative to the prefix /usr.
INSTALLED = ["games/vornix", "games/vornix-headless", "share/games/vornix/data/level.dat",
             "share/games/vornix/data/hiscores.dat", "share/applications/vornix.desktop",
             "share/icons/hicolor/scalable/apps/vornix.svg", "share/metainfo/org.vornix.vornix.metainfo.xml",
             "share/man/man6/vornix.6.gz", "share/man/man6/vornix-headless.6.gz", "share/doc/vornix/copyright",
             "share/doc/vornix/changelog.gz"] + \
            ["share/icons/hicolor/%dx%d/apps/vornix.png" % (n, n) for n in (16, 24, 32, 48, 64, 128, 256)]


def check_install(args):
    dest = os.path.join(args.build, "install-test")
    install_tree(args, dest)
    prefix = os.path.join(dest, "usr")
    for path in INSTALLED:
        expect(os.path.isfile(os.path.join(prefix, path)), "not installed: %s" % path)
    for page in ("vornix.6.gz", "vornix-headless.6.gz"):
        with gzip.open(os.path.join(prefix, "share/man/man6", page)) as f:
            head = f.readline().decode()
        expect('"Vornix %s"' % project_version(args.source) in head, "%s: not this version: %r" % (page, head))
    before = checksums(dest)
    with open(os.path.join(prefix, "share/games/vornix/data/hiscores.dat"), "rb") as f:
        shipped = f.read()
    games = os.path.join(prefix, "games")
    game = os.path.join(games, "vornix")
    with tempfile.TemporaryDirectory() as elsewhere:
        here = unrelated_data(elsewhere)
        xdg = os.path.join(elsewhere, "xdg")
        r = run([game, "--help"], env=quiet_env(XDG_DATA_HOME=xdg), cwd=here)
        scores = os.path.join(xdg, "vornix", "hiscores.dat")
        expect(scores in r.stdout.decode(), "--help does not name %s: %r" % (scores, r.stdout.decode()))
        expect(not os.path.exists(xdg), "--help wrote into XDG_DATA_HOME")

        started = time.time()
        run_installed(game, here, xdg)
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
        run_installed(game, here, xdg)
        with open(scores, "rb") as f:
            expect(f.read() == mine, "the second run did not keep the player's table")
    with tempfile.TemporaryDirectory() as elsewhere:
        play_installed(games, elsewhere)

        # A copy with data/ beside the program (an unpacked zip) reads and
        # writes there, wherever it is started from; the player's
        # directory is not touched.
        zipped = os.path.join(elsewhere, "zip")
        os.makedirs(zipped)
        shutil.copy2(game, zipped)
        shutil.copytree(os.path.join(prefix, "share/games/vornix/data"), os.path.join(zipped, "data"))
        own = os.path.join(zipped, "data", "hiscores.dat")
        xdg = os.path.join(elsewhere, "xdg-zip")
        somewhere = os.path.join(elsewhere, "somewhere")
        r = run([os.path.join(zipped, "vornix"), "--help"], env=quiet_env(XDG_DATA_HOME=xdg), cwd=somewhere)
        expect(r.stdout.decode().rstrip().endswith(" " + own), "the copy does not keep its table beside it, in %s: %r"
               % (own, r.stdout.decode()[-200:]))
        run_installed(os.path.join(zipped, "vornix"), somewhere, xdg)
        expect(not os.path.exists(os.path.join(xdg, "vornix")), "the copy wrote into XDG_DATA_HOME")
    after = checksums(dest)
    changed = sorted(set(before.items()) ^ set(after.items()))
    expect(not changed, "the install tree changed: %s" % changed)
    print("installed %d files; runs from a directory holding another data/ left them unchanged" % len(before))


def build_package(args, generator):
    """cpack -G GENERATOR into build/packages/, which it empties first: the one
    file it makes."""
    out = os.path.join(args.build, "packages")
    shutil.rmtree(out, ignore_errors=True)
    r = run(["cpack", "-G", generator, "--config", os.path.join(args.build, "CPackConfig.cmake")], cwd=args.build,
            timeout=600)
    expect(r.returncode == 0, "cpack -G %s: %s %s" % (generator, r.stdout.decode()[-2000:], r.stderr.decode()))
    made = os.listdir(out) if os.path.isdir(out) else []
    expect(len(made) == 1, "expected one package in %s, found %s" % (out, made))
    return os.path.join(out, made[0])


def need(*tools, package):
    for tool in tools:
        if not shutil.which(tool):
            raise Skip("%s is not installed (Debian: %s)" % (tool, package))


def installed_files(args):
    """The files the install rules put under /usr, as /usr/... paths."""
    dest = os.path.join(args.build, "install-files")
    install_tree(args, dest)
    files = set()
    for top, _, names in os.walk(dest):
        for name in names:
            files.add("/" + os.path.relpath(os.path.join(top, name), dest))
    shutil.rmtree(dest, ignore_errors=True)
    return files


def check_deb(args):
    need("cpack", "dpkg-deb", "dpkg-shlibdeps", "dpkg", package="dpkg-dev")
    version = project_version(args.source)
    deb = build_package(args, "DEB")
    expect(os.path.basename(deb).startswith("vornix_%s_" % version), "the package is not version %s: %s" %
           (version, deb))
    fields = {}
    for name in ("Version", "Section", "Priority", "Depends", "Description"):
        fields[name] = run(["dpkg-deb", "-f", deb, name]).stdout.decode().strip()
    print("%s: Depends: %s" % (os.path.basename(deb), fields["Depends"]))
    expect(fields["Version"] == version, "Version: %r" % fields["Version"])
    expect(fields["Section"] == "games" and fields["Priority"] == "optional",
           "Section %r, Priority %r" % (fields["Section"], fields["Priority"]))
    expect("libsdl2-2.0-0" in fields["Depends"], "the package does not depend on the SDL2 runtime: %r" %
           fields["Depends"])
    long_lines = fields["Description"].splitlines()[1:]
    expect(len(long_lines) >= 3 and all(len(line) <= 80 for line in long_lines),
           "the long description is missing or has lines over 80 characters: %r" % fields["Description"])
    listing = run(["dpkg-deb", "-c", deb]).stdout.decode().splitlines()
    files = {line.split()[-1][1:] for line in listing if line.startswith("-")}
    want = installed_files(args)
    expect(files == want, "the .deb and the install rules differ: only in the .deb %s, only installed %s" %
           (sorted(files - want), sorted(want - files)))

    with tempfile.TemporaryDirectory() as work:
        # A real dpkg install into a scratch root, its dependencies taken as
        # given (the root holds nothing else).
        root = os.path.join(work, "root")
        for d in ("var/lib/dpkg/updates", "var/lib/dpkg/info"):
            os.makedirs(os.path.join(root, d))
        open(os.path.join(root, "var/lib/dpkg/status"), "w").close()
        dpkg = ["dpkg", "--root=" + root, "--log=/dev/null", "--force-not-root", "--force-depends",
                "--force-script-chrootless"]
        r = run(dpkg + ["-i", deb], timeout=120)
        expect(r.returncode == 0, "dpkg -i into a scratch root: %s %s" % (r.stdout.decode(), r.stderr.decode()))
        play_installed(os.path.join(root, "usr", "games"), work)
        r = run(dpkg + ["-r", "vornix"], timeout=120)
        expect(r.returncode == 0, "dpkg -r: %s" % r.stderr.decode())
        left = [os.path.relpath(os.path.join(top, n), root) for top, _, names in os.walk(root) for n in names
                if not os.path.relpath(top, root).startswith("var")]
        expect(not left, "dpkg -r left files behind: %s" % left)
    print("installed with dpkg into a scratch root, played from a directory holding another data/, removed")


def check_lintian(args):
    need("cpack", "dpkg-deb", "dpkg-shlibdeps", package="dpkg-dev")
    need("lintian", package="lintian")
    deb = build_package(args, "DEB")
    r = run(["lintian", "--pedantic", "--display-info", deb], timeout=600)
    out = r.stdout.decode() + r.stderr.decode()
    # The only line that is no tag: lintian's note when run as root.
    tags = [line for line in out.splitlines() if line.strip() and "running with root privileges" not in line]
    print("lintian --pedantic --display-info %s: %s" % (os.path.basename(deb), "\n".join(tags) or "nothing"))
    expect(not tags and r.returncode == 0, "lintian reports (status %d):\n%s" % (r.returncode, "\n".join(tags)))


def check_rpm(args):
    need("rpmbuild", "rpm", package="rpm")
    want = installed_files(args)
    rpm = build_package(args, "RPM")
    version = project_version(args.source)
    r = run(["rpm", "-qp", "--queryformat", "%{VERSION}\n", rpm])
    expect(r.stdout.decode().strip() == version, "the RPM is version %r, not %s" % (r.stdout.decode(), version))
    # Regular files only: the RPM's own directories are listed apart.
    r = run(["rpm", "-qlp", "--qf", "", rpm])
    listed = r.stdout.decode().split()
    r = run(["rpm", "-qp", "--qf", "[%{FILENAMES} %{FILEMODES:perms}\n]", rpm])
    files = {line.split()[0] for line in r.stdout.decode().splitlines() if line.split()[1].startswith("-")}
    print("%s: %d paths, %d files" % (os.path.basename(rpm), len(listed), len(files)))
    expect(files == want, "the RPM and the install rules differ: only in the RPM %s, only installed %s" %
           (sorted(files - want), sorted(want - files)))
    expect("/usr/share/games/vornix" in listed and "/usr/games" not in listed,
           "the RPM owns the wrong directories: %s" % [p for p in listed if p not in files])
    requires = run(["rpm", "-qRp", rpm]).stdout.decode()
    expect("libSDL2-2.0.so.0" in requires, "the RPM does not require SDL2: %s" % requires)

    tarball = build_package(args, "TGZ")
    r = run(["tar", "-tzvf", tarball])
    expect(r.returncode == 0, "tar -t %s: %s" % (tarball, r.stderr.decode()))
    files = {"/" + line.split()[-1] for line in r.stdout.decode().splitlines() if line.startswith("-")}
    expect(files == want, "the tarball and the install rules differ: only in the tarball %s, only installed %s" %
           (sorted(files - want), sorted(want - files)))
    print("the RPM and %s hold the %d installed files" % (os.path.basename(tarball), len(want)))


def check_source(args):
    need("cpack", "tar", package="cmake")
    config = os.path.join(args.build, "CPackSourceConfig.cmake")
    with tempfile.TemporaryDirectory() as work:
        r = run(["cpack", "--config", config, "-B", work, "-D", "CPACK_OUTPUT_FILE_PREFIX=" + work], cwd=args.build,
                timeout=300)
        expect(r.returncode == 0, "cpack --config CPackSourceConfig.cmake: %s %s" % (r.stdout.decode()[-1500:],
                                                                                     r.stderr.decode()))
        tarballs = [n for n in os.listdir(work) if n.endswith(".tar.gz")]
        expect(len(tarballs) == 1, "expected one source tarball, found %s" % os.listdir(work))
        top = "vornix-%s" % project_version(args.source)
        expect(tarballs[0] == top + ".tar.gz", "the source package is %s, not %s.tar.gz" % (tarballs[0], top))
        r = run(["tar", "-tzf", os.path.join(work, tarballs[0])])
        names = {n.rstrip("/") for n in r.stdout.decode().split()}
        files = {n[len(top) + 1:] for n in names if n.startswith(top + "/")}
        outside = sorted(n for n in names if n != top and not n.startswith(top + "/"))
        expect(not outside, "paths outside %s/: %s" % (top, outside[:5]))
        git = run(["git", "-C", args.source, "ls-files"]) if shutil.which("git") else None
        if git is not None and git.returncode == 0:
            tracked = {n for n in git.stdout.decode().splitlines()
                       if os.path.exists(os.path.join(args.source, n))}
            missing = sorted(tracked - files)
            expect(not missing, "the source package lacks files git holds: %s" % missing[:10])
            # Files not yet added to git go in as well: said, not failed (a
            # change being made is not yet what a release holds).
            strays = sorted(n for n in files - tracked if not os.path.isdir(os.path.join(args.source, n)))
            if strays:
                print("the source package also holds files git does not: %s" % strays[:10])
        else:
            print("not a git checkout: the package's list is not compared with git's")
        r = run(["tar", "-xzf", tarballs[0]], cwd=work)
        expect(r.returncode == 0, "tar -x: %s" % r.stderr.decode())
        tree, build = os.path.join(work, top), os.path.join(work, "build")
        r = run(["cmake", "-S", tree, "-B", build, "-DVX_TESTS=OFF"], timeout=300)
        expect(r.returncode == 0, "configure of the source package: %s" % build_errors(r))
        r = run(["cmake", "--build", build, "-j", "4", "--target", "vornix", "vornix-headless", "data"], timeout=1200)
        expect(r.returncode == 0, "the source package did not build:\n%s" % build_errors(r))
        r = run([os.path.join(build, "vornix"), "--version"])
        expect(r.returncode == 0 and r.stdout.decode() == "Vornix %s\n" % project_version(args.source),
               "the source package's game says %r" % r.stdout)
    print("%s: %d files, built from scratch" % (tarballs[0], len(files)))


def check_validate(args):
    ran = []
    if shutil.which("desktop-file-validate"):
        r = run(["desktop-file-validate", os.path.join(args.source, "packaging", "vornix.desktop")])
        expect(r.returncode == 0 and not r.stdout.strip(), "desktop-file-validate: %s" % r.stdout.decode())
        ran.append("desktop-file-validate")
    else:
        print("desktop-file-validate is not installed (Debian: desktop-file-utils): not checked")
    if shutil.which("appstreamcli"):
        metainfo = os.path.join(args.build, "dist", "org.vornix.vornix.metainfo.xml")
        r = run(["appstreamcli", "validate", "--pedantic", "--no-net", "--no-color", metainfo])
        out = r.stdout.decode()
        # Every hint is a line "X: id:line: tag", pedantic ones included.
        hints = [line for line in out.splitlines() if re.match(r"^[EWIP]: ", line)]
        expect(r.returncode == 0 and not hints, "appstreamcli validate --pedantic: %s" % out)
        release = ET.parse(metainfo).getroot().find("releases/release")
        expect(release is not None and release.get("version") == project_version(args.source),
               "the metainfo's release is not version %s" % project_version(args.source))
        ran.append("appstreamcli --pedantic")
    else:
        print("appstreamcli is not installed (Debian: appstream): not checked")
    if not ran:
        raise Skip("neither desktop-file-validate nor appstreamcli is installed")
    print("passed: %s" % ", ".join(ran))


# ---------------------------------------------------------------- icons

def decode_png(path):
    """(width, height, RGBA rows as bytes) of an 8-bit RGBA PNG, decoded here
    with zlib: nothing of the generator's own code."""
    with open(path, "rb") as f:
        data = f.read()
    expect(data[:8] == b"\x89PNG\r\n\x1a\n", "%s: not a PNG" % path)
    pos, idat, header = 8, b"", None
    while pos < len(data):
        size = int.from_bytes(data[pos:pos + 4], "big")
        tag, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + size]
        crc = int.from_bytes(data[pos + 8 + size:pos + 12 + size], "big")
        expect(zlib.crc32(tag + body) == crc, "%s: a bad CRC in the %s chunk" % (path, tag))
        if tag == b"IHDR":
            header = body
        elif tag == b"IDAT":
            idat += body
        pos += 12 + size
    w, h = int.from_bytes(header[0:4], "big"), int.from_bytes(header[4:8], "big")
    expect(header[8:10] == b"\x08\x06", "%s: not 8-bit RGBA" % path)
    raw = zlib.decompress(idat)
    stride = w * 4
    expect(len(raw) == h * (stride + 1), "%s: %d bytes of rows, expected %d" % (path, len(raw), h * (stride + 1)))
    rows, prev = [], bytearray(stride)
    for y in range(h):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b, c = prev[x], prev[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            else:
                expect(kind == 0, "%s: row %d has filter %d" % (path, y, kind))
        rows.append(bytes(line))
        prev = line
    return w, h, rows


def pixel(rows, x, y):
    return rows[y][x * 4:x * 4 + 4]


def check_icons(args):
    icons = os.path.join(args.build, "icons")
    with open(os.path.join(icons, "window_icon.inc")) as f:
        window = bytes(int(n) for n in re.findall(r"\d+", f.read().split("\n", 1)[1]))
    expect(len(window) == 64 * 64 * 4, "window_icon.inc holds %d bytes, not 64 x 64 RGBA" % len(window))
    # Each size as a sampling of another: the window icon is the 32 x 32
    # picture doubled, 128 and 256 enlarge it, 48 doubles the 24.
    decoded = {}
    for size in (16, 24, 32, 48, 64, 128, 256):
        path = os.path.join(icons, "vornix-%d.png" % size)
        w, h, rows = decode_png(path)
        expect((w, h) == (size, size), "%s is %d x %d" % (path, w, h))
        expect(os.path.getsize(path) * 2 < size * size * 4,
               "%s is not compressed: %d bytes for %d of pixels" % (path, os.path.getsize(path), size * size * 4))
        expect(pixel(rows, 0, 0)[3] == 0 and pixel(rows, size // 2, size // 2)[3] == 255,
               "%s: the corner is not see-through or the middle not opaque" % path)
        decoded[size] = rows
    window_rows = [window[y * 256:(y + 1) * 256] for y in range(64)]
    expect(decoded[64] == window_rows, "vornix-64.png is not the window icon's pixels")
    for size, source, ratio in ((32, 64, 0.5), (128, 64, 2), (256, 64, 4), (48, 24, 2)):
        for y in range(size):
            for x in range(size):
                want = pixel(decoded[source], int(x / ratio), int(y / ratio))
                expect(pixel(decoded[size], x, y) == want, "vornix-%d.png at (%d, %d) is not vornix-%d.png's pixel" %
                       (size, x, y, source))
    # The SVG: one square a pixel of the 32 x 32 picture, nothing elsewhere.
    svg = ET.parse(os.path.join(icons, "vornix.svg")).getroot()
    ns = "{http://www.w3.org/2000/svg}"
    expect(svg.tag == ns + "svg" and svg.get("viewBox") == "0 0 32 32", "vornix.svg: not a 32 x 32 SVG picture")
    grid = [[b"\0\0\0\0"] * 32 for _ in range(32)]
    for rect in svg.iter(ns + "rect"):
        x, y, w, h = (int(rect.get(k)) for k in ("x", "y", "width", "height"))
        colour = bytes.fromhex(rect.get("fill")[1:]) + b"\xff"
        for j in range(y, y + h):
            for i in range(x, x + w):
                grid[j][i] = colour
    for y in range(32):
        for x in range(32):
            got, want = grid[y][x], pixel(decoded[32], x, y)
            expect(got == want or (got[3] == 0 and want[3] == 0),
                   "vornix.svg at (%d, %d) is %s, vornix-32.png %s" % (x, y, got.hex(), want.hex()))
    sizes = ", ".join("%d: %d" % (n, os.path.getsize(os.path.join(icons, "vornix-%d.png" % n))) for n in decoded)
    print("icons (px: bytes) %s; vornix.svg draws vornix-32.png" % sizes)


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



def check_play_windows(args):
    # Stand-ins, each writing what it was asked into the log: the package
    # tools (every package missing), the Windows build script, MinGW, Wine,
    # the Linux build and its tools. Only these and a few real tools are on
    # PATH.
    with tempfile.TemporaryDirectory() as tmp:
        tree = os.path.join(tmp, "tree")
        os.makedirs(os.path.join(tree, "scripts"))
        shutil.copy(os.path.join(args.source, "play"), tree)
        shutil.copy(os.path.join(args.source, "scripts", "setup.sh"), os.path.join(tree, "scripts"))
        log = os.path.join(tmp, "log")
        tools = os.path.join(tmp, "tools")
        os.makedirs(tools)

        def stand_in(directory, name, body):
            path = os.path.join(directory, name)
            with open(path, "w") as f:
                f.write("#!/bin/sh\necho \"%s $*\" >> '%s'\n%s\n" % (name, log, body))
            os.chmod(path, 0o755)
            return path

        stand_in(os.path.join(tree, "scripts"), "windows_build.sh", "mkdir -p build-win")
        for tool in ("bash", "env", "grep", "id", "nproc", "dirname", "mkdir", "pwd"):
            real = shutil.which(tool)
            expect(real, "no %s here" % tool)
            os.symlink(real, os.path.join(tools, tool))
        stand_in(tools, "dpkg-query", "exit 1")
        stand_in(tools, "sudo", 'exec "$@"')
        stand_in(tools, "cmake", "mkdir -p build/run")
        for tool in ("c++", "make", "pkg-config"):
            stand_in(tools, tool, "")
        mingw = os.path.join(tmp, "mingw")
        os.makedirs(mingw)
        stand_in(mingw, "x86_64-w64-mingw32-g++-posix", "")
        apt = os.path.join(tmp, "apt")
        os.makedirs(apt)
        stand_in(apt, "apt-get", "")
        wine_bin = stand_in(tmp, "wine", 'echo "wine in $(pwd)" >> \'%s\'' % log)
        os.makedirs(os.path.join(tree, "build"))
        stand_in(os.path.join(tree, "build"), "vornix", "")

        cases = [
            # name, arguments, directories on PATH, WINE, status, what standard error or the log must
            # hold, what the log must not (what was run)
            ("build and play", ["--windows", "--scale", "2"], [mingw], wine_bin, 0,
             ["windows_build.sh build build-win", "wine vornix.exe --scale 2", "wine in %s/build-win" % tree], []),
            ("build only", ["--windows", "--build-only"], [mingw], wine_bin, 0,
             ["windows_build.sh build build-win"], ["wine"]),
            ("no MinGW", ["--windows"], [], wine_bin, 1,
             ["install the package g++-mingw-w64-x86-64-posix"], ["windows_build.sh", "wine"]),
            ("no Wine", ["--windows"], [mingw], os.path.join(tmp, "no-wine"), 1,
             ["windows_build.sh build build-win", "install the package wine64"], ["wine "]),
            ("packages for --windows", ["--windows", "--build-only"], [mingw, apt], wine_bin, 0,
             ["g++-mingw-w64-x86-64-posix", "wine64", "nsis"], []),
            ("no Windows packages for the Linux game", [], [apt], wine_bin, 0,
             ["apt-get", "vornix "], ["mingw", "wine", "nsis", "windows_build.sh"]),
        ]
        problems = []
        for name, options, path, wine, want_status, said, unsaid in cases:
            if os.path.exists(log):
                os.remove(log)
            env = quiet_env(PATH=os.pathsep.join(path + [tools]), WINE=wine)
            r = run([os.path.join(tree, "play")] + options, env=env, cwd=tmp, timeout=60)
            asked = ""
            if os.path.exists(log):
                with open(log) as f:
                    asked = f.read()
            text = r.stderr.decode(errors="replace") + asked
            if r.returncode != want_status:
                problems.append("%s: status %d, not %d: %s" % (name, r.returncode, want_status, text[-600:]))
            problems += ["%s: no '%s' in: %s" % (name, w, text[-600:]) for w in said if w not in text]
            problems += ["%s: '%s' was run: %s" % (name, w, asked[-600:]) for w in unsaid if w in asked]
        expect(not problems, "\n  ".join(problems))
    print("./play --windows: built and played with the options, built only, MinGW and Wine named when missing, "
          "the Windows packages only for it")


# ---------------------------------------------------------------- the player's files

def scratch_tables(tmpdir):
    return sorted(n for n in os.listdir(tmpdir) if n.startswith("vornix-scores-"))


def no_core():
    import resource
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


class Run:
    """A portable run directory (a copy of data/) with its own home and
    temporary directory."""

    def __init__(self, args, root):
        self.args, self.dir = args, root
        shutil.copytree(args.data, os.path.join(root, "data"))
        self.table = os.path.join(root, "data", "hiscores.dat")
        self.tmpdir = os.path.join(root, "tmp")
        os.mkdir(self.tmpdir)
        home = os.path.join(root, "home")
        self.config = os.path.join(home, "config")
        self.env = quiet_env(SDL_VIDEODRIVER="dummy", HOME=home, XDG_CONFIG_HOME=self.config,
                             XDG_DATA_HOME=os.path.join(home, "share"), TMPDIR=self.tmpdir)

    def run(self, options, timeout=10, **env):
        try:
            r = subprocess.run([self.args.game] + options, env=dict(self.env, **env), cwd=self.dir,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout, preexec_fn=no_core)
        except subprocess.TimeoutExpired:
            raise Failure("%s: still running after %d s" % (" ".join(options), timeout))
        return r.returncode, r.stderr.decode(errors="replace")

    def start(self, options, **env):
        proc = subprocess.Popen([self.args.game] + options, env=dict(self.env, **env), cwd=self.dir,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, preexec_fn=no_core)
        time.sleep(1.5)
        if proc.poll() is not None:
            raise Failure("%s ended by itself: %r" % (" ".join(options), proc.communicate()[1]))
        return proc

    @staticmethod
    def end(proc, what):
        try:
            status = proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            raise Failure("%s: the game did not end" % what)
        return status, proc.communicate()[1].decode(errors="replace")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def check_files(args):
    demo = os.path.join(args.source, "tests", "demos", "name.rec")  # no table lines: a copy of the player's
    with tempfile.TemporaryDirectory() as tmp:
        r = Run(args, os.path.join(tmp, "run"))
        table = read(r.table)
        os.makedirs(os.path.join(r.config, "vornix"))
        settings = os.path.join(r.config, "vornix", "vornix.cfg")
        with open(settings, "w") as f:
            f.write("# mine\nmusic_volume = 40\n")
        fifo = os.path.join(tmp, "fifo")
        os.mkfifo(fifo)
        broken = Run(args, os.path.join(tmp, "broken"))  # its game cannot start
        os.remove(os.path.join(broken.dir, "data", "title.bmp"))

        def refusals():
            # --record and --trace over the game's own files, or a FIFO: refused
            # at once, nothing touched.
            for option, path, said in (("--record", r.table, "it is the game's own file " + r.table),
                                       ("--record", os.path.join(r.dir, "data", "level.dat"), "game's directory"),
                                       ("--record", settings, "it is the game's own file " + settings),
                                       ("--trace", r.table, "it is the game's own file"),
                                       ("--record", fifo, "it is a FIFO"),
                                       ("--play-demo", fifo, "(it is a FIFO)"),
                                       ("--play-demo", os.path.join(r.dir, "data"), "(it is a directory)")):
                status, err = r.run([option, path], timeout=5)
                expect(status == 2, "%s %s: status %d, expected 2: %r" % (option, path, status, err))
                expect(said in err, "%s %s: %r does not say %r" % (option, path, err, said))
                expect(read(r.table) == table, "%s %s: the table changed" % (option, path))
            expect(read(settings) == b"# mine\nmusic_volume = 40\n", "the settings file changed")
            print("--record, --trace and --play-demo: the game's files and FIFOs refused at once")

        def old_recording():
            # An old recording stays as it was when the game ends before it runs.
            old = os.path.join(tmp, "old.rec")
            with open(old, "wb") as f:
                f.write(b"an old recording\n")
            status, err = broken.run(["--record", old])
            expect(status == 1 and "title.bmp cannot be found!" in err, "a game without title.bmp: %d %r" % (status, err))
            expect(read(old) == b"an old recording\n", "the old recording was cut: %r" % read(old)[:80])
            print("--record: an old file kept when the game cannot start")

        def demo_without_scratch():
            # A demo that cannot have a scratch table is not shown.
            status, err = r.run(["--play-demo", demo], timeout=10, TMPDIR=os.path.join(tmp, "nowhere"))
            expect(status == 2 and "cannot make a scratch copy of the high-score table" in err,
                   "--play-demo without a scratch directory: %d %r" % (status, err))
            expect(read(r.table) == table, "the demo changed the player's table")
            print("--play-demo without a scratch directory: refused, the table kept")

        def unwritable_scores():
            # A score directory that cannot be written: said once at the start,
            # and a run that adds nothing ends normally.
            elsewhere = os.path.join(tmp, "elsewhere")
            os.mkdir(elsewhere)
            blocker = os.path.join(tmp, "blocker")
            with open(blocker, "w") as f:
                f.write("a file, not a directory\n")
            proc = subprocess.Popen([args.game, "--data", r.dir], env=dict(r.env, XDG_DATA_HOME=blocker), cwd=elsewhere,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            time.sleep(1.5)
            proc.send_signal(signal.SIGTERM)
            status, err = Run.end(proc, "XDG_DATA_HOME a file")
            said = "data\\hiscores.dat cannot be saved! (%s/vornix/hiscores.dat: Not a directory)" % blocker
            expect(status == 0, "XDG_DATA_HOME a file: status %d: %r" % (status, err))
            expect(err.count("cannot be saved") == 1 and said in err, "XDG_DATA_HOME a file: %r, wanted %r" % (err, said))
            print("XDG_DATA_HOME a file: said once with the real place, status 0")

        def signals():
            # Signals: SIGHUP ends the game the orderly way; no end leaves the
            # demo's scratch table behind.
            for sig, want in ((signal.SIGHUP, 0), (signal.SIGTERM, 0), (signal.SIGQUIT, -signal.SIGQUIT),
                              (signal.SIGPIPE, None)):
                proc = r.start(["--play-demo", demo])
                expect(len(scratch_tables(r.tmpdir)) == 1, "no scratch table while the demo runs")
                proc.send_signal(sig)
                if want is None:  # ignored: the game goes on
                    time.sleep(0.5)
                    expect(proc.poll() is None, "%s ended the game" % sig.name)
                    proc.send_signal(signal.SIGTERM)
                    want = 0
                status, err = Run.end(proc, sig.name)
                expect(status == want, "%s: status %d, expected %d: %r" % (sig.name, status, want, err))
                expect(scratch_tables(r.tmpdir) == [], "%s left %s" % (sig.name, scratch_tables(r.tmpdir)))
                expect(read(r.table) == table, "%s: the demo changed the player's table" % sig.name)
            print("SIGHUP, SIGTERM: status 0; SIGQUIT: its own end; SIGPIPE ignored; no scratch table left")

        def fatal_error():
            # A fatal error during a demo's start.
            status, err = broken.run(["--play-demo", demo])
            expect(status == 1, "a demo without title.bmp: status %d" % status)
            expect(scratch_tables(broken.tmpdir) == [], "a fatal error left %s" % scratch_tables(broken.tmpdir))

        def killed_demo():
            # kill -9: swept at the next start, while a live demo's table stays.
            alive = r.start(["--play-demo", demo])
            mine = scratch_tables(r.tmpdir)
            killed = r.start(["--play-demo", demo])
            killed.kill()
            killed.wait()
            expect(len(scratch_tables(r.tmpdir)) == 2, "the killed demo's table: %s" % scratch_tables(r.tmpdir))
            status, err = r.run(["--version"])
            status, err = r.run(["--play-demo", fifo], timeout=5)
            expect(scratch_tables(r.tmpdir) == mine, "after the next start: %s, expected %s (the live demo's)"
                   % (scratch_tables(r.tmpdir), mine))
            alive.send_signal(signal.SIGTERM)
            Run.end(alive, "the live demo")
            expect(scratch_tables(r.tmpdir) == [], "the live demo left %s" % scratch_tables(r.tmpdir))
            print("kill -9: its scratch table swept at the next start; a live demo's kept")


        failures = []
        for part in (refusals, old_recording, demo_without_scratch, unwritable_scores, signals, fatal_error,
                     killed_demo):
            try:
                part()
            except Failure as e:  # the other parts still run: every fault is told
                failures.append(str(e))
        if failures:
            raise Failure("\n  ".join(failures))


CHECKS = {"cli": check_cli, "start": check_start, "install": check_install, "deb": check_deb,
          "lintian": check_lintian, "rpm": check_rpm, "source": check_source, "validate": check_validate,
          "icons": check_icons, "fullscreen": check_fullscreen, "play-setup": check_play_setup,
          "play-windows": check_play_windows,
          "files": check_files}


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
