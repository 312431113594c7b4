#!/usr/bin/env bash
# Draws the editor's icon from packaging/zeltra-editor.svg into the pictures the programs carry:
# PNGs for the window (Qt reads them without its SVG plugins) and the .ico of the Windows
# programs and installer. Run it after changing the SVG, and commit what it writes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
command -v rsvg-convert >/dev/null || { echo "needs rsvg-convert (apt-get install librsvg2-bin)" >&2; exit 1; }
mkdir -p "$root/packaging/icons"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" "$root/packaging/zeltra-editor.svg" -o "$root/packaging/icons/zeltra-editor-$size.png"
done
/usr/bin/python3 - "$root/packaging" <<'PY'
import sys
from PIL import Image
folder = sys.argv[1]
sizes = [16, 24, 32, 48, 64, 256]
Image.open(f"{folder}/icons/zeltra-editor-256.png").save(f"{folder}/zeltra-editor.ico", sizes=[(s, s) for s in sizes])
PY
