#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the editor need, when any is missing;
# packages named on the command line are needed as well (tools/fuzz.sh adds its compiler).
set -euo pipefail
# qt6-translations-l10n: Qt's own Chinese texts for standard buttons and dialogs; libqt6svg6: Qt's SVG
# plugins, which draw the window's icon; python3-pil: tools/contrast.py; dpkg-dev, file,
# desktop-file-utils: the package and its check (tools/package.sh); libxcb1-dev: the start-up
# benchmark's window watch.
packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-serialport-dev libgl-dev libgtest-dev
          libgmock-dev libbenchmark-dev libicu-dev fonts-wqy-microhei locales qt6-translations-l10n
          libqt6svg6 python3-pil dpkg-dev file desktop-file-utils libxcb1-dev "$@")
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
