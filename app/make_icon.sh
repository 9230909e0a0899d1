#!/usr/bin/env bash
# Writes app/quarnel.ico, the Windows program's icon, from the desktop icon at the sizes Windows
# shows (Explorer, the task bar, the title bar). Run again after changing the SVG; needs
# librsvg2-bin and icoutils.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sizes=(16 24 32 48 64 256)
for size in "${sizes[@]}"; do
    rsvg-convert -w "$size" -h "$size" io.github.quarnel.Quarnel.svg -o "$work/$size.png"
done
# The largest as PNG inside the icon, as Windows expects it; the small ones as bitmaps.
icotool -c -o quarnel.ico "$work"/{16,24,32,48,64}.png -r "$work/256.png"
