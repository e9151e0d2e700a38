"""Measures Quorvane.exe under Wine from outside and prints figures (no assertions):
CPU time hidden in the tray, minimised and visible (per frame), the time from start to
the first presented frame, and the working set after one minute.

    scripts/wine-python.sh tests/e2e/perf_shell.py [runs]

Needs QUORVANE_BIN_DIR / QUORVANE_ARTIFACTS like the tests (scripts/perf.sh sets them).
CPU time is read from /proc for the Wine process that runs Quorvane.exe; frames are
counted from Wine's own trace of IDXGISwapChain::Present in a separate run, so that
tracing does not weigh on the CPU figures."""
import os
import statistics
import subprocess
import sys
import time

from harness import EXE, kill_leftovers, probe, reset_files, wait_for, wine, x_windows

CLK = os.sysconf("SC_CLK_TCK")
SETTINGS = {"telemetry_enabled": False, "checkUpdatesOnStartup": False, "ui_minimizeToTray": True}


def linux_pid():
    out = subprocess.run(["pgrep", "-f", "Quorvane.exe"], capture_output=True, text=True).stdout.split()
    pids = [int(p) for p in out if int(p) != os.getpid()]
    # The Wine process that runs the program is the one whose command line is the exe.
    for pid in pids:
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if f.read().split(b"\0")[0].endswith(b"Quorvane.exe"):
                    return pid
        except OSError:
            pass
    return pids[-1] if pids else None


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLK


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def first_frame_drawn():
    """True once the selected sidebar item's accent strip is on screen."""
    wins = x_windows()
    if not wins:
        return False
    out = subprocess.run(["import", "-window", wins[0], "-crop", "1x1+1+90", "txt:-"],
                         capture_output=True, text=True).stdout
    return "srgb(58,140,255)" in out


def cpu_over(pid, seconds):
    before = cpu_seconds(pid)
    time.sleep(seconds)
    return cpu_seconds(pid) - before


def frames_per_second(seconds=10):
    """Counts Present calls from Wine's trace while the window is visible."""
    kill_leftovers()
    env = dict(os.environ, WINEDEBUG="trace+dxgi")
    proc = subprocess.Popen(["wine", EXE], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env, text=True)
    wait_for(first_frame_drawn, timeout=60, interval=0.1, what="first frame")
    start = time.monotonic()
    count = 0
    for line in proc.stderr:
        if "swapchain_Present" in line:
            count += 1
        if time.monotonic() - start > seconds:
            break
    elapsed = time.monotonic() - start
    kill_leftovers()
    proc.wait(timeout=30)
    return count / elapsed


def one_run():
    kill_leftovers()
    reset_files(config=SETTINGS)
    t0 = time.monotonic()
    q = subprocess.Popen(["wine", EXE], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for(first_frame_drawn, timeout=60, interval=0.05, what="first frame")
    startup = time.monotonic() - t0
    pid = linux_pid()
    visible = cpu_over(pid, 20) / 20
    probe("minimize")
    wait_for(lambda: probe().get("iconic") == 1, what="minimised")
    minimised = cpu_over(pid, 30)
    probe("restore")
    probe("close")  # hides to the tray
    wait_for(lambda: probe().get("visible") == 0, what="hidden")
    hidden = cpu_over(pid, 30)
    remaining = 60 - (time.monotonic() - t0)
    if remaining > 0:
        time.sleep(remaining)
    rss = rss_mib(pid)
    kill_leftovers()
    q.wait(timeout=30)
    return {"startup_s": startup, "visible_cpu_per_s": visible, "minimised_cpu_30s": minimised,
            "hidden_cpu_30s": hidden, "rss_mib_1min": rss}


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 1
    wine("cmd", "/c", "exit", timeout=300)
    results = [one_run() for _ in range(runs)]
    fps = frames_per_second()
    med = {k: statistics.median(r[k] for r in results) for k in results[0]}
    print(f"runs: {runs} (medians)")
    print(f"start to first presented frame: {med['startup_s'] * 1000:.0f} ms")
    print(f"visible: {med['visible_cpu_per_s'] * 100:.1f} % of a core, {fps:.1f} frames/s "
          f"-> {med['visible_cpu_per_s'] / fps * 1000:.2f} ms CPU per frame")
    print(f"minimised: {med['minimised_cpu_30s'] * 1000:.0f} ms CPU over 30 s")
    print(f"hidden in the tray: {med['hidden_cpu_30s'] * 1000:.0f} ms CPU over 30 s")
    print(f"working set after one minute: {med['rss_mib_1min']:.1f} MiB")


if __name__ == "__main__":
    main()
