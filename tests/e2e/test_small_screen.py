"""Quorvane.exe on common laptop screens, tried as a new user would: a 1366 x 768 screen
at 125 % (LogPixels 120) and a 1920 x 1080 screen at 175 % (LogPixels 168), each on a
virtual screen of exactly that size, in a prefix of its own. The window lies inside the
work area, and on every page the end of the page is reached by the wheel and the page's
last control by the keyboard (Shift+Tab from the first sidebar entry wraps to it), each
shown in a picture kept as small-<width>x<height>-<page>-{top,wheel,tab}.png."""
import os
import subprocess
import time

import harness
from harness import ARTIFACTS, Quorvane, probe, reset_files, run_tests, wait_for, x_windows

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DEFAULTS = {"telemetry_enabled": False, "checkUpdatesOnStartup": False, "lastResolutionMs": 0.0}
BASE_PREFIX = os.environ["WINEPREFIX"]
SMALL_PREFIX = BASE_PREFIX + "-small"
BASE_DISPLAY = os.environ["DISPLAY"]
PAGES = ["dashboard", "gaming-mode", "profiles", "benchmark", "settings"]

CONTENT_RGB = (23, 26, 35)      # the content pane's background
SCROLL_GRAB_RGB = (56, 61, 82)  # the theme's scroll bar grab


def quiet(*command):
    """No pipe for the output: Wine's services would inherit it (see test_dpi.py)."""
    subprocess.run(list(command), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=True, timeout=300)


def stop_server():
    env = dict(os.environ, WINEPREFIX=SMALL_PREFIX)
    subprocess.run(["wineserver", "-k"], env=env, capture_output=True)
    subprocess.run(["wineserver", "-w"], env=env, capture_output=True)


def use_prefix(prefix, display):
    stop_server()
    os.environ["WINEPREFIX"] = prefix
    os.environ["DISPLAY"] = display
    harness._appdata = None  # pylint: disable=protected-access (the folder follows the prefix)


