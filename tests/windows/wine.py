"""Running the Windows programs under Wine for the tests: a scratch prefix
made once per run, and the programs started with it."""
import os
import shutil
import subprocess
import tempfile

WINE = "/usr/lib/wine/wine64"


def wine_env(prefix, **extra):
    """The environment of a Wine run: its prefix, and a scratch home beside it,
    so that nothing Wine does (the menu entries and icons it makes for a
    Start-menu entry, its caches) reaches the player's own files; the menu
    builder is off as well."""
    home = os.path.join(os.path.dirname(os.path.abspath(prefix)), "wine-home")
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ)
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d",
               HOME=home, XDG_DATA_HOME=os.path.join(home, ".local", "share"),
               XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
               XDG_PICTURES_DIR=os.path.join(home, "Pictures"))
    env.update(extra)
    return env


def make_prefix(parent):
    """A fresh prefix in `parent` (a few seconds)."""
    prefix = os.path.join(parent, "prefix")
    subprocess.run([WINE, "wineboot", "-i"], env=wine_env(prefix), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True, timeout=180)
    # No menu entries, icons or file associations for what the tests install,
    # whichever process of the prefix would make them.
    subprocess.run([WINE, "reg", "add", "HKCU\\Software\\Wine\\DllOverrides", "/v", "winemenubuilder.exe", "/t",
                    "REG_SZ", "/d", "", "/f"], env=wine_env(prefix), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True, timeout=60)
    return prefix


def copy_prefix(prefix, parent):
    """A prefix of its own in `parent`, the same as `prefix` (made by
    make_prefix, with no server running on it), so that tests run side by
    side, each with its own server. Wine's own files, which the tests never
    write, are hard links to the first's; the registry and the rest are
    copies (the server writes the registry anew and renames it)."""
    copy = os.path.join(parent, "prefix")
    shutil.rmtree(copy, ignore_errors=True)
    os.makedirs(copy)
    for name in os.listdir(prefix):
        source, target = os.path.join(prefix, name), os.path.join(copy, name)
        if name == "wineserver":
            continue  # the first prefix's server's, not this one's
        if name == "drive_c":
            os.mkdir(target)
            for inner in os.listdir(source):
                if inner == "windows":
                    subprocess.run(["cp", "-al", os.path.join(source, inner), target], check=True)
                else:
                    shutil.copytree(os.path.join(source, inner), os.path.join(target, inner), symlinks=True)
        elif os.path.isdir(source) and not os.path.islink(source):
            shutil.copytree(source, target, symlinks=True)
        else:
            shutil.copy2(source, target, follow_symlinks=False)
    return copy


def wrapper(directory, exe, prefix, name):
    """A shell script `name` in directory that runs exe under Wine with the
    arguments it is given: for the tools that start a driver by its path."""
    path = os.path.join(directory, name)
    env = wine_env(prefix)
    names = ("WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
             "XDG_CACHE_HOME", "XDG_PICTURES_DIR")
    settings = " ".join("%s='%s'" % (n, env[n]) for n in names)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n%s exec '%s' '%s' \"$@\"\n" % (settings, WINE, exe))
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
