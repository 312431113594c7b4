#!/usr/bin/env bash
# Installs what is missing, builds, starts the device simulator on a pseudo-terminal and
# starts the editor with COM8 pointed at it (the start-up scan tries COM8 first).
#
# With --no-editor first, only the simulator runs, linked as build/sim.tty, for the
# command-line tool (the editor would hold the port open); Ctrl+C stops it. Other options go
# to the simulator.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
editor=1
if [ "${1:-}" = "--no-editor" ]; then
  editor=0
  shift
fi
"$root/tools/install-deps.sh"
build=${ZELTRA_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target zeltra-sim zeltra-editor zeltra

dir=$(mktemp -d)
link="$dir/tty"
[ "$editor" = 1 ] || link="$build/sim.tty"
"$build/zeltra-sim" --link "$link" "$@" >"$dir/sim.out" &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; rm -rf "$dir"' EXIT
for _ in $(seq 100); do [ -e "$link" ] && break; sleep 0.1; done
[ -e "$link" ] || { echo "zeltra-sim did not start" >&2; exit 1; }
echo "zeltra-sim serves $(head -n1 "$dir/sim.out") (linked as $link)"
if [ "$editor" = 1 ]; then
  ZELTRA_COM8="$link" "$build/zeltra-editor"
else
  echo "For the command line: export ZELTRA_COM8=$link    (Ctrl+C stops the simulator)"
  wait "$sim"
fi
