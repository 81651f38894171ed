"""Running the Windows programs under Wine for the tests: a scratch prefix
made once per run, and the programs started with it."""
import os
import subprocess
import tempfile

WINE = "/usr/lib/wine/wine64"


def wine_env(prefix, **extra):
    env = dict(os.environ)
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    env.update(extra)
    return env


def make_prefix(parent):
    """A fresh prefix in `parent` (a few seconds)."""
    prefix = os.path.join(parent, "prefix")
    subprocess.run([WINE, "wineboot", "-i"], env=wine_env(prefix), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True, timeout=180)
    return prefix


def wrapper(directory, exe, prefix, name):
    """A shell script `name` in directory that runs exe under Wine with the
    arguments it is given: for the tools that start a driver by its path."""
    path = os.path.join(directory, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\nWINEPREFIX='%s' WINEDEBUG=-all exec '%s' '%s' \"$@\"\n" % (prefix, WINE, exe))
    os.chmod(path, 0o755)
    return path


def windows_path(unix_path):
    """The Z: path Wine gives a Unix path."""
    return "Z:" + os.path.abspath(unix_path).replace("/", "\\")


def app_data(prefix):
    """The prefix's %APPDATA%."""
    users = os.path.join(prefix, "drive_c", "users")
    for user in sorted(os.listdir(users)):
        candidate = os.path.join(users, user, "AppData", "Roaming")
        if user != "Public" and os.path.isdir(candidate):
            return candidate
    raise RuntimeError("no AppData in the Wine prefix " + prefix)


def stop_wineserver(prefix):
    subprocess.run(["/usr/lib/wine/wineserver", "-k"], env=wine_env(prefix),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
