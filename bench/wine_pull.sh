#!/usr/bin/env bash
# P8: the Windows build's connect under Wine. Times `zeltra.exe pull` through Wine's COM8 against
# the Linux zeltra-sim, against the protocol's floor of a pull (the connect, its 39 block
# requests and the disconnect, 41 transactions of 80 ms, plus the 1 s wait after the load:
# 4280 ms), and the Linux tool's own pull of the same simulator, run in turn. The wineserver is
# kept running, so the figure is a warm start's.
#
#   bash bench/wine_pull.sh [WINDOWS_OUTDIR] [LINUX_BUILD]   (defaults: build-windows, build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
windows=$(realpath -m "${1:-$root/build-windows}")
linux=$(realpath -m "${2:-${ZELTRA_BUILD_DIR:-$root/build}}")
runs=5
floor_s=4.280
for exe in "$windows/ZELTRA/zeltra.exe" "$linux/zeltra" "$linux/zeltra-sim"; do
  [ -e "$exe" ] || { echo "missing $exe: build it first (tools/windows/build.sh, tools/test.sh)" >&2; exit 1; }
done

dir=$(mktemp -d)
sim=""
cleanup() {
  [ -n "$sim" ] && kill "$sim" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
export WINEPREFIX=$dir/prefix WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all LC_ALL=C.UTF-8
wineboot -i >/dev/null 2>&1
wineserver -p >/dev/null 2>&1 || true

"$linux/zeltra-sim" --link "$dir/sim.tty" >/dev/null 2>&1 &
sim=$!
for _ in $(seq 100); do [ -e "$dir/sim.tty" ] && break; sleep 0.05; done
ln -sfn "$(readlink -f "$dir/sim.tty")" "$WINEPREFIX/dosdevices/com8"
wine "$windows/ZELTRA/zeltra.exe" --version >/dev/null 2>&1 # the first start loads Wine itself

seconds() { local t0 t1; t0=$(date +%s.%N); "$@" >/dev/null 2>&1; t1=$(date +%s.%N); echo "$t1 - $t0" | bc -l; }
wine_s=()
linux_s=()
for _ in $(seq "$runs"); do
  wine_s+=("$(seconds wine "$windows/ZELTRA/zeltra.exe" pull --port COM8 --out "$dir/w.ktv3")")
  linux_s+=("$(seconds "$linux/zeltra" pull --port "$dir/sim.tty" --out "$dir/l.ktv3")")
done
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
w=$(median "${wine_s[@]}")
l=$(median "${linux_s[@]}")
printf 'P8 pull under Wine: %.2f s (median of %d), floor %.2f s, ratio %.3f; the Linux pull %.2f s, Wine against it %.3f\n' \
  "$w" "$runs" "$floor_s" "$(echo "$w / $floor_s" | bc -l)" "$l" "$(echo "$w / $l" | bc -l)"
