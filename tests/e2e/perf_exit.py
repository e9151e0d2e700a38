"""Measures how long a process lives on after a window close that quits, under Wine, and
prints medians (no assertions): Dear ImGui's own example_win32_directx11 (built from the
Dear ImGui source with the same compiler, bin/ImGuiExampleDx11.exe) beside Quorvane.exe
with nothing in flight (usage statistics and the start-up update check off).

    scripts/wine-python.sh tests/e2e/perf_exit.py [runs]

The close is a WM_CLOSE posted by the window probe, which prints when it posted it on the
system clock; the driver notes when the Wine process of the program has ended on the same
clock. Needs QUORVANE_BIN_DIR / QUORVANE_ARTIFACTS like the tests (scripts/perf.sh sets them)."""
import os
import statistics
import subprocess
import sys
import time

from exit_timing import Program, timed_quit
from harness import BIN, EXE, kill_leftovers, probe, reset_files, wait_for, wine, x_windows

EXAMPLE = os.path.join(BIN, "ImGuiExampleDx11.exe")
QUIET = {"telemetry_enabled": False, "checkUpdatesOnStartup": False, "ui_minimizeToTray": False,
         "lastResolutionMs": 0.0}


def example_run():
    kill_leftovers()
    program = Program(EXAMPLE)
    wait_for(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "Dear ImGui DirectX11 Example"],
                                    capture_output=True, text=True).stdout.strip(), timeout=60,
             what="the example's window")
    time.sleep(2)  # frames drawn, start-up settled
    return timed_quit(program, "ImGui Example")


def quorvane_run():
    kill_leftovers()
    reset_files(config=QUIET)
    program = Program(EXE)
    wait_for(lambda: probe().get("visible") == 1, timeout=60, what="Quorvane's window")
    wait_for(x_windows, what="the window in the X window list")
    time.sleep(2)
    return timed_quit(program)


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    wine("cmd", "/c", "exit", timeout=300)
    figures = {"example": [], "quorvane": []}
    for _ in range(runs):
        figures["example"].append(example_run())
        figures["quorvane"].append(quorvane_run())
    print(f"runs: {runs} (seconds from the posted WM_CLOSE to the end of the process)")
    for name, values in figures.items():
        shown = " ".join(f"{v:.2f}" for v in values)
        print(f"{name:9s} median {statistics.median(values):.2f}  max {max(values):.2f}  [{shown}]")
    delta = statistics.median(figures["quorvane"]) - statistics.median(figures["example"])
    print(f"quorvane - example (medians): {delta:+.2f} s")


if __name__ == "__main__":
    main()
