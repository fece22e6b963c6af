#!/usr/bin/env bash
# Makes the window's pictures with ImageMagick; the results are committed, so a build does not
# need ImageMagick. Run again after changing this script.
#   background.jpg  533 x 300, a soft blurred wash: pink on the left, white, blue on the right
#   icon.png        256 x 256, 32 bits per pixel (the source of vevidav.ico)
#   vevidav.ico     the icon resource: 16, 24, 32, 48 and 256-pixel 32-bit images of icon.png
set -euo pipefail
cd "$(dirname "$0")"

# Three colour stops stretched across the width, a little noise for a painted look, then blurred.
convert xc:'#f5a9c8' xc:'#ffffff' xc:'#a7cdf2' +append \
  -filter triangle -resize '533x300!' \
  -seed 4 -attenuate 0.35 +noise Gaussian -blur 0x10 \
  -strip -interlace none -sampling-factor 4:2:0 -quality 92 background.jpg

# A stack of pages cut in two: the program's job at a glance. Drawn at 256 x 256, the largest
# size the icon holds, so that every image of the icon is made by scaling down.
convert -size 256x256 xc:none \
  -fill '#f08bb5' -draw 'roundrectangle 12,12 243,243 44,44' \
  -fill '#7fb3ea' -draw 'polygon 243,12 243,243 12,243' \
  -fill white -stroke '#5a6b80' -strokewidth 6 \
  -draw 'roundrectangle 68,40 188,120 12,12' -draw 'roundrectangle 68,136 188,216 12,12' \
  -stroke '#5a6b80' -strokewidth 6 \
  -draw 'line 88,64 168,64' -draw 'line 88,88 156,88' \
  -draw 'line 88,160 168,160' -draw 'line 88,184 156,184' \
  -depth 8 -define png:color-type=6 icon.png
# Each size the system asks for, scaled from icon.png: the small icon (16, and 24 at 150 %), the
# large one (32, 48 at 150 %) and Explorer's big views (256, stored compressed as PNG).
convert icon.png -depth 8 -define icon:auto-resize=256,48,32,24,16 vevidav.ico
