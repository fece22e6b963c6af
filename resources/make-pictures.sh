#!/usr/bin/env bash
# Makes the window's pictures with ImageMagick; the results are committed, so a build does not
# need ImageMagick. Run again after changing this script.
#   background.jpg  533 x 300, a soft blurred wash: pink on the left, white, blue on the right
#   icon.png        256 x 256, 32 bits per pixel (the source of vevidav.ico)
#   vevidav.ico     the icon resource: 16, 24, 32, 48 and 256-pixel 32-bit images, the 16 and
#                   32-pixel ones drawn for their size
set -euo pipefail
cd "$(dirname "$0")"

# Three colour stops stretched across the width, a little noise for a painted look, then blurred.
convert xc:'#f5a9c8' xc:'#ffffff' xc:'#a7cdf2' +append \
  -filter triangle -resize '533x300!' \
  -seed 4 -attenuate 0.35 +noise Gaussian -blur 0x10 \
  -strip -interlace none -sampling-factor 4:2:0 -quality 92 background.jpg

# A stack of pages cut in two: the program's job at a glance. Drawn at 256 x 256, the largest
# size the icon holds.
convert -size 256x256 xc:none \
  -fill '#f08bb5' -draw 'roundrectangle 12,12 243,243 44,44' \
  -fill '#7fb3ea' -draw 'polygon 243,12 243,243 12,243' \
  -fill white -stroke '#5a6b80' -strokewidth 6 \
  -draw 'roundrectangle 68,40 188,120 12,12' -draw 'roundrectangle 68,136 188,216 12,12' \
  -stroke '#5a6b80' -strokewidth 6 \
  -draw 'line 88,64 168,64' -draw 'line 88,88 156,88' \
  -draw 'line 88,160 168,160' -draw 'line 88,184 156,184' \
  -depth 8 -define png:color-type=6 icon.png
# The small icon (16, in the caption and the taskbar at 100 %) and the large one (32) drawn for
# their size, pixel by pixel without smoothing, so that their edges are crisp: the same picture
# with fewer lines on each page. The other sizes (24 and 48 at 150 %, 256 for Explorer's big
# views, stored compressed as PNG) are scaled from icon.png.
convert -size 16x16 xc:none +antialias -stroke none \
  -fill '#f08bb5' -draw 'roundrectangle 0,0 15,15 3,3' \
  -fill '#7fb3ea' -draw 'polygon 15,1 15,15 1,15' \
  -fill '#5a6b80' -draw 'rectangle 3,2 12,6' -draw 'rectangle 3,9 12,13' \
  -fill white -draw 'rectangle 4,3 11,5' -draw 'rectangle 4,10 11,12' \
  -fill '#5a6b80' -draw 'rectangle 5,4 9,4' -draw 'rectangle 5,11 9,11' \
  -depth 8 -define png:color-type=6 icon-16.png
convert -size 32x32 xc:none +antialias -stroke none \
  -fill '#f08bb5' -draw 'roundrectangle 1,1 30,30 6,6' \
  -fill '#7fb3ea' -draw 'polygon 30,2 30,30 2,30' \
  -fill '#5a6b80' -draw 'rectangle 7,4 24,14' -draw 'rectangle 7,17 24,27' \
  -fill white -draw 'rectangle 9,6 22,12' -draw 'rectangle 9,19 22,25' \
  -fill '#5a6b80' -draw 'rectangle 11,8 20,8' -draw 'rectangle 11,10 18,10' \
  -draw 'rectangle 11,21 20,21' -draw 'rectangle 11,23 18,23' \
  -depth 8 -define png:color-type=6 icon-32.png
convert icon.png -resize 256x256 \( icon.png -resize 48x48 \) icon-32.png \
  \( icon.png -resize 24x24 \) icon-16.png -depth 8 vevidav.ico
rm icon-16.png icon-32.png
