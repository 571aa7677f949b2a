#!/usr/bin/env bash
# Makes the game's images in data/ (img/*.png and font.tga) with ImageMagick 6.
# The game's loader takes 24 or 32 bits per pixel as they are, so every file is
# written with an explicit PNG24:, PNG32: or 32-bit TGA: format.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
data="$here/../data"
img="$data/img"

# The Debian ImageMagick, not whatever "convert" comes first on PATH.
convert=/usr/bin/convert
if [ ! -x "$convert" ] || ! "$convert" -version 2>/dev/null | grep -q ImageMagick; then
    echo "make-data.sh: $convert (ImageMagick 6) is missing; install it: apt-get install imagemagick" >&2
    exit 1
fi

fontdir=/usr/share/fonts/truetype/dejavu
sans="$fontdir/DejaVuSans-Bold.ttf"
mono="$fontdir/DejaVuSansMono-Bold.ttf"
for f in "$sans" "$mono"; do
    if [ ! -f "$f" ]; then
        echo "make-data.sh: font $f is missing; install it: apt-get install fonts-dejavu-core" >&2
        exit 1
    fi
done

mkdir -p "$img"

# No time stamps or comments, so the same script gives the same files.
png=(-strip -define png:exclude-chunks=date,time)
im() { "$convert" "$@"; }

# ---- floor and wall textures (128x128, RGB, tileable) ----

# Grey floor tiles, 64 units of grout apart.
im -size 128x128 xc:'#767d84' -seed 11 -attenuate 0.25 +noise Gaussian \
   -fill '#9aa1a8' -draw 'rectangle 0,3 127,4' -draw 'rectangle 0,67 127,68' \
   -draw 'rectangle 3,0 4,127' -draw 'rectangle 67,0 68,127' \
   -fill '#33383d' -draw 'rectangle 0,0 127,2' -draw 'rectangle 0,64 127,66' \
   -draw 'rectangle 0,0 2,127' -draw 'rectangle 64,0 66,127' \
   "${png[@]}" PNG24:"$img/floor.png"

# Second floor: blue checker of 32-pixel squares.
im -size 4x4 pattern:gray50 -scale 128x128 +level-colors '#2c3a56','#8b98b4' \
   -seed 12 -attenuate 0.15 +noise Gaussian \
   "${png[@]}" PNG24:"$img/floor2.png"

# Red bricks, 32x16, every other row shifted by half a brick.
bricks=()
for row in 0 1 2 3 4 5 6 7; do
    y0=$((row * 16 + 1)); y1=$((row * 16 + 14))
    shift_x=$(( (row % 2) * 16 ))
    for col in -1 0 1 2 3 4; do
        x0=$((col * 32 + shift_x + 1)); x1=$((x0 + 29))
        shade=$(( (row * 7 + col * 13 + 20) % 5 ))
        case $shade in
            0) c='#8e3b2a' ;; 1) c='#9a4431' ;; 2) c='#823526' ;; 3) c='#a34a35' ;; *) c='#7a3123' ;;
        esac
        bricks+=(-fill "$c" -draw "rectangle $x0,$y0 $x1,$y1")
    done
done
im -size 128x128 xc:'#8c8474' "${bricks[@]}" -seed 13 -attenuate 0.3 +noise Gaussian \
   "${png[@]}" PNG24:"$img/wall.png"

# Second wall: grey-green stone plates, 64 pixels square, with bevels and rivets.
im -size 128x128 xc:'#5f6d70' -seed 14 -attenuate 0.2 +noise Gaussian \
   -fill '#8a9a9e' -draw 'rectangle 0,0 127,1' -draw 'rectangle 0,64 127,65' \
   -draw 'rectangle 0,0 1,127' -draw 'rectangle 64,0 65,127' \
   -fill '#2e3739' -draw 'rectangle 0,62 127,63' -draw 'rectangle 0,126 127,127' \
   -draw 'rectangle 62,0 63,127' -draw 'rectangle 126,0 127,127' \
   -fill '#b8c4c6' \
   -draw 'circle 8,8 10,8' -draw 'circle 55,8 57,8' -draw 'circle 8,55 10,55' -draw 'circle 55,55 57,55' \
   -draw 'circle 72,8 74,8' -draw 'circle 119,8 121,8' -draw 'circle 72,55 74,55' -draw 'circle 119,55 121,55' \
   -draw 'circle 8,72 10,72' -draw 'circle 55,72 57,72' -draw 'circle 8,119 10,119' -draw 'circle 55,119 57,119' \
   -draw 'circle 72,72 74,72' -draw 'circle 119,72 121,72' -draw 'circle 72,119 74,119' -draw 'circle 119,119 121,119' \
   "${png[@]}" PNG24:"$img/wall2.png"

