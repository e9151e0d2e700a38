"""Quorvane.exe under Wine at 150 % and 200 % scaling. The DPI is set as a user sets it
(HKCU\\Control Panel\\Desktop LogPixels) in a prefix of its own, whose server is restarted
for each setting; a large virtual screen shows the whole window, the suite's usual
1600 x 900 screen shows it clamped to the work area. Screenshots of every page at both
scales are kept (dpi150-page-<name>.png, dpi200-page-<name>.png)."""
import os
import subprocess
import time

import harness
from harness import ARTIFACTS, Quorvane, probe, reset_files, run_tests, wait_for, x_windows

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DEFAULTS = {"telemetry_enabled": False, "checkUpdatesOnStartup": False, "lastResolutionMs": 0.0}
BASE_PREFIX = os.environ["WINEPREFIX"]
DPI_PREFIX = BASE_PREFIX + "-dpi"
SMALL_DISPLAY = os.environ["DISPLAY"]  # the suite's own 1600 x 900 screen
LARGE_DISPLAY = None  # a 2560 x 1600 screen of this test's own, set in main()
PAGES = ["dashboard", "gaming-mode", "profiles", "benchmark", "settings"]

# The theme's surfaces (8-bit sRGB) and where they lie at 96 DPI, in client pixels.
TOP_BAR_RGB = (13, 15, 20)
SIDEBAR_RGB = (19, 21, 28)
CONTENT_RGB = (23, 26, 35)


def stop_dpi_server():
    """Ends the scaled prefix's server and its programs (the suite's own server stays)."""
    env = dict(os.environ, WINEPREFIX=DPI_PREFIX)
    subprocess.run(["wineserver", "-k"], env=env, capture_output=True)
    subprocess.run(["wineserver", "-w"], env=env, capture_output=True)


def use_prefix(prefix, display):
    """Points this script's Wine calls at a prefix and a display."""
    stop_dpi_server()
    os.environ["WINEPREFIX"] = prefix
    os.environ["DISPLAY"] = display
    harness._appdata = None  # pylint: disable=protected-access (the folder follows the prefix)


def set_dpi(dpi, display):
    if not os.path.exists(os.path.join(DPI_PREFIX, ".quorvane-ready")):
        subprocess.run(["bash", "-c", f'source "{ROOT}/scripts/wine-env.sh" && quorvane_wine_prefix'],
                       env=dict(os.environ, WINEPREFIX=DPI_PREFIX), check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
    use_prefix(DPI_PREFIX, display)
    quiet("wine", "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi),
          "/f")
    # The server reads the DPI when it starts. It is kept running between programs (as
    # the suite's own is): a server that exits and restarts while two programs start at
    # once can leave one of them hanging.
    stop_dpi_server()
    quiet("wineserver", "-p")
    quiet("wine", "cmd", "/c", "exit")


def quiet(*command):
    """Runs a command with no pipe for its output: the first Wine program of a server starts
    Wine's services, which would inherit a pipe and keep whoever reads it waiting."""
    subprocess.run(list(command), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=True, timeout=300)


def visible_window():
    # The first start after the server came up with a new DPI takes Wine a while.
    return wait_for(lambda: (lambda i: i if i.get("visible") == 1 else None)(probe()), timeout=90,
                    what="visible window")


def pixel(png, x, y):
    out = subprocess.run(["convert", png, "-format", f"%[pixel:p{{{int(x)},{int(y)}}}]", "info:"],
                         capture_output=True, text=True, check=True).stdout.strip()
    inner = out[out.index("(") + 1:out.index(")")]
    return tuple(int(round(float(v.rstrip("%")) * (2.55 if v.endswith("%") else 1))) for v in inner.split(",")[:3])


def near(colour, expected, tolerance=3):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def capture(window, name):
    path = os.path.join(ARTIFACTS, name + ".png")
    subprocess.run(["import", "-window", window, path], capture_output=True, check=True)
    return path


def click(window, x, y):
    subprocess.run(["xdotool", "mousemove", "--window", window, str(int(x)), str(int(y))], capture_output=True)
    time.sleep(0.3)
    subprocess.run(["xdotool", "click", "1"], capture_output=True)
    time.sleep(0.3)
    # Rest the pointer on the top bar: no hover highlight in the pictures.
    subprocess.run(["xdotool", "mousemove", "--window", window, "5", "5"], capture_output=True)


def scaled_run(dpi):
    scale = dpi / 96.0

    def run():
        set_dpi(dpi, LARGE_DISPLAY)
        reset_files(config=DEFAULTS)
        with Quorvane() as q:
            info = visible_window()
            # The 96-DPI client area scaled, in the frame Windows draws at this DPI (Wine's
            # frame is thinner than Windows' and barely grows: a few pixels per 100 %).
            assert abs(info["width"] - 936 * scale) <= 4 * scale, info
            assert abs(info["height"] - 679 * scale) <= 4 * scale, info
            assert info["client_w"] >= 920 * scale - 2 and info["client_h"] >= 640 * scale - 2, info
            window = wait_for(x_windows, what="the window in the X window list")[0]
            time.sleep(1.5)
            shot = capture(window, f"dpi{round(scale * 100)}-frame")
            # Each point is on the surface named at this scale and on another one at 96 DPI.
            checks = [
                ("top bar", 300 * scale, 40 * scale, TOP_BAR_RGB),
                ("sidebar", 130 * scale, 420 * scale, SIDEBAR_RGB),
                ("content padding", 148 * scale + 6, 50 * scale + 6, CONTENT_RGB),
            ]
            for what, x, y, rgb in checks:
                got = pixel(shot, x, y)
                assert near(got, rgb), (what, x, y, got, rgb)
            for index, name in enumerate(PAGES):
                click(window, 74 * scale, (70 + 56 * index + 24) * scale)
                time.sleep(1.0)
                capture(window, f"dpi{round(scale * 100)}-page-{name}")
            assert q.alive()
    return run


def clamped_to_a_small_screen():
    set_dpi(192, SMALL_DISPLAY)
    reset_files(config=dict(DEFAULTS, ui_windowX=300, ui_windowY=200))
    with Quorvane() as q:
        info = visible_window()
        assert info["width"] <= info["screen_w"] and info["height"] <= info["screen_h"], info
        assert info["x"] >= 0 and info["y"] >= 0, info
        assert info["x"] + info["width"] <= info["screen_w"] and info["y"] + info["height"] <= info["screen_h"], info
        assert q.alive()


def main():
    global LARGE_DISPLAY
    xvfb, LARGE_DISPLAY = harness.start_virtual_screen(2560, 1600)
    try:
        run_tests([
            ("150 %: size, surfaces and every page", scaled_run(144)),
            ("200 %: size, surfaces and every page", scaled_run(192)),
            ("200 % on a small screen: clamped to the work area", clamped_to_a_small_screen),
        ], finish=lambda: use_prefix(BASE_PREFIX, SMALL_DISPLAY))
    finally:
        xvfb.terminate()

if __name__ == "__main__":
    main()
