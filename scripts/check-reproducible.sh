#!/usr/bin/env bash
# Builds the release of the current commit twice, each from a fresh clone in a folder of
# its own (different names and depths), with its own temporary folder, one after the other,
# and compares everything in the two dist/ folders byte for byte. On a difference it names
# the files and the first bytes that differ. The dependencies already unpacked here
# (build/_deps) are linked into both clones rather than fetched again.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
commit="$(git -C "$ROOT" rev-parse HEAD)"
"$ROOT/scripts/bootstrap.sh" >/dev/null
work="$(mktemp -d "${TMPDIR:-/tmp}/quorvane-reproducible.XXXXXX")"
trap 'rm -rf "$work"' EXIT

build_in() {
  local dir="$1" start=$SECONDS
  mkdir -p "$dir/tmp"
  git clone -q "$ROOT" "$dir/quorvane"
  git -C "$dir/quorvane" checkout -q --detach "$commit"
  mkdir -p "$dir/quorvane/build"
  cp -al "$ROOT/build/_deps" "$dir/quorvane/build/_deps"
  if ! (cd "$dir/quorvane" && TMPDIR="$dir/tmp" scripts/release.sh >"$dir/release.log" 2>&1); then
    tail -n 30 "$dir/release.log" >&2
    echo "[reproducible] the release build in $dir failed" >&2
    return 1
  fi
  echo "[reproducible] built in $dir/quorvane in $((SECONDS - start)) s"
}

first="$work/a"
second="$work/second-build/at/another/depth"
build_in "$first"
build_in "$second"

status=0
for file in $(cd "$first/quorvane/dist" && ls); do
  if cmp -s "$first/quorvane/dist/$file" "$second/quorvane/dist/$file"; then
    echo "  same  $(sha256sum "$first/quorvane/dist/$file" | cut -c1-64)  $file"
  else
    echo "  DIFFERENT  $file:"
    cmp -l "$first/quorvane/dist/$file" "$second/quorvane/dist/$file" | head -n 20 || true
    status=1
  fi
done
[ "$(cd "$first/quorvane/dist" && ls)" = "$(cd "$second/quorvane/dist" && ls)" ] || { echo "  the file lists differ"; status=1; }
[ $status -eq 0 ] && echo "[reproducible] $commit: both builds are the same, byte for byte" \
  || echo "[reproducible] $commit: the builds differ"
exit $status
