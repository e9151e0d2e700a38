"""Measures Quorvane.exe under Wine next to reference programs built from the same sources
and toolchain, in interleaved rounds, and prints medians and ratios (no assertions):

  example   Dear ImGui's own example_win32_directx11 (bin/ImGuiExampleDx11.exe): the
            reference for an ImGui + Direct3D 11 window under Wine; it draws all the time.
  scan      bin/ScanLoop.exe: a Toolhelp snapshot every 500 ms matched against 12 names,
            the floor of a hidden Gaming Mode.
  gdi       bin/GdiReference.exe: a window of the same size painted with GDI, the floor of
            a window's start-up under Wine.

    scripts/wine-python.sh tests/e2e/perf_compare.py [rounds]

Figures: start to first frame (the first Present in Wine's trace; for the GDI window, its
first picture on screen, polled from X); CPU per second
while visible and idle on the Dashboard (Quorvane from its 13th second, when the history has
filled; the example at any time); CPU per frame while drawing (Quorvane while its history
fills after start); resident and private memory; CPU over 30 s hidden with Gaming Mode on.
CPU is the program's Wine process plus the wineserver (both read from /proc); frames are
Present calls in Wine's own trace. Needs QUORVANE_BIN_DIR / QUORVANE_ARTIFACTS like the
tests (scripts/perf.sh sets them)."""
import os
import statistics
import subprocess
import sys
import time

from harness import ARTIFACTS, BIN, EXE, kill_leftovers, reset_files, wait_for, wine

CLK = os.sysconf("SC_CLK_TCK")
EXAMPLE = os.path.join(BIN, "ImGuiExampleDx11.exe")
SCAN = os.path.join(BIN, "ScanLoop.exe")
GDI = os.path.join(BIN, "GdiReference.exe")
QUIET = {"telemetry_enabled": False, "checkUpdatesOnStartup": False, "ui_minimizeToTray": False,
         "lastResolutionMs": 0.0}
GAMING_HIDDEN = dict(QUIET, autoMode_enabled=True)

# Where each window's first picture shows, and in what colour (client pixels).
FIRST_PICTURE = {
    "quorvane": ("^Quorvane$", (1, 90), (58, 140, 255)),  # the selected sidebar item's strip
    "example": ("Dear ImGui DirectX11 Example", (4, 4), (115, 140, 153)),  # its clear colour
    "gdi": ("GDI Reference", (4, 4), (40, 120, 200)),  # its fill
}


def wineserver_pid():
    """The wineserver of this prefix: its working directory is named after the prefix's
    device and inode."""
    st = os.stat(os.environ["WINEPREFIX"])
    tag = f"server-{st.st_dev:x}-{st.st_ino:x}"
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            if os.readlink(f"/proc/{pid}/cwd").endswith(tag) and b"wineserver" in open(f"/proc/{pid}/cmdline", "rb").read():
                return int(pid)
        except OSError:
            pass
    return None


def program_pid(exe):
    """The Linux process that runs exe under Wine."""
    name = os.path.basename(exe).encode()
    for pid in os.listdir("/proc"):
        if not pid.isdigit() or int(pid) == os.getpid():
            continue
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if f.read().split(b"\0")[0].endswith(name):
                    return int(pid)
        except OSError:
            pass
    return None


def cpu_seconds(*pids):
    total = 0.0
    for pid in pids:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        total += (int(fields[11]) + int(fields[12])) / CLK
    return total


def memory_mib(pid):
    """Resident and private (clean + dirty) memory of a process in MiB."""
    rss = private = 0
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key == "Rss":
                rss = int(rest.split()[0])
            elif key in ("Private_Clean", "Private_Dirty"):
                private += int(rest.split()[0])
    return rss / 1024.0, private / 1024.0


def window_id(title):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title], capture_output=True, text=True)
    ids = out.stdout.split()
    return ids[0] if ids else None


def shows(window, point, colour, tolerance=6):
    out = subprocess.run(["import", "-window", window, "-crop", f"1x1+{point[0]}+{point[1]}", "txt:-"],
                         capture_output=True, text=True).stdout
    start = out.find("srgb(")
    if start < 0:
        return False
    rgb = [int(v) for v in out[start + 5:out.find(")", start)].split(",")[:3]]
    return all(abs(a - b) <= tolerance for a, b in zip(rgb, colour))


class Run:
    """One start of a program, its Present calls traced into a log file."""

    def __init__(self, exe, *args, trace=True):
        self.exe = exe
        self.log_path = os.path.join(ARTIFACTS, f"perf-{os.path.basename(exe)}.log")
        self.log = open(self.log_path, "w")
        env = dict(os.environ, WINEDEBUG="-all,trace+dxgi" if trace else "-all")
        self.started = time.monotonic()
        self.proc = subprocess.Popen(["wine", exe, *args], stdout=subprocess.DEVNULL, stderr=self.log, env=env)
        self.pid = None

    def first_picture(self, key):
        """Seconds from the start to the first picture on screen."""
        title, point, colour = FIRST_PICTURE[key]

        def drawn():
            window = window_id(title)
            return window is not None and shows(window, point, colour)

        wait_for(drawn, timeout=90, interval=0.02, what=f"the first picture of {key}")
        return time.monotonic() - self.started

    def first_present(self):
        """Seconds from the start to the first Present call."""
        wait_for(lambda: self.presents() > 0, timeout=90, interval=0.01, what=f"the first frame of {self.exe}")
        return time.monotonic() - self.started

    def process(self):
        self.pid = self.pid or wait_for(lambda: program_pid(self.exe), what=os.path.basename(self.exe))
        return self.pid

    def presents(self):
        self.log.flush()
        with open(self.log_path, errors="replace") as f:
            return sum(1 for line in f if "swapchain_Present" in line)

    def over(self, seconds):
        """CPU seconds (program + wineserver) and frames over the next seconds."""
        pids = (self.process(), wineserver_pid())
        cpu0, frames0, t0 = cpu_seconds(*pids), self.presents(), time.monotonic()
        time.sleep(seconds)
        cpu1, frames1, t1 = cpu_seconds(*pids), self.presents(), time.monotonic()
        return (cpu1 - cpu0) / (t1 - t0), (frames1 - frames0) / (t1 - t0)

    def stop(self):
        subprocess.run(["wine", "taskkill", "/im", os.path.basename(self.exe), "/f"], capture_output=True)
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.log.close()
        # Wine winds a killed program's windows down for a while after its process is gone
        # (without a window manager, up to 2 s); the next start would pay for it.
        time.sleep(3)


