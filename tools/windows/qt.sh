#!/usr/bin/env bash
# Builds Qt for 64-bit Windows once, from Debian's qt6-base source, and keeps it in a cache
# outside the clone keyed by the Qt version and everything that shapes the build (configure
# options, toolchain file, patch). Prints the installed prefix on its last line.
#
#   bash tools/windows/qt.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${ZELTRA_CACHE:-/var/cache/zeltra}
version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
[ -n "$version" ] || { echo "qt6-base-dev is not installed: the host Qt tools come from it" >&2; exit 1; }
upstream=${version%%+*}
upstream=${upstream#*:}

# Shared libraries, so that the Qt DLLs ship replaceable under the LGPL. Core, Gui, Widgets and
# Network; the windows platform plugin and the Vista style come with Gui and Widgets.
options=(-release -shared -xplatform win32-g++ -qt-host-path /usr -nomake examples -nomake tests
         -no-opengl -no-dbus -no-icu -no-pkg-config -no-zstd -no-openssl
         -no-feature-sql -no-feature-testlib -no-feature-printsupport -no-feature-xml
         -no-feature-concurrent -no-feature-tabletevent -no-feature-androiddeployqt -no-feature-direct2d
         -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz -qt-freetype -qt-doubleconversion)
key=$( { echo "$version"; printf '%s\n' "${options[@]}"; cat "$here/mingw-w64-x86_64.cmake" \
         "$here/qtbase-directwrite-needs-direct2d.patch"; } | sha256sum | cut -c1-16)
prefix=$cache/qt-$upstream-win64-$key
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
work=$(mktemp -d "$cache/qt-build.XXXXXX")
trap 'rm -rf "$work"' EXIT
(cd "$work" && bash "$here/apt-source.sh" qt6-base >/dev/null)
src=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
[ -d "$src" ] || { echo "apt-get source qt6-base left no source folder" >&2; exit 1; }
patch -d "$src" -p1 --quiet <"$here/qtbase-directwrite-needs-direct2d.patch"

# Qt's installed toolchain records the toolchain file's path: a copy inside the prefix stays put.
rm -rf "$prefix"
mkdir -p "$prefix"
cp "$here/mingw-w64-x86_64.cmake" "$prefix/mingw-w64-x86_64.cmake"
mkdir "$work/build"
(cd "$work/build" &&
   "$src/configure" -prefix "$prefix" "${options[@]}" -- -G Ninja \
     -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-w64-x86_64.cmake" \
     -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >"$work/configure.log" 2>&1 ||
   { tail -n 40 "$work/configure.log" >&2; exit 1; })
cmake --build "$work/build" --parallel "$(nproc)" >"$work/build.log" 2>&1 ||
  { tail -n 40 "$work/build.log" >&2; exit 1; }
cmake --install "$work/build" >/dev/null
touch "$prefix/.complete"
echo "$prefix"
