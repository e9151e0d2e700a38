"""Quorvane.exe under Wine: each page opened from the sidebar, used a little, and kept as a
screenshot (page-<name>.png in the artefacts)."""
import os
import subprocess
import time

from harness import (BIN, Quorvane, probe, read_json, reset_files, run_tests, screenshot, wait_for,
                     wait_until_drawn, x_windows)

DEFAULTS = {"telemetry_enabled": False, "checkUpdatesOnStartup": False}

# Layout of the frame in client pixels: a 50-pixel top bar; the 148-pixel sidebar, whose
# 48-pixel items follow a 12-pixel gap, each item after the library's 8-pixel item spacing;
# the content area right of the sidebar with 16 x 14 padding.
TOP_BAR = 50
SIDEBAR = 148
NAV_FIRST = TOP_BAR + 12 + 8
NAV_PITCH = 48 + 8
CONTENT_X = SIDEBAR + 16
CONTENT_Y = TOP_BAR + 14
ACCENT = "srgb(58,140,255)"  # the selected sidebar item's strip at its left edge


def client_size(window):
    """Width and height of the X window, which is the client area under Wine without a
    window manager."""
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True,
                         text=True, check=True).stdout
    geo = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(geo["WIDTH"]), int(geo["HEIGHT"])


def click(window, x, y):
    subprocess.run(["xdotool", "mousemove", "--window", window, str(int(x)), str(int(y)), "click", "1"],
                   check=True, capture_output=True)
    # Park the pointer on the top bar, so that no hover highlight ends up in a screenshot.
    subprocess.run(["xdotool", "mousemove", "--window", window, "400", "25"], capture_output=True)


def open_page(window, index):
    """Clicks sidebar item `index` (0 Dashboard ... 4 Settings)."""
    click(window, SIDEBAR / 2, NAV_FIRST + NAV_PITCH * index + 24)
    time.sleep(0.5)  # a few frames


def saved(key):
    return (read_json("config.json") or {}).get(key)


def dashboard(window):
    # The four mode cards share the bottom row of the page, which ends 14 pixels above the
    # content's bottom padding; three 8-pixel gaps between them.
    width, height = client_size(window)
    card_w = (width - SIDEBAR - 32 - 24) / 4
    card_y = height - 14 - 14 - 40

    def card(i):
        return CONTENT_X + i * (card_w + 8) + card_w / 2, card_y

    click(window, *card(0))  # ULTRA LOW
    wait_for(lambda: saved("lastResolutionMs") == 0.5, what="0.5 ms applied and saved")
    time.sleep(3.5)  # the readout has eased and the toast is gone
    screenshot("page-dashboard")
    click(window, *card(3))  # DEFAULT
    wait_for(lambda: saved("lastResolutionMs") == 0.0, what="the default restored and saved")


TAB_BAR = 46  # the Benchmark page's tab row, with the spacing under it


def benchmark(window):
    # The button starts the control card's row, which is centred in the 60-pixel card
    # under the tab row.
    button = (CONTENT_X + 14 + 58, CONTENT_Y + TAB_BAR + 30)
    screenshot("page-benchmark-stopped")
    click(window, *button)
    wait_for(lambda: saved("benchmarkRunning") is True, what="benchmarkRunning saved as true")
    time.sleep(2)  # samples arrive
    screenshot("page-benchmark")
    click(window, *button)
    wait_for(lambda: saved("benchmarkRunning") is False, what="benchmarkRunning saved as false")
    # The diagnostics tabs: the effect check with its system card, and the sweep.
    click_slowly(window, 322, TOP_BAR + 28)
    time.sleep(2)
    screenshot("page-benchmark-effect-check")
    click_slowly(window, 441, TOP_BAR + 28)
    time.sleep(2)
    screenshot("page-benchmark-best-resolution")


def click_slowly(window, x, y):
    """A click after the pointer has rested on the spot for a few frames, as a hand would:
    a table row only takes a press once it has been hovered."""
    subprocess.run(["xdotool", "mousemove", "--window", window, str(int(x)), str(int(y))],
                   check=True, capture_output=True)
    time.sleep(0.3)
    subprocess.run(["xdotool", "click", "1"], check=True, capture_output=True)
    time.sleep(0.3)
    subprocess.run(["xdotool", "mousemove", "--window", window, "400", "25"], capture_output=True)


def gaming_mode(window):
    # "Enable game detection" is the first box of the detection card, below the 58-pixel
    # status card and the AUTOMATION header.
    status_bottom = CONTENT_Y + 8 + 58
    card_top = status_bottom + 8 + 8 + 8 + 13 + 8 + 5 + 8
    box = (CONTENT_X + 14 + 14, card_top + 12 + 13 + 8 + 8 + 14)
    click(window, *box)
    wait_for(lambda: saved("autoMode_enabled") is True, what="autoMode_enabled saved as true")
    time.sleep(1)
    screenshot("page-gaming-mode")
    click(window, *box)
    wait_for(lambda: saved("autoMode_enabled") is False, what="autoMode_enabled saved as false")


