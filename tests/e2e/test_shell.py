"""Quorvane.exe under Wine: the window, single instance, start hidden, close, Gaming Mode."""
import os
import shutil
import subprocess
import tempfile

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
        ("close hides with minimize-to-tray", close_hides_when_minimize_to_tray),
        ("close quits and saves without tray", close_quits_and_saves_without_tray),
        ("gaming mode applies the profile, then idle", gaming_mode_applies_profile_and_idle),
        ("tray menu from the keyboard opens at the anchor", tray_menu_from_the_keyboard_opens_at_the_anchor),
    ])
