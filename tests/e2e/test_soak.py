"""The short soak: a minute of games starting and ending and tray notifications under
Gaming Mode; a handle count that grows over it is a leak (each cycle would add more)."""
from harness import run_tests
from soak import soak

# Wine's own bookkeeping (a snapshot's objects, window-station handles) may move the count
# by a few; a leak of one handle per game cycle or per tray notification shows as dozens.
ALLOWED_GROWTH = 12


def handles_do_not_grow():
    start, end, cycles = soak(60)
    assert cycles >= 5, cycles
    assert start["handles"] > 0, start  # the count was read
    assert end["handles"] - start["handles"] <= ALLOWED_GROWTH, (start, end, cycles)
    print(f"       handles {start['handles']} -> {end['handles']}, working set {start['working']} -> "
          f"{end['working']}, threads {start['threads']} -> {end['threads']} over {cycles} game cycles", flush=True)


if __name__ == "__main__":
    run_tests([("a minute of games and tray notifications leaks no handles", handles_do_not_grow)])
