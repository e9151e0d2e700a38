#!/usr/bin/env bash
# Builds the release of the commit checked out, from a clean tree, in a build folder of its
# own, and writes to dist/:
#   Quorvane-<version>-win-x64.zip   Quorvane.exe, README.txt (the README's user part),
#                                    THIRD-PARTY-NOTICES.txt (Dear ImGui, nlohmann json)
#   SHA256SUMS                       of the zip and of Quorvane.exe (sha256sum -c reads it)
#   BUILDINFO.txt                    the commit, SOURCE_DATE_EPOCH and the toolchain
# The same commit built with the same toolchain gives the same bytes, wherever and
# whenever it is built: compare SHA256SUMS with a published one to check a download.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
die() { printf '[release] %s\n' "$*" >&2; exit 1; }

git rev-parse --verify -q HEAD >/dev/null || die "not a git checkout with a commit"
if [ -n "$(git status --porcelain --untracked-files=normal)" ]; then
  git status --short >&2
  die "the tree has changes that are not committed: a release is built from a commit alone"
fi

"$ROOT/scripts/bootstrap.sh"

commit="$(git rev-parse HEAD)"
SOURCE_DATE_EPOCH="$(git log -1 --format=%ct HEAD)"
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C
umask 022
version="$(sed -n 's/.*kAppVersion = "\([0-9.]*\)".*/\1/p' src/core/AppVersion.h)"
[ -n "$version" ] || die "no version in src/core/AppVersion.h"

build="$ROOT/build/windows-release"
rm -rf "$build"
cmake --preset windows-release >/dev/null
cmake --build --preset windows-release -j "${JOBS:-$(nproc)}"

pkg() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo "not installed"; }
deps="$ROOT/build/_deps"
info="$(mktemp)"; trap 'rm -f "$info"' EXIT
{
  echo "Quorvane $version for Windows x64"
  echo "commit: $commit"
  echo "SOURCE_DATE_EPOCH: $SOURCE_DATE_EPOCH ($(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC'))"
  echo "built with: scripts/release.sh (cmake --preset windows-release)"
  echo "compiler: $(x86_64-w64-mingw32-g++-posix --version | head -n1)"
  echo "Debian packages:"
  for p in g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev \
           cmake ninja-build imagemagick librsvg2-bin python3 zlib1g; do
    printf '  %s %s\n' "$p" "$(pkg "$p")"
  done
  echo "sources unpacked by scripts/bootstrap.sh:"
  echo "  Dear ImGui 1.90.1 (Debian 13 source package imgui 1.90.1+ds-1)"
  echo "  nlohmann json 3.11.3 (Debian 13 package nlohmann-json3-dev 3.11.3-2.1)"
} > "$info"

mkdir -p "$ROOT/dist"
python3 "$ROOT/scripts/release_pack.py" --exe "$build/bin/Quorvane.exe" --version "$version" \
  --readme "$ROOT/README.md" --imgui-license "$deps/imgui-1.90.1/LICENSE.txt" \
  --json-copyright "$deps/nlohmann-json-3.11.3/usr/share/doc/nlohmann-json3-dev/copyright" \
  --buildinfo "$info" --epoch "$SOURCE_DATE_EPOCH" --out "$ROOT/dist"
echo "[release] dist/ for $version at ${commit:0:12}:"
cat "$ROOT/dist/SHA256SUMS"
