#!/usr/bin/env python3
"""Checks the version resource of the built Quorvane.exe against the version number in
src/core/AppVersion.h, field by field, and prints what Explorer's Details tab would show.
The manifest is read from the exe too. Usage: check_version_resource.py Quorvane.exe AppVersion.h"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_version  # noqa: E402


def main():
    exe, header = sys.argv[1:3]
    with open(header, encoding="utf-8") as f:
        version = re.search(r'kAppVersion = "(\d+)\.(\d+)\.(\d+)"', f.read()).groups()
    four = tuple(int(v) for v in version) + (0,)
    text = ".".join(str(v) for v in four)
    info = pe_version.read(exe)
    expected = {
        "CompanyName": "The Quorvane developers",
        "FileDescription": "Quorvane",
        "FileVersion": text,
        "InternalName": "Quorvane",
        "LegalCopyright": "Copyright (C) The Quorvane developers",
        "OriginalFilename": "Quorvane.exe",
        "ProductName": "Quorvane",
        "ProductVersion": text,
    }
    failures = []
    if info["file_version"] != four or info["product_version"] != four:
        failures.append(f"fixed versions {info['file_version']} / {info['product_version']}, expected {four}")
    if info["file_type"] != 1:  # VFT_APP
        failures.append(f"file type {info['file_type']}, expected an application (1)")
    if list(info["strings"]) != ["040904B0"] and list(info["strings"]) != ["040904b0"]:
        failures.append(f"string tables {list(info['strings'])}, expected the one English block 040904B0")
    strings = next(iter(info["strings"].values()), {})
    for name, value in expected.items():
        if strings.get(name) != value:
            failures.append(f"{name} is {strings.get(name)!r}, expected {value!r}")
    if info["translations"] != [(0x409, 1200)]:
        failures.append(f"translations {info['translations']}, expected [(0x409, 1200)]")
    identity = re.search(r'<assemblyIdentity[^>]*\bversion="([^"]+)"', pe_version.manifest(exe))
    if not identity or identity.group(1) != text:
        failures.append(f"manifest version {identity.group(1) if identity else None!r}, expected {text!r}")
    for name in sorted(strings):
        print(f"  {name}: {strings[name]}")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
