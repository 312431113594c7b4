#!/usr/bin/env bash
# Every performance figure side by side, one line each with its ratio and goal, from a Release
# build: the connect over a pty against the protocol's floor (clean and with 5 % byte loss), an
# edit from its handler to the wire, the editor's start-up and memory against a bare Qt window,
# the command-line tool's parallel pulls and verified push, and 32 rooms over TCP from one process.
#
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release && ninja -C build-release
#   bash bench/run-all.sh build-release
#
# The start-up figures need an X server: Xvfb and xdotool (apt-get install xvfb xdotool); the
# script starts Xvfb itself when DISPLAY is not set.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${ZELTRA_BUILD_DIR:-$root/build-release}}
out=$(mktemp)
trap 'rm -f "$out"' EXIT

QT_QPA_PLATFORM=offscreen "$build/bench/zeltra_qt_bench" --benchmark_filter='ConnectOverPty|EditToWire' \
  --benchmark_format=json >"$out"
/usr/bin/python3 - "$out" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
def find(prefix):
    return next(b for n, b in runs.items() if n.startswith(prefix))
clean, lossy, edit = find("BM_ConnectOverPty/0/"), find("BM_ConnectOverPty/50/"), find("BM_EditToWire")
print(f"P1 connect over a pty: {clean['connect_ms']:.0f} ms, floor {clean['floor_ms']:.0f} ms, "
      f"ratio {clean['ratio_to_floor']:.3f} (goal <= 1.03)")
print(f"P1 for comparison: the connect's timed waits alone, run before each connect, {clean['waits_alone_ms']:.0f} ms, "
      f"ratio {clean['waits_alone_ms'] / clean['floor_ms']:.3f} to the floor; the connect to them {clean['ratio_to_waits_alone']:.3f}")
print(f"P1 connect at 5 % byte loss: {lossy['connect_ms']:.0f} ms, ratio {lossy['ratio_to_floor']:.3f} (reported)")
print(f"P3 edit to wire: {edit['edit_to_wire_ms']:.1f} ms mean, {edit['worst_ms']:.1f} ms worst, goal 65 ms, "
      f"ratio {edit['ratio_to_goal']:.3f} (goal <= 1)")
PY
/usr/bin/python3 "$root/bench/startup.py" "$build"
bash "$root/bench/cli_parallel_pull.sh" "$build" | sed -n 's/^\(ratio_to_floor\|parallel_ratio\|processor time\):/CLI \1:/p'
bash "$root/bench/cli_verified_push.sh" "$build" | sed -n 's/^verify_cost_in_pulls:/CLI verified push, cost in pulls:/p'
bash "$root/bench/rooms_pull.sh" "$build" | grep "^P6 "
bash "$root/bench/wine_pull.sh" "$root/build-windows" "$build" 2>/dev/null || echo "P8: no Windows build (tools/windows/build.sh)"
