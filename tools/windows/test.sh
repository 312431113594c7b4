#!/usr/bin/env bash
# Tests the Windows build of tools/windows/build.sh under Wine, against the Linux simulator:
#
#   bash tools/windows/test.sh [OUTDIR] [--screenshot FILE]
#
# the core suite; every text conversion against the Linux build's; zeltra.exe pull, set, store,
# recall, push, Ctrl+C and a silent device through COM8 (Wine's COM8 is the simulator's pseudo-terminal),
# a pull equal byte for byte to the Linux tool's; a pull through tcp:// and a room list; the installer, silently; the installed editor
# under Xvfb connecting with Alt+S, Enter (a screenshot of it with --screenshot); and the
# simulator ending in the middle of a load, which leaves one message and an idle editor.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$root/build-windows
screenshot=""
while (($#)); do
  case "$1" in
    --screenshot) screenshot=$(realpath -m "$2"); shift 2 ;;
    *) out=$(realpath -m "$1"); shift ;;
  esac
done
linux=${ZELTRA_BUILD_DIR:-$root/build}
[ -x "$out/ZELTRA/zeltra.exe" ] || { echo "no Windows build in $out: run tools/windows/build.sh first" >&2; exit 1; }

packages=(wine64 wine xvfb xdotool x11-utils imagemagick fonts-wqy-microhei)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  [ "$(id -u)" -eq 0 ] || { echo "tools/windows/test.sh needs: apt-get install ${missing[*]}" >&2; exit 1; }
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
# The Linux simulator, tool and conversion table, to serve and to compare with.
if [ ! -x "$linux/zeltra-sim" ] || [ ! -x "$linux/zeltra" ] || [ ! -x "$linux/tests/zeltra_gbk_table" ]; then
  cmake -S "$root" -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$linux" -j "$(nproc)" --target zeltra-sim zeltra zeltra_gbk_table
fi

