#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs every test;
# then builds the tests once more under AddressSanitizer and UBSan and runs them all again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# ser2net: the serial device server the end-to-end tests put in front of the simulator.
"$root/tools/install-deps.sh" ser2net
build=${ZELTRA_BUILD_DIR:-$root/build}
jobs=$(nproc)

# A decimal-comma locale of our own, so the tests that prove numbers ignore the locale run
# rather than skip on a machine that has none installed.
mkdir -p "$build/locale"
[ -d "$build/locale/de_DE.UTF-8" ] || localedef -i de_DE -f UTF-8 "$build/locale/de_DE.UTF-8" || true
export LOCPATH="$build/locale"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELTRA_WERROR=ON
cmake --build "$build" -j "$jobs"
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")

san="$build-asan"
cmake -S "$root" -B "$san" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELTRA_WERROR=ON -DZELTRA_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
cmake --build "$san" -j "$jobs"
# Leaks inside system libraries (fontconfig, D-Bus) are suppressed, each entry explained there.
(cd "$san" && LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" QT_QPA_PLATFORM=offscreen \
  ctest --output-on-failure -j "$jobs")