def profiles(window):
    width, height = client_size(window)
    filter_row = CONTENT_Y + 8 + 13 + 8 + 8 + 14
    click(window, width - 16 - 37, filter_row)  # + Add: the editor opens below the table
    time.sleep(0.5)
    # With the editor open the table leaves room for the Remove row and the 126-pixel card
    # (with their spacings); a new profile has no Remove button, so the card sits higher.
    below_table = 8 + 8 + 29 + 8 + 8 + 126
    card_top = height - 14 - below_table + 8 + 8 + 8
    fields = card_top + 12 + 13 + 8 + 8 + 14
    click_slowly(window, CONTENT_X + 14 + 60, fields)
    subprocess.run(["xdotool", "type", "--delay", "40", "e2egame.exe"], check=True, capture_output=True)
    click_slowly(window, width - 16 - 14 - 70 - 6 - 36, fields + 14 + 8 + 15)  # Save
    wait_for(lambda: [p.get("process") for p in (read_json("profiles.json") or [])][-1:] == ["e2egame.exe"],
             what="the new profile saved in profiles.json")
    first_row = CONTENT_Y + 8 + 13 + 8 + 8 + 29 + 8 + 8 + 19 + 13
    click_slowly(window, CONTENT_X + 100, first_row)  # select it: Remove and the editor show
    time.sleep(1)
    screenshot("page-profiles")


# (name, sidebar index, what to do on the page; None: only the screenshot page-<name>)
PAGES = [
    ("dashboard", 0, dashboard),
    ("gaming-mode", 1, gaming_mode),
    ("profiles", 2, profiles),
    ("benchmark", 3, benchmark),
    ("settings", 4, None),
]


def page_test(name, index, action):
    def run():
        reset_files(config=dict(DEFAULTS, lastResolutionMs=0.0))
        with Quorvane() as q:
            wait_for(lambda: probe().get("visible") == 1, what="visible window")
            window = wait_for(x_windows, what="the window in the X window list")[0]
            time.sleep(1)  # first frames drawn
            open_page(window, index)
            if action is None:
                screenshot("page-" + name)
            else:
                action(window)
            assert q.alive()
    return run


def keys(window, *names):
    for name in names:
        subprocess.run(["xdotool", "key", "--window", window, name], check=True, capture_output=True)
        time.sleep(0.15)  # a frame or two for each


def page_selected(window, index):
    out = subprocess.run(["import", "-window", window, "-crop", f"1x1+1+{NAV_FIRST + NAV_PITCH * index + 20}",
                          "txt:-"], capture_output=True, text=True).stdout
    return ACCENT in out


def shortcut_to_page(window, combination, index):
    """Sends the shortcut until the page shows as selected. Under Wine the first key
    combination sent after the click that gives the window the keyboard is now and then
    lost: the Dashboard stays, and the Tabs and Space that follow then land on its mode
    cards (seen in about one run in four, with the builds before this one too)."""
    for _ in range(5):
        keys(window, combination)
        try:
            return wait_for(lambda: page_selected(window, index), timeout=2, interval=0.1,
                            what=f"page {index} selected by {combination}")
        except AssertionError:
            continue
    raise AssertionError(f"{combination} never opened page {index}")


def keyboard_only():
    """Ctrl+5 opens Settings, Tab walks the sidebar's five entries and the first check box
    to "Start minimized to tray", Space ticks it; the focus ring is kept as a picture."""
    reset_files(config=dict(DEFAULTS, lastResolutionMs=0.0))
    with Quorvane() as q:
        window = wait_for(x_windows, what="the window in the X window list")[0]
        wait_until_drawn()
        click(window, 400, 25)  # the window takes the keyboard; the bar has no control
        shortcut_to_page(window, "ctrl+5", 4)
        keys(window, *["Tab"] * 7, "space")
        wait_for(lambda: saved("ui_startMinimized") is True, what="ui_startMinimized saved as true")
        time.sleep(0.5)
        screenshot("keyboard-settings")
        assert q.alive()


def feedback_failure():
    """The feedback dialog after a failed send, with its result line: the copy built against
    the local server, with nothing listening there (the end-to-end tests run one at a time)."""
    reset_files(config=DEFAULTS)
    with Quorvane(exe=os.path.join(BIN, "local", "Quorvane.exe")) as q:
        window = wait_for(x_windows, what="the window in the X window list")[0]
        wait_until_drawn()
        open_page(window, 4)
        click(window, 252, 610)  # Send Feedback, the About card's button
        time.sleep(0.5)
        click(window, 460, 333)  # the message field
        subprocess.run(["xdotool", "type", "--delay", "40", "Hello"], check=True, capture_output=True)
        time.sleep(0.5)
        click(window, 311, 492)  # Send
        time.sleep(3)  # refused at once; the dialog grows by the wrapped line
        screenshot("feedback-dialog-failed")
        assert q.alive()


if __name__ == "__main__":
    run_tests([(f"{name} page", page_test(name, index, action)) for name, index, action in PAGES] +
              [("keyboard only", keyboard_only), ("feedback failure", feedback_failure)])
