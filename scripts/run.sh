#!/usr/bin/env bash
# Builds Quorvane.exe and runs it under Wine (on a virtual display when none exists).
# Extra arguments are passed to Quorvane, e.g. --minimized.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
"$ROOT/scripts/bootstrap.sh"
cmake --preset windows >/dev/null
cmake --build --preset windows --target Quorvane -j "$(nproc)"
source "$ROOT/scripts/wine-env.sh"
quorvane_wine_prefix
if [ -z "${DISPLAY:-}" ]; then
  echo "[run] no display: starting Quorvane on a virtual display (xvfb-run)"
  exec xvfb-run -a -s "-screen 0 1600x900x24" wine "$ROOT/build/windows/bin/Quorvane.exe" "$@"
fi
exec wine "$ROOT/build/windows/bin/Quorvane.exe" "$@"
