"""Times the end of a program under Wine after a window close: the window probe posts
WM_CLOSE and prints when (system clock), and a thread notes when the Wine process of the
program has ended on the same clock. Used by test_exit.py and perf_exit.py."""
import os
import re
import subprocess
import threading
import time

from harness import PROBE, wine


class Program:
    """One run of a Windows program, its end time noted the moment its process ends."""

    def __init__(self, exe, *args, env=None):
        """env: extra environment variables."""
        self.proc = subprocess.Popen(["wine", exe, *args], stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, env=dict(os.environ, **(env or {})))
        self.ended_at = None
        self._done = threading.Event()
        threading.Thread(target=self._wait, daemon=True).start()

    def _wait(self):
        self.proc.wait()
        self.ended_at = time.time()
        self._done.set()

    def alive(self):
        return not self._done.is_set()

    def wait_end(self, timeout):
        """True once the process has ended within timeout seconds."""
        return self._done.wait(timeout)

    def kill(self):
        if self.alive():
            self.proc.kill()
            self._done.wait(30)


def post_quit(window_class="QuorvaneWnd"):
    """Posts WM_CLOSE to the window of that class; returns when it was posted (time.time())."""
    out = wine(PROBE, "quit", window_class).stdout
    m = re.search(r"posted=([0-9.]+)", out)
    if not m:
        raise AssertionError(f"no {window_class} window to close: {out!r}")
    return float(m.group(1))


def timed_quit(program, window_class="QuorvaneWnd", timeout=60):
    """Closes the program's window; the seconds from the close to the end of its process."""
    posted = post_quit(window_class)
    if not program.wait_end(timeout):
        program.kill()
        raise AssertionError(f"still running {timeout} s after the close")
    return program.ended_at - posted
