#!/usr/bin/env bash
# Installs what is missing, builds, starts the device simulator on a pseudo-terminal and
# starts the editor with COM8 pointed at it (the start-up scan tries COM8 first).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
build=${ZELTRA_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target zeltra-sim zeltra-editor

dir=$(mktemp -d)
"$build/zeltra-sim" --link "$dir/tty" "$@" >"$dir/sim.out" &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; rm -rf "$dir"' EXIT
for _ in $(seq 100); do [ -e "$dir/tty" ] && break; sleep 0.1; done
[ -e "$dir/tty" ] || { echo "zeltra-sim did not start" >&2; exit 1; }
echo "zeltra-sim serves $(head -n1 "$dir/sim.out") (linked as $dir/tty)"
ZELTRA_COM8="$dir/tty" "$build/zeltra-editor"
