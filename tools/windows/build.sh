#!/usr/bin/env bash
# Builds the editor and the command-line tool for 64-bit Windows on this Debian machine, with an
# installer and a portable zip:
#
#   bash tools/windows/build.sh [OUTDIR]       # OUTDIR defaults to build-windows
#
# leaves OUTDIR/ZELTRA/ (the programs and everything they load, runnable where it is copied),
# OUTDIR/zeltra-VERSION-win64-setup.exe and OUTDIR/zeltra-VERSION-win64.zip. Qt for Windows is
# built once from Debian's source and kept in ${ZELTRA_CACHE:-/var/cache/zeltra} (tools/windows/qt.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(realpath -m "${1:-$root/build-windows}")

# The cross compiler, NSIS for the installer, Wine for the tests (tools/windows/test.sh), the host
# Qt whose tools a cross build of Qt runs, GoogleTest's sources, Qt's translations.
packages=(cmake ninja-build dpkg-dev patch zip g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
          binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev nsis wine64 wine qt6-base-dev qt6-base-dev-tools
          googletest qt6-translations-l10n)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then
    echo "tools/windows/build.sh needs these Debian packages; as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

qt=$(bash "$root/tools/windows/qt.sh" | tail -n 1)
build=$out/build
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELTRA_BUILD_BENCH=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" -DZELTRA_QT_PREFIX="$qt" >/dev/null
cmake --build "$build" -j "$(nproc)"

rm -rf "$out/ZELTRA"
cmake --install "$build" --prefix "$out/ZELTRA" >/dev/null
version=$(sed -n "s/^CMAKE_PROJECT_VERSION:[A-Z]*=//p" "$build/CMakeCache.txt")
rm -f "$build"/zeltra-*-win64.exe "$build"/zeltra-*-win64.zip
(cd "$build" && cpack -G NSIS64 >/dev/null && cpack -G ZIP >/dev/null)
mv "$build/zeltra-$version-win64.exe" "$out/zeltra-$version-win64-setup.exe"
mv "$build/zeltra-$version-win64.zip" "$out/zeltra-$version-win64.zip"
echo "$out/ZELTRA"
echo "$out/zeltra-$version-win64-setup.exe"
echo "$out/zeltra-$version-win64.zip"
