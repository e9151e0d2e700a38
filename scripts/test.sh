#!/usr/bin/env bash
# Runs every test: installs what is missing (scripts/bootstrap.sh), then
#   1. native unit tests under AddressSanitizer + UndefinedBehaviorSanitizer,
#   2. native unit tests under ThreadSanitizer, then the fuzz targets for 20 s each,
#   3. the Windows build: unit and Win32 tests under Wine, then the end-to-end tests of
#      Quorvane.exe under Wine on a virtual display of its own,
#   4. the release built twice from fresh clones, compared byte for byte.
# Prints a closing summary with each stage's time and fails when anything failed.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
JOBS="${JOBS:-$(nproc)}"

"$ROOT/scripts/bootstrap.sh" || { echo "[test] bootstrap failed" >&2; exit 1; }

declare -a NAMES RESULTS TIMES
stage() {
  local name="$1"; shift
  local start=$SECONDS
  echo "=== $name"
  if "$@"; then RESULTS+=("ok"); else RESULTS+=("FAILED"); fi
  NAMES+=("$name"); TIMES+=($((SECONDS - start)))
}

native() {
  local preset="$1"
  cmake --preset "$preset" >/dev/null &&
  cmake --build --preset "$preset" -j "$JOBS" &&
  ctest --preset "$preset" --output-on-failure
}

# Fuzzing stage: each libFuzzer target (tests/fuzz) for FUZZ_SECONDS from its seed corpus,
# with AddressSanitizer and UndefinedBehaviorSanitizer. New inputs go to a corpus in the
# build tree, so the repository's seeds stay as they are. A crash, leak, time-out or broken
# property fails the stage and leaves the input in build/native-fuzz/findings.
fuzzing() {
  local dir="$ROOT/build/native-fuzz" seconds="${FUZZ_SECONDS:-20}" rc=0 src target log
  cmake --preset native-fuzz >/dev/null && cmake --build --preset native-fuzz -j "$JOBS" || return 1
  mkdir -p "$dir/findings"
  for src in "$ROOT"/tests/fuzz/*Fuzz.cpp; do
    target=$(basename "$src" .cpp)
    log="$dir/findings/$target.log"
    mkdir -p "$dir/corpus/$target"
    if "$dir/bin/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$dir/findings/$target-" "$dir/corpus/$target" "$ROOT/tests/fuzz/corpus/$target" \
        >"$log" 2>&1; then
      printf '  %-20s %10s runs in %ss\n' "$target" \
        "$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")" "$seconds"
    else
      echo "  $target FAILED (log: $log):"
      tail -n 40 "$log"
      rc=1
    fi
  done
  return $rc
}

# Starts an Xvfb of its own and sets DISPLAY and xvfb_pid. The server picks a display
# number nobody holds (-displayfd) and writes it once it listens, so the tests never attach
# to another checkout's or a user's server, whatever DISPLAY said before.
own_display() {
  local numfile number=""
  numfile="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3>"$numfile" </dev/null >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 300); do
    number="$(head -n1 "$numfile" 2>/dev/null)"
    [ -n "$number" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$numfile"
  if [ -z "$number" ]; then
    echo "[test] Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$number"
  echo "[test] virtual display $DISPLAY (1600x900)"
}

# Windows stage: one virtual display and one wineserver for the whole stage.
windows() {
  source "$ROOT/scripts/wine-env.sh"
  cmake --preset windows >/dev/null && cmake --build --preset windows -j "$JOBS" || return 1
  quorvane_wine_prefix || return 1
  local xvfb_pid=""
  own_display || return 1
  wineserver -p
  # Start Wine's own services now, with nothing but /dev/null as their output: started
  # from inside a test they would inherit ctest's output pipe and keep it open after the
  # test ended, and ctest would wait for them.
  wine cmd /c exit </dev/null >/dev/null 2>&1
  ctest --preset windows --output-on-failure
  local rc=$?
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  return $rc
}

stage "native, ASan + UBSan" native native-asan
stage "native, TSan" native native-tsan
stage "native, fuzzing" fuzzing
stage "Windows, under Wine" windows
stage "release, reproducible" "$ROOT/scripts/check-reproducible.sh"

echo
echo "=== Summary"
failed=0
for i in "${!NAMES[@]}"; do
  printf '  %-24s %-7s %4ss\n' "${NAMES[$i]}" "${RESULTS[$i]}" "${TIMES[$i]}"
  [ "${RESULTS[$i]}" = ok ] || failed=1
done
[ $failed -eq 0 ] && echo "All tests passed." || echo "Some tests FAILED."
exit $failed
