"""Reads pictures of the paint program's window and its car files for the tests.

A window picture (any format ImageMagick reads) is turned into raw RGB by
`convert`; the canvas is found by the template's outline ink, which nothing
else in the window is drawn in, and the palette's colour buttons by their
colours.
"""
import struct
import subprocess

INK_INDEX = 183       # the template's outlines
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


def button(w, h, pixel, y0, colour):
    """The centre of the colour's button below the canvas (whose top is
    y0), or None."""
    points = [(x, y) for y in range(y0 + SHEET, h) for x in range(w) if pixel(x, y) == colour]
    return centre_of(points) if points else None


def ink(bmp_path):
    """The outlines' colour in the template's palette."""
    return palette(bmp_path)[INK_INDEX]


def canvas_origin(w, h, pixel, bmp_path):
    """The window point of sheet pixel (0, 0), found by the outlines' colour
    in the template bmp_path. The canvas is the leftmost ink; the 3D
    preview's car, right of the frame, may show ink too."""
    points = find(w, h, pixel, ink(bmp_path))
    assert points, 'no canvas in the picture'
    left = min(x for x, _ in points)
    return left - FIRST_INK[0], min(y for x, y in points if x < left + 420) - FIRST_INK[1]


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


def indices(bmp_path):
    """(width, height, index(x, y)) of an 8-bit BMP, rows top first."""
    data = open(bmp_path, 'rb').read()
    (offset,) = struct.unpack_from('<I', data, 10)
    w, h = struct.unpack_from('<ii', data, 18)
    stride = (w + 3) // 4 * 4
    bottom_up = h > 0
    h = abs(h)
    def index(x, y):
        row = h - 1 - y if bottom_up else y
        return data[offset + row * stride + x]
    return w, h, index


def place_of(w, h, pixel, pw, ph, index, colours, fixed):
    """The window point where a picture's fixed pixels (index in fixed)
    show in their colours, or None."""
    probes = [(x, y) for y in range(0, ph, 3) for x in range(0, pw, 3) if index(x, y) in fixed][:400]
    for dy in range(0, h - ph + 1):
        for dx in range(0, w - pw + 1):
            if all(pixel(dx + x, dy + y) == colours[index(x, y)] for x, y in probes):
                return dx, dy
    return None