scratch=$(mktemp -d)
sim=""
xvfb=""
cleanup() {
  [ -n "$sim" ] && kill "$sim" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
step() { echo "== $*"; }
fail() { echo "windows test: $*" >&2; exit 1; }

# The X server first: Wine's desktop process, started with the prefix, keeps the display it found.
display=:$((50 + RANDOM % 40))
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# A prefix of our own, no Mono or Gecko prompts, one wineserver for every program that follows.
export WINEPREFIX=$scratch/prefix WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all LC_ALL=C.UTF-8
wineboot -i >/dev/null 2>&1
wineserver -p >/dev/null 2>&1 || true # kept running: each program starts warm
# The test programs find the compiler's runtime where Debian keeps it; the shipped folder has its own.
export WINEPATH='Z:\usr\lib\gcc\x86_64-w64-mingw32\12-posix;Z:\usr\x86_64-w64-mingw32\lib'
# Latin text in Wine's stand-in faces falls back to a serif font: point them at the CJK font.
for face in "MS Shell Dlg" "MS Shell Dlg 2" "Tahoma" "SimSun" "NSimSun" "Microsoft YaHei" "KaiTi" \
            "楷体_GB2312" "宋体" "Segoe UI"; do
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1
done
exe=$out/ZELTRA/zeltra.exe
win() { wine "$@" 2>>"$scratch/wine.err" | tr -d '\r'; return "${PIPESTATUS[0]}"; }

start_sim() {
  rm -f "$scratch/sim.tty"
  "$linux/zeltra-sim" --link "$scratch/sim.tty" --log "$@" >"$scratch/sim.out" 2>"$scratch/sim.log" &
  sim=$!
  for _ in $(seq 100); do [ -e "$scratch/sim.tty" ] && break; sleep 0.1; done
  [ -e "$scratch/sim.tty" ] || fail "zeltra-sim did not start"
  ln -sfn "$(readlink -f "$scratch/sim.tty")" "$WINEPREFIX/dosdevices/com8"
}
stop_sim() {
  kill "$sim" 2>/dev/null || true
  wait "$sim" 2>/dev/null || true
  sim=""
}

step "core suite"
win "$out/build/tests/zeltra_core_tests.exe" --gtest_brief=1 | tail -n 3

step "text conversion: every GBK byte and pair, every BMP character, the preset corpus"
corpus=("$root"/fuzz/corpus/preset_reader/*)
win "$out/build/tests/zeltra_gbk_table.exe" "${corpus[@]}" >"$scratch/gbk-windows.txt"
"$linux/tests/zeltra_gbk_table" "${corpus[@]}" >"$scratch/gbk-linux.txt"
cmp "$scratch/gbk-windows.txt" "$scratch/gbk-linux.txt" || fail "the two systems convert text differently"
echo "$(wc -l <"$scratch/gbk-linux.txt") conversions equal"

step "zeltra.exe against the simulator through COM8"
start_sim
win "$exe" pull --port COM8 --out "$scratch/windows.ktv3"
"$linux/zeltra" pull --port "$scratch/sim.tty" --out "$scratch/linux.ktv3"
cmp "$scratch/windows.ktv3" "$scratch/linux.ktv3" || fail "zeltra.exe pull differs from the Linux tool's"
echo "pull: the same $(wc -c <"$scratch/linux.ktv3") bytes as the Linux tool's"
win "$exe" set --port COM8 'HcSlide1(3)=450' 'List1=立体声回声' 'ucSlider1(4).db=-3.5'
win "$exe" store --port COM8 3
win "$exe" recall --port COM8 3 --out "$scratch/mode3.ktv3"
"$linux/zeltra" diff "$scratch/linux.ktv3" "$scratch/mode3.ktv3" >"$scratch/diff.txt" && fail "set changed nothing"
grep -q 'HcSlide1(3)' "$scratch/diff.txt" || fail "HcSlide1(3) did not change: $(cat "$scratch/diff.txt")"
win "$exe" push --port COM8 "$scratch/windows.ktv3"
"$linux/zeltra" pull --port "$scratch/sim.tty" --out "$scratch/after-push.ktv3"
cmp "$scratch/windows.ktv3" "$scratch/after-push.ktv3" || fail "the device does not hold what zeltra.exe pushed"
echo "set, store, recall, push: the device holds what was sent"
# Ctrl+C: Wine hands a SIGINT to the console's control handlers as CTRL_C_EVENT.
: >"$scratch/sim.log"
wine "$exe" pull --port COM8 --out "$scratch/stopped.ktv3" --trace "$scratch/stopped.trace" \
  >"$scratch/stopped.out" 2>&1 &
pull=$!
for _ in $(seq 100); do grep -qa 'tx  *10 05' "$scratch/sim.log" && break; sleep 0.1; done
kill -INT "$(pgrep -f 'zeltra.exe pull --port COM8 --out .*stopped.ktv3' | head -n 1)"
status=0
wait "$pull" || status=$?
[ "$status" = 130 ] || fail "Ctrl+C: exit status $status, not 130: $(cat "$scratch/stopped.out")"
# The simulator logs the frame once it has read it, which may be just after the tool has gone.
for _ in $(seq 30); do grep -qa 'frame  *A5 67 35 31 31 30 02 01 00' "$scratch/sim.log" && break; sleep 0.1; done
grep -qa 'frame  *A5 67 35 31 31 30 02 01 00' "$scratch/sim.log" || fail "Ctrl+C: the device was not told the link ends"
tail -n 1 "$scratch/stopped.trace" | grep -q '^ *[0-9.]* end stopped by SIGINT' || fail "Ctrl+C: the trace has no end"
echo "Ctrl+C in the middle of a pull: status 130, the exit frame sent, the trace complete"
stop_sim
start_sim --silent
status=0
win "$exe" probe --port COM8 --timeout 2 || status=$?
[ "$status" = 3 ] || fail "a silent device: exit status $status, not 3"
echo "a silent device: exit status 3"
stop_sim

step "zeltra.exe reaching a room through tcp://, alone and in a room list"
start_sim --tcp 0
port=""
for _ in $(seq 50); do
  port=$(sed -n 's/^tcp 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$scratch/sim.out")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || fail "zeltra-sim --tcp 0 did not say its port"
win "$exe" pull --port "tcp://127.0.0.1:$port" --out "$scratch/tcp.ktv3"
"$linux/zeltra" pull --port "$scratch/sim.tty" --out "$scratch/tcp-linux.ktv3"
cmp "$scratch/tcp.ktv3" "$scratch/tcp-linux.ktv3" || fail "zeltra.exe pull over tcp:// differs from the Linux tool's"
printf '101 tcp://127.0.0.1:%s\r\n大包厢1 COM9\r\n' "$port" >"$scratch/rooms.txt"
status=0
win "$exe" probe --rooms "$scratch/rooms.txt" --json --timeout 2 >"$scratch/rooms.out" || status=$?
[ "$status" = 3 ] || fail "a room list with a missing COM9: exit status $status, not 3: $(cat "$scratch/rooms.out")"
grep -q '"name":"101".*"status":0' "$scratch/rooms.out" || fail "room 101 was not reached: $(cat "$scratch/rooms.out")"
grep -q '"name":"大包厢1".*"status":3' "$scratch/rooms.out" || fail "room 大包厢1: $(cat "$scratch/rooms.out")"
echo "tcp://: the same bytes as the Linux tool's; a room list of two: one reached, one missing, exit status 3"
stop_sim

step "the installer, silently"
setup=$(ls "$out"/zeltra-*-win64-setup.exe | head -n 1)
win "$setup" /S
installed="$WINEPREFIX/drive_c/Program Files/ZELTRA"
for f in zeltra-editor.exe zeltra.exe Qt6Core.dll platforms/qwindows.dll qt.conf; do
  [ -e "$installed/$f" ] || { [ -e "$installed/plugins/$f" ] || fail "the installer left no $f"; }
done
[ -n "$(find "$WINEPREFIX/drive_c" -iname 'ZELTRA.lnk' | head -n 1)" ] || fail "no Start-menu entry ZELTRA"
echo "installed in C:\\Program Files\\ZELTRA, with its Start-menu entry"

step "the installed editor under Xvfb: port message, connect, load"
window() { # waits for a window whose name matches $1, up to $2 seconds
  for _ in $(seq $(($2 * 10))); do
    xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 && return 0
    sleep 0.1
  done
  return 1
}
start_sim
wine "$installed/zeltra-editor.exe" >/dev/null 2>>"$scratch/wine.err" &
editor=$!
box=$(window "通信端口选择" 60) || fail "no port message"
xdotool windowfocus --sync "$box" key Return
main=$(window "ZELTRA" 30) || fail "no main window"
xdotool windowfocus --sync "$main" key alt+s key Return
for _ in $(seq 300); do grep -q 'tx  *10 27' "$scratch/sim.log" && break; sleep 0.1; done
grep -q 'tx  *10 27' "$scratch/sim.log" || fail "the editor did not load the processor"
sleep 2 # the 1 s end wait, then the pages
[ -n "$screenshot" ] && import -window root "$screenshot" && echo "screenshot: $screenshot"
echo "the editor loaded all 39 blocks through COM8"

step "the simulator ends in the middle of a load"
xdotool windowfocus --sync "$main" key alt+s key Down key Return # 脱机
sleep 1
: >"$scratch/sim.log"
xdotool windowfocus --sync "$main" key alt+s key Return
for _ in $(seq 100); do grep -q 'tx  *10 05' "$scratch/sim.log" && break; sleep 0.1; done
stop_sim
window "系统提示" 30 >/dev/null || fail "no message after the line was lost"
pid=$(pgrep -f 'zeltra-editor.exe' | head -n 1)
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
before=$(ticks); sleep 2; after=$(ticks)
[ $((after - before)) -le 20 ] || fail "the editor kept the processor busy: $((after - before)) ticks in 2 s"
[ "$(xdotool search --onlyvisible --name "系统提示" | wc -l)" = 1 ] || fail "more than one message"
echo "one message, $((after - before)) processor ticks in the 2 s after"
kill "$editor" 2>/dev/null || true
echo "windows tests passed"
