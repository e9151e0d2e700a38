"""Quorvane.exe under Wine talking to a local server: the copy in bin/local is built with its
web site, API host and analytics host at http://127.0.0.1:<QUORVANE_LOCAL_PORT>. It must send
"app_start" at start-up, show an available update after a manual check, and deliver the
feedback form typed into its dialog."""
import json
import os
import re
import subprocess
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from harness import (ARTIFACTS, BIN, Quorvane, probe, reset_files, run_tests, screenshot, wait_for,
                     x_windows)

PORT = int(os.environ.get("QUORVANE_LOCAL_PORT", "18765"))
LOCAL_EXE = os.path.join(BIN, "local", "Quorvane.exe")
NEWER = "9.4.0"
DOWNLOAD = "https://example.com/Quorvane-9.4.0.zip"
GREEN = (0x00, 0xE0, 0xA4)  # the Download button's colour

# Client pixels (920 x 640 client area). The sidebar's 48-pixel items start 20 pixels under
# the 50-pixel top bar, 8 pixels apart. The Settings page starts at (164, 64), right of the
# 148-pixel sidebar; its cards hold 29-pixel rows.
SETTINGS_ITEM = (74, 50 + 20 + 4 * (48 + 8) + 24)
CHECK_BUTTON = (252, 407)
DOWNLOAD_PIXEL = (342, 399)  # inside the Download button, left of its label
SEND_FEEDBACK_BUTTON = (252, 610)
# The feedback dialog, 440 wide, centred on the client area.
FB_BUG = (272, 226)
FB_MESSAGE = (460, 333)
FB_CONTACT = (460, 439)
FB_SEND = (311, 492)


class Recorder(BaseHTTPRequestHandler):
    """Records every request; serves the manifest, accepts events and feedback."""
    requests = []
    lock = threading.Lock()

    def _record(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        with Recorder.lock:
            Recorder.requests.append({"method": self.command, "path": self.path,
                                      "agent": self.headers.get("User-Agent", ""),
                                      "type": self.headers.get("Content-Type", ""),
                                      "body": body.decode("utf-8", "replace")})

    def _reply(self, status, body=b""):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        if body:
            self.send_header("Content-Type", "application/json")
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):  # noqa: N802 - the handler's API
        self._record()
        if self.path == "/quorvane/version.json":
            manifest = {"version": NEWER, "downloadUrl": DOWNLOAD, "releaseNotes": "Local test release"}
            self._reply(200, json.dumps(manifest).encode())
        else:
            self._reply(404)

    def do_POST(self):  # noqa: N802
        self._record()
        if self.path == "/feedback":
            self._reply(201, b"{}")
        elif self.path == "/telemetry" or self.path.startswith("/mp/collect?"):
            self._reply(204)
        else:
            self._reply(404)

    def log_message(self, *args):
        pass


def requests(path_prefix=None):
    with Recorder.lock:
        found = list(Recorder.requests)
    return [r for r in found if path_prefix is None or r["path"].startswith(path_prefix)]


def clear_requests():
    with Recorder.lock:
        Recorder.requests.clear()


class LocalQuorvane(Quorvane):
    """Quorvane.exe built against the local server (same image name: the harness's clean-up
    ends it too)."""

    def __init__(self, *args):
        super().__init__(*args, exe=LOCAL_EXE)


def click(window, point):
    subprocess.run(["xdotool", "mousemove", "--window", window, str(point[0]), str(point[1]), "click", "1"],
                   check=True, capture_output=True)
    time.sleep(0.3)  # a few frames


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "40", text], check=True, capture_output=True)
    time.sleep(0.3)


def pixel(window, point):
    """The colour at a client point of the window, read from the screen."""
    out = subprocess.run(["import", "-window", window, "-crop", f"1x1+{point[0]}+{point[1]}", "-depth", "8",
                          "txt:-"], capture_output=True, text=True).stdout
    m = re.search(r"#([0-9A-Fa-f]{6})", out)
    if not m:
        return None
    v = int(m.group(1), 16)
    return (v >> 16) & 255, (v >> 8) & 255, v & 255


def near(colour, expected, tolerance=12):
    return colour is not None and all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def fresh_start(config):
    reset_files(config=dict(config, lastResolutionMs=0.0))
    clear_requests()


def visible_window():
    wait_for(lambda: probe().get("visible") == 1, what="visible window")
    window = wait_for(x_windows, what="the window in the X window list")[0]
    time.sleep(1)  # first frames drawn
    return window


