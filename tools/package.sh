#!/usr/bin/env bash
# Builds the Debian package from a Release build, lists it, unpacks it into a scratch root and
# runs the programs from there: zeltra-sim --help, zeltra --help (when the package has it) and
# the editor as its desktop entry starts it, offscreen, for a few seconds.
#
#   bash tools/package.sh            # build dir: ${ZELTRA_BUILD_DIR:-build}-package
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
build=${ZELTRA_BUILD_DIR:-$root/build}-package
jobs=$(nproc)

# Only what the package holds is built: installing does not wait for the tests. Warnings are
# tools/test.sh's business (GCC 12 at -O3 also warns where there is nothing to fix).
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELTRA_WERROR=OFF -DZELTRA_BUILD_BENCH=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" -j "$jobs" --target zeltra-programs
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/*.deb)
deb=${debs[0]}
[ -f "$deb" ] || { echo "cpack made no .deb in $build" >&2; exit 1; }

echo "== $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Architecture Depends
dpkg-deb -c "$deb"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch"
bin="$scratch/usr/bin"
fail() { echo "package check: $*" >&2; exit 1; }

entry="$scratch/usr/share/applications/zeltra-editor.desktop"
[ -f "$entry" ] || fail "no desktop entry"
command -v desktop-file-validate >/dev/null && desktop-file-validate "$entry"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -f "$scratch/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no icon $icon.svg"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
program=${exec_line%% *}
[ -x "$bin/$program" ] || fail "the desktop entry starts $program, which is not in usr/bin"

"$bin/zeltra-sim" --help >/dev/null || fail "zeltra-sim --help failed"
echo "ok: zeltra-sim --help"
if [ -x "$bin/zeltra" ]; then
  "$bin/zeltra" --help >/dev/null || fail "zeltra --help failed"
  echo "ok: zeltra --help"
else
  echo "note: the package has no zeltra (the command-line tool was not built)"
fi

# The editor waits at its port message when no port answers; alive after 3 s is a start.
status=0
(cd "$scratch" && QT_QPA_PLATFORM=offscreen timeout 3 "$bin/$program" >"$scratch/editor.log" 2>&1) || status=$?
[ "$status" = 124 ] || { cat "$scratch/editor.log" >&2; fail "$exec_line ended with status $status"; }
echo "ok: $exec_line starts"
