"""Quorvane.exe under Wine draws only when its picture can change: a visible window that
nobody touches presents (almost) no frames, while a click on the sidebar is still on
screen right after it; and it keeps drawing while Windows' modal move loop runs. Frames
are counted from Wine's own trace of IDXGISwapChain::Present, as the performance driver
counts them."""
import os
import subprocess
import time

from harness import ARTIFACTS, Quorvane, probe, reset_files, run_tests, screenshot, wait_for, x_windows

DEFAULTS = {"telemetry_enabled": False, "checkUpdatesOnStartup": False}
LOG = os.path.join(ARTIFACTS, "frames-dxgi.log")
ACCENT = "srgb(58,140,255)"  # the selected sidebar item's strip at its left edge
# The sidebar's 48-pixel items start 70 pixels down, one every 56 pixels.
NAV_FIRST, NAV_PITCH = 70, 56
# Ten idle seconds: a window drawn on demand shows a handful of frames at most (a message
# from the system now and then), where a window drawn at 60 frames a second shows 600.
IDLE_SECONDS = 10
IDLE_FRAMES_AT_MOST = 30


def presents():
    with open(LOG, errors="replace") as f:
        return sum(1 for line in f if "swapchain_Present" in line)


def frames_over(seconds):
    before = presents()
    time.sleep(seconds)
    return presents() - before


def strip_at(window, index):
    out = subprocess.run(["import", "-window", window, "-crop", f"1x1+1+{NAV_FIRST + NAV_PITCH * index + 20}",
                          "txt:-"], capture_output=True, text=True).stdout
    return ACCENT in out


def idle_window_draws_nothing_but_a_click_is_drawn():
    reset_files(config=DEFAULTS)
    with Quorvane(log=LOG, env={"WINEDEBUG": "-all,trace+dxgi"}):
        wait_for(lambda: x_windows() and strip_at(x_windows()[0], 0), timeout=60, interval=0.2,
                 what="the first frame")
        window = x_windows()[0]
        # The precision history fills once after start (about ten seconds of movement);
        # after that nothing on the Dashboard moves.
        time.sleep(12)
        idle = frames_over(IDLE_SECONDS)
        print(f"  idle Dashboard: {idle} frames in {IDLE_SECONDS} s", flush=True)
        assert idle <= IDLE_FRAMES_AT_MOST, f"{idle} frames in {IDLE_SECONDS} idle seconds"

        assert strip_at(window, 0) and not strip_at(window, 4), "the Dashboard is not the page shown"
        subprocess.run(["xdotool", "mousemove", "--window", window, "74", str(NAV_FIRST + NAV_PITCH * 4 + 24),
                        "click", "1"], check=True, capture_output=True)
        time.sleep(0.3)
        path = screenshot("frames-after-click")
        assert strip_at(window, 4), f"the click on Settings is not drawn ({path})"
        assert not strip_at(window, 0), f"the Dashboard is still selected ({path})"

        # And once the hover has settled, the window rests again.
        time.sleep(1.5)
        after = frames_over(5)
        print(f"  after the click: {after} frames in 5 s", flush=True)
        assert after <= IDLE_FRAMES_AT_MOST / 2, f"{after} frames in 5 s after the click"


def colours(path):
    out = subprocess.run(["identify", "-format", "%k", path], capture_output=True, text=True)
    return int(out.stdout.strip() or 0)


def drag(steps, dx, dy):
    for _ in range(steps):
        subprocess.run(["xdotool", "mousemove_relative", "--", str(dx), str(dy)], capture_output=True)
        time.sleep(0.05)


def a_drag_keeps_the_picture():
    # Under Wine without a window manager the title bar is not part of any X window, so
    # xdotool cannot press on it. The move loop is started as the system menu's Move does
    # (WM_SYSCOMMAND SC_MOVE): Wine runs Windows' modal loop (WM_ENTERSIZEMOVE, WM_MOVING
    # with every mouse movement, WM_EXITSIZEMOVE at the click), and xdotool drags the
    # window with the pointer. Midway the window is given a new size from outside, as a
    # WM_DPICHANGED on reaching a monitor of another scale does.
    reset_files(config=DEFAULTS)
    with Quorvane(log=LOG, env={"WINEDEBUG": "-all,trace+dxgi"}):
        wait_for(lambda: x_windows() and strip_at(x_windows()[0], 0), timeout=60, interval=0.2,
                 what="the first frame")
        time.sleep(12)  # the start-up movement is over
        before = probe()
        probe("sysmove")
        time.sleep(0.5)
        start = presents()
        drag(20, 10, 5)
        moving = presents() - start
        probe("size", 1000, 720)
        time.sleep(0.5)
        window = x_windows()[0]
        path = os.path.join(ARTIFACTS, "drag-resized.png")
        subprocess.run(["import", "-window", window, path], capture_output=True)
        resized = presents() - start - moving
        drag(10, 10, 5)
        during = presents() - start
        subprocess.run(["xdotool", "click", "1"], capture_output=True)
        time.sleep(0.5)
        after = probe()
        print(f"  {moving} frames while moving, {resized} after the resize, {during} in the whole drag",
              flush=True)
        assert after["x"] - before["x"] >= 200 and after["y"] - before["y"] >= 100, (before, after)
        assert after["width"] == 1000, after
        assert moving > 0, "no frame presented while the window was dragged"
        assert resized > 0, "no frame presented after the resize in the drag"
        count = colours(path)
        assert count > 16, f"the picture taken mid-drag is the bare background ({count} colours, {path})"


if __name__ == "__main__":
    run_tests([("the idle window draws nothing, a click is drawn at once",
                idle_window_draws_nothing_but_a_click_is_drawn),
               ("a drag keeps drawing, and a resize in it is drawn at once", a_drag_keeps_the_picture)])
