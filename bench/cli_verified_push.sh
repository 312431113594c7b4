#!/usr/bin/env bash
# What reading the processor back costs a push. Times `zeltra push` against zeltra-sim over a
# pseudo-terminal on a clean line, verified (the default) and with --no-verify, and `zeltra pull`,
# and prints what the verified push takes more than the unverified one, counted in pulls.
#
#   bash bench/cli_verified_push.sh [BUILD_DIR]     (default: build/, or $ZELTRA_BUILD_DIR)
#
# The read-back is the window's disconnect and connect, which loads every block: a pull's
# transactions but its port opening. Goal: (verified - unverified) / pull <= 1.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${ZELTRA_BUILD_DIR:-$root/build}}
zeltra=$build/zeltra
sim=$build/zeltra-sim
for exe in "$zeltra" "$sim"; do
  [ -x "$exe" ] || { echo "missing $exe: build the targets zeltra and zeltra-sim first" >&2; exit 1; }
done

runs=3
dir=$(mktemp -d)
pid=
cleanup() {
  [ -z "$pid" ] || { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
  rm -rf "$dir"
}
trap cleanup EXIT

"$sim" >"$dir/sim.out" 2>/dev/null &
pid=$!
for _ in $(seq 100); do [ -s "$dir/sim.out" ] && break; sleep 0.05; done
device=$(head -n1 "$dir/sim.out")
[ -n "$device" ] || { echo "zeltra-sim did not start" >&2; exit 1; }

calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
# The mean wall time of $runs runs of one zeltra command line.
timed() {
  local total=0 n real
  local TIMEFORMAT='%R'
  for n in $(seq "$runs"); do
    { time "$zeltra" "$@" 2>"$dir/err"; } 2>"$dir/time" >/dev/null ||
      { echo "zeltra $* failed: $(cat "$dir/err")" >&2; return 1; }
    read -r real <"$dir/time"
    total=$(calc "$total + $real")
  done
  calc "$total / $runs"
}

"$zeltra" pull --port "$device" --out "$dir/room.ktv3"
pull=$(timed pull --port "$device" --out "$dir/back.ktv3")
unverified=$(timed push --port "$device" --no-verify "$dir/room.ktv3")
verified=$(timed push --port "$device" "$dir/room.ktv3")

printf 'pull:                %.3f s (mean of %d)\n' "$pull" "$runs"
printf 'push --no-verify:    %.3f s\n' "$unverified"
printf 'push (verified):     %.3f s\n' "$verified"
printf 'verify_cost_in_pulls: %.3f (goal <= 1)\n' "$(calc "($verified - $unverified) / $pull")"
