#!/usr/bin/env bash
# Measures Quorvane.exe under Wine (beside reference programs; CPU hidden/minimised/visible,
# start-up, working set, exit after a close); prints figures. Usage: scripts/perf.sh [runs]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
"$ROOT/scripts/bootstrap.sh"
cmake --preset windows >/dev/null && cmake --build --preset windows -j "$(nproc)"
export QUORVANE_BIN_DIR="$ROOT/build/windows/bin" QUORVANE_ARTIFACTS="$ROOT/build/windows/artifacts"
xvfb=""
if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:93
  Xvfb "$DISPLAY" -screen 0 1600x900x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
  sleep 1
fi
# Quorvane.exe beside reference programs (Dear ImGui's example, a bare scan loop, a GDI
# window), in interleaved rounds: medians and ratios.
"$ROOT/scripts/wine-python.sh" "$ROOT/tests/e2e/perf_compare.py" "${1:-3}"
"$ROOT/scripts/wine-python.sh" "$ROOT/tests/e2e/perf_shell.py" "${1:-3}"
# Exit after a window close, beside Dear ImGui's own Win32 + Direct3D 11 example.
"$ROOT/scripts/wine-python.sh" "$ROOT/tests/e2e/perf_exit.py" "${1:-3}"
[ -n "$xvfb" ] && kill "$xvfb"
