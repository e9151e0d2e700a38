#!/usr/bin/env bash
# Renders the icon drawing into a Windows icon with 16, 32, 48, 64, 128 and 256 pixel
# images at 32 bits per pixel. Usage: make-icon.sh drawing.svg out.ico
set -euo pipefail
svg="$1"; out="$2"
tmp="$(mktemp -d)"; trap 'rm -rf "$tmp"' EXIT
pngs=()
for s in 16 32 48 64 128 256; do
  rsvg-convert -w "$s" -h "$s" "$svg" -o "$tmp/$s.png"
  pngs+=("$tmp/$s.png")
done
/usr/bin/convert "${pngs[@]}" -depth 8 -define icon:format=bmp "$out" 2>/dev/null || /usr/bin/convert "${pngs[@]}" -depth 8 "$out"
