"""Quorvane.exe's command line under Wine: commands handed to the running copy, a copy
started for a command when none runs, and --status without one."""
import json
import os
import subprocess
import tempfile
import time

from harness import BIN, EXE, Quorvane, appdata_dir, probe, read_json, reset_files, run_tests, wait_for, wine

PEER = os.path.join(BIN, "CommandPeerWin32.exe")
COMMAND_TAG = 0x51564331   # dwData of a request
REFUSED = 0x51560002       # the window procedure's answer "bad arguments"

DEFAULTS = {"telemetry_enabled": False, "checkUpdatesOnStartup": False}


def cli(*args, timeout=120):
    """Runs Quorvane.exe with a command: (exit code, what it printed on its standard output,
    on its standard error). The output goes to files, never pipes: a copy the command
    starts keeps Wine's descriptors of its parent open for as long as it runs."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        code = subprocess.run(["wine", EXE, *args], stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                              timeout=timeout).returncode
        out.seek(0)
        err.seek(0)
        return code, out.read().decode("utf-8", "replace"), err.read().decode("utf-8", "replace")


def config_bytes():
    with open(os.path.join(appdata_dir(), "config.json"), "rb") as f:
        return f.read()


def status():
    code, out, err = cli("--status")
    assert code == 0, (code, out, err)
    line = out.strip()
    assert "\n" not in line, out
    return json.loads(line)


def commands_reach_the_running_copy():
    reset_files(config=dict(DEFAULTS, lastResolutionMs=1.0))
    with Quorvane("--minimized") as q:
        wait_for(lambda: probe().get("found") == 1, what="the running copy's window")

        code, out, err = cli("--apply=0.5")
        assert code == 0, (code, out, err)
        assert "Timer Resolution Applied" in out, out
        # Scripts read it in any code page: the window's separator dot comes out as ASCII.
        assert out.isascii() and " ms active  -  " in out, out
        assert read_json("config.json")["lastResolutionMs"] == 0.5

        doc = status()
        assert doc["running"] is True, doc
        assert isinstance(doc["currentMs"], (int, float)) and doc["currentMs"] > 0, doc
        # requestMs is what the system granted: Wine grants 1 ms whatever was asked.
        assert doc["requestHeld"] is True and isinstance(doc["requestMs"], (int, float)), doc
        assert doc["version"] and doc["game"] is None and doc["gamingMode"] is False, doc

        before = config_bytes()
        for args, says in ((["--profile=nosuchgame.exe"], "No profile for nosuchgame.exe"),
                           (["--apply=nan"], "--apply=nan"),
                           (["--apply=0.25", "--restore"], "one command at a time"),
                           (["--status", "--bogus"], "unknown switch --bogus")):
            code, out, err = cli(*args)
            assert code == 2, (args, code, out, err)
            assert says in err, (args, err)
        assert config_bytes() == before, "a refused command changed the settings"

        code, out, err = cli("--restore")
        assert code == 0 and "Restored to System Default" in out, (code, out, err)
        assert out.isascii() and "~15.6 ms  -  ~64 Hz  -  Power saving mode" in out, out
        assert read_json("config.json")["lastResolutionMs"] == 0.0
        assert status()["requestHeld"] is False
        assert probe().get("visible") == 0, "a command never shows the window"
        assert q.alive()


def a_command_starts_a_hidden_copy_when_none_runs():
    reset_files(config=dict(DEFAULTS, lastResolutionMs=0.0))
    assert probe().get("found", 0) == 0
    code, out, err = cli("--apply=0.5", "--minimized")
    assert code == 0, (code, out, err)
    assert "Timer Resolution Applied" in out, out
    info = probe()
    assert info.get("found") == 1 and info.get("visible") == 0, info
    assert read_json("config.json")["lastResolutionMs"] == 0.5
    doc = status()
    assert doc["running"] is True and doc["requestHeld"] is True, doc


def the_copy_a_command_starts_runs_at_normal_priority_in_its_own_folder():
    """As from a logon task (below normal priority) or a launcher in its own folder: the
    copy that stays for the session takes neither. (Wine does not pass a below-normal
    class on to a child, so only the folder can fail here on a copy that inherits.)"""
    reset_files(config=dict(DEFAULTS, lastResolutionMs=0.0))
    launcher_folder = tempfile.mkdtemp(prefix="launcher-")
    result = subprocess.run(["wine", "start", "/wait", "/belownormal", "/d", "Z:" + launcher_folder.replace("/", "\\"),
                             "Z:" + EXE.replace("/", "\\"), "--apply=2", "--minimized"],
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            timeout=120)  # no pipes: the copy would keep them open
    assert result.returncode == 0, result
    wait_for(lambda: probe().get("found") == 1, what="the started copy")
    out = subprocess.run(["wine", os.path.join(BIN, "WindowProbeWin32.exe"), "process"], capture_output=True,
                         text=True, timeout=60).stdout
    fields = dict(part.split("=", 1) for part in out.split() if "=" in part)
    assert fields.get("priority") == "0x20", f"not normal priority: {out}"
    exe_folder = "Z:" + os.path.dirname(EXE).replace("/", "\\") + "\\"
    assert fields.get("cwd", "").lower() == exe_folder.lower(), f"{out.strip()} (expected {exe_folder})"


def status_without_a_copy_starts_nothing():
    reset_files(config=dict(DEFAULTS, autoMode_enabled=True))
    doc = status()
    assert doc["running"] is False and doc["requestHeld"] is False and doc["requestMs"] is None, doc
    assert doc["game"] is None and doc["gamingMode"] is True, doc
    for key in ("currentMs", "finestMs", "coarsestMs"):
        assert isinstance(doc[key], (int, float)) and doc[key] > 0, doc
    assert probe().get("found", 0) == 0, "--status started a copy"


def help_and_bad_arguments_without_a_copy():
    reset_files(config=DEFAULTS)
    code, out, err = cli("--help")
    assert code == 0 and "--apply=MS" in out, (code, out, err)
    code, out, err = cli("--apply=-1")
    assert code == 2 and "--apply=-1" in err, (code, out, err)
    assert probe().get("found", 0) == 0, "a refused command started a copy"
    assert read_json("config.json") == DEFAULTS, "a refused command wrote the settings"


def the_running_copy_refuses_malformed_messages():
    reset_files(config=dict(DEFAULTS, lastResolutionMs=1.0))
    with Quorvane("--minimized") as q:
        wait_for(lambda: probe().get("found") == 1, what="the running copy's window")
        status()  # start-up is complete
        before = config_bytes()
        head = b"quorvane-command 1\n"
        for payload in (b"", b"quorvane-command 2\nstatus\n", head + b"apply\nnan", head + b"apply\n0",
                        head + b"apply\n0.5\n", head + b"profile\nC:\\x.exe", head + b"profile\n\xff.exe",
                        head + b"status\n" + b"a" * 5000):
            out = wine(PEER, "send", str(COMMAND_TAG), payload.hex()).stdout
            assert f"result={REFUSED}" in out, (payload[:40], out)
        out = wine(PEER, "send", str(COMMAND_TAG + 1), (head + b"apply\n0.5").hex()).stdout
        assert "result=0" in out, ("another program's WM_COPYDATA is not a command", out)
        assert config_bytes() == before, "a refused message changed the settings"
        assert q.alive()


def a_hung_or_older_copy_gives_3():
    reset_files(config=DEFAULTS)
    for mode in ("hang", "old"):
        peer = subprocess.Popen(["wine", PEER, mode], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        try:
            wait_for(lambda: probe().get("found") == 1, what=f"the {mode} window")
            start = time.monotonic()
            code, out, err = cli("--apply=0.5")
            print(f"    {mode} copy: exit {code} after {time.monotonic() - start:.1f} s", flush=True)
            assert code == 3, (mode, code, out, err)
            assert read_json("config.json") == DEFAULTS
        finally:
            wine("taskkill", "/im", "CommandPeerWin32.exe", "/f")
            peer.wait(timeout=30)


if __name__ == "__main__":
    run_tests([
        ("commands reach the running copy", commands_reach_the_running_copy),
        ("a command starts a hidden copy when none runs", a_command_starts_a_hidden_copy_when_none_runs),
        ("the copy a command starts runs at normal priority in its own folder",
         the_copy_a_command_starts_runs_at_normal_priority_in_its_own_folder),
        ("--status without a copy starts nothing", status_without_a_copy_starts_nothing),
        ("--help and bad arguments without a copy", help_and_bad_arguments_without_a_copy),
        ("the running copy refuses malformed messages", the_running_copy_refuses_malformed_messages),
        ("a hung or older copy gives 3", a_hung_or_older_copy_gives_3),
    ])
