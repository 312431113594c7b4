#!/usr/bin/env bash
# An installer pulls many rooms at once. Measures `zeltra pull` against zeltra-sim over
# pseudo-terminals: one pull alone against the protocol's floor, then 8 pulls in parallel
# against 8 simulators against the one pull, and the processor time each pull spends.
#
#   bash bench/cli_parallel_pull.sh [BUILD_DIR]     (default: build/, or $ZELTRA_BUILD_DIR)
#
# The floor of a pull: the connect and its 39 block requests, then the disconnect, 41
# transactions of one poll tick, one 20 ms receive wait, one sender tick and one more 20 ms
# wait (80 ms), plus the 1 s wait when the load ends: 41 x 80 ms + 1000 ms = 4280 ms.
# Goals: parallel / single <= 1.1, single / floor <= 1.05, processor time per pull <= 0.2 s.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${ZELTRA_BUILD_DIR:-$root/build}}
zeltra=$build/zeltra
sim=$build/zeltra-sim
for exe in "$zeltra" "$sim"; do
  [ -x "$exe" ] || { echo "missing $exe: build the targets zeltra and zeltra-sim first" >&2; exit 1; }
done

parallel=8
singles=3
floor_s=4.280

dir=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$dir"
}
trap cleanup EXIT

devices=()
for i in $(seq "$parallel"); do
  "$sim" >"$dir/sim$i.out" 2>/dev/null &
  pids+=($!)
done
for i in $(seq "$parallel"); do
  for _ in $(seq 100); do [ -s "$dir/sim$i.out" ] && break; sleep 0.05; done
  devices+=("$(head -n1 "$dir/sim$i.out")")
  [ -n "${devices[-1]}" ] || { echo "zeltra-sim $i did not start" >&2; exit 1; }
done

now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
larger() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", (a > b ? a : b) }'; }
# One pull with its real, user and system seconds in $dir/time.$1.
pull() {
  local tag=$1 device=$2
  local TIMEFORMAT='%R %U %S'
  { time "$zeltra" pull --port "$device" --out "$dir/room.$tag.ktv3" 2>"$dir/err.$tag"; } 2>"$dir/time.$tag" ||
    { echo "pull $tag failed: $(cat "$dir/err.$tag")" >&2; return 1; }
}

single_total=0
cpu_max=0
for n in $(seq "$singles"); do
  pull "single$n" "${devices[0]}"
  read -r real user sys <"$dir/time.single$n"
  single_total=$(calc "$single_total + $real")
  cpu_max=$(larger "$(calc "$user + $sys")" "$cpu_max")
done
# Eight pulls on two cores take more processor time each (caches, migrations), so the pull's
# own figure is the one alone; the parallel one is printed beside it.
cpu_alone=$cpu_max
single=$(calc "$single_total / $singles")

start=$(now)
jobs=()
for i in $(seq "$parallel"); do
  pull "parallel$i" "${devices[$((i - 1))]}" &
  jobs+=($!)
done
failed=0
for job in "${jobs[@]}"; do wait "$job" || failed=1; done
end=$(now)
[ "$failed" = 0 ] || exit 1
wall=$(calc "$end - $start")
for i in $(seq "$parallel"); do
  read -r real user sys <"$dir/time.parallel$i"
  cpu_max=$(larger "$(calc "$user + $sys")" "$cpu_max")
done

printf 'one pull:            %.3f s (mean of %d), floor %.3f s\n' "$single" "$singles" "$floor_s"
printf '%d pulls in parallel: %.3f s\n' "$parallel" "$wall"
printf 'processor time:      %.3f s at most per pull alone (goal <= 0.2), %.3f s at most in parallel\n' "$cpu_alone" "$cpu_max"
printf 'ratio_to_floor:      %.3f (goal <= 1.05)\n' "$(calc "$single / $floor_s")"
printf 'parallel_ratio:      %.3f (goal <= 1.1)\n' "$(calc "$wall / $single")"