def set_dpi(dpi, display):
    """The DPI as a user sets it; the server reads it when it starts."""
    if not os.path.exists(os.path.join(SMALL_PREFIX, ".quorvane-ready")):
        subprocess.run(["bash", "-c", f'source "{ROOT}/scripts/wine-env.sh" && quorvane_wine_prefix'],
                       env=dict(os.environ, WINEPREFIX=SMALL_PREFIX), check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
    use_prefix(SMALL_PREFIX, display)
    quiet("wine", "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi),
          "/f")
    stop_server()
    quiet("wineserver", "-p")
    quiet("wine", "cmd", "/c", "exit")


def capture(window, name):
    path = os.path.join(ARTIFACTS, name + ".png")
    subprocess.run(["import", "-window", window, path], capture_output=True, check=True)
    return path


def rows(png, x0, x1, y0, y1):
    """The picture's pixels in a rectangle, as rows of (r, g, b)."""
    out = subprocess.run(["convert", png, "-crop", f"{x1 - x0}x{y1 - y0}+{x0}+{y0}", "+repage", "-depth", "8",
                          "rgb:-"], capture_output=True, check=True).stdout
    width = x1 - x0
    pixels = [tuple(out[i:i + 3]) for i in range(0, len(out), 3)]
    return [pixels[r * width:(r + 1) * width] for r in range(len(pixels) // width)]


def near(colour, expected, tolerance=3):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


class Pane:
    """Where the content pane lies in the window's picture at a scale."""

    def __init__(self, info, scale):
        self.scale = scale
        self.left = int(148 * scale)
        self.top = int(50 * scale)
        self.right = info["client_w"]
        self.bottom = info["client_h"]

    def page_end_shown(self, png):
        """The page's end lies above the pane's bottom padding: the band under it (inside
        the part of the padding the pane draws in) is the pane's background from the left
        padding to the scroll bar. A page cut at the bottom draws into this band."""
        s = self.scale
        band = rows(png, self.left + int(16 * s), self.right - int(16 * s), self.bottom - int(13 * s),
                    self.bottom - int(8 * s))
        return all(near(p, CONTENT_RGB) for row in band for p in row)

    def grab_bottom(self, png):
        """The lowest row of the theme's scroll bar grab at the pane's right edge, or None
        when no scroll bar is drawn."""
        column = rows(png, self.right - int(8 * self.scale), self.right - 1, self.top, self.bottom)
        lowest = None
        for y, row in enumerate(column):
            if any(near(p, SCROLL_GRAB_RGB, 4) for p in row):
                lowest = self.top + y
        return lowest

    def scroll_bar_shown(self, png):
        return self.grab_bottom(png) is not None


def differs(a, b):
    out = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
    return float((out.stderr.strip().split() or ["0"])[0]) > 0


def xdo(*args):
    subprocess.run(["xdotool", *args], capture_output=True, check=True)


def chord(window, modifier, key):
    if modifier:
        xdo("keydown", "--window", window, modifier)
        time.sleep(0.2)
    xdo("key", "--window", window, key)
    time.sleep(0.2)
    if modifier:
        xdo("keyup", "--window", window, modifier)
    time.sleep(0.3)


def click(window, x, y):
    xdo("mousemove", "--window", window, str(int(x)), str(int(y)))
    time.sleep(0.3)
    xdo("click", "1")
    time.sleep(0.3)


def screen_run(width, height, dpi):
    scale = dpi / 96.0
    tag = f"small-{width}x{height}"

    def run():
        xvfb, display = harness.start_virtual_screen(width, height)
        try:
            set_dpi(dpi, display)
            reset_files(config=DEFAULTS)
            with Quorvane() as q:
                info = wait_for(lambda: (lambda i: i if i.get("visible") == 1 else None)(probe()), timeout=90,
                                what="visible window")
                assert info["screen_w"] == width and info["screen_h"] == height, info
                # Inside the work area, whole.
                assert info["x"] >= info["work_l"] and info["y"] >= info["work_t"], info
                assert info["x"] + info["width"] <= info["work_r"], info
                assert info["y"] + info["height"] <= info["work_b"], info
                print(f"    {tag} at {dpi} DPI: window {info['width']}x{info['height']} at {info['x']},{info['y']},"
                      f" client {info['client_w']}x{info['client_h']}, work area {info['work_l']},{info['work_t']}"
                      f"-{info['work_r']},{info['work_b']}", flush=True)
                window = wait_for(x_windows, what="the window in the X window list")[0]
                time.sleep(1.5)
                pane = Pane(info, scale)
                nav = lambda index: (74 * scale, (70 + 56 * index + 24) * scale)  # noqa: E731
                over_page = (pane.left + 200 * scale, pane.top + 60 * scale)
                for index, name in enumerate(PAGES):
                    click(window, *nav(index))
                    xdo("mousemove", "--window", window, str(int(over_page[0])), str(int(over_page[1])))
                    time.sleep(1.0)
                    top = capture(window, f"{tag}-{name}-top")
                    cut = not pane.page_end_shown(top)

                    # The wheel, notch by notch over the page, to its end.
                    xdo("click", "--repeat", "30", "--delay", "40", "5")
                    time.sleep(1.0)
                    wheel = capture(window, f"{tag}-{name}-wheel")
                    assert pane.page_end_shown(wheel), f"{name}: the wheel did not bring the page's end into view"
                    if cut:
                        assert pane.scroll_bar_shown(wheel), f"{name}: no scroll bar on a page that does not fit"
                        assert differs(top, wheel), f"{name}: the wheel moved nothing"
                    # And back to the top.
                    xdo("click", "--repeat", "30", "--delay", "40", "4")
                    time.sleep(1.0)
                    back = capture(window, f"{tag}-{name}-wheel-up")
                    if cut:
                        assert not pane.page_end_shown(back), f"{name}: the wheel did not bring the page's top back"

                    # The keyboard: the first sidebar entry takes the focus (a click, then Tab,
                    # which shows the focus ring where the click left the focus), Ctrl+<n>
                    # opens the page (at its top), Shift+Tab wraps round to its last control.
                    # Each modifier is held on its own, as a hand does: Wine reads its state
                    # with the key that follows.
                    click(window, *nav(0))
                    xdo("mousemove", "--window", window, "5", "5")  # no hover in the pictures
                    chord(window, None, "Tab")
                    chord(window, "ctrl", str(index + 1))
                    chord(window, "shift", "Tab")
                    time.sleep(1.0)
                    tab = capture(window, f"{tag}-{name}-tab")
                    assert differs(top, tab), f"{name}: Shift+Tab changed nothing"
                    if cut:
                        # The last control lies below the fold: the focus scrolled the page
                        # down to it (the headless tests check that it is then shown whole).
                        before, after = pane.grab_bottom(top), pane.grab_bottom(tab)
                        assert before is not None and after is not None and after > before, \
                            f"{name}: the keyboard focus did not scroll the page ({before} -> {after})"
                    print(f"    {name}: cut at first {cut}, scroll bar {pane.scroll_bar_shown(wheel)},"
                          f" end after Tab {pane.page_end_shown(tab)}", flush=True)
                assert q.alive()
        finally:
            use_prefix(BASE_PREFIX, BASE_DISPLAY)
            xvfb.terminate()
            xvfb.wait()
    return run


def main():
    run_tests([
        ("1366 x 768 at 125 %: inside the work area, every page reached", screen_run(1366, 768, 120)),
        ("1920 x 1080 at 175 %: inside the work area, every page reached", screen_run(1920, 1080, 168)),
    ])


if __name__ == "__main__":
    main()
