"""Quorvane.exe under Wine: the window, single instance (per session, and a hidden start
that loses the start-up race), start hidden, close, Gaming Mode."""
import json
import os
import shutil
import subprocess
import tempfile
import time

from harness import (BIN, Quorvane, probe, read_json, reset_files, screenshot, wait_for,
                     wait_until_drawn, wine, x_windows, run_tests)

DEFAULTS = {"telemetry_enabled": False, "checkUpdatesOnStartup": False}


def window_appears_with_its_size():
    reset_files(config=DEFAULTS)
    with Quorvane() as q:
        info = wait_for(lambda: (lambda i: i if i.get("visible") == 1 else None)(probe()), what="visible window")
        assert info["title"] == "Quorvane", info
        assert (info["width"], info["height"]) == (936, 679), info
        wait_for(x_windows, what="the window in the X window list")
        assert q.alive()
        wait_until_drawn()  # the window is mapped before its first frame is presented
        screenshot("frame")


def second_copy_hands_over_and_exits():
    reset_files(config=dict(DEFAULTS, ui_minimizeToTray=True))
    with Quorvane() as first:
        wait_for(lambda: probe().get("visible") == 1, what="first window")
        probe("close")  # hide to the tray
        wait_for(lambda: probe().get("visible") == 0, what="window hidden to the tray")
        second = Quorvane()
        assert second.wait_exit(60) == 0
        wait_for(lambda: probe().get("visible") == 1, what="first window back on screen")
        assert first.alive()


def quorvane_processes():
    """Processes of this build's Quorvane.exe (copies and command starts alike), by their
    command lines: Unix paths for those started with wine, Windows paths (Z:) for those
    Quorvane started itself. Other checkouts' programs on the machine do not count."""
    exe = os.path.join(BIN, "Quorvane.exe")
    names = (exe.encode(), ("Z:" + exe.replace("/", "\\")).encode())
    count = 0
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                line = f.read()
        except OSError:
            continue
        count += any(name in line for name in names)
    return count


def start_together(args, ending):
    """Starts two Quorvane.exe with the same arguments at the same moment and waits until
    `ending` of them have ended (a plain start that wins runs on); the exit codes of those
    that ended."""
    with tempfile.TemporaryFile() as a, tempfile.TemporaryFile() as b:
        procs = [subprocess.Popen(["wine", os.path.join(BIN, "Quorvane.exe"), *args], stdin=subprocess.DEVNULL,
                                  stdout=out, stderr=subprocess.DEVNULL) for out in (a, b)]
        wait_for(lambda: sum(p.poll() is not None for p in procs) >= ending, timeout=90,
                 what=f"{ending} of the two starts ended")
        return [p.returncode for p in procs if p.returncode is not None]


def two_hidden_starts_at_once_leave_one_hidden_copy():
    # The Run key and a logon task, or two launcher commands, at the same moment and with no
    # copy running: whichever loses the race must not bring the winner's window out.
    shown = 0
    rounds = [["--apply=1.0", "--minimized"]] * 5 + [["--minimized"]] * 3
    for args in rounds:
        subprocess.run(["wine", "taskkill", "/im", "Quorvane.exe", "/f"], capture_output=True)
        wait_for(lambda: probe().get("found", 0) == 0, what="no copy left from the last round")
        reset_files(config=DEFAULTS)
        command = args[0].startswith("--apply")
        codes = start_together(args, 2 if command else 1)
        assert codes == ([0, 0] if command else [0]), (args, codes)  # both commands were carried out
        wait_for(lambda: probe().get("found") == 1, what="the winning copy's window")
        # The loser leaves within a few seconds; the command starts are gone already.
        wait_for(lambda: quorvane_processes() == 1, timeout=20, what="one copy left")
        time.sleep(1)
        info = probe()
        if info.get("visible") != 0 or x_windows():
            shown += 1
    print(f"  window shown in {shown} of {len(rounds)} rounds", flush=True)
    assert shown == 0, f"the window came out in {shown} of {len(rounds)} rounds"


def copy_of_another_session_does_not_stop_this_one():
    # Another user's copy (fast user switching, Remote Desktop) holds its names in its own
    # session; here a helper holds the machine-wide name the way such a copy would, where
    # this session may not open it, and has no window in this session.
    reset_files(config=DEFAULTS)
    with tempfile.NamedTemporaryFile(prefix="quorvane-session-") as out:
        holder = subprocess.Popen(["wine", os.path.join(BIN, "OtherSessionMutexWin32.exe"), "60"],
                                  stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL)
        try:
            wait_for(lambda: b"ready" in open(out.name, "rb").read(), timeout=60, what="the other session's copy")
            with Quorvane() as q:
                wait_for(lambda: probe().get("visible") == 1, what="this session's own window")
                with tempfile.TemporaryFile() as status_out:
                    started = time.monotonic()
                    code = subprocess.run(["wine", os.path.join(BIN, "Quorvane.exe"), "--status"],
                                          stdin=subprocess.DEVNULL, stdout=status_out, stderr=subprocess.DEVNULL,
                                          timeout=60).returncode
                    status_out.seek(0)
                    doc = json.loads(status_out.read().decode("utf-8").strip())
                assert code == 0 and doc["running"] is True, (code, doc)
                assert time.monotonic() - started < 8, "--status waited for a copy it cannot reach"
                assert q.alive()
        finally:
            subprocess.run(["wine", "taskkill", "/im", "OtherSessionMutexWin32.exe", "/f"], capture_output=True)
            holder.wait(timeout=30)


