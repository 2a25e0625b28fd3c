#!/usr/bin/env bash
# Draws the application icon (a source and the rings of its reverberation, in the panel's colours)
# and writes it at the sizes the desktop picks from. Run by hand when the mark changes; the PNGs
# are kept in the tree, so building needs no image tools. Needs ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 256x256 xc:'#2b2d31' -fill none -strokewidth 16 \
    -stroke '#e8d9b0' -draw "circle 62,200 62,140" \
    -stroke '#c9b88f' -draw "circle 62,200 62,92" \
    -stroke '#9d8f6e' -draw "circle 62,200 62,44" \
    -stroke none -fill '#e8d9b0' -draw "circle 62,200 62,186" "$work/face.png"
convert -size 256x256 xc:none -fill white -draw "roundrectangle 8,8 247,247 44,44" "$work/corners.png"
convert "$work/face.png" "$work/corners.png" -alpha off -compose CopyOpacity -composite "$work/icon.png"
for size in 16 24 32 48 64 128 256; do
    convert "$work/icon.png" -resize "${size}x${size}" -strip "velmora-$size.png"
done
