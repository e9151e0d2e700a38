"""Quorvane.exe's hidden --sleep-probe mode under Wine: it answers on its standard output
pipe with one JSON line and exits, also while a normal copy runs, and leaves the normal
start, the single instance and the settings alone."""
import json
import os
import subprocess

from harness import EXE, Quorvane, appdata_dir, probe, reset_files, wait_for, run_tests

DEFAULTS = {"telemetry_enabled": False, "checkUpdatesOnStartup": False}
KEYS = {"count", "meanMs", "sdMs", "p99Ms", "maxMs"}


def run_probe(*args):
    """Runs Quorvane.exe with its standard output on a pipe; returns (exit code, stdout)."""
    out = subprocess.run(["wine", EXE, *args], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=120)
    return out.returncode, out.stdout.decode("utf-8", "replace")


def check_answer(text, count):
    lines = [line for line in text.splitlines() if line.strip()]
    assert len(lines) == 1, text
    answer = json.loads(lines[0])
    assert set(answer) == KEYS, answer
    assert answer["count"] == count, answer
    assert 0 < answer["meanMs"] <= answer["maxMs"], answer
    assert answer["p99Ms"] <= answer["maxMs"], answer
    return answer


def probe_answers_on_its_pipe_and_exits():
    reset_files(config=DEFAULTS)
    code, text = run_probe("--sleep-probe=50")
    assert code == 0, (code, text)
    check_answer(text, 50)
    # A measurement, not a start: no window was made and no settings were written.
    assert probe().get("found") == 0
    assert os.listdir(appdata_dir()) == ["config.json"], os.listdir(appdata_dir())


def malformed_probe_exits_2_without_a_window():
    code, text = run_probe("--sleep-probe=many")
    assert code == 2 and text == "", (code, text)
    assert probe().get("found") == 0


def probe_runs_beside_a_running_copy():
    reset_files(config=DEFAULTS)
    with Quorvane() as q:
        wait_for(lambda: probe().get("visible") == 1, what="window")
        code, text = run_probe("--sleep-probe=20")
        assert code == 0, (code, text)  # not handed over to the running copy
        check_answer(text, 20)
        assert q.alive()
        assert probe().get("visible") == 1
    # A normal second start is still handed over (exit 0, no second window).
    with Quorvane() as first:
        wait_for(lambda: probe().get("visible") == 1, what="window")
        second = Quorvane("--minimized")
        assert second.wait_exit(60) == 0
        assert first.alive()


if __name__ == "__main__":
    run_tests([
        ("probe answers on its pipe and exits", probe_answers_on_its_pipe_and_exits),
        ("malformed probe exits 2 without a window", malformed_probe_exits_2_without_a_window),
        ("probe runs beside a running copy", probe_runs_beside_a_running_copy),
    ])
