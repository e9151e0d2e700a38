#!/usr/bin/env python3
"""The release packer: the zip's listing, the texts it holds, the sums, and the same bytes on
a second run; and scripts/release.sh refusing a tree with uncommitted changes.
Usage: test_release_pack.py ROOT DEPS_DIR"""
import hashlib
import os
import subprocess
import sys
import tempfile
import zipfile

ROOT, DEPS = sys.argv[1], sys.argv[2]
PACK = os.path.join(ROOT, "scripts", "release_pack.py")
EPOCH = 1765000000  # 2025-12-06 05:46:40 UTC
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)


def pack(out, readme, exe, buildinfo):
    return subprocess.run([sys.executable, PACK, "--exe", exe, "--version", "1.1.0", "--readme", readme,
                           "--imgui-license", os.path.join(DEPS, "imgui-1.90.1", "LICENSE.txt"),
                           "--json-copyright", os.path.join(DEPS, "nlohmann-json-3.11.3", "usr", "share", "doc",
                                                            "nlohmann-json3-dev", "copyright"),
                           "--buildinfo", buildinfo, "--epoch", str(EPOCH), "--out", out],
                          capture_output=True, text=True)


def read(path, mode="rb"):
    with open(path, mode) as f:
        return f.read()


with tempfile.TemporaryDirectory() as tmp:
    exe = os.path.join(tmp, "Quorvane.exe")
    with open(exe, "wb") as f:
        f.write(b"MZ" + bytes(range(256)) * 64)
    buildinfo = os.path.join(tmp, "info")
    with open(buildinfo, "w") as f:
        f.write("Quorvane 1.1.0 for Windows x64\ncommit: 0123\n")
    readme = os.path.join(ROOT, "README.md")

    first, second = os.path.join(tmp, "a"), os.path.join(tmp, "second", "dist")
    for out in (first, second):
        run = pack(out, readme, exe, buildinfo)
        check(run.returncode == 0, f"packing into {out} failed: {run.stderr}")
    name = "Quorvane-1.1.0-win-x64.zip"
    for file in (name, "SHA256SUMS", "BUILDINFO.txt", "Quorvane.exe"):
        check(read(os.path.join(first, file)) == read(os.path.join(second, file)), f"{file} differs between runs")

    with zipfile.ZipFile(os.path.join(first, name)) as z:
        infos = z.infolist()
        check([i.filename for i in infos] == ["Quorvane.exe", "README.txt", "THIRD-PARTY-NOTICES.txt"],
              f"zip entries {[i.filename for i in infos]}")
        for i in infos:
            check(i.date_time == (2025, 12, 6, 5, 46, 40), f"{i.filename} time {i.date_time}")
            check(i.create_system == 3 and i.external_attr == 0o100644 << 16,
                  f"{i.filename} attributes {i.create_system} {oct(i.external_attr >> 16)}")
            check(i.extra == b"" and i.comment == b"", f"{i.filename} has extra fields or a comment")
            check(i.compress_type == zipfile.ZIP_DEFLATED, f"{i.filename} not deflated")
        check(z.read("Quorvane.exe") == read(exe), "the exe in the zip is not the exe built")
        text = z.read("README.txt").decode("utf-8")
        check("\r\n" in text and "\n" not in text.replace("\r\n", ""), "README.txt does not have CRLF line ends")
        check(text.startswith("## What it is") and "## Command line" in text and "SmartScreen" in text,
              "README.txt lacks the user part")
        check("## Layout" not in text and "user part" not in text and "scripts/test.sh" not in text,
              "README.txt holds developer text")
        notice = z.read("THIRD-PARTY-NOTICES.txt").decode("utf-8")
        check(notice.count("Permission is hereby granted, free of charge") == 2, "notices lack the two MIT texts")
        check("Dear ImGui" in notice and "Omar Cornut" in notice, "notices lack Dear ImGui's copyright")
        check("Niels Lohmann" in notice and "Florian Loitsch" in notice and "Bjoern Hoehrmann" in notice,
              "notices lack nlohmann json's holders")

    sums = read(os.path.join(first, "SHA256SUMS"), "r").splitlines()
    check(sums == [f"{hashlib.sha256(read(os.path.join(first, n))).hexdigest()}  {n}" for n in (name, "Quorvane.exe")],
          f"SHA256SUMS is {sums}")
    verify = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=first, capture_output=True, text=True)
    check(verify.returncode == 0, f"sha256sum -c: {verify.stdout}{verify.stderr}")

    # A README without the markers is refused, not packed without its user part.
    bare = os.path.join(tmp, "bare.md")
    with open(bare, "w") as f:
        f.write("# Quorvane\n## What it is\n")
    run = pack(os.path.join(tmp, "bare"), bare, exe, buildinfo)
    check(run.returncode != 0 and "user part" in run.stderr, f"README without markers: {run.returncode} {run.stderr}")

    # A tree with uncommitted changes is refused before anything is built.
    clone = os.path.join(tmp, "clone")
    subprocess.run(["git", "clone", "-q", ROOT, clone], check=True)
    with open(os.path.join(clone, "README.md"), "a") as f:
        f.write("\nchanged\n")
    run = subprocess.run([os.path.join(clone, "scripts", "release.sh")], capture_output=True, text=True)
    check(run.returncode != 0 and "not committed" in run.stderr, f"dirty tree: {run.returncode} {run.stderr}")
    check(not os.path.exists(os.path.join(clone, "build")), "a dirty tree was built")

print(f"{len(failures)} failure(s)")
sys.exit(1 if failures else 0)
