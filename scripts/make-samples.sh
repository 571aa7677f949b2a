#!/usr/bin/env bash
# Makes tests/fixtures/formats/: one small picture in each format and variant that
# SDL_image reads, for the loader's tests and as the image fuzzer's seeds.
# ImageMagick 6 writes most of them; it cannot write ILBM, XCF or XV thumbnails,
# so Python writes those few by hand.
set -euo pipefail
to="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/fixtures/formats"
convert=/usr/bin/convert
if [ ! -x "$convert" ] || ! "$convert" -version 2>/dev/null | grep -q ImageMagick; then
  echo "make-samples.sh: $convert (ImageMagick 6) is missing; install it: apt-get install imagemagick" >&2
  exit 1
fi
rm -rf "$to"
mkdir -p "$to"
cd "$to"

# 8 by 4 pixels of many colours, so that palettes need all 8 bits.
colours=(rose: -resize '8x4!' -strip)
grey=("${colours[@]}" -colorspace Gray)
halfalpha=(-alpha set -channel A -evaluate set 50% +channel)
keyed=(-fill black -draw "point 0,0" -transparent black -define png:color-type=0)
im() { "$convert" "$@"; }

im "${colours[@]}" PNG8:palette.png
im "${grey[@]}" -define png:color-type=0 -define png:bit-depth=8 PNG:grey.png
im "${grey[@]}" "${keyed[@]}" -define png:bit-depth=8 PNG:grey-keyed.png
# SDL_image makes a surface of 16 bits a pixel of a 16-bit grey with a transparent grey.
im "${grey[@]}" "${keyed[@]}" -define png:bit-depth=16 PNG:grey16-keyed.png
im "${grey[@]}" "${halfalpha[@]}" -define png:color-type=4 PNG:grey-alpha.png
im "${colours[@]}" -depth 16 PNG48:rgb48.png
im "${colours[@]}" PNG24:rgb.png
im "${colours[@]}" "${halfalpha[@]}" PNG32:rgba.png

im "${colours[@]}" -monochrome BMP3:bits1.bmp
im "${colours[@]}" -colors 16 -type Palette BMP3:bits4.bmp
im "${colours[@]}" -type Palette -compress None BMP3:bits8.bmp
im "${colours[@]}" -type Palette -compress RLE BMP3:rle8.bmp
im "${colours[@]}" -type TrueColor BMP3:bits24.bmp
im "${colours[@]}" -define bmp:subtype=RGB565 BMP3:rgb565.bmp
im "${colours[@]}" ICO:icon.ico
# A cursor is an icon file with resource type 2.
{ printf '\x00\x00\x02\x00'; tail -c +5 icon.ico; } > cursor.cur

im "${colours[@]}" JPEG:baseline.jpg
im "${colours[@]}" -interlace Plane JPEG:progressive.jpg
im "${colours[@]}" -type Palette PCX:palette.pcx
im "${colours[@]}" -type TrueColor PCX:rgb.pcx
im "${colours[@]}" -monochrome PBM:bits.pbm
im "${grey[@]}" PGM:grey.pgm
im "${colours[@]}" PPM:rgb.ppm
im "${colours[@]}" -compress None TIFF:rgb.tif
im "${colours[@]}" WEBP:rgb.webp
im "${colours[@]}" -compress None TGA:rgb.tga
im "${colours[@]}" -compress RLE TGA:rle.tga
# Refused by the loader, but seeds of what it refuses.
im "${colours[@]}" GIF:image.gif
im "${colours[@]}" XPM:image.xpm

python3 - <<'EOF'
import struct

W, H = 8, 4
# Four colours in a pattern, index (x + y) % 4, of a palette of 16.
palette = [(200, 30, 40), (30, 200, 40), (40, 30, 200), (230, 230, 230)] + [(0, 0, 0)] * 12
index = [[(x + y) % 4 for x in range(W)] for y in range(H)]


def chunk(name, body):
    return name + struct.pack(">I", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def ilbm(compression, planes=4):
    # SDL_image takes 1, 4, 8 or 24 planes; 24 are 8 of red, green and blue,
    # with no colour map.
    rowbytes = (W + 15) // 16 * 2
    value = [[index[y][x] if planes < 24 else int.from_bytes(bytes(palette[index[y][x]]), "little")
              for x in range(W)] for y in range(H)]
    body = b""
    for y in range(H):
        for p in range(planes):
            bits = 0
            for x in range(W):
                bits |= ((value[y][x] >> p) & 1) << (rowbytes * 8 - 1 - x)
            row = bits.to_bytes(rowbytes, "big")
            # ByteRun1: a literal run of the row's bytes.
            body += bytes([rowbytes - 1]) + row if compression else row
    bmhd = struct.pack(">HHhhBBBBHBBhh", W, H, 0, 0, planes, 0, compression, 0, 0, 1, 1, W, H)
    cmap = chunk(b"CMAP", bytes(c for rgb in palette for c in rgb)) if planes < 24 else b""
    form = b"ILBM" + chunk(b"BMHD", bmhd) + cmap + chunk(b"BODY", body)
    return b"FORM" + struct.pack(">I", len(form)) + form


open("plain.iff", "wb").write(ilbm(0))
open("byterun.iff", "wb").write(ilbm(1))
open("deep.iff", "wb").write(ilbm(0, 24))

# XV thumbnail: 3-3-2 bits of red, green and blue a byte.
def rgb332(rgb):
    r, g, b = rgb
    return (r >> 5) << 5 | (g >> 5) << 2 | b >> 6


xv = b"P7 332\n#XVVERSION:Version 2.28  Rev: 9/26/92\n#END_OF_COMMENTS\n%d %d 255\n" % (W, H)
xv += bytes(rgb332(palette[i]) for row in index for i in row)
open("thumbnail.xv", "wb").write(xv)

# XCF: one visible RGBA layer of one uncompressed tile.
def u32(*v):
    return struct.pack(">" + "I" * len(v), *v)


head = b"gimp xcf file\0" + u32(W, H, 0)
head += u32(17, 1) + b"\0"  # compression: none
head += u32(0, 0)  # end of properties
layerat = len(head) + 12  # after the layer list and the channel list
layer = u32(W, H, 1) + u32(2) + b"L\0"
layer += u32(8, 4, 1)  # visible
layer += u32(0, 0)
hierarchyat = layerat + len(layer) + 8
hierarchy = u32(W, H, 4)
levelat = hierarchyat + len(hierarchy) + 8
hierarchy += u32(levelat, 0)
tileat = levelat + 16
level = u32(W, H, tileat, 0)
tile = bytes(c for row in index for i in row for c in palette[i] + (255,))
xcf = head + u32(layerat, 0) + u32(0) + layer + u32(hierarchyat, 0) + hierarchy + level + tile
open("layer.xcf", "wb").write(xcf)
EOF
ls
