#!/usr/bin/env bash
# Builds the Debian package from a Release build with Debian's build flags, lists it, runs
# lintian on it (any error or warning fails), checks its manual pages render and its bash
# completion loads, then unpacks it into a scratch root and runs the programs from there:
# zeltra-sim --help, zeltra --help (when the package has it) and the editor as its desktop entry
# starts it, offscreen, for a few seconds.
#
#   bash tools/package.sh            # build dir: ${ZELTRA_BUILD_DIR:-build}-package
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh" lintian man-db
build=${ZELTRA_BUILD_DIR:-$root/build}-package
jobs=$(nproc)

# Debian's flags, hardening included (CMake adds the same hardening to any build; these add the
# rest of what a Debian package is built with). Paths in the debugging data are relative to the
# repository, as dpkg-buildflags makes them from where it runs.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(cd "$root" && dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

# Only what the package holds is built: installing does not wait for the tests. Warnings are
# tools/test.sh's business (GCC 12 at -O3 also warns where there is nothing to fix).
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELTRA_WERROR=OFF -DZELTRA_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" -j "$jobs" --target zeltra-programs
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/*.deb)
deb=${debs[0]}
[ -f "$deb" ] || { echo "cpack made no .deb in $build" >&2; exit 1; }

echo "== $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Architecture Maintainer Depends
dpkg-deb -c "$deb"

fail() { echo "package check: $*" >&2; exit 1; }

# No override hides a tag: the package must pass as it is.
if dpkg-deb -c "$deb" | grep -q 'usr/share/lintian/overrides'; then fail "the package ships lintian overrides"; fi
lintian --fail-on error,warning "$deb" || fail "lintian found errors or warnings (above)"
echo "ok: lintian"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch"
bin="$scratch/usr/bin"

# A manual page for each program, that man renders without a complaint.
for program in "$bin"/*; do
  name=${program##*/}
  page="$scratch/usr/share/man/man1/$name.1.gz"
  [ -f "$page" ] || fail "no manual page for $name"
  rendered=$(MANWIDTH=80 MANPAGER=cat man --warnings -l "$page" 2>"$scratch/man.err") || fail "man -l $name.1.gz failed"
  [ ! -s "$scratch/man.err" ] || { cat "$scratch/man.err" >&2; fail "man warns about $name.1.gz"; }
  grep -q "^NAME" <<<"$rendered" && grep -q "^ *$name " <<<"$rendered" || fail "$name.1.gz has no NAME line for $name"
  echo "ok: man -l $name.1.gz"
done

# zeltra's completion, where bash-completion loads it from, registers a completion for zeltra.
if [ -x "$bin/zeltra" ]; then
  completion="$scratch/usr/share/bash-completion/completions/zeltra"
  [ -f "$completion" ] || fail "no bash completion for zeltra"
  bash -c 'source "$1" && complete -p zeltra' bash "$completion" >/dev/null || fail "the completion registers nothing for zeltra"
  echo "ok: bash completion for zeltra"
fi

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
