#!/usr/bin/env bash
# A venue on this machine, for trying room lists: seven simulated processors behind ser2net (rooms
# 101..106 raw TCP, 107 RFC 2217) and room 108 where nobody answers. Writes the room list to
# build/venue/rooms.txt and the ser2net configuration beside it, then waits until Ctrl+C.
#
#   bash tools/venue.sh [--lossy]
#
# --lossy: room 103's processor loses 2 % of the bytes sent to it (zeltra-sim --drop-in 0.02).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lossy=0
[ "${1:-}" = "--lossy" ] && lossy=1
"$root/tools/install-deps.sh" ser2net
build=${ZELTRA_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target zeltra-sim zeltra zeltra-editor

venue=$build/venue
rm -rf "$venue"
mkdir -p "$venue"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# A TCP port of the loopback that nothing listens on now.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

config=$venue/ser2net.yaml
echo '%YAML 1.1' >"$config"
echo '---' >>"$config"
: >"$venue/rooms.txt"
for room in 101 102 103 104 105 106 107; do
  options=()
  [ "$lossy" = 1 ] && [ "$room" = 103 ] && options=(--drop-in 0.02)
  "$build/zeltra-sim" --link "$venue/$room.tty" "${options[@]}" >/dev/null 2>"$venue/$room.log" &
  pids+=($!)
  port=$(free_port)
  accepter="tcp,127.0.0.1,$port"
  scheme=tcp
  if [ "$room" = 107 ]; then
    accepter="telnet(rfc2217),$accepter"
    scheme=rfc2217
  fi
  for _ in $(seq 100); do [ -e "$venue/$room.tty" ] && break; sleep 0.05; done
  # No banner: on a raw port its text would reach the processor's line as bytes.
  cat >>"$config" <<YAML
connection: &room$room
    accepter: $accepter
    connector: serialdev,$(readlink -f "$venue/$room.tty"),38400n81,local
    options:
      kickolduser: false
YAML
  echo "$room $scheme://127.0.0.1:$port" >>"$venue/rooms.txt"
done
echo "108 tcp://127.0.0.1:$(free_port)    # nobody answers here" >>"$venue/rooms.txt"
/usr/sbin/ser2net -n -c "$config" -P "$venue/ser2net.pid" &
pids+=($!)

cat <<TEXT
The venue runs (Ctrl+C ends it). Its room list, $venue/rooms.txt:
$(cat "$venue/rooms.txt")

Try, from the repository:
  build/zeltra pull --rooms $venue/rooms.txt --out-dir backup
  build/zeltra push --rooms $venue/rooms.txt backup/101.ktv3
  ZELTRA_COM8=$(sed -n 's/^101 //p' "$venue/rooms.txt") build/zeltra-editor
TEXT
wait
