"""A headless Chromium driven over the DevTools protocol, at a phone's size, for the page's tests
and benchmarks. Uses Debian's chromium and python3-websocket; nothing is downloaded."""
import base64
import itertools
import json
import os
import shutil
import subprocess
import tempfile
import time
import urllib.request

import websocket

PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True}


class Tab:
    """One page of the browser over its own DevTools connection, at a phone's size."""

    def __init__(self, target):
        self.target_id = target["id"]
        self.ws = websocket.create_connection(target["webSocketDebuggerUrl"], timeout=60)
        self.ids = itertools.count(1)
        self.console = []
        self.send("Runtime.enable")
        self.send("Page.enable")
        self.send("Emulation.setDeviceMetricsOverride", **PHONE)
        self.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def post(self, method, **params):
        """Sends a command without waiting for its answer; returns its id for wait()."""
        message_id = next(self.ids)
        self.ws.send(json.dumps({"id": message_id, "method": method, "params": params}))
        return message_id

    def send(self, method, **params):
        return self.wait(self.post(method, **params), method)

    def wait(self, message_id, method=""):
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == message_id:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            self._event(message)

    def _event(self, message):
        if message.get("method") == "Runtime.consoleAPICalled":
            args = message["params"]["args"]
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in args)
            self.console.append((message["params"]["type"], text))
        elif message.get("method") == "Runtime.exceptionThrown":
            details = message["params"]["exceptionDetails"]
            self.console.append(("exception", details.get("exception", {}).get(
                "description", details.get("text", ""))))

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("page: " + json.dumps(result["exceptionDetails"])[:400])
        return result["result"].get("value")

    def navigate(self, url):
        # The page being left is marked, so nothing read from it passes for the next one's.
        self.evaluate("window.skypawLeft = true")
        self.send("Page.navigate", url=url)

    def wait_for(self, expression, timeout, what):
        """Polls the page until the expression is truthy; returns its value."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                value = self.evaluate(expression)
            except RuntimeError:
                value = None
            if value:
                return value
            time.sleep(0.1)
        raise AssertionError("timed out after %ss waiting for %s" % (timeout, what))

    def wait_state(self, test, timeout, what):
        """Polls the page's state until test(state) holds; returns that state."""
        deadline = time.time() + timeout
        last = None
        while time.time() < deadline:
            last = self.state()
            if last and test(last):
                return last
            time.sleep(0.1)
        raise AssertionError("timed out after %ss waiting for %s; last state %s"
                             % (timeout, what, last))

    def state(self):
        """The page's own account of itself (see app/web/PageState.h), or None before it runs."""
        text = self.evaluate(
            "!window.skypawLeft && typeof Module !== 'undefined' && Module.calledRun && "
            "Module._skypaw_web_state ? "
            "UTF8ToString(Module._skypaw_web_state()) : ''")
        return json.loads(text) if text else None

    def touch_drag(self, start, end, steps=30):
        """One finger down at start, moved to end, lifted. Each move waits for the page's next
        animation frame, so the finger moves at every frame, as a real one does, however slowly
        the page draws on a busy machine."""
        def point(p):
            return [{"x": p[0], "y": p[1], "id": 1}]
        self.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=point(start))
        for i in range(1, steps + 1):
            p = (start[0] + (end[0] - start[0]) * i / steps,
                 start[1] + (end[1] - start[1]) * i / steps)
            self.send("Input.dispatchTouchEvent", type="touchMove", touchPoints=point(p))
            self.evaluate("new Promise(r => requestAnimationFrame(() => r(1)))")
        self.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def tap(self, at):
        self.send("Input.dispatchTouchEvent", type="touchStart",
                  touchPoints=[{"x": at[0], "y": at[1], "id": 1}])
        time.sleep(0.05)
        self.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def screenshot(self, path=None, clip=None):
        """The page as PNG, or the part in clip (x, y, width, height in CSS pixels); written to
        path when given, else returned."""
        params = {"format": "png"}
        if clip:
            params["clip"] = dict(zip(("x", "y", "width", "height"), clip), scale=1)
        data = base64.b64decode(self.send("Page.captureScreenshot", **params)["data"])
        if path is None:
            return data
        with open(path, "wb") as f:
            f.write(data)

    def errors(self):
        return [text for kind, text in self.console if kind in ("error", "exception")]


class Chromium(Tab):
    """A headless Chromium of its own, attached to its first tab."""

    def __init__(self, profile=None, chromium="/usr/bin/chromium"):
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="skypaw-chromium-")
        flags = ["--headless", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                 "--remote-debugging-port=0", "--user-data-dir=" + self.profile,
                 "--no-first-run", "--no-default-browser-check", "--disable-extensions",
                 "--window-size=%d,%d" % (PHONE["width"], PHONE["height"]), "about:blank"]
        # Chromium's sandbox cannot start as root; anyone else keeps it.
        if os.geteuid() == 0:
            flags.insert(0, "--no-sandbox")
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        if os.path.exists(port_file):
            os.remove(port_file)
        self.process = subprocess.Popen([chromium] + flags, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        deadline = time.time() + 30
        def port_written():
            if not os.path.exists(port_file):
                return False
            with open(port_file) as f:
                return bool(f.read().strip())
        while not port_written():
            if time.time() > deadline or self.process.poll() is not None:
                self.close()
                raise RuntimeError("chromium did not start")
            time.sleep(0.05)
        with open(port_file) as f:
            self.port = int(f.read().split()[0])
        pages = []
        while not pages:
            pages = [t for t in self._targets() if t["type"] == "page"]
            if not pages:
                time.sleep(0.05)
        Tab.__init__(self, pages[0])

    def _targets(self, path="/json", method="GET"):
        request = urllib.request.Request("http://127.0.0.1:%d%s" % (self.port, path), method=method)
        with urllib.request.urlopen(request) as r:
            return json.load(r)

    def open_tab(self, url, hooks=None):
        """Another tab of this browser (the same profile and origin storage) at url; hooks, when
        given, run in its pages before their own scripts."""
        if hooks is None:
            return Tab(self._targets("/json/new?" + url, "PUT"))
        tab = Tab(self._targets("/json/new?about:blank", "PUT"))
        tab.send("Page.addScriptToEvaluateOnNewDocument", source=hooks)
        tab.navigate(url)
        return tab

    def close_tab(self, tab):
        """Closes a tab as its user would: the page goes, with whatever it holds."""
        tab.ws.close()
        urllib.request.urlopen(urllib.request.Request(
            "http://127.0.0.1:%d/json/close/%s" % (self.port, tab.target_id))).close()

    def kill(self):
        """Ends the browser process at once, as a phone ends a browser in the background: what
        it had not written to its profile is gone. The profile stays for another browser."""
        self.own_profile = False
        try:
            self.ws.close()
        except Exception:
            pass
        self.process.kill()
        self.process.wait()

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
