#!/usr/bin/env bash
# A venue's rooms from one desk (P6). 32 simulators serve on loopback TCP ports (raw, as a serial
# device server does); `zeltra pull --rooms` reaches them all at once from one process, against
# one room's pull alone over the same kind of port. (The cost of a verified push is
# bench/cli_verified_push.sh's.)
#
#   bash bench/rooms_pull.sh [BUILD_DIR]     (default: build/, or $ZELTRA_BUILD_DIR)
#
# Goals: rooms wall time / one room's pull <= 1.1; processor time <= 0.05 s per room. Peak
# memory per room is reported.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${ZELTRA_BUILD_DIR:-$root/build}}
zeltra=$build/zeltra
sim=$build/zeltra-sim
for exe in "$zeltra" "$sim" /usr/bin/time; do
  [ -x "$exe" ] || { echo "missing $exe: build zeltra and zeltra-sim (and apt-get install time)" >&2; exit 1; }
done

rooms=${ZELTRA_BENCH_ROOMS:-32}
dir=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$dir"
}
trap cleanup EXIT

for i in $(seq "$rooms"); do
  "$sim" --tcp 0 >"$dir/sim$i.out" 2>/dev/null &
  pids+=($!)
done
: >"$dir/rooms.txt"
for i in $(seq "$rooms"); do
  port=""
  for _ in $(seq 100); do
    port=$(sed -n 's/^tcp 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$dir/sim$i.out")
    [ -n "$port" ] && break
    sleep 0.05
  done
  [ -n "$port" ] || { echo "zeltra-sim $i did not say its TCP port" >&2; exit 1; }
  echo "$((100 + i)) tcp://127.0.0.1:$port" >>"$dir/rooms.txt"
done
first=$(awk 'NR == 1 { print $2 }' "$dir/rooms.txt")

calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
# Runs a command under /usr/bin/time: "wall user sys maxrss_kib" in $dir/time.$1.
timed() {
  local tag=$1
  shift
  /usr/bin/time -f '%e %U %S %M' -o "$dir/time.$tag" "$@" >"$dir/out.$tag" 2>"$dir/err.$tag" ||
    { echo "$tag failed: $(cat "$dir/err.$tag" "$dir/out.$tag")" >&2; return 1; }
}

singles=3
single_total=0
for n in $(seq "$singles"); do
  timed "single$n" "$zeltra" pull --port "$first" --out "$dir/one.ktv3"
  read -r wall _ _ single_rss <"$dir/time.single$n"
  single_total=$(calc "$single_total + $wall")
done
single=$(calc "$single_total / $singles")

timed rooms "$zeltra" pull --rooms "$dir/rooms.txt" --out-dir "$dir/backup"
read -r wall user sys rss <"$dir/time.rooms"
written=$(find "$dir/backup" -name '*.ktv3' | wc -l)
[ "$written" = "$rooms" ] || { echo "only $written of $rooms files written" >&2; exit 1; }

printf 'one room pull:        %.3f s (mean of %d), peak memory %d KiB\n' "$single" "$singles" "$single_rss"
printf '%d rooms (--rooms):   %.3f s wall, %.3f s processor, peak memory %d KiB (%.0f KiB per room)\n' \
  "$rooms" "$wall" "$(calc "$user + $sys")" "$rss" "$(calc "$rss / $rooms")"
printf 'P6 rooms_ratio:       %.3f (goal <= 1.1)\n' "$(calc "$wall / $single")"
printf 'P6 processor per room: %.4f s (goal <= 0.05)\n' "$(calc "($user + $sys) / $rooms")"
