#!/usr/bin/env python3
"""Packs a built Quorvane.exe into the release files of scripts/release.sh, byte for byte the
same for the same inputs: the zip's entries in a fixed order, each with the commit's time
(SOURCE_DATE_EPOCH), fixed attributes and no extra fields; text files with CRLF line ends,
for Notepad."""
import argparse
import hashlib
import os
import re
import sys
import time
import zipfile

USER_PART = re.compile(r"<!-- user part: begin -->\n(.*?)<!-- user part: end -->", re.S)


def crlf(text):
    return text.replace("\r\n", "\n").rstrip("\n").replace("\n", "\r\n").encode("utf-8") + b"\r\n"


def readme_user_part(readme):
    with open(readme, encoding="utf-8") as f:
        found = USER_PART.search(f.read())
    if not found:
        sys.exit(f"release_pack: {readme} has no user part between its markers")
    return found.group(1).strip("\n")


def expat_of(copyright_file):
    """The copyright lines of the files that make up json.hpp and the Expat licence text,
    from the Debian copyright file (machine-readable format)."""
    with open(copyright_file, encoding="utf-8") as f:
        paragraphs = [p for p in f.read().split("\n\n") if p.strip()]
    holders, licence = [], None
    for paragraph in paragraphs:
        fields, key = {}, None
        for line in paragraph.split("\n"):
            if line[:1] in (" ", "\t") and key:
                fields[key].append(line[1:])
            elif ":" in line:
                key, value = line.split(":", 1)
                fields[key] = [value.strip()]
        files = " ".join(fields.get("Files", []))
        if fields.get("License", [""])[0] == "Expat":
            if "Files" not in fields and len(fields["License"]) > 1:
                licence = "\n".join("" if l.strip() == "." else l.strip() for l in fields["License"][1:])
            elif files.split()[0] in ("*", "include/nlohmann/detail/conversions/to_chars.hpp",
                                      "include/nlohmann/detail/output/serializer.hpp"):
                holders += ["Copyright " + c.strip() for c in fields.get("Copyright", []) if c.strip()]
    if not holders or not licence:
        sys.exit(f"release_pack: no Expat licence or holders in {copyright_file}")
    return holders, licence


def notices(imgui_license, json_copyright):
    with open(imgui_license, encoding="utf-8") as f:
        imgui = f.read().strip("\n")
    holders, licence = expat_of(json_copyright)
    return "\n".join([
        "Quorvane contains the following third-party software. Both are under the MIT",
        "licence, whose text must accompany the program; it is given here for each.",
        "",
        "=" * 78,
        "Dear ImGui 1.90.1",
        "=" * 78,
        "",
        imgui,
        "",
        "=" * 78,
        "nlohmann json 3.11.3 (JSON for Modern C++)",
        "=" * 78,
        "",
        *holders,
        "",
        licence,
    ])


def main():
    a = argparse.ArgumentParser(description=__doc__)
    for name in ("exe", "version", "readme", "imgui-license", "json-copyright", "buildinfo", "epoch", "out"):
        a.add_argument("--" + name, required=True)
    args = a.parse_args()

    # Zip times are local-time fields from 1980 on, with two-second steps: the commit's time
    # in UTC, no earlier than 1980.
    stamp = time.gmtime(max(int(args.epoch), 315532800))[:6]
    with open(args.exe, "rb") as f:
        exe = f.read()
    entries = [
        ("Quorvane.exe", exe),
        ("README.txt", crlf(readme_user_part(args.readme))),
        ("THIRD-PARTY-NOTICES.txt", crlf(notices(args.imgui_license, args.json_copyright))),
    ]
    os.makedirs(args.out, exist_ok=True)
    name = f"Quorvane-{args.version}-win-x64.zip"
    path = os.path.join(args.out, name)
    with zipfile.ZipFile(path + ".tmp", "w") as z:
        for entry, data in sorted(entries):
            info = zipfile.ZipInfo(entry, date_time=stamp)
            info.create_system = 3  # Unix, so that the attributes below are read as such
            info.external_attr = 0o100644 << 16  # a plain file, rw-r--r--
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data, compresslevel=9)
    os.replace(path + ".tmp", path)

    with open(args.buildinfo, encoding="utf-8") as f:
        info = f.read()
    with open(os.path.join(args.out, "BUILDINFO.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write(info)
    sums = []
    for label, data in ((name, open(path, "rb").read()), ("Quorvane.exe", exe)):
        sums.append(f"{hashlib.sha256(data).hexdigest()}  {label}\n")
    with open(os.path.join(args.out, "SHA256SUMS"), "w", encoding="ascii", newline="\n") as f:
        f.writelines(sums)
    # The exe beside the sums, so that `sha256sum -c SHA256SUMS` checks both in dist/.
    with open(os.path.join(args.out, "Quorvane.exe"), "wb") as f:
        f.write(exe)


if __name__ == "__main__":
    main()
