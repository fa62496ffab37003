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
window=$(findWindow '^ZOLT Zaruzu Pintora - car.car') ||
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

# The select tool (S) lifts a band across the stroke on the flank, R turns
# it a quarter clockwise about its centre, and Save puts it down: the car,
# opened again, differs only inside the band and its turned place, and the
# stroke's piece now runs down instead of across.
cp "$car" "$dir/before-turn.car"
xdotool key s
xdotool mousemove --window "$window" $(at 290 179) mousedown 1
xdotool mousemove --window "$window" $(at 300 183)
xdotool mousemove --window "$window" $(at 310 187)
xdotool mouseup 1
xdotool key r ctrl+s
await 10 '! cmp -s "$car" "$dir/before-turn.car"' || fail "the turned selection was not saved"
sleep 0.5
for f in before-turn car; do
    QT_QPA_PLATFORM=offscreen "$bin/pintora" --home "$dir/home" --screenshot "$dir/$f-shot.png" "$dir/$f.car" ||
        fail "pintora --screenshot $f.car"
done
PYTHONPATH=$here /usr/bin/python3 - "$dir/before-turn-shot.png" "$dir/car-shot.png" "$dir/home/pintorad/CARSHEET.BMP" <<'PY' || fail "the turn changed the car elsewhere"
import sys
import sheetshot
w, h, before = sheetshot.load(sys.argv[1])
_, _, after = sheetshot.load(sys.argv[2])
colour = sheetshot.palette(sys.argv[3])[130]
x0, y0 = sheetshot.canvas_origin(w, h, before)
# The band is 290-309 x 179-186; turned about its centre it is 296-303 x 173-192.
def band(x, y):
    return (290 <= x <= 309 and 179 <= y <= 186) or (296 <= x <= 303 and 173 <= y <= 192)
moved = {(x, y) for y in range(420) for x in range(420) if before(x0 + x, y0 + y) != after(x0 + x, y0 + y)}
stray = [p for p in moved if not band(*p)]
assert moved and not stray, ('changed outside the band:', sorted(stray)[:5])
def runs(pixel, dx, dy):
    return sum(1 for x in range(288, 312) for y in range(171, 195)
               if pixel(x0 + x, y0 + y) == colour and pixel(x0 + x + dx, y0 + y + dy) == colour)
assert runs(after, 0, 1) > runs(after, 1, 0), 'the piece of the stroke does not run down'
assert runs(before, 1, 0) > runs(before, 0, 1), 'the stroke did not run across before'
print('Pintora.EndToEnd: the band across the stroke turned a quarter and was put down in its place')
PY

# A desktop not in 256 colours (the registry stand-in's BitsPerPixel "16"):
# the program says so and ends with -1 before any window of its own is shown.
kill "$game"
wait "$game" || true
game=
settings=$dir/root/registry/HKEY_CURRENT_CONFIG/Display/Settings
mkdir -p "$settings"
printf '16\000' >"$settings/BitsPerPixel"
TORVA_SYSTEM_ROOT=$dir/root "$bin/pintora" --home "$dir/home" "$car" >"$dir/out" 2>"$dir/err" &
game=$!
box=$(findWindow '^256 Color Mode Required$') ||
    fail "no box for a desktop in 16-bit colour"
if xdotool search --onlyvisible --name '^ZOLT Zaruzu Pintora' >/dev/null 2>&1; then
    fail "the main frame was shown on a desktop in 16-bit colour"
fi
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Return
await 10 '! kill -0 "$game" 2>/dev/null' || fail "the program went on after the colour depth box"
code=0
wait "$game" || code=$?
game=
[ "$code" -eq 255 ] || fail "the program ended with $code on a desktop in 16-bit colour, not -1"
echo "Pintora.EndToEnd: a desktop in 16-bit colour was told and the program ended with -1"
