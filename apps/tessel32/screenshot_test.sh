#!/bin/sh
# tessel32 --screenshot in the offscreen platform, on the sample's drive C:
# the picture is the window's size, the background's sky runs from dark to
# light, and each of the six buttons shows its blue plate in its place.
# usage: screenshot_test.sh BIN_DIR DATA_DIR
set -eu
bin=$1
data=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$dir/config"
"$bin/tessel32" --drive "C=$data/UPDATER/c" --screenshot "$dir/t.png"
/usr/bin/python3 - "$dir/t.png" <<'PY'
import struct, sys, zlib

def read_png(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    pos, idat = 8, b''
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            w, h, depth, colour = struct.unpack('>IIBB', body[:10])
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    assert depth == 8 and colour in (2, 6), (depth, colour)
    bpp = 3 if colour == 2 else 4
    raw, stride, rows, prev, i = zlib.decompress(idat), w * bpp, [], bytearray(w * bpp), 0
    for _ in range(h):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b, c = prev[x], prev[x - bpp] if x >= bpp else 0
            if kind == 1: line[x] = (line[x] + a) & 255
            elif kind == 2: line[x] = (line[x] + b) & 255
            elif kind == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])

w, h, pixel = read_png(sys.argv[1])
assert (w, h) == (480, 320), (w, h)
top, low = pixel(5, 20), pixel(5, 180)
assert top[2] > top[0] and low[0] > low[2], ('no sky', top, low)
for x, y in [(20, 90), (20, 150), (20, 210), (310, 90), (310, 210), (310, 150)]:
    r, g, b = pixel(x + 4, y + 4)
    assert b > 150 and r < 120, ('no button at', x, y, (r, g, b))
print('tessel32: background and six buttons shown')
PY
