#!/bin/sh
# The paint program in a real X server, driven with synthetic input: it opens
# a car, a colour is chosen in the palette, a stroke is drawn with the pen and
# a body part filled with the fill tool, and the car is saved: the saved car,
# opened again, differs from the original exactly inside the stroke's and the
# fill's areas, and its texture's smaller levels change only over the changed
# texels. Undo then takes the fill back, and the car saved again lacks it.
# usage: paint_e2e_test.sh BINDIR DATA
set -eu
name=Pintora.EndToEnd
bin=$1
data=$2
tools="Xvfb xdotool import convert"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../torva/e2e_testing.sh"

car=$dir/car.car
cp "$dir/home/pintorad/SAMPLE.CAR" "$car"
cp "$car" "$dir/original.car"
"$bin/pintora" --home "$dir/home" "$car" >"$dir/out" 2>"$dir/err" &
game=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^ZOLT Zaruzu Pintora - car.car' | head -n 1) ||
    fail "no paint program window"
sleep 0.5
xdotool windowfocus --sync "$window" 2>/dev/null || true
import -window "$window" "$dir/shown.png"
set -- $(PYTHONPATH=$here /usr/bin/python3 - "$dir/shown.png" "$dir/home/pintorad/CARSHEET.BMP" <<'PY'
import sys
import sheetshot
w, h, pixel = sheetshot.load(sys.argv[1])
x0, y0 = sheetshot.canvas_origin(w, h, pixel)
cell = sheetshot.find(w, h, pixel, sheetshot.palette(sys.argv[2])[130])
assert cell, 'no button of colour 130'
print(x0, y0, *sheetshot.centre_of(cell))
PY
) || fail "the window shows no canvas and palette"
x0=$1 y0=$2
at() { echo $((x0 + $1)) $((y0 + $2)); }

# Colour 130, then a pen stroke over the left flank: (280, 181) to (320, 184).
xdotool mousemove --window "$window" "$3" "$4" click 1
xdotool mousemove --window "$window" $(at 280 181) mousedown 1
for step in 1 2 3 4 5; do
    xdotool mousemove --window "$window" $(at $((280 + 8 * step)) $((181 + 3 * step / 5)))
done
xdotool mouseup 1
# The fill tool (F) in the tail fin's side plate, inside its outline: 368-412 x 251-268.
xdotool key f
xdotool mousemove --window "$window" $(at 390 260) click 1
xdotool key ctrl+s
await 10 '! cmp -s "$car" "$dir/original.car"' || fail "Save did not write the car"
sleep 0.5
cp "$car" "$dir/painted.car"
xdotool key ctrl+z ctrl+s
await 10 '! cmp -s "$car" "$dir/painted.car"' || fail "Undo and Save did not write the car"
sleep 0.5
# Each car as the paint program opens it again.
for f in original painted; do
    QT_QPA_PLATFORM=offscreen "$bin/pintora" --home "$dir/home" --screenshot "$dir/$f.png" "$dir/$f.car" ||
        fail "pintora --screenshot $f.car"
done

PYTHONPATH=$here /usr/bin/python3 - "$dir/original.car" "$dir/painted.car" "$car" "$dir/original.png" "$dir/painted.png" <<'PY' || fail "the files differ elsewhere"
import sys
import sheetshot
original, painted, undone = (sheetshot.read_car(p) for p in sys.argv[1:4])
STROKE = (280, 181, 320, 184)  # x0, y0, x1, y1 inclusive
FILL = (368, 251, 412, 268)    # the plate inside its outline
FILL_TEXELS = 45 * 18          # the plate lands whole in the texture

def inside(box, x, y):
    return box[0] <= x <= box[2] and box[1] <= y <= box[3]

def changes(a, b):
    assert a[0] == b[0], 'the head or the colour table changed'
    out = []
    for (w, h, pa), (_, _, pb) in zip(a[2], b[2]):
        out.append({(i % w, i // w) for i in range(w * h) if pa[i] != pb[i]})
    return out

def check(levels, what):
    # A texel of a smaller level changes only over changed texels of level 0.
    for n, points in enumerate(levels[1:], 1):
        stray = [(x, y) for x, y in points
                 if not any((x << n) <= u < ((x + 1) << n) and (y << n) <= v < ((y + 1) << n) for u, v in levels[0])]
        assert not stray, (what, 'level', n, 'changed away from level 0:', sorted(stray)[:5])

first = changes(original, painted)
check(first, 'painted')
second = changes(original, undone)
check(second, 'after Undo')
assert second[0] < first[0] and len(first[0]) - len(second[0]) == FILL_TEXELS, \
    ('Undo did not take back the fill alone', len(first[0]), len(second[0]))

# Opened again, the painted car differs from the original on the canvas only
# in the stroke and the whole plate.
w, h, before = sheetshot.load(sys.argv[4])
_, _, after = sheetshot.load(sys.argv[5])
x0, y0 = sheetshot.canvas_origin(w, h, before)
moved = {(x, y) for y in range(420) for x in range(420) if before(x0 + x, y0 + y) != after(x0 + x, y0 + y)}
stray = [p for p in moved if not inside(STROKE, *p) and not inside(FILL, *p)]
assert not stray, ('the canvas changed outside the stroke and the fill:', sorted(stray)[:5])
assert len([p for p in moved if inside(FILL, *p)]) == FILL_TEXELS, 'the fill is not the whole plate'
assert any(inside(STROKE, *p) for p in moved), 'the stroke was not kept'
print('Pintora.EndToEnd: the stroke and the fill saved in the car\'s texture and opened again in their areas only; '
      'Undo took the fill back')
PY
