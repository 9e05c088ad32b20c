#!/usr/bin/env bash
# Makes the pictures and sound clips under assets/ again (see README.md). The build only
# reads assets/, so this runs only when a picture or a clip should change.
set -euo pipefail
cd "$(dirname "$0")"

for tool in /usr/bin/convert /usr/bin/python3 sox lame espeak-ng; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (see tools/assets/README.md)" >&2; exit 1; }
done
[ -n "$(fc-list 'Noto Sans CJK JP')" ] || { echo "missing: fonts-noto-cjk" >&2; exit 1; }

for part in boards stones brand sounds; do
  echo "making $part"
  /usr/bin/python3 -B "$part.py"
done
du -sh ../../assets
