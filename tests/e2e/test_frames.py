"""Quorvane.exe under Wine draws only when its picture can change: a visible window that
nobody touches presents (almost) no frames, while a click on the sidebar is still on
screen right after it. Frames are counted from Wine's own trace of
IDXGISwapChain::Present, as the performance driver counts them."""
import os
import subprocess
import time

from harness import ARTIFACTS, Quorvane, reset_files, run_tests, screenshot, wait_for, x_windows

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


if __name__ == "__main__":
    run_tests([("the idle window draws nothing, a click is drawn at once",
                idle_window_draws_nothing_but_a_click_is_drawn)])
