"""Quorvane.exe under Wine when the notification area refuses its icon, as Explorer does
while it is busy early in a logon: a helper puts a window of the taskbar's class in front
of Wine's own that refuses every icon for a while (TrayRefuserWin32). A hidden start then
runs with neither window nor icon until the icon is taken."""
import os
import subprocess
import tempfile
import time

from harness import BIN, Quorvane, probe, reset_files, run_tests, wait_for

REFUSER = os.path.join(BIN, "TrayRefuserWin32.exe")
DEFAULTS = {"telemetry_enabled": False, "checkUpdatesOnStartup": False}


class Refuser:
    """The refusing notification area for `seconds`; counts the requests it refused."""

    def __init__(self, seconds):
        self.out = tempfile.NamedTemporaryFile(prefix="quorvane-refuser-", delete=False)
        self.proc = subprocess.Popen(["wine", REFUSER, str(seconds)], stdin=subprocess.DEVNULL,
                                     stdout=self.out, stderr=subprocess.DEVNULL)
        wait_for(lambda: "ready" in self.text(), timeout=60, what="the refusing notification area")

    def text(self):
        with open(self.out.name, errors="replace") as f:
            return f.read()

    def end(self):
        """Waits until it has left; the number of requests it refused."""
        self.proc.wait(timeout=120)
        refused = self.text().count("refused=")
        os.unlink(self.out.name)
        return refused


def icon_shown():
    return probe("trayicon").get("icon") == 1


def hidden_start_gains_the_icon_once_the_tray_takes_it():
    reset_files(config=DEFAULTS)
    refuser = Refuser(8)
    with Quorvane("--minimized") as q:
        wait_for(lambda: probe().get("found") == 1, what="the window created")
        started = time.monotonic()
        refused = refuser.end()
        # Tried at start-up and every 2 s after: 4 tries in the 8 s (one may be the probe's).
        assert refused >= 3, f"{refused} requests refused in 8 s"
        wait_for(icon_shown, timeout=10, interval=0.5, what="the icon added once the tray takes it")
        print(f"  {refused} requests refused; icon there {time.monotonic() - started:.1f} s after the window",
              flush=True)
        assert probe().get("visible") == 0, "the window came out although the icon was added within a minute"
        assert q.alive()


def hidden_copy_without_an_icon_shows_its_window_after_a_minute():
    reset_files(config=DEFAULTS)
    refuser = Refuser(75)
    try:
        with Quorvane("--minimized") as q:
            wait_for(lambda: probe().get("found") == 1, what="the window created")
            started = time.monotonic()
            time.sleep(45)
            assert probe().get("visible") == 0, "the window came out before the minute"
            wait_for(lambda: probe().get("visible") == 1, timeout=25, interval=0.5,
                     what="the window shown after a minute without an icon")
            print(f"  window shown {time.monotonic() - started:.0f} s after start-up", flush=True)
            refuser.end()
            wait_for(icon_shown, timeout=45, interval=1.0, what="the icon added after all")
            assert q.alive()
    finally:
        refuser.proc.kill()


if __name__ == "__main__":
    run_tests([
        ("a hidden start gains its icon once the notification area takes it",
         hidden_start_gains_the_icon_once_the_tray_takes_it),
        ("a hidden copy without an icon shows its window after a minute",
         hidden_copy_without_an_icon_shows_its_window_after_a_minute),
    ])
