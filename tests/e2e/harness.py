"""Drives Quorvane.exe under Wine from outside: processes, window lists (xdotool and a
small Win32 probe), the files it writes in the prefix's %APPDATA%, exit codes and
screenshots. Used by the end-to-end test scripts beside this file."""
import json
import os
import select
import shutil
import subprocess
import sys
import time

BIN = os.environ["QUORVANE_BIN_DIR"]          # build/windows/bin
ARTIFACTS = os.environ["QUORVANE_ARTIFACTS"]  # screenshots and figures are kept here
EXE = os.path.join(BIN, "Quorvane.exe")
PROBE = os.path.join(BIN, "WindowProbeWin32.exe")
os.makedirs(ARTIFACTS, exist_ok=True)

_appdata = None


def start_virtual_screen(width, height, timeout=30.0):
    """Starts an Xvfb of its own on a display number that the server itself finds free
    (-displayfd), never one that another server (another checkout's, a user's) holds.
    Returns (process, ":N")."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    try:
        # The number comes once the server listens; an end of file means it failed.
        while not number.endswith(b"\n") and select.select([read_end], [], [], timeout)[0]:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
    finally:
        os.close(read_end)
    if not number.strip().isdigit():
        xvfb.kill()
        raise RuntimeError(f"Xvfb {width}x{height} did not start")
    return xvfb, ":" + number.strip().decode()


def wine(*args, timeout=60, check=False):
    out = subprocess.run(["wine", *args], capture_output=True, text=True, timeout=timeout)
    if check and out.returncode != 0:
        raise AssertionError(f"wine {args} exited {out.returncode}: {out.stderr[-400:]}")
    return out


def appdata_dir():
    """The Unix path of the prefix's %APPDATA%\\Quorvane."""
    global _appdata
    if _appdata is None:
        win = wine("cmd", "/c", "echo %APPDATA%").stdout.strip().splitlines()[-1].strip()
        unix = subprocess.run(["winepath", "-u", win], capture_output=True, text=True).stdout.strip()
        _appdata = os.path.join(unix, "Quorvane")
    return _appdata


def reset_files(config=None, profiles=None):
    """Starts from an empty program folder, optionally with the given documents."""
    folder = appdata_dir()
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder, exist_ok=True)
    if config is not None:
        with open(os.path.join(folder, "config.json"), "w") as f:
            json.dump(config, f)
    if profiles is not None:
        with open(os.path.join(folder, "profiles.json"), "w") as f:
            json.dump(profiles, f)


def read_json(name):
    path = os.path.join(appdata_dir(), name)
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return json.loads(f.read().decode("utf-8"))


def wait_for(predicate, timeout=30.0, interval=0.25, what="condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    raise AssertionError(f"timed out after {timeout:.0f} s waiting for {what}")


def probe(command="info", *args):
    """The window as Win32 sees it: dict with found, visible, iconic, width, height, x, y,
    client_w, client_h, screen_w, screen_h (and what a command prints, such as query)."""
    try:
        out = wine(PROBE, command, *[str(a) for a in args]).stdout.strip().splitlines()
    except subprocess.TimeoutExpired:
        return {"found": 0}
    line = out[-1] if out else "found=0"
    info = {}
    for part in line.split(" "):
        if "=" in part:
            k, v = part.split("=", 1)
            info[k] = int(v) if v.lstrip("-").isdigit() else v
    return info


def x_windows():
    """Mapped X windows titled Quorvane (the window list a user's desktop would show)."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Quorvane$"],
                         capture_output=True, text=True)
    return [w for w in out.stdout.split() if w]


def screenshot(name):
    """Keeps a picture of the Quorvane window (the whole screen when it is not found)."""
    path = os.path.join(ARTIFACTS, name + ".png")
    wins = x_windows()
    if wins:
        subprocess.run(["import", "-window", wins[0], path], capture_output=True)
    else:
        subprocess.run(["import", "-window", "root", path], capture_output=True)
    return path


def wait_until_drawn(timeout=30.0):
    """Waits until the Quorvane window shows a drawn frame: a mapped window is first filled
    with one colour, and a picture taken then shows nothing of the interface. Returns the
    number of colours in the window's picture."""
    path = os.path.join(ARTIFACTS, ".drawn-check.png")

    def colours():
        wins = x_windows()
        if not wins:
            return 0
        subprocess.run(["import", "-window", wins[0], path], capture_output=True)
        out = subprocess.run(["identify", "-format", "%k", path], capture_output=True, text=True)
        count = int(out.stdout.strip() or 0)
        return count if count > 16 else 0

    try:
        return wait_for(colours, timeout=timeout, interval=0.2, what="the first drawn frame")
    finally:
        if os.path.exists(path):
            os.remove(path)


class Quorvane:
    """One run of Quorvane.exe; always ended by stop() or the context manager."""

    def __init__(self, *args, exe=None, log=None, env=None):
        """log: a file that takes Wine's debug output (never a pipe: Wine's own processes
        would keep it open); env: extra environment variables."""
        self.log = open(log, "w") if log else None
        self.proc = subprocess.Popen(["wine", exe or EXE, *args], stdout=subprocess.DEVNULL,
                                     stderr=self.log or subprocess.DEVNULL,
                                     env=dict(os.environ, **(env or {})))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def alive(self):
        return self.proc.poll() is None

    def wait_exit(self, timeout=30):
        return self.proc.wait(timeout=timeout)

    def stop(self):
        if self.alive():
            # A window close with hide-to-tray off ends it cleanly; else kill it.
            subprocess.run(["wine", "taskkill", "/im", "Quorvane.exe", "/f"], capture_output=True)
            try:
                self.proc.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.log:
            self.log.close()
            self.log = None


def kill_leftovers():
    subprocess.run(["wine", "taskkill", "/im", "Quorvane.exe", "/f"], capture_output=True)


def run_tests(tests, finish=None):
    """Runs each (name, function) in order; prints a line per test; exit code 1 on failure.
    finish runs after the last test, whatever happened."""
    # The first Wine process of a run may start the server and update the prefix: do that
    # before anything is timed.
    wine("cmd", "/c", "exit", timeout=300)
    failed = 0
    for name, fn in tests:
        kill_leftovers()
        start = time.monotonic()
        try:
            fn()
            print(f"[ OK ] {name} ({time.monotonic() - start:.1f} s)", flush=True)
        except Exception as e:  # noqa: BLE001 - every failure is reported, the run goes on
            failed += 1
            print(f"[FAIL] {name}: {e}", flush=True)
    kill_leftovers()
    if finish:
        finish()
    print(f"{len(tests) - failed}/{len(tests)} passed", flush=True)
    sys.exit(1 if failed else 0)
