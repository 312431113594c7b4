#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the editor need, when any is missing;
# packages named on the command line are needed as well (tools/fuzz.sh adds its compiler).
set -euo pipefail
# qt6-translations-l10n: Qt's own Chinese texts for standard buttons and dialogs; python3-pil:
# tools/contrast.py; help2man: the manual pages, made from the programs' --help at build time;
# dpkg-dev, file, desktop-file-utils: the package and its check (tools/package.sh, which adds
# lintian and man-db); libxcb1-dev: the start-up benchmark's window watch.
packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-serialport-dev libgl-dev libgtest-dev
          libgmock-dev libbenchmark-dev libicu-dev fonts-wqy-microhei locales qt6-translations-l10n
          python3-pil help2man dpkg-dev file desktop-file-utils libxcb1-dev "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