def windowed(key, exe, *args, idle_from_s, config=None):
    if config is not None:
        reset_files(config=config)
    run = Run(exe, *args)
    try:
        first = run.first_present()
        run.first_picture(key)  # on screen
        time.sleep(2)
        drawing_cpu, drawing_fps = run.over(6)
        wait = run.started + first + idle_from_s - time.monotonic()
        if wait > 0:
            time.sleep(wait)
        idle_cpu, idle_fps = run.over(10)
        rss, private = memory_mib(run.process())
        return {"first_s": first, "draw_cpu_per_frame_ms": 1000 * drawing_cpu / max(drawing_fps, 0.1),
                "draw_fps": drawing_fps, "idle_cpu_per_s": idle_cpu, "idle_fps": idle_fps,
                "rss_mib": rss, "private_mib": private}
    finally:
        run.stop()


def startup_only(key, exe):
    run = Run(exe, trace=False)
    try:
        return {"first_s": run.first_picture(key)}
    finally:
        run.stop()


def hidden(exe, *args, config=None):
    if config is not None:
        reset_files(config=config)
    run = Run(exe, *args, trace=False)
    try:
        time.sleep(8)  # started, settled, hidden
        cpu_per_s, _ = run.over(30)
        return {"hidden_cpu_30s": 30 * cpu_per_s}
    finally:
        run.stop()


def median(rows, key):
    values = [r[key] for r in rows if key in r]
    return statistics.median(values) if values else float("nan")


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    wine("cmd", "/c", "exit", timeout=300)
    kill_leftovers()
    rows = {"quorvane": [], "example": [], "gdi": [], "hidden": [], "scan": []}
    for r in range(rounds):
        print(f"round {r + 1}/{rounds}", flush=True)
        # Interleaved, in a different order each round, so that drift of a shared machine
        # weighs on every program alike.
        steps = [
            ("example", lambda: windowed("example", EXAMPLE, idle_from_s=8)),
            ("quorvane", lambda: windowed("quorvane", EXE, idle_from_s=13, config=QUIET)),
            ("gdi", lambda: startup_only("gdi", GDI)),
            ("hidden", lambda: hidden(EXE, "--minimized", config=GAMING_HIDDEN)),
            ("scan", lambda: hidden(SCAN)),
        ]
        steps = steps[r % len(steps):] + steps[:r % len(steps)]
        for name, step in steps:
            rows[name].append(step())
    kill_leftovers()

    q, x = rows["quorvane"], rows["example"]
    gdi = median(rows["gdi"], "first_s")
    print(f"\nmedians of {rounds} rounds (CPU: the program's process plus the wineserver)")
    print(f"{'':44}{'Quorvane':>12}{'reference':>12}{'ratio':>9}")

    def line(what, qv, rv, unit, fmt="{:.1f}"):
        ratio = qv / rv if rv else float("nan")
        print(f"{what:44}{fmt.format(qv) + unit:>12}{fmt.format(rv) + unit:>12}{ratio:>9.2f}")

    line("start to first frame (example)", 1000 * median(q, "first_s"), 1000 * median(x, "first_s"), " ms", "{:.0f}")
    line("  minus the GDI window's start (example)", 1000 * (median(q, "first_s") - gdi),
         1000 * (median(x, "first_s") - gdi), " ms", "{:.0f}")
    print(f"{'  GDI window, start to first picture':44}{1000 * gdi:>11.0f} ms")
    line("visible, idle: CPU per second (example)", 1000 * median(q, "idle_cpu_per_s"),
         1000 * median(x, "idle_cpu_per_s"), " ms")
    print(f"{'  frames per second while idle':44}{median(q, 'idle_fps'):>12.1f}{median(x, 'idle_fps'):>12.1f}")
    line("drawing: CPU per frame (example)", median(q, "draw_cpu_per_frame_ms"),
         median(x, "draw_cpu_per_frame_ms"), " ms", "{:.2f}")
    print(f"{'  frames per second while drawing':44}{median(q, 'draw_fps'):>12.1f}{median(x, 'draw_fps'):>12.1f}")
    line("resident memory (example)", median(q, "rss_mib"), median(x, "rss_mib"), " MiB")
    line("private memory (example)", median(q, "private_mib"), median(x, "private_mib"), " MiB")
    line("hidden, Gaming Mode on: CPU over 30 s (scan)", 1000 * median(rows["hidden"], "hidden_cpu_30s"),
         1000 * median(rows["scan"], "hidden_cpu_30s"), " ms", "{:.0f}")


if __name__ == "__main__":
    main()
