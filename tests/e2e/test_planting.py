"""DLL planting: a copy of Quorvane.exe in a downloads folder, beside DLLs named after the
system DLLs it uses that are not on Windows' list of known DLLs. Wine is told to prefer a
DLL beside the program to its own, as Windows does. Each planted DLL leaves a marker file
when loaded. After a start, drawn frames and HTTP requests, no marker may exist.

version.dll is left out: Wine's own user32 imports it, so Wine's loader binds it from the
program's folder while the process starts, before any of the program's code runs (Wine
does not read a load configuration's dependent-load flags either). Windows' user32 has no
such import.

A control program in the same folder loads the same names the unsafe way and must leave
every marker: without it, an empty folder of markers would prove nothing."""
import os
import shutil
import subprocess
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from harness import ARTIFACTS, BIN, Quorvane, reset_files, run_tests, wait_for, wait_until_drawn

PORT = int(os.environ.get("QUORVANE_LOCAL_PORT", "18765"))
PLANTED = ["winhttp.dll", "dwmapi.dll", "d3d11.dll", "dxgi.dll", "d3dcompiler_47.dll"]
DOWNLOADS = os.path.join(ARTIFACTS, "planted-downloads")
PREFER_BESIDE = ",".join(os.path.splitext(name)[0] for name in PLANTED) + "=n,b"


class Server(BaseHTTPRequestHandler):
    """Answers every request with an empty success and counts them."""
    count = 0

    def _answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.rfile.read(length)
        Server.count += 1
        self.send_response(204)
        self.send_header("Content-Length", "0")
        self.end_headers()

    do_GET = do_POST = _answer  # noqa: N815 - the handler's API

    def log_message(self, *args):
        pass


def environment():
    overrides = os.environ.get("WINEDLLOVERRIDES", "")
    return {"WINEDLLOVERRIDES": (overrides + ";" if overrides else "") + PREFER_BESIDE}


def plant(program):
    shutil.rmtree(DOWNLOADS, ignore_errors=True)
    os.makedirs(DOWNLOADS)
    shutil.copy(program, DOWNLOADS)
    for name in PLANTED:
        shutil.copy(os.path.join(BIN, "planted", "marker.dll"), os.path.join(DOWNLOADS, name))
    return os.path.join(DOWNLOADS, os.path.basename(program))


def markers():
    return sorted(f[: -len(".loaded")] for f in os.listdir(DOWNLOADS) if f.endswith(".loaded"))


def the_control_loads_every_planted_dll():
    control = plant(os.path.join(BIN, "planted", "PlantedControl.exe"))
    result = subprocess.run(["wine", control, *PLANTED], env=dict(os.environ, **environment()),
                            capture_output=True, timeout=120)
    assert result.returncode == 0, f"the control could not load the names (exit {result.returncode})"
    assert markers() == sorted(PLANTED), f"markers left by the control: {markers()}"


def quorvane_loads_none_of_them():
    exe = plant(os.path.join(BIN, "local", "Quorvane.exe"))
    reset_files(config={"telemetry_enabled": True, "checkUpdatesOnStartup": True, "ui_startMinimized": False,
                        "lastResolutionMs": 0.0})
    Server.count = 0
    with Quorvane(exe=exe, env=environment()):
        wait_until_drawn()
        wait_for(lambda: Server.count >= 1, what="an HTTP request to the local server")
        wait_for(lambda: Server.count >= 2, timeout=10, what="the start-up check as well")
    assert markers() == [], f"planted DLLs loaded by Quorvane: {markers()}"


if __name__ == "__main__":
    ThreadingHTTPServer.allow_reuse_address = True
    server = ThreadingHTTPServer(("127.0.0.1", PORT), Server)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    run_tests([
        ("the control loads every planted DLL", the_control_loads_every_planted_dll),
        ("Quorvane loads none of them", quorvane_loads_none_of_them),
    ])
