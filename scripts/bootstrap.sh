#!/usr/bin/env bash
# Installs everything Quorvane needs to build and test on a Debian 12 machine.
# Idempotent: packages already present are not reinstalled, downloads are cached
# under build/_deps. Works as root or through sudo.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DEPS="${QUORVANE_DEPS_DIR:-$ROOT/build/_deps}"

IMGUI_VERSION="1.90.1+ds-1"
IMGUI_ORIG="imgui_1.90.1+ds.orig.tar.xz"
JSON_VERSION="3.11.3-2.1"

APT_PACKAGES=(
  build-essential cmake ninja-build pkg-config git ca-certificates xz-utils
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 xvfb xdotool x11-utils imagemagick librsvg2-bin
  python3
)

say() { printf '[bootstrap] %s\n' "$*"; }
die() { printf '[bootstrap] FAILED: %s\n' "$*" >&2; exit 1; }

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else
  command -v sudo >/dev/null || die "run as root or install sudo"
  SUDO="sudo"
fi

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  say "installing Debian packages: ${missing[*]}"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q || die "apt-get update"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" \
    || die "apt-get install ${missing[*]}"
else
  say "Debian packages present"
fi

mkdir -p "$DEPS"
IMGUI_DIR="$DEPS/imgui-1.90.1"
JSON_DIR="$DEPS/nlohmann-json-3.11.3"

if [ -f "$IMGUI_DIR/imgui.h" ] && [ -f "$JSON_DIR/usr/include/nlohmann/json.hpp" ]; then
  say "Dear ImGui 1.90.1 and nlohmann json 3.11.3 present in $DEPS"
  exit 0
fi

# A private apt configuration for the Debian 13 source and binary package: its own
# sources list, lists and cache, so the machine's apt setup stays untouched. The
# mirror is the one this machine's own Debian sources name.
mirror=""
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  mirror=$(awk '/^URIs:/ {print $2}' "$f" | grep -E '/debian/?$' | head -n1 || true)
  [ -n "$mirror" ] && break
done
if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
  mirror=$(awk '$1=="deb" && $0 !~ /security/ {for(i=2;i<=NF;i++) if ($i ~ /^(https?|file):/) {print $i; exit}}' /etc/apt/sources.list || true)
fi
[ -n "$mirror" ] || die "no Debian mirror found in /etc/apt/sources.list{,.d}"

APTD="$DEPS/apt"
mkdir -p "$APTD/lists/partial" "$APTD/archives/partial" "$APTD/dl"
cat > "$APTD/sources.list" <<SRC
deb $mirror trixie main
deb-src $mirror trixie main
SRC
APT_OPTS=(-o "Dir::Etc::SourceList=$APTD/sources.list" -o Dir::Etc::SourceParts=/dev/null
          -o "Dir::State::Lists=$APTD/lists" -o "Dir::Cache::Archives=$APTD/archives"
          -o "Dir::Cache=$APTD/cache" -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
mkdir -p "$APTD/cache"

say "fetching package lists for Debian 13 (private apt configuration)"
apt-get "${APT_OPTS[@]}" update -q >/dev/null || die "private apt-get update against $mirror"

cd "$APTD/dl"
if [ ! -f "$IMGUI_ORIG" ]; then
  say "downloading imgui=$IMGUI_VERSION source"
  apt-get "${APT_OPTS[@]}" source --download-only "imgui=$IMGUI_VERSION" >/dev/null \
    || die "apt-get source imgui=$IMGUI_VERSION"
fi
if ! ls nlohmann-json3-dev_3.11.3-2.1_*.deb >/dev/null 2>&1; then
  say "downloading nlohmann-json3-dev=$JSON_VERSION"
  apt-get "${APT_OPTS[@]}" download "nlohmann-json3-dev=$JSON_VERSION" >/dev/null \
    || die "apt-get download nlohmann-json3-dev=$JSON_VERSION"
fi

rm -rf "$IMGUI_DIR.tmp" && mkdir -p "$IMGUI_DIR.tmp"
tar -xJf "$IMGUI_ORIG" -C "$IMGUI_DIR.tmp" || die "unpacking $IMGUI_ORIG"
rm -rf "$IMGUI_DIR" && mv "$IMGUI_DIR.tmp/imgui-1.90.1" "$IMGUI_DIR" && rm -rf "$IMGUI_DIR.tmp"
[ -f "$IMGUI_DIR/backends/imgui_impl_dx11.cpp" ] || die "imgui source lacks backends/"

rm -rf "$JSON_DIR" && mkdir -p "$JSON_DIR"
dpkg-deb -x nlohmann-json3-dev_3.11.3-2.1_*.deb "$JSON_DIR" || die "unpacking nlohmann json"
[ -f "$JSON_DIR/usr/include/nlohmann/json.hpp" ] || die "json.hpp missing"
say "dependencies ready in $DEPS"
