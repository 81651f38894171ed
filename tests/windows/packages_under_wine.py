#!/usr/bin/env python3
"""The Windows packages: the zip holds the game's folder (vornix.exe, data\\,
the licence, a readme); the installer, run silently (/S) under Wine, puts
the game in the per-user programs folder with a Start-menu entry and an
uninstaller and no administrator rights; the installed game, started from
another directory in a private Xvfb, finds its data (its window appears
and it quits normally, its table in %APPDATA%\\Vornix); the silent
uninstall removes everything it installed and leaves the player's scores.

  packages_under_wine.py --zip BUILD-WIN/vornix-V-win64.zip --setup BUILD-WIN/vornix-V-win64-setup.exe
                         --prefix WINEPREFIX --out DIR
Exit status 77 when Xvfb or xdotool is missing.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time
import zipfile

import wine

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))
from e2e import Failure, Skip, Xvfb  # noqa: E402


def check_zip(args):
    with zipfile.ZipFile(args.zip) as z:
        names = z.namelist()
    top = os.path.basename(args.zip)[:-4] + "/"
    want = [top + n for n in ("vornix.exe", "LICENSE.txt", "README.txt", "data/title.bmp", "data/hiscores.dat")]
    missing = [n for n in want if n not in names]
    if missing:
        raise Failure("the zip lacks %s" % ", ".join(missing))
    outside = [n for n in names if not n.startswith(top)]
    if outside:
        raise Failure("the zip has files outside its folder: %s" % ", ".join(outside[:5]))
    print("ok zip: %d files in %s (the .exe, data\\, the licence, the readme)" % (len(names), top))


def local_app_data(prefix):
    return os.path.join(os.path.dirname(wine.app_data(prefix)), "Local")


def start_menu(prefix):
    return os.path.join(wine.app_data(prefix), "Microsoft", "Windows", "Start Menu", "Programs", "Vornix")


def run_wine(args, command, env=None, timeout=120):
    result = subprocess.run([wine.WINE] + command, env=env or wine.wine_env(args.prefix), cwd=args.out,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
    # The uninstaller goes on in a copy of itself: wait for every process.
    subprocess.run(["/usr/lib/wine/wineserver", "-w"], env=wine.wine_env(args.prefix), timeout=timeout)
    return result.returncode, result.stdout.decode(errors="replace")


def check_installer(args, xvfb):
    installed = os.path.join(local_app_data(args.prefix), "Programs", "Vornix")
    player = os.path.join(wine.app_data(args.prefix), "Vornix")
    for d in (installed, player, start_menu(args.prefix)):
        shutil.rmtree(d, ignore_errors=True)
    status, out = run_wine(args, [args.setup, "/S"])
    if status != 0:
        raise Failure("the silent install ended with status %d: %s" % (status, out))
    for name in ("vornix.exe", "uninstall.exe", "LICENSE.txt", "README.txt", os.path.join("data", "title.bmp")):
        if not os.path.isfile(os.path.join(installed, name)):
            raise Failure("the install lacks %s in %s" % (name, installed))
    link = os.path.join(start_menu(args.prefix), "Vornix.lnk")
    if not os.path.isfile(link):
        raise Failure("no Start-menu entry at %s" % link)
    print("ok install: /S put the game in %s with its Start-menu entry" % os.path.relpath(installed, args.prefix))

    # The installed game, started from elsewhere, finds its data beside it.
    env = wine.wine_env(args.prefix, DISPLAY=xvfb.display, HOME=args.out, XDG_PICTURES_DIR=args.out)
    log = open(os.path.join(args.out, "installed-game.log"), "wb")
    game = subprocess.Popen([wine.WINE, os.path.join(installed, "vornix.exe"), "--window", "--mute"], cwd=args.out,
                            env=env, stdout=log, stderr=subprocess.STDOUT)
    try:
        window = None
        deadline = time.time() + 30
        while time.time() < deadline and not window and game.poll() is None:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Vornix - "],
                                   env=dict(os.environ, DISPLAY=xvfb.display), stdout=subprocess.PIPE).stdout.split()
            window = found[0].decode() if found else None
            time.sleep(0.2)
        if not window:
            raise Failure("the installed game showed no window (status %s)" % game.poll())
        xenv = dict(os.environ, DISPLAY=xvfb.display)
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=xenv)
        time.sleep(2.0)
        if game.poll() is not None:
            raise Failure("the installed game ended with status %d" % game.returncode)
        subprocess.run(["xdotool", "keydown", "Escape"], env=xenv)
        time.sleep(0.1)
        subprocess.run(["xdotool", "keyup", "Escape"], env=xenv)
        status = game.wait(15)
    finally:
        if game.poll() is None:
            game.kill()
        log.close()
    if status != 0:
        raise Failure("the installed game ended with status %d" % status)
    table = os.path.join(player, "hiscores.dat")
    if not os.path.isfile(table):
        raise Failure("the installed game made no table in %APPDATA%\\Vornix")
    print("ok installed game: its window, Escape on the title, status 0, its table in %APPDATA%\\Vornix")

    uninstaller = os.path.join(installed, "uninstall.exe")
    status, out = run_wine(args, [uninstaller, "/S"])
    if status != 0:
        raise Failure("the silent uninstall ended with status %d: %s" % (status, out))
    left = []
    if os.path.exists(installed):
        for base, dirs, names in os.walk(installed):
            left += [os.path.relpath(os.path.join(base, n), installed) for n in names]
        left.append("the folder")
    if os.path.exists(start_menu(args.prefix)):
        left.append("the Start-menu folder")
    if left:
        raise Failure("the uninstall left %s" % ", ".join(left))
    if not os.path.isfile(table):
        raise Failure("the uninstall removed the player's table")
    print("ok uninstall: /S removed the game and its Start-menu entry; the player's table stays")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("--zip", "--setup", "--prefix", "--out"):
        parser.add_argument(name, required=True)
    args = parser.parse_args()
    args.zip, args.setup, args.prefix, args.out = map(os.path.abspath, (args.zip, args.setup, args.prefix, args.out))
    os.makedirs(args.out, exist_ok=True)
    failed = 0
    try:
        check_zip(args)
    except Failure as e:
        failed += 1
        print("FAILED zip: %s" % e)
    try:
        for tool in ("xdotool",):
            if not shutil.which(tool):
                raise Skip(tool + " is not installed")
        xvfb = Xvfb(args.out)
        wine.stop_wineserver(args.prefix)
    except Skip as e:
        print("SKIPPED: the installer test: %s" % e)
        return 1 if failed else 77
    try:
        check_installer(args, xvfb)
    except Failure as e:
        failed += 1
        print("FAILED installer: %s" % e)
    finally:
        wine.stop_wineserver(args.prefix)
        xvfb.stop()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
