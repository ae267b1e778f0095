#!/bin/sh
# The lettering pipeline in ImageMagick, for comparing whole processes with
# `zintara render examples/all-effects.json`: aliased label text in a tiled
# texture, a -shade bevel composed over it, a blurred shadow, a -wave, the
# background texture, a -frame and a 3x3 soften, written as a PNG.
#
#   bench/peers/imagemagick.sh [WIDTHxHEIGHT] [OUT.png]    (3000x1333, /tmp/peer-imagemagick.png)
set -eu

size=${1:-3000x1333}
out=${2:-/tmp/peer-imagemagick.png}
here=$(cd "$(dirname "$0")" && pwd)
textures="$here/../../surface/textures"

# Debian's own convert first: a wrapper elsewhere on PATH would be timed too.
im=""
for candidate in /usr/bin/convert "$(command -v magick || true)" "$(command -v convert || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then im=$candidate && break; fi
done
if [ -z "$im" ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends imagemagick fonts-dejavu-core
  im=/usr/bin/convert
fi

w=${size%x*}
h=${size#*x}
case "$w$h" in *[!0-9]*|"") echo "size must be WIDTHxHEIGHT" >&2; exit 2;; esac
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
# The relief and the wave grow with the lettering; the shadow (softness 15,
# offset 8) and the frame (15) keep their size, as in the design file.
unit=$(( (w + 299) / 300 ))       # one pixel at 300 wide
text_w=$(( w * 9 / 10 ))
text_h=$(( h * 7 / 10 ))
frame=15

"$im" \
  -size "${w}x${h}" tile:"$textures/tex04_brushed_metal.gif" -write mpr:background +delete \
  \( -size "${text_w}x${text_h}" -background black -fill white +antialias -font "$font" \
     -gravity center label:Zintara -extent "${w}x${h}" \) -write mpr:shape +delete \
  \( -size "${w}x${h}" tile:"$textures/tex13_water.gif" \
     \( mpr:shape -blur "0x$(( unit * 2 ))" -shade 135x35 -normalize \) -compose Overlay -composite \
     mpr:shape -alpha off -compose CopyOpacity -composite \) -write mpr:letters +delete \
  \( -size "${w}x${h}" xc:black mpr:shape -alpha off -blur 0x6 -evaluate multiply 0.7 \
     -compose CopyOpacity -composite -page +8+8 -background none -flatten \) \
  mpr:letters -compose Over -composite \
  -background none -wave "$(( h / 12 ))x$w" -gravity center -extent "${w}x${h}" \
  mpr:background +swap -compose Over -composite \
  -shave "${frame}x${frame}" -mattecolor '#8c8c8c' -frame "${frame}x${frame}+$(( frame / 3 ))+$(( frame / 3 ))" \
  -define convolve:scale='!' -morphology Convolve '3x3: 1,1,1 1,1,1 1,1,1' \
  -alpha off -depth 8 "$out"
