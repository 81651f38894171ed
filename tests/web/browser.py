"""A small DevTools-protocol client for the web tests: a private static
server for the page and a headless Chromium driven over its WebSocket.

Needs Debian's chromium and python3-websocket (the `websocket` module)."""

import base64
import functools
import http.server
import json
import os
import shutil
import socketserver
import subprocess
import tempfile
import threading
import time
import urllib.request


class Unavailable(Exception):
    """What the tests need is not installed here."""


def find_chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    raise Unavailable("chromium is not installed")


def import_websocket():
    try:
        import websocket  # python3-websocket
    except ImportError as e:
        raise Unavailable("python3-websocket is not installed (%s)" % e)
    return websocket


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def end_headers(self):
        # Every run fetches the page's files afresh.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()


class Server:
    """Python's standard static server on a free port of 127.0.0.1."""

    def __init__(self, root):
        handler = functools.partial(QuietHandler, directory=root)
        socketserver.TCPServer.allow_reuse_address = True
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path=""):
        return "http://127.0.0.1:%d/%s" % (self.port, path)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Browser:
    """One headless Chromium with one page."""

    def __init__(self, width=1000, height=800):
        websocket = import_websocket()
        exe = find_chromium()
        self.profile = tempfile.mkdtemp(prefix="vornix-chromium-")
        args = [exe, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + self.profile, "--remote-debugging-port=0",
                "--window-size=%d,%d" % (width, height), "about:blank"]
        # Chromium's sandbox refuses to run as root.
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        # Its own home as well: the browser keeps caches and keys there.
        env = dict(os.environ, HOME=self.profile, XDG_CONFIG_HOME=os.path.join(self.profile, "config"),
                   XDG_DATA_HOME=os.path.join(self.profile, "share"), XDG_CACHE_HOME=os.path.join(self.profile, "cache"))
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.time() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if self.proc.poll() is not None or time.time() > deadline:
                err = self.proc.stderr.read().decode(errors="replace")[-2000:] if self.proc.poll() is not None else ""
                self.close()
                raise Unavailable("chromium did not start: " + err)
            time.sleep(0.05)
        port = int(open(port_file).read().split()[0])
        pages = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port))
        page = [p for p in pages if p.get("type") == "page"][0]
        self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=60,
                                              suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.send("Page.enable")
        self.send("Runtime.enable")
        # A headless page never has the window focus by itself.
        self.send("Emulation.setFocusEmulationEnabled", {"enabled": True})

    def close(self):
        try:
            if getattr(self, "ws", None):
                self.ws.close()
        except Exception:
            pass
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def send(self, method, params=None):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({"id": my_id, "method": method, "params": params or {}}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("id") == my_id:
                if "error" in msg:
                    raise RuntimeError("%s: %s" % (method, msg["error"]))
                return msg.get("result", {})
            if "method" in msg:
                self.events.append(msg)

    def evaluate(self, expression):
        r = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                           "awaitPromise": True})
        if "exceptionDetails" in r:
            raise RuntimeError("page: %s" % r["exceptionDetails"].get("exception", {}).get(
                "description", r["exceptionDetails"]))
        return r.get("result", {}).get("value")

    def open(self, url):
        self.send("Page.navigate", {"url": url})

    def reload(self):
        self.send("Page.reload", {"ignoreCache": True})

    def wait_for(self, expression, timeout=30, what=None):
        deadline = time.time() + timeout
        while True:
            try:
                value = self.evaluate(expression)
            except RuntimeError:
                value = None
            if value:
                return value
            if time.time() > deadline:
                raise TimeoutError("timed out waiting for %s" % (what or expression))
            time.sleep(0.05)

    def screenshot(self, path):
        r = self.send("Page.captureScreenshot", {"format": "png"})
        with open(path, "wb") as f:
            f.write(base64.b64decode(r["data"]))

    def console_messages(self):
        out = []
        for e in self.events:
            if e["method"] == "Runtime.consoleAPICalled":
                out.append(" ".join(str(a.get("value", a.get("description", ""))) for a in e["params"]["args"]))
            elif e["method"] == "Runtime.exceptionThrown":
                out.append("exception: " + json.dumps(e["params"]["exceptionDetails"])[:500])
        return out

    # Real input --------------------------------------------------------------

    KEYS = {
        # code: (key, Windows virtual key code)
        "Enter": ("Enter", 13), "Escape": ("Escape", 27), "Space": (" ", 32), "Backspace": ("Backspace", 8),
        "ArrowLeft": ("ArrowLeft", 37), "ArrowUp": ("ArrowUp", 38), "ArrowRight": ("ArrowRight", 39),
        "ArrowDown": ("ArrowDown", 40), "Tab": ("Tab", 9), "F11": ("F11", 122), "F12": ("F12", 123),
    }

    def key_event(self, kind, code):
        if code in self.KEYS:
            key, vk = self.KEYS[code]
        elif code.startswith("Key"):
            key, vk = code[3:].lower(), ord(code[3:])
        elif code.startswith("Digit"):
            key, vk = code[5:], ord(code[5:])
        else:
            raise ValueError(code)
        params = {"type": kind, "code": code, "key": key, "windowsVirtualKeyCode": vk,
                  "nativeVirtualKeyCode": vk}
        if kind == "keyDown" and (len(key) == 1 or code == "Enter"):
            params["text"] = "\r" if code == "Enter" else key
        self.send("Input.dispatchKeyEvent", params)

    def press(self, code, hold=0.1, after=0.1):
        """A key held as a person holds it, then released."""
        self.key_event("keyDown", code)
        time.sleep(hold)
        self.key_event("keyUp", code)
        time.sleep(after)

    # Devices --------------------------------------------------------------

    def emulate(self, width, height, scale=1.0, touch=False):
        """A screen of width x height CSS pixels at `scale` device pixels
        each; with touch, a touch screen (pointer: coarse, touch points).
        Takes effect for the next page loaded."""
        self.send("Emulation.setDeviceMetricsOverride", {"width": width, "height": height,
                                                         "deviceScaleFactor": scale, "mobile": touch})
        self.send("Emulation.setTouchEmulationEnabled", {"enabled": touch, "maxTouchPoints": 5 if touch else 1})

    def touch(self, points, kind):
        self.send("Input.dispatchTouchEvent", {"type": kind, "touchPoints": [{"x": x, "y": y} for x, y in points]})

    def tap(self, x, y, after=0.3):
        """A finger put down and lifted at one point (CSS pixels)."""
        self.touch([(x, y)], "touchStart")
        time.sleep(0.06)
        self.touch([], "touchEnd")
        time.sleep(after)

    def swipe(self, x0, y0, x1, y1, steps=6, after=0.1):
        """A finger drawn from one point to another in about 100 ms."""
        self.touch([(x0, y0)], "touchStart")
        for i in range(1, steps + 1):
            time.sleep(0.016)
            self.touch([(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)], "touchMove")
        self.touch([], "touchEnd")
        time.sleep(after)

    def rect(self, selector):
        """An element's box on the page (CSS pixels), or None."""
        return self.evaluate("(function(){var e=document.querySelector(%s);if(!e)return null;"
                             "var r=e.getBoundingClientRect();return {x:r.x,y:r.y,w:r.width,h:r.height};})()"
                             % json.dumps(selector))

    def drain(self):
        """The protocol's events that came since the last call."""
        self.evaluate("0")
        start = getattr(self, "drained", 0)
        self.drained = len(self.events)
        return self.events[start:]