def app_start_is_sent_with_the_startup_check():
    fresh_start({"telemetry_enabled": True, "checkUpdatesOnStartup": True, "ui_startMinimized": False})
    with LocalQuorvane() as q:
        vendor = wait_for(lambda: requests("/telemetry"), what="the vendor's app_start event")
        analytics = wait_for(lambda: requests("/mp/collect"), what="the analytics app_start event")
        wait_for(lambda: requests("/quorvane/version.json"), what="the start-up update check")

        body = json.loads(vendor[0]["body"])
        assert body["event"] == "app_start", body
        assert body["params"] == {"app_version": "1.1.0", "start_minimized": False}, body
        assert body["app"] == "quorvane" and body["appVersion"] == "1.1.0", body
        assert re.fullmatch(r"Windows 10\.0\.\d+ \(x64\)", body["os"]), body["os"]
        assert vendor[0]["body"].startswith('{"anonId":'), vendor[0]["body"]
        assert vendor[0]["type"] == "application/json" and vendor[0]["agent"] == "Quorvane/1.0", vendor[0]
        assert analytics[0]["path"] == "/mp/collect?measurement_id=G-Q4M7TZ2WHN&api_secret=Kd7wQpR2xNf5-ZtLm8YcVa"
        ga = json.loads(analytics[0]["body"])
        assert ga["client_id"] == body["anonId"], ga
        assert ga["events"] == [{"name": "app_start", "params": body["params"]}], ga
        # The silent check found the newer version: its event follows.
        wait_for(lambda: any(json.loads(r["body"])["event"] == "update_available" for r in requests("/telemetry")),
                 what="update_available after the silent check")
        assert q.alive()


def manual_check_offers_the_update():
    fresh_start({"telemetry_enabled": False, "checkUpdatesOnStartup": False})
    with LocalQuorvane() as q:
        window = visible_window()
        click(window, SETTINGS_ITEM)
        time.sleep(1)
        assert requests() == [], "nothing is sent with statistics and the start-up check off"
        assert not near(pixel(window, DOWNLOAD_PIXEL), GREEN), "no Download button before a check"

        click(window, CHECK_BUTTON)
        wait_for(lambda: requests("/quorvane/version.json"), what="the manifest request")
        wait_for(lambda: near(pixel(window, DOWNLOAD_PIXEL), GREEN), timeout=15,
                 what="the green Download button")
        subprocess.run(["xdotool", "mousemove", "--window", window, "600", "200"], capture_output=True)
        time.sleep(0.5)
        screenshot("page-settings-update")
        get = requests("/quorvane/version.json")[0]
        assert get["method"] == "GET" and get["agent"] == "Quorvane/1.0", get
        assert [r for r in requests() if r["method"] == "POST"] == [], "no usage events while switched off"
        assert q.alive()


def feedback_form_is_delivered():
    fresh_start({"telemetry_enabled": False, "checkUpdatesOnStartup": False})
    message = "Timer stays at 1 ms after sleep"
    contact = "tester@example.com"
    with LocalQuorvane() as q:
        window = visible_window()
        click(window, SETTINGS_ITEM)
        click(window, SEND_FEEDBACK_BUTTON)
        time.sleep(0.5)
        click(window, FB_BUG)
        click(window, FB_MESSAGE)
        type_text(message)
        click(window, FB_CONTACT)
        type_text(contact)
        time.sleep(3)  # the window takes the typed keys a frame at a time
        screenshot("feedback-dialog")
        click(window, FB_SEND)
        posted = wait_for(lambda: requests("/feedback"), what="the feedback POST")
        assert posted[0]["method"] == "POST" and posted[0]["type"] == "application/json", posted[0]
        body = json.loads(posted[0]["body"])
        assert body["message"] == message, body
        assert body["contact"] == contact, body
        assert body["kind"] == "bug", body
        assert body["app"] == "quorvane" and body["appVersion"] == "1.1.0", body
        assert re.fullmatch(r"Windows 10\.0\.\d+ \(x64\)", body["os"]), body["os"]
        assert posted[0]["body"].startswith('{"anonId":') and posted[0]["body"].endswith('}'), posted[0]["body"]
        time.sleep(1)
        screenshot("feedback-dialog-sent")
        assert len(requests("/feedback")) == 1
        assert q.alive()


if __name__ == "__main__":
    assert os.path.exists(LOCAL_EXE), LOCAL_EXE
    os.makedirs(ARTIFACTS, exist_ok=True)
    ThreadingHTTPServer.allow_reuse_address = True
    server = ThreadingHTTPServer(("127.0.0.1", PORT), Recorder)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    tests = [
        ("app_start and the start-up check reach the local server", app_start_is_sent_with_the_startup_check),
        ("a manual check offers the newer version", manual_check_offers_the_update),
        ("the feedback dialog delivers the typed form", feedback_form_is_delivered),
    ]
    # Optional arguments pick tests by a word of their names (for development).
    picked = [t for t in tests if not sys.argv[1:] or any(word in t[0] for word in sys.argv[1:])]
    run_tests(picked)
