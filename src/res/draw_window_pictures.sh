#!/usr/bin/env bash
# Draws the main window's pictures with ImageMagick and writes them beside this script:
# the start button (green circle with a white triangle, orange circle with a white square, each
# normal and hot, 48x48), the busy indicator (eight 16x16 frames side by side) and the 16x16
# glyphs of the picture boxes and the tip control. Each is drawn twice: NAME.png at the size above
# for 96-DPI screens and NAME@2x.png at double size for denser ones (the same drawing at twice the
# scale, strokes included, not an enlarged bitmap). Run it again after changing a drawing; the
# files are committed so the build needs no ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"

# The scale of the pictures being drawn (1 or 2) and the suffix of their file names.
scale=1
suffix=

# PNGs without time stamps, so that drawing again gives the same bytes. Every drawing is given in
# the coordinates of the 1x picture and drawn at $scale, and the file is named NAME$suffix.png.
png() {
  local out=${*: -1}
  local args=() previous=
  for arg in "${@:1:$#-1}"; do
    if [ "$previous" = -draw ]; then
      arg="scale $scale,$scale $arg"
    fi
    args+=("$arg")
    previous=$arg
  done
  convert "${args[@]}" -define png:exclude-chunks=date,time,tIME +set date:create +set date:modify \
    "PNG32:${out%.png}$suffix.png"
}
canvas() { echo -size "$(($1 * scale))x$(($1 * scale))" xc:none; }

draw_all() {
  start_button() { # name fill ring glyph-draw
    png $(canvas 48) -fill "$2" -stroke "$3" -strokewidth 2 -draw "circle 24,24 24,2" \
      -stroke none -fill white -draw "$4" "$1"
  }
  start_button start_idle.png      '#2e9e3e' '#1f7a2c' 'polygon 19,14 19,34 35,24'
  start_button start_idle_hot.png  '#43bf54' '#2e9e3e' 'polygon 19,14 19,34 35,24'
  start_button start_running.png     '#f0811a' '#c8640a' 'rectangle 16,16 31,31'
  start_button start_running_hot.png '#ffa040' '#f0811a' 'rectangle 16,16 31,31'

  # Busy indicator: eight dots on a circle, the bright one moving clockwise one place per frame.
  frames=()
  for frame in 0 1 2 3 4 5 6 7; do
    draw=""
    for dot in 0 1 2 3 4 5 6 7; do
      angle=$(awk -v d="$dot" 'BEGIN { printf "%.4f", d * 3.14159265 / 4 }')
      x=$(awk -v a="$angle" 'BEGIN { printf "%.1f", 8 + 5.5 * sin(a) }')
      y=$(awk -v a="$angle" 'BEGIN { printf "%.1f", 8 - 5.5 * cos(a) }')
      age=$(((frame - dot + 8) % 8))
      shade=$((60 + age * 24))
      draw+="fill rgb($shade,$shade,$shade) circle $x,$y $(awk -v x="$x" 'BEGIN { printf "%.1f", x + 1.6 }'),$y "
    done
    frames+=("(" $(canvas 16) -stroke none -draw "$draw" ")")
  done
  png "${frames[@]}" +append busy_frames.png

  # Picture-box glyphs.
  png $(canvas 16) -fill '#2f6fd0' -stroke none -draw 'roundrectangle 1,1 14,14 3,3' \
    -fill white -draw 'rectangle 7,4 8,11 rectangle 4,7 11,8' custom_servers.png
  png $(canvas 16) -fill none -stroke '#2f8f3f' -strokewidth 2 -draw 'arc 2,2 13,13 -30,250' \
    -stroke none -fill '#2f8f3f' -draw 'polygon 10,1 15,5 10,7' refresh.png
  png $(canvas 16) -stroke none -fill '#7a4fc0' -draw 'circle 5,5 5,2 ellipse 5,13 4,4 180,360' \
    -fill '#a57be0' -draw 'circle 11,6 11,3.5 ellipse 11,14 3.5,4 180,360' peers.png
  png $(canvas 16) -fill white -stroke '#505a66' -strokewidth 1 -draw 'rectangle 2.5,2.5 9.5,10.5' \
    -draw 'rectangle 6.5,5.5 13.5,13.5' copy.png
  png $(canvas 16) -stroke '#505a66' -strokewidth 2 -draw 'line 2,4 14,4 line 2,8 14,8 line 2,12 14,12' \
    -stroke none -fill '#2f6fd0' -draw 'circle 5,4 5,2 circle 11,8 11,6 circle 7,12 7,10' extra_params.png
  png $(canvas 16) -fill '#2f6fd0' -stroke none -draw 'circle 8,8 8,1' \
    -fill white -draw 'rectangle 7,7 8,12 rectangle 7,4 8,5' tip.png
  # Save glyph of the side windows: a floppy disk.
  png $(canvas 16) -fill '#2f6fd0' -stroke none -draw 'roundrectangle 1,1 14,14 2,2' \
    -fill white -draw 'rectangle 4,2 11,6' -fill '#dfe7f5' -draw 'rectangle 4,9 11,14' \
    -fill '#2f6fd0' -draw 'rectangle 9,3 10,5' save.png
}

for scale in 1 2; do
  suffix=
  [ "$scale" = 1 ] || suffix=@${scale}x
  draw_all
done
