#!/usr/bin/env bash
# Regenerates background.jpg: the launcher's 400 x 200 picture with the labels of the three hot areas.
# Needs ImageMagick 6 (the real /usr/bin/convert) and the DejaVu fonts (Debian: imagemagick, fonts-dejavu-core).
# The hot areas in window coordinates: the presentation at 24,57 353x51, the install at 24,113 353x51 and quit
# at 295,168 82x17; the picture is stretched by one pixel, so the same coordinates hold on it.
set -euo pipefail
cd "$(dirname "$0")"
sans=DejaVu-Sans
bold=DejaVu-Sans-Bold
/usr/bin/convert -size 400x200 gradient:'#0d2f52'-'#1f6494' \
    -fill '#ffffff22' -draw 'polygon 250,0 400,0 400,200 170,200' \
    -fill '#f2b705' -draw 'rectangle 24,50 376,52' \
    -font "$bold" -pointsize 26 -fill white -annotate +24+36 'KOVIREX' \
    -font "$sans" -pointsize 11 -fill '#cfe3f5' -annotate +160+35 'Rixsoft s.r.o. · demonstrační CD' \
    -fill '#ffffff1a' -stroke '#ffffff55' -draw 'roundrectangle 26,59 374,105 6,6' \
    -fill '#ffffff1a' -stroke '#ffffff55' -draw 'roundrectangle 26,115 374,161 6,6' -stroke none \
    -fill '#f2b705' -draw 'circle 48,82 56,82' -draw 'circle 48,138 56,138' \
    -fill '#0d2f52' -draw 'polygon 45,77 45,87 53,82' -draw 'polygon 44,135 52,135 48,142' \
    -font "$bold" -pointsize 15 -fill white -annotate +68+80 'Prezentace firmy' \
    -font "$sans" -pointsize 10 -fill '#cfe3f5' -annotate +68+96 'Kdo jsme, co děláme a jak nás najdete' \
    -font "$bold" -pointsize 15 -fill white -annotate +68+136 'Instalace demoverze Kovirex' \
    -font "$sans" -pointsize 10 -fill '#cfe3f5' -annotate +68+152 'Vyzkoušejte si Kovirex na svém počítači' \
    -font "$bold" -pointsize 11 -fill '#f2b705' -annotate +312+181 'Ukončit' \
    -fill '#f2b705' -draw 'polygon 299,172 307,176 299,180' \
    -strip -density 72 -units PixelsPerInch -sampling-factor 2x2,1x1,1x1 -interlace none \
    -define jpeg:optimize-coding=false -quality 88 background.jpg