# Roof: dark panels, 32 pixels apart.
roof=()
for p in 0 32 64 96; do
    roof+=(-fill '#15171b' -draw "rectangle 0,$p 127,$((p + 1))" -draw "rectangle $p,0 $((p + 1)),127")
    roof+=(-fill '#474b55' -draw "rectangle 0,$((p + 2)) 127,$((p + 2))" -draw "rectangle $((p + 2)),0 $((p + 2)),127")
done
im -size 128x128 xc:'#2e3139' -seed 15 -attenuate 0.2 +noise Gaussian "${roof[@]}" \
   "${png[@]}" PNG24:"$img/roof.png"

# ---- sky (512x256, RGB, tileable across): blue, lighter toward the bottom, clouds thicker there ----

im -size 512x256 gradient:'#16286a'-'#a9c6ee' \
   \( -size 512x256 xc:white \
      \( -size 512x256 xc: -seed 16 +noise Random -channel G -separate +channel \
         -virtual-pixel tile -blur 0x20 -auto-level -level 50%,90% \
         \( -size 512x256 gradient:'#202020'-white \) -compose Multiply -composite \) \
      -alpha off -compose CopyOpacity -composite \) \
   -compose Over -composite \
   "${png[@]}" PNG24:"$img/sky.png"

# ---- craft (64x64, RGBA): seen from above, nose at the top row, light so the tint shows ----

im -size 64x64 xc:none \
   -fill '#e8e8e8' -stroke '#a0a0a0' -strokewidth 2 \
   -draw 'polygon 32,0 61,60 32,48 3,60' \
   -stroke none -fill '#ffffff' -draw 'polygon 32,6 38,34 32,40 26,34' \
   -fill '#c0d8ff' -draw 'ellipse 32,24 4,8 0,360' \
   -fill '#b0b0b0' -draw 'rectangle 20,50 24,56' -draw 'rectangle 40,50 44,56' \
   "${png[@]}" PNG32:"$img/player.png"

# ---- menu items and logos (256x256, RGBA): opaque words on a see-through panel ----

# menuimage FILE PANELCOLOUR TEXTCOLOUR POINTSIZE TEXT
menuimage() {
    im -size 256x256 xc:none \
       -fill "$2" -stroke 'rgba(255,255,255,0.9)' -strokewidth 3 \
       -draw 'roundrectangle 6,70 249,185 18,18' \
       -font "$sans" -pointsize "$4" -gravity center -stroke none \
       -fill 'rgba(0,0,0,1)' -annotate +3+3 "$5" \
       -fill "$3" -annotate +0+0 "$5" \
       "${png[@]}" PNG32:"$img/$1"
}
menuimage newgame.png 'rgba(20,30,60,0.5)' '#ffffff' 36 'NEW GAME'
menuimage exit.png 'rgba(20,30,60,0.5)' '#ffffff' 36 'EXIT'
menuimage logo.png 'rgba(60,30,10,0.55)' '#ffd060' 42 'ZORVANE'
menuimage p1win.png 'rgba(80,10,10,0.55)' '#ffe040' 34 $'PLAYER 1\nWINS'
menuimage p2win.png 'rgba(10,50,70,0.55)' '#60ffff' 34 $'PLAYER 2\nWINS'

# ---- glyph sheet (256x256, 32-bit TGA): 16x16 cells, code 32 at the top left, then flipped ----

glyph=(-size 16x16 xc:none)
sheet=()
for row in $(seq 0 15); do
    sheet+=(\()
    for col in $(seq 0 15); do
        code=$((32 + row * 16 + col))
        if [ "$code" -ge 33 ] && [ "$code" -le 126 ]; then
            ch="$(printf "\\$(printf '%03o' "$code")")"
            case "$ch" in
                '%') ch='%%' ;;
                '\') ch='\\' ;;
                '@') ch='\@' ;;
            esac
            sheet+=(\( "${glyph[@]}" -annotate +0+0 "$ch" \))
        else
            sheet+=(\( "${glyph[@]}" \))
        fi
    done
    sheet+=(+append \))
done
# This ImageMagick writes TGA rows top first yet marks them as starting at the
# bottom; -orient TopLeft makes the mark match, so SDL_image reads the sheet as flipped.
im -font "$mono" -pointsize 15 -fill white -gravity center "${sheet[@]}" -append -flip \
   -orient TopLeft -depth 8 -type TrueColorAlpha -compress None TGA:"$data/font.tga"

echo "make-data.sh: images written to $data"
