"""Quorvane.exe under Wine with a config.json that another program holds open without
sharing it (a backup tool or virus scanner at logon): the program starts anyway, after
its start-up wait, with default settings; the user's file survives the whole run and the
saves at the end of a session; once the holder lets go, the next save keeps the file as
config.json.bad before it replaces it."""
import os
import subprocess
import tempfile

from harness import BIN, Quorvane, appdata_dir, probe, reset_files, run_tests, wait_for

LOCAL_EXE = os.path.join(BIN, "local", "Quorvane.exe")  # no request leaves the machine
HOLDER = os.path.join(BIN, "FileHolderWin32.exe")
USER = {"telemetry_enabled": False, "checkUpdatesOnStartup": False, "ui_minimizeToTray": False,
        "telemetry_client_id": "0E2E0000-0000-4000-8000-00000000CAFE"}


def windows_path(unix):
    return subprocess.run(["winepath", "-w", unix], capture_output=True, text=True).stdout.strip()


class Holder:
    """FileHolderWin32.exe holding config.json until release()."""

    def __init__(self, path):
        self.marker = os.path.join(tempfile.mkdtemp(prefix="quorvane-holder-"), "held")
        self.proc = subprocess.Popen(["wine", HOLDER, windows_path(path), windows_path(self.marker)],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: os.path.exists(self.marker) or self.proc.poll() is not None, what="the holder")
        assert os.path.exists(self.marker), f"the holder ended with {self.proc.returncode}"

    def release(self):
        if self.proc.poll() is None:
            self.proc.kill()  # its handle goes with it
            self.proc.wait()


def start_with_held_settings():
    reset_files(config=USER)
    path = os.path.join(appdata_dir(), "config.json")
    with open(path, "rb") as f:
        before = f.read()
    return path, before, Holder(path)


def entries():
    return sorted(os.listdir(appdata_dir()))


def held_file_outlives_the_whole_run():
    path, before, holder = start_with_held_settings()
    try:
        with Quorvane(exe=LOCAL_EXE):
            wait_for(lambda: probe().get("visible") == 1, what="window")
            probe("endsession")  # both saves of a session's end, the last one with its short wait
    finally:
        holder.release()
    with open(path, "rb") as f:
        assert f.read() == before
    assert entries() == ["config.json", "profiles.json"], entries()


def file_released_during_the_run_is_kept_as_bad():
    path, before, holder = start_with_held_settings()
    with Quorvane(exe=LOCAL_EXE):
        wait_for(lambda: probe().get("visible") == 1, what="window")
        holder.release()
        probe("endsession")
    with open(path + ".bad", "rb") as f:
        assert f.read() == before
    with open(path, "rb") as f:
        assert b"0E2E0000-0000-4000-8000-00000000CAFE" not in f.read()
    assert entries() == ["config.json", "config.json.bad", "profiles.json"], entries()


if __name__ == "__main__":
    run_tests([
        ("held file outlives the whole run", held_file_outlives_the_whole_run),
        ("file released during the run is kept as .bad", file_released_during_the_run_is_kept_as_bad),
    ])
