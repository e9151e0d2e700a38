"""Quorvane.exe under Wine, treated as strictly as Windows would: saved positions that lie
off every screen, the end of the session, Alt+Enter, a hand-over to a minimised copy."""
import os
import re
import subprocess
import tempfile
import time

from harness import (Quorvane, appdata_dir, probe, read_json, reset_files, run_tests, wait_for,
                     x_windows)

DEFAULTS = {"telemetry_enabled": False, "checkUpdatesOnStartup": False, "ui_minimizeToTray": False}


def visible_window():
    return wait_for(lambda: (lambda i: i if i.get("visible") == 1 else None)(probe()), what="visible window")


def on_screen(info):
    return (0 <= info["x"] and 0 <= info["y"] and info["x"] + info["width"] <= info["screen_w"]
            and info["y"] + info["height"] <= info["screen_h"])


def reachable(info, grab=48):
    """The title bar can be grabbed: a 48-pixel square along the window's top edge is on
    the screen."""
    return (0 <= info["y"] <= info["screen_h"] - grab and info["x"] + info["width"] >= grab
            and info["x"] <= info["screen_w"] - grab)


def off_screen_positions_open_on_screen():
    # A monitor since unplugged; a y that today's code turned into INT_MIN. A coordinate
    # outside the file's range is read as its default, -1, which is a position of its own
    # when the other one is valid: (100000, 100) opens at (-1, 100), reachable.
    for x, y, placed in [(100000, 100, reachable), (50, -500, on_screen), (100, 100000, on_screen)]:
        reset_files(config=dict(DEFAULTS, ui_windowX=x, ui_windowY=y))
        with Quorvane():
            info = visible_window()
            assert placed(info), (x, y, info)
            assert (info["width"], info["height"]) == (936, 679), info


def position_on_screen_is_kept():
    reset_files(config=dict(DEFAULTS, ui_windowX=120, ui_windowY=90))
    with Quorvane():
        info = visible_window()
        assert (info["x"], info["y"]) == (120, 90), info


def negative_positions_are_kept_where_the_title_bar_can_be_grabbed():
    # A monitor left of or above the primary has negative coordinates. Xvfb gives Wine one
    # monitor, so the window is put partly past its left edge instead: a negative x whose
    # title bar keeps enough on screen to be grabbed is used as it is (and saved again);
    # one that leaves less than 48 pixels is placed by the system.
    reset_files(config=dict(DEFAULTS, ui_windowX=-200, ui_windowY=100))
    with Quorvane() as q:
        info = visible_window()
        assert (info["x"], info["y"]) == (-200, 100), info
        probe("close")
        assert q.wait_exit(60) == 0
    cfg = read_json("config.json")
    assert (cfg["ui_windowX"], cfg["ui_windowY"]) == (-200, 100), cfg
    reset_files(config=dict(DEFAULTS, ui_windowX=-900, ui_windowY=100))
    with Quorvane():
        info = visible_window()
        assert on_screen(info), info


def files_bytes():
    folder = appdata_dir()
    out = {}
    for name in ("config.json", "profiles.json"):
        with open(os.path.join(folder, name), "rb") as f:
            out[name] = f.read()
    return out


def timer_calls(log_path):
    """(units, set) of every NtSetTimerResolution call in Wine's trace of the run."""
    with open(log_path, errors="replace") as f:
        return [(int(m.group(1)), int(m.group(2)))
                for m in re.finditer(r"NtSetTimerResolution \((\d+),(\d+),", f.read())]


def session_end_saves_and_withdraws():
    start = dict(DEFAULTS, lastResolutionMs=0.5, telemetry_client_id="0E2E0000-0000-4000-8000-000000000001")
    # The reference: the same run ended by closing the window, with a full teardown.
    reset_files(config=start)
    with Quorvane() as q:
        visible_window()
        probe("move", 210, 140)
        time.sleep(0.5)
        probe("close")
        assert q.wait_exit(60) == 0
    reference = files_bytes()
    assert b'"ui_windowX": 210,' in reference["config.json"], reference["config.json"]

    # Logoff: the two messages, then the process is ended at once, as Windows does when
    # WM_ENDSESSION has returned; no teardown runs.
    reset_files(config=start)
    log = os.path.join(tempfile.mkdtemp(prefix="quorvane-trace-"), "wine.log")
    with Quorvane(log=log, env={"WINEDEBUG": "-all,trace+sync"}) as q:
        visible_window()
        probe("move", 210, 140)
        time.sleep(0.5)
        answer = probe("endsession")
        subprocess.run(["wine", "taskkill", "/im", "Quorvane.exe", "/f"], capture_output=True)
        q.wait_exit(60)
    assert answer.get("query") == 1, answer  # the session may end
    assert files_bytes() == reference, files_bytes()
    calls = timer_calls(log)
    assert calls and calls[0] == (5000, 1), calls  # the start-up re-apply of 0.5 ms
    assert calls[-1][1] == 0, calls                # the last call gave the request back


def alt_enter_keeps_the_window():
    reset_files(config=DEFAULTS)
    with Quorvane() as q:
        before = visible_window()
        window = wait_for(x_windows, what="the window in the X window list")[0]
        time.sleep(1)
        subprocess.run(["xdotool", "mousemove", "--window", window, "400", "25", "click", "1"], capture_output=True)
        time.sleep(0.3)
        subprocess.run(["xdotool", "key", "--window", window, "alt+Return"], capture_output=True)
        time.sleep(2)
        after = probe()
        for key in ("width", "height", "x", "y", "screen_w", "screen_h"):
            assert after[key] == before[key], (key, before, after)
        assert q.alive()


def hand_over_restores_a_minimised_copy():
    reset_files(config=DEFAULTS)
    with Quorvane() as first:
        shown = visible_window()
        probe("minimize")
        wait_for(lambda: probe().get("iconic") == 1, what="the window minimised")
        second = Quorvane()
        assert second.wait_exit(60) == 0
        info = wait_for(lambda: (lambda i: i if i.get("iconic") == 0 and i.get("visible") == 1 else None)(probe()),
                        what="the first copy's window restored")
        assert (info["x"], info["y"]) == (shown["x"], shown["y"]), (shown, info)
        # Minimised once more and closed: the position kept is the restored one, never
        # the parking place of a minimised window.
        probe("minimize")
        wait_for(lambda: probe().get("iconic") == 1, what="minimised again")
        probe("close")
        assert first.wait_exit(60) == 0
    cfg = read_json("config.json")
    assert (cfg["ui_windowX"], cfg["ui_windowY"]) == (shown["x"], shown["y"]), cfg


if __name__ == "__main__":
    import sys
    only = sys.argv[1:]
    run_tests([t for t in [
        ("saved positions off every screen open on screen", off_screen_positions_open_on_screen),
        ("a saved position on screen is kept", position_on_screen_is_kept),
        ("negative positions are kept where the title bar can be grabbed",
         negative_positions_are_kept_where_the_title_bar_can_be_grabbed),
        ("session end saves both files and gives the timer back", session_end_saves_and_withdraws),
        ("Alt+Enter keeps the window's size and the display mode", alt_enter_keeps_the_window),
        ("hand-over restores a minimised first copy", hand_over_restores_a_minimised_copy),
    ] if not only or t[1].__name__ in only])
