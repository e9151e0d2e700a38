"""Quorvane.exe under Wine leaves at once when asked, whatever is still in flight: a window
close that quits ends the process within two seconds while the update check (and the
start-up usage events) wait on a server that never answers, or while the elevated
registry change waits for its consent prompt; and a copy started right after the close
opens its own window. Each exit time is printed and kept in exit-times.txt."""
import os
import shutil
import socket
import subprocess
import threading
import time

from exit_timing import Program, post_quit
from harness import ARTIFACTS, BIN, EXE, probe, reset_files, run_tests, wait_for, wine, x_windows

PORT = int(os.environ.get("QUORVANE_LOCAL_PORT", "18765"))
LOCAL_EXE = os.path.join(BIN, "local", "Quorvane.exe")
LIMIT_S = 2.0
KERNEL_KEY = r"HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\kernel"
# Client pixels at 96 DPI: the Benchmark item of the sidebar, the Effect Check tab, and the
# system card's "Undo system-wide requests" button (shown while the value is set).
BENCHMARK_ITEM = (74, 50 + 20 + 3 * 56 + 24)
EFFECT_TAB = (322, 78)
UNDO_BUTTON = (287, 291)

measured = []


class SilentServer:
    """Accepts connections on 127.0.0.1:PORT, reads what arrives and never answers; the
    connections stay open until close()."""

    def __init__(self):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", PORT))
        self.listener.listen(64)
        self.listener.settimeout(0.2)
        self.lock = threading.Lock()
        self.received = []  # request lines
        self.held = []
        self.stopping = False
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        while not self.stopping:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                continue
            conn.settimeout(5)
            try:
                data = conn.recv(65536)
            except OSError:
                data = b""
            with self.lock:
                self.held.append(conn)
                self.received.append(data.split(b"\r\n", 1)[0].decode("latin-1"))

    def requests(self, prefix):
        with self.lock:
            return [line for line in self.received if line.startswith(prefix)]

    def close(self):
        self.stopping = True
        self.thread.join()
        for conn in self.held:
            conn.close()
        self.listener.close()


def quit_and_start_again(program, what, exe=EXE, env=None):
    """Closes the window, starts a new copy at once, and checks both: the first ended within
    LIMIT_S of the close, the second shows its window."""
    posted = post_quit()
    second = Program(exe, env=env)
    try:
        assert program.wait_end(30), f"{what}: still running 30 s after the close"
        seconds = program.ended_at - posted
        measured.append((what, seconds))
        print(f"    exit {what}: {seconds:.2f} s", flush=True)
        assert seconds < LIMIT_S, f"{what}: the process ended {seconds:.2f} s after the close"
        wait_for(lambda: probe().get("visible") == 1, timeout=60, what="the new copy's window")
        wait_for(x_windows, what="the new copy's window in the X window list")
        assert second.alive(), "the new copy left instead of opening its window"
    finally:
        if second.alive():
            post_quit()
            second.wait_end(30)
        second.kill()


def exit_while_the_update_check_waits_on_a_silent_server():
    reset_files(config={"telemetry_enabled": True, "checkUpdatesOnStartup": True, "ui_minimizeToTray": False,
                        "lastResolutionMs": 0.0})
    server = SilentServer()
    try:
        program = Program(LOCAL_EXE)
        wait_for(lambda: server.requests("GET /quorvane/version.json"), timeout=60, what="the manifest request")
        wait_for(lambda: server.requests("POST /telemetry"), timeout=30, what="the app_start event")
        wait_for(lambda: probe().get("visible") == 1, what="the window")
        time.sleep(1)  # frames drawn; the check and the events still wait for an answer
        quit_and_start_again(program, "with the update check and usage events in flight", exe=LOCAL_EXE)
    finally:
        server.close()


class StalledRegistryTool:
    """Makes the elevated change hang the way an unanswered consent prompt does: for the
    program under test only (WINEDLLOVERRIDES reg.exe=n in its environment, inherited by
    what it starts), system32\\reg.exe is a helper that just waits. Every other process
    keeps Wine's built-in reg.exe. The file is swapped back as soon as the helper runs."""

    def __init__(self):
        self.system32 = os.path.join(os.environ["WINEPREFIX"], "drive_c", "windows", "system32")
        self.original = os.path.join(self.system32, "reg.exe")
        self.backup = self.original + ".quorvane-test"
        self.env = {"WINEDLLOVERRIDES": os.environ.get("WINEDLLOVERRIDES", "") + ";reg.exe=n"}

    def __enter__(self):
        wine("reg", "add", KERNEL_KEY, "/v", "GlobalTimerResolutionRequests", "/t", "REG_DWORD", "/d", "1", "/f",
             check=True)
        if not os.path.exists(self.backup):
            os.replace(self.original, self.backup)
        stand_in = self.original + ".new"
        shutil.copy(os.path.join(BIN, "IdleChildWin32.exe"), stand_in)
        os.replace(stand_in, self.original)
        return self

    def restore_file(self):
        # A rename: the waiting helper keeps the file it was started from.
        if os.path.exists(self.backup):
            os.replace(self.backup, self.original)

    def helper_waits(self):
        out = subprocess.run(["pgrep", "-f", r"system32\\reg\.exe"], capture_output=True, text=True).stdout
        for pid in out.split():
            try:
                with open(f"/proc/{pid}/environ", "rb") as f:
                    if f"WINEPREFIX={os.environ['WINEPREFIX']}".encode() in f.read().split(b"\0"):
                        return True
            except OSError:
                pass
        return False

    def __exit__(self, *exc):
        self.restore_file()
        wine("taskkill", "/im", "reg.exe", "/f")
        wine("reg", "delete", KERNEL_KEY, "/v", "GlobalTimerResolutionRequests", "/f")


def click(window, point):
    subprocess.run(["xdotool", "mousemove", "--window", window, str(point[0]), str(point[1])], check=True,
                   capture_output=True)
    time.sleep(0.3)  # hovered for a few frames, as a hand would
    subprocess.run(["xdotool", "click", "1"], check=True, capture_output=True)
    time.sleep(0.5)


def exit_while_the_elevated_change_waits_for_consent():
    reset_files(config={"telemetry_enabled": False, "checkUpdatesOnStartup": False, "ui_minimizeToTray": False,
                        "lastResolutionMs": 0.0})
    with StalledRegistryTool() as tool:
        program = Program(EXE, env=tool.env)
        wait_for(lambda: probe().get("visible") == 1, timeout=60, what="the window")
        window = wait_for(x_windows, what="the window in the X window list")[0]
        time.sleep(1)
        click(window, BENCHMARK_ITEM)
        click(window, EFFECT_TAB)
        click(window, UNDO_BUTTON)
        wait_for(tool.helper_waits, timeout=30, what="the registry change waiting")
        tool.restore_file()
        time.sleep(1)
        assert tool.helper_waits(), "the registry change ended by itself"
        quit_and_start_again(program, "with the elevated change waiting for consent")


def write_figures():
    path = os.path.join(ARTIFACTS, "exit-times.txt")
    with open(path, "w") as f:
        for what, seconds in measured:
            f.write(f"{seconds:.3f} s  {what}\n")
    if measured:
        print(f"longest exit: {max(s for _, s in measured):.2f} s", flush=True)


if __name__ == "__main__":
    assert os.path.exists(LOCAL_EXE), LOCAL_EXE
    run_tests([
        ("exit with the update check waiting on a silent server", exit_while_the_update_check_waits_on_a_silent_server),
        ("exit with the elevated change waiting for consent", exit_while_the_elevated_change_waits_for_consent),
    ], finish=write_figures)
