#!/usr/bin/env bash
# Regenerates Setup.ico, the icon that Explorer and the AutoPlay dialog show for the medium's programs: the
# background picture's colours and its yellow bullet, drawn at 16 and 32 pixels rather than scaled down.
# Explorer scales the 32 for its larger views; a 48-pixel image would cost Setup.exe, read from a slow medium,
# another 9 KB.
# Needs ImageMagick 6 (the real /usr/bin/convert; Debian: imagemagick).
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for s in 16 32; do
    # The bullet of the picture's hot areas: a yellow disc with a dark triangle pointing right.
    c=$(echo "$s / 2" | bc -l) r=$(echo "$s * 0.40" | bc -l)
    t() { echo "$s * $1" | bc -l; }
    /usr/bin/convert -size ${s}x${s} gradient:'#0d2f52'-'#1f6494' \
        -fill '#f2b705' -draw "circle $c,$c $(echo "$c + $r" | bc -l),$c" \
        -fill '#0d2f52' -draw "polygon $(t 0.40),$(t 0.30) $(t 0.40),$(t 0.70) $(t 0.72),$(t 0.50)" \
        -strip "PNG32:$work/$s.png"
done
/usr/bin/convert "$work/16.png" "$work/32.png" Setup.ico
