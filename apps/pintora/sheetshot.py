"""Reads pictures of the paint program's window and its car files for the tests.

A window picture (any format ImageMagick reads) is turned into raw RGB by
`convert`; the canvas is found by the template's outline ink, which nothing
else in the window is drawn in, and the palette's colour buttons by their
colours.
"""
import struct
import subprocess

INK = (0, 0, 12)      # palette entry 183, the template's outlines
SHEET = 420
FIRST_INK = (6, 111)  # the outlines' leftmost column and top row on the sheet


def load(path):
    """(width, height, pixel(x, y)) of a picture."""
    size = subprocess.run(['identify', '-format', '%w %h', path], check=True,
                          capture_output=True, text=True).stdout.split()
    w, h = int(size[0]), int(size[1])
    raw = subprocess.run(['convert', path, '-depth', '8', 'rgb:-'], check=True,
                         capture_output=True).stdout
    assert len(raw) == w * h * 3, 'short picture'
    return w, h, lambda x, y: tuple(raw[(y * w + x) * 3:(y * w + x) * 3 + 3])


def find(w, h, pixel, colour):
    """Every point of the picture in that colour."""
    return [(x, y) for y in range(h) for x in range(w) if pixel(x, y) == colour]


def canvas_origin(w, h, pixel):
    """The window point of sheet pixel (0, 0). The canvas is the leftmost
    ink; the 3D preview's car, right of the frame, may show ink too."""
    ink = find(w, h, pixel, INK)
    assert ink, 'no canvas in the picture'
    left = min(x for x, _ in ink)
    return left - FIRST_INK[0], min(y for x, y in ink if x < left + 420) - FIRST_INK[1]


def read_car(path):
    """(head bytes, colour table, levels) of a .car file: levels as
    (width, height, bytes) from the file's own header."""
    data = open(path, 'rb').read()
    at = 28 + 156
    (n,) = struct.unpack_from('<i', data, at)
    at += 4
    colours = [struct.unpack_from('<ii', data, at + 8 * i) for i in range(n)]
    at += 8 * n
    _, width, height, count, _ = struct.unpack_from('<5i', data, at)
    head = data[:at + 20 + 12 * count]
    pos, levels = len(head), []
    for _ in range(count):
        levels.append((width, height, data[pos:pos + width * height]))
        pos += width * height
        width, height = width // 2, height - height // 2
    assert pos == len(data), 'the file is not its levels'
    return head, colours, levels


def palette(bmp_path):
    """The 256 colours of an 8-bit BMP (the template's are the program's)."""
    data = open(bmp_path, 'rb').read()
    (info,) = struct.unpack_from('<I', data, 14)
    at = 14 + info
    return [(data[at + 4 * i + 2], data[at + 4 * i + 1], data[at + 4 * i]) for i in range(256)]


def centre_of(points):
    xs, ys = [x for x, _ in points], [y for _, y in points]
    return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2
