"""Soak: Quorvane.exe under Wine with Gaming Mode on, while a "game" starts and ends every
few seconds and tray notifications arrive; prints the process's handle count, private
bytes and thread count at the start and at the end (and every minute).

    scripts/wine-python.sh tests/e2e/soak.py [minutes]     (default 10)

with QUORVANE_BIN_DIR and QUORVANE_ARTIFACTS set as for the end-to-end tests. The short
form (test_soak.py) runs in CI and fails on a growing handle count."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from harness import BIN, Quorvane, probe, read_json, reset_files, wait_for, wine

GAME = "SOAKGAME.EXE"


def stats():
    info = probe("stats")
    return {k: info.get(k, 0) for k in ("handles", "private", "working", "threads")}


def line(label, s):
    print(f"  {label:<6} handles {s['handles']:5d}   private {s['private'] / 1048576:7.1f} MiB   "
          f"working set {s['working'] / 1048576:7.1f} MiB   threads {s['threads']:3d}", flush=True)


def soak(seconds, game_period=4.0):
    """Runs the soak for `seconds`; returns (start figures, end figures, game cycles)."""
    folder = tempfile.mkdtemp(prefix="quorvane-soak-")
    game = os.path.join(folder, GAME)
    shutil.copy(os.path.join(BIN, "IdleChildWin32.exe"), game)
    reset_files(config={"telemetry_enabled": False, "checkUpdatesOnStartup": False, "autoMode_enabled": True,
                        "autoMode_idleResMs": 1.0, "lastResolutionMs": 1.0, "ui_minimizeToTray": True},
                # Within what Wine reports (finest 1 ms): a profile is clamped to that range.
                profiles=[{"process": GAME.lower(), "name": "Soak Game", "resMs": 2.0}])
    cycles = 0
    try:
        with Quorvane() as q:
            wait_for(lambda: probe().get("visible") == 1, what="visible window")
            # One game cycle first, so that lazily made objects (snapshots, toasts, the
            # tray's menu paths) exist before the first figures are taken.
            cycles += run_game(game, game_period)
            start = stats()
            line("start", start)
            began = time.monotonic()
            next_report = began + 60
            while time.monotonic() - began < seconds:
                cycles += run_game(game, game_period)
                # Tray: double click hides / shows; Enter on the icon shows.
                for event in (515, 515, 1025):
                    probe("tray", event)
                if time.monotonic() >= next_report:
                    line(f"{int((time.monotonic() - began) / 60)} min", stats())
                    next_report += 60
                assert q.alive(), "Quorvane.exe ended during the soak"
            end = stats()
            line("end", end)
            return start, end, cycles
    finally:
        subprocess.run(["wine", "taskkill", "/im", GAME, "/f"], capture_output=True)
        shutil.rmtree(folder, ignore_errors=True)


def run_game(game, period):
    """Starts the game, waits until Quorvane saved its resolution, ends it, waits for idle."""
    child = subprocess.Popen(["wine", game], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    try:
        wait_for(lambda: (read_json("config.json") or {}).get("lastResolutionMs") == 2.0, timeout=45,
                 what="the game detected")
        time.sleep(period / 2)
    finally:
        subprocess.run(["wine", "taskkill", "/im", GAME, "/f"], capture_output=True)
        child.wait(timeout=30)
    wait_for(lambda: (read_json("config.json") or {}).get("lastResolutionMs") == 1.0, timeout=45,
             what="the game's exit seen")
    time.sleep(period / 2)
    return 1


def main():
    minutes = float(sys.argv[1]) if len(sys.argv) > 1 else 10.0
    wine("cmd", "/c", "exit", timeout=300)
    subprocess.run(["wine", "taskkill", "/im", "Quorvane.exe", "/f"], capture_output=True)
    print(f"soak: {minutes:g} min, a game every few seconds, tray notifications", flush=True)
    start, end, cycles = soak(minutes * 60)
    print(f"  {cycles} game cycles; handles {end['handles'] - start['handles']:+d}, private "
          f"{(end['private'] - start['private']) / 1048576:+.1f} MiB, working set "
          f"{(end['working'] - start['working']) / 1048576:+.1f} MiB, threads {end['threads'] - start['threads']:+d}")


if __name__ == "__main__":
    main()
