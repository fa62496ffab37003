#!/bin/sh
# The paint program in a real X server, driven with synthetic input: it opens
# a car, a colour is chosen in the palette, a stroke is drawn with the pen and
# an area filled with the fill tool, and the car is saved: the saved file
# differs from the original exactly inside the stroke's and the fill's areas,
# on every level of the texture. Undo then takes the fill back, and the car
# saved again has the original bytes there.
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

# Colour 130, then a pen stroke over the upper flank: (100, 40) to (200, 50).
xdotool mousemove --window "$window" "$3" "$4" click 1
xdotool mousemove --window "$window" $(at 100 40) mousedown 1
for step in 1 2 3 4 5; do
    xdotool mousemove --window "$window" $(at $((100 + 20 * step)) $((40 + 2 * step)))
done
xdotool mouseup 1
# The fill tool (F) in the sixth small panel, inside its outline: 164-188 x 361-410.
xdotool key f
xdotool mousemove --window "$window" $(at 176 386) click 1
xdotool key ctrl+s
await 10 '! cmp -s "$car" "$dir/original.car"' || fail "Save did not write the car"
sleep 0.5
cp "$car" "$dir/painted.car"
xdotool key ctrl+z ctrl+s
await 10 '! cmp -s "$car" "$dir/painted.car"' || fail "Undo and Save did not write the car"
sleep 0.5

PYTHONPATH=$here /usr/bin/python3 - "$dir/original.car" "$dir/painted.car" "$car" <<'PY' || fail "the files differ elsewhere"
import sys
import sheetshot
original, painted, undone = (sheetshot.read_car(p) for p in sys.argv[1:])
STROKE = (100, 40, 200, 50)  # x0, y0, x1, y1 inclusive
FILL = (164, 361, 188, 410)  # the panel inside its outline

def inside(box, x, y, scale):
    return box[0] // scale <= x <= box[2] // scale and box[1] // scale <= y <= box[3] // scale

def changes(a, b):
    assert a[0] == b[0], 'the head or the colour table changed'
    out = []
    for n, ((w, h, pa), (_, _, pb)) in enumerate(zip(a[2], b[2])):
        out.append({(i % w, i // w) for i in range(w * h) if pa[i] != pb[i]})
    return out

def check(levels, boxes, what):
    for n, points in enumerate(levels):
        scale = 1 << n
        stray = [p for p in points if not any(inside(b, p[0], p[1], scale) for b in boxes)]
        assert not stray, (what, 'level', n, 'changed outside:', sorted(stray)[:5])
    for b in boxes:
        assert any(inside(b, x, y, 1) for x, y in levels[0]), (what, 'nothing changed in', b)

first = changes(original, painted)
check(first, [STROKE, FILL], 'painted')
assert len([p for p in first[0] if inside(FILL, p[0], p[1], 1)]) == 25 * 50, 'the fill is not the whole panel'
second = changes(original, undone)
check(second, [STROKE], 'after Undo')
assert second[0] == {p for p in first[0] if inside(STROKE, p[0], p[1], 1)}, 'Undo changed the stroke'
print('Pintora.EndToEnd: the stroke and the fill saved in their areas only; Undo took the fill back')
PY

# The select tool (S) lifts a band across the stroke, R turns it a quarter
# clockwise about its centre, and Save puts it down: the car changes only
# inside the band and its turned place, and the stroke's piece now runs
# down instead of across.
cp "$car" "$dir/before-turn.car"
xdotool key s
xdotool mousemove --window "$window" $(at 140 38) mousedown 1
xdotool mousemove --window "$window" $(at 150 45)
xdotool mousemove --window "$window" $(at 161 53)
xdotool mouseup 1
xdotool key r ctrl+s
await 10 '! cmp -s "$car" "$dir/before-turn.car"' || fail "the turned selection was not saved"
sleep 0.5
PYTHONPATH=$here /usr/bin/python3 - "$dir/before-turn.car" "$car" <<'PY' || fail "the turn changed the car elsewhere"
import sys
import sheetshot
before, turned = (sheetshot.read_car(p) for p in sys.argv[1:])
assert before[0] == turned[0], 'the head or the colour table changed'
w, h, a = before[2][0]
_, _, b = turned[2][0]
changed = {(i % w, i // w) for i in range(w * h) if a[i] != b[i]}
# The band is 140-160 x 38-52; turned about its centre it is 143-157 x 35-55.
stray = [p for p in changed if not (140 <= p[0] <= 160 and 35 <= p[1] <= 55)]
assert changed and not stray, ('changed outside the band:', sorted(stray)[:5])
def runs(pixels, dx, dy):
    return sum(1 for x in range(140, 161) for y in range(35, 56)
               if pixels[y * w + x] == 130 and pixels[(y + dy) * w + x + dx] == 130)
assert runs(b, 0, 1) > runs(b, 1, 0), 'the piece of the stroke does not run down'
assert runs(a, 1, 0) > runs(a, 0, 1), 'the stroke did not run across before'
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
box=$(timeout 20 xdotool search --sync --onlyvisible --name '^256 Color Mode Required$' | head -n 1) ||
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