def minimized_switch_starts_hidden():
    reset_files(config=DEFAULTS)
    with Quorvane("--minimized") as q:
        wait_for(lambda: probe().get("found") == 1, what="window created")
        wait_for(lambda: os.path.exists(os.path.join(BIN, "Quorvane.exe")), what="exe")
        for _ in range(3):
            info = probe()
            assert info["visible"] == 0, info
        assert not x_windows()
        assert q.alive()


def close_hides_when_minimize_to_tray():
    reset_files(config=dict(DEFAULTS, ui_minimizeToTray=True))
    with Quorvane() as q:
        wait_for(lambda: probe().get("visible") == 1, what="window")
        probe("close")
        wait_for(lambda: probe().get("visible") == 0, what="hidden")
        assert q.alive()


def close_quits_and_saves_without_tray():
    reset_files(config=dict(DEFAULTS, ui_minimizeToTray=False))
    with Quorvane() as q:
        wait_for(lambda: probe().get("visible") == 1, what="window")
        probe("close")
        assert q.wait_exit(60) == 0
    cfg = read_json("config.json")
    assert cfg is not None and cfg["ui_minimizeToTray"] is False, cfg
    assert len(cfg) == 21, cfg
    profiles = read_json("profiles.json")
    assert profiles is not None and len(profiles) == 12, profiles


def gaming_mode_applies_profile_and_idle():
    # A helper program copied under a profile's name is the "game".
    folder = tempfile.mkdtemp(prefix="quorvane-game-")
    game = os.path.join(folder, "E2EGAME.EXE")
    shutil.copy(os.path.join(BIN, "IdleChildWin32.exe"), game)
    reset_files(config=dict(DEFAULTS, autoMode_enabled=True, autoMode_idleResMs=2.0, lastResolutionMs=1.0),
                # Within what Wine reports (finest 1 ms): a profile is clamped to that range.
                profiles=[{"process": "e2egame.exe", "name": "E2E Game", "resMs": 1.5}])
    try:
        with Quorvane() as q:
            wait_for(lambda: probe().get("visible") == 1, what="window")
            child = subprocess.Popen(["wine", game], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            try:
                wait_for(lambda: (read_json("config.json") or {}).get("lastResolutionMs") == 1.5,
                         timeout=45, what="the game's resolution saved")
                screenshot("game-detected")
            finally:
                subprocess.run(["wine", "taskkill", "/im", "E2EGAME.EXE", "/f"], capture_output=True)
                child.wait(timeout=30)
            wait_for(lambda: (read_json("config.json") or {}).get("lastResolutionMs") == 2.0,
                     timeout=45, what="the idle resolution saved")
            assert q.alive()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def tray_menu_from_the_keyboard_opens_at_the_anchor():
    """The menu key on the focused tray icon: the menu opens at the icon's anchor, which a
    version 4 icon gets in the notification, not where the pointer happens to be."""
    reset_files(config=DEFAULTS)
    with Quorvane() as q:
        wait_for(lambda: probe().get("visible") == 1, what="visible window")
        subprocess.run(["xdotool", "mousemove", "1500", "850"], capture_output=True)
        info = probe("traymenu", 300, 200)
        subprocess.run(["xdotool", "key", "Escape"], capture_output=True)
        assert (info.get("menu_x"), info.get("menu_y")) == (300, 200), info
        assert q.alive()


if __name__ == "__main__":
    run_tests([
        ("window appears with its size", window_appears_with_its_size),
        ("second copy hands over and exits", second_copy_hands_over_and_exits),
        ("--minimized starts hidden", minimized_switch_starts_hidden),
        ("two hidden starts at once leave one hidden copy", two_hidden_starts_at_once_leave_one_hidden_copy),
        ("a copy of another session does not stop this one", copy_of_another_session_does_not_stop_this_one),
        ("close hides with minimize-to-tray", close_hides_when_minimize_to_tray),
        ("close quits and saves without tray", close_quits_and_saves_without_tray),
        ("gaming mode applies the profile, then idle", gaming_mode_applies_profile_and_idle),
        ("tray menu from the keyboard opens at the anchor", tray_menu_from_the_keyboard_opens_at_the_anchor),
    ])
