#!/bin/sh
# Regenerates the JPEG fixtures of the toolkit tests with ImageMagick.
set -eu
cd "$(dirname "$0")"
# Four coloured quarters with a white square in the middle: the colours of the corners and the centre must
# survive decoding and stretching. Baseline, Y sampled 2x2 like the launcher's picture.
convert -size 400x200 xc:'#ff0000' \
    -fill '#00ff00' -draw 'rectangle 200,0 399,99' \
    -fill '#0000ff' -draw 'rectangle 0,100 199,199' \
    -fill '#ffff00' -draw 'rectangle 200,100 399,199' \
    -fill '#ffffff' -draw 'rectangle 170,70 229,129' \
    -strip -sampling-factor 2x2,1x1,1x1 -quality 90 -interlace none quarters.jpg
# One component: a grey ramp from black on the left to white on the right.
convert -size 8x64 gradient:black-white -rotate -90 -colorspace Gray -strip -quality 95 gray.jpg
