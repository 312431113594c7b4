#!/usr/bin/env bash
# Fetches a Debian source package into the current folder. The deb-src entry it needs is derived
# from this machine's own apt sources, kept in a file of its own, and removed again (with
# apt-get update) whether the fetch succeeds or not.
#
#   bash tools/windows/apt-source.sh PACKAGE
set -euo pipefail
package=$1
entry=/etc/apt/sources.list.d/zeltra-deb-src.sources
legacy=/etc/apt/sources.list.d/zeltra-deb-src.list

cleanup() {
  rm -f "$entry" "$legacy"
  apt-get update -qq || true
}
trap cleanup EXIT

# deb822 files: each stanza whose Types has "deb" again, as deb-src.
: >"$entry"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && [ "$f" != "$entry" ] || continue
  awk 'BEGIN { RS = ""; ORS = "\n\n" }
       /(^|\n)Types:[^\n]*(^|[ \t])deb([ \t]|\n|$)/ && !/(^|\n)Enabled:[ \t]*no/ {
         sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f" >>"$entry"
done
# One-line files: each "deb" line again as "deb-src".
: >"$legacy"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] && [ "$f" != "$legacy" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$legacy"
done
[ -s "$entry" ] || rm -f "$entry"
[ -s "$legacy" ] || rm -f "$legacy"
apt-get update -qq
apt-get source -qq "$package"
