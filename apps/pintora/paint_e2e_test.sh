#!/bin/sh
# The paint program in a real X server, driven with synthetic input: it opens
# a car, a colour is chosen in the palette, a stroke is drawn with the pen and
# a body part filled with the fill tool, and the car is saved: the saved car,
# opened again, differs from the original exactly inside the stroke's and the
# fill's areas, and its texture's smaller levels change only over the changed
# texels. Undo then takes the fill back, and the car saved again lacks it.
# Ctrl+P then shows the 3D preview, and a fill of the nose turns the
# preview's car that colour where the nose is and nowhere else (the nose's
# place: where the car's preview before and after, each saved and opened
# afresh with --screenshot, differs); Ctrl+P hides it again. Then Ctrl+H
# shows the pit crew window, a suit picture recolours the crew, and the car
# saved and opened again keeps the crew's colours.
# usage: paint_e2e_test.sh BINDIR DATA
set -eu
name=Pintora.EndToEnd
bin=$1
data=$2
tools="Xvfb xdotool import convert"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../torva/e2e_testing.sh"

car=$dir/car.car
# Saves the car (Ctrl+S) and waits for the file to change from its copy
# $dir/$1.car, then writes --screenshot pictures of the copy and of the car,
# each opened afresh ($dir/$1-shot.png, $dir/car-shot.png); $2 names the change.
savedShots() {
    xdotool key ctrl+s
    await 10 "! cmp -s \"\$car\" \"\$dir/$1.car\"" || fail "$2 was not saved"
    sleep 0.5
    for f in "$1" car; do
        QT_QPA_PLATFORM=offscreen "$bin/pintora" --home "$dir/home" --screenshot "$dir/$f-shot.png" "$dir/$f.car" ||
            fail "pintora --screenshot $f.car"
    done
}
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
x0, y0 = sheetshot.canvas_origin(w, h, pixel, sys.argv[2])
cell = sheetshot.button(w, h, pixel, y0, sheetshot.palette(sys.argv[2])[130])
assert cell, 'no button of colour 130'
print(x0, y0, *cell)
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

PYTHONPATH=$here /usr/bin/python3 - "$dir/original.car" "$dir/painted.car" "$car" "$dir/original.png" "$dir/painted.png" "$dir/home/pintorad/CARSHEET.BMP" <<'PY' || fail "the files differ elsewhere"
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
x0, y0 = sheetshot.canvas_origin(w, h, before, sys.argv[6])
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
xdotool key r
savedShots before-turn "the turned selection"
PYTHONPATH=$here /usr/bin/python3 - "$dir/before-turn-shot.png" "$dir/car-shot.png" "$dir/home/pintorad/CARSHEET.BMP" <<'PY' || fail "the turn changed the car elsewhere"
import sys
import sheetshot
w, h, before = sheetshot.load(sys.argv[1])
_, _, after = sheetshot.load(sys.argv[2])
colour = sheetshot.palette(sys.argv[3])[130]
x0, y0 = sheetshot.canvas_origin(w, h, before, sys.argv[3])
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

# Ctrl+P shows the 3D preview window: the program's window 445 pixels wide (the picture's
# 320, the sliders' 125).
preview=
findPreview() {
    preview=
    for w in $(xdotool search --onlyvisible --pid "$game" 2>/dev/null); do
        if xdotool getwindowgeometry "$w" | grep -q 'Geometry: 445x'; then preview=$w; fi
    done
    [ -n "$preview" ]
}
findPreview && fail "the preview is shown before Ctrl+P"
cp "$car" "$dir/before-nose.car"
xdotool key ctrl+p
await 10 findPreview || fail "Ctrl+P did not show the preview window"
# It stands over the frame's top left; moved to the screen's lower right, it leaves the canvas free.
xdotool windowmove "$preview" 579 419
sleep 0.5
import -window "$preview" "$dir/before.png"

# Colour 130 again (the click takes the keys back to the frame), then the
# fill tool (F) inside the nose's panel 9114 at sheet (120, 200).
xdotool mousemove --window "$window" "$3" "$4" click 1
xdotool key f
xdotool mousemove --window "$window" $(at 120 200) click 1
await 10 'import -window "$preview" "$dir/after.png" && ! cmp -s "$dir/before.png" "$dir/after.png"' ||
    fail "the preview did not change after the fill"
sleep 0.5
import -window "$preview" "$dir/after.png"
# The nose's place in the preview: where the car before and after the fill,
# as saved, differ in the preview that --screenshot shows at the right
# of the frame, each car opened afresh.
xdotool windowfocus --sync "$window" 2>/dev/null || true
savedShots before-nose "the fill of the nose"

PYTHONPATH=$here /usr/bin/python3 - "$dir/before.png" "$dir/after.png" "$dir/home/pintorad/CARSHEET.BMP" \
    "$dir/before-nose-shot.png" "$dir/car-shot.png" <<'PY' || fail "the preview changed elsewhere"
import sys
import sheetshot
w, h, before = sheetshot.load(sys.argv[1])
_, _, after = sheetshot.load(sys.argv[2])
sw, sh, original = sheetshot.load(sys.argv[4])
_, _, saved = sheetshot.load(sys.argv[5])
# The screenshot's preview window stands at its right edge, at its top, on
# black below it; its picture may be of another height (the screen's shape),
# so both pictures are compared in the car's own 320 x 200 frame.
left = sw - w
side = next((y for y in range(sh) if original(left + 1, y) == (0, 0, 0)), sh)
def frame_point(x, y, height):
    return x - 10, (y - 10) * 200 // height
changed = [(x, y) for y in range(10, side - 99) for x in range(10, 330)
           if original(left + x, y) != saved(left + x, y)]
nose = {frame_point(x, y, side - 109) for x, y in changed}
# The renderer shades the texture: the nose shows the colours the saved
# car's nose shows.
shades = {saved(left + x, y) for x, y in changed}
assert nose, 'the saved car\'s preview shows no change'
# The picture stands at (10, 10), 320 wide, as high as the window leaves it.
PICTURE = (10, 10, 330, h - 99)
moved = [(x, y) for y in range(h) for x in range(w) if before(x, y) != after(x, y)]
assert len(moved) > 50, ('too little of the car changed', len(moved))
stray = [p for p in moved if not (PICTURE[0] <= p[0] < PICTURE[2] and PICTURE[1] <= p[1] < PICTURE[3])]
assert not stray, ('the window changed outside the picture', stray[:5])
wrong = [p for p in moved if after(*p) not in shades]
assert len(wrong) * 5 < len(moved), ('the change is not the fill colour', len(wrong), 'of', len(moved))
shown = {frame_point(x, y, h - 109) for x, y in moved}
away = [p for p in shown if not any((p[0], p[1] + d) in nose for d in (-1, 0, 1))]
assert not away, ('changed away from the nose', len(away), 'of', len(shown), sorted(away)[:5])
assert len(shown) * 10 >= len(nose) * 8, ('the nose did not change whole', len(shown), 'of', len(nose))
print('Pintora.EndToEnd: the fill of the nose turned the preview\'s car colour 130 in its nose only (%d pixels)'
      % len(moved))
PY

xdotool key ctrl+p
await 10 '! findPreview' || fail "Ctrl+P did not hide the preview window"

# The pit crew window: Ctrl+H shows it; a click on the first suit's picture
# gives its three slots the shades 126, 128 and 130 of the current colour
# (130), which the crew picture shows in the slots' areas; saved, the car
# keeps them in its colour table, and opened again the window shows them.
crew_shows() { # picture, then the colour each of slots 0-2 must show
    PYTHONPATH=$here /usr/bin/python3 - "$1" "$dir/home/pintorad/CREW.BMP" "$dir/home/pintorad/CARSHEET.BMP" "$2" "$3" "$4" <<'PY'
import sys
import sheetshot
w, h, pixel = sheetshot.load(sys.argv[1])
pw, ph, index = sheetshot.indices(sys.argv[2])
colours = sheetshot.palette(sys.argv[3])
at = sheetshot.place_of(w, h, pixel, pw, ph, index, colours, {183, 246})
assert at, 'no crew picture in the window'
for slot, want in enumerate(int(c) for c in sys.argv[4:7]):
    area = [(x, y) for y in range(ph) for x in range(pw) if index(x, y) == 208 + slot]
    wrong = [p for p in area if pixel(at[0] + p[0], at[1] + p[1]) != colours[want]]
    assert area and not wrong, ('slot', slot, 'is not in colour', want, len(wrong), 'of', len(area))
PY
}
crew_window() {
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key --window "$window" ctrl+h
    crew=$(findWindow '^Pit Crew and Helmet$') ||
        fail "Ctrl+H showed no pit crew window"
    sleep 0.5
}
crew_window
import -window "$crew" "$dir/crew-before.png"
crew_shows "$dir/crew-before.png" 35 35 35 || fail "the crew picture is not in the new car's colour"
# The first suit picture stands right of the helmet pictures (39) and the crew (212).
xdotool mousemove --window "$crew" $((39 + 212 + 33)) 32 click 1
sleep 0.5
import -window "$crew" "$dir/crew-after.png"
crew_shows "$dir/crew-after.png" 126 128 130 || fail "the suit picture did not recolour the crew"
cp "$car" "$dir/before-crew.car"
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --window "$window" ctrl+s
await 10 '! cmp -s "$car" "$dir/before-crew.car"' || fail "the crew colours were not saved"
sleep 0.5
PYTHONPATH=$here /usr/bin/python3 - "$car" <<'PY' || fail "the car's colour table lacks the crew colours"
import sys
import sheetshot
table = dict(sheetshot.read_car(sys.argv[1])[1])
assert [table.get(r) for r in (48, 49, 50, 51)] == [126, 128, 130, 35], table
PY
kill "$game"
wait "$game" || true
"$bin/pintora" --home "$dir/home" "$car" >"$dir/out" 2>"$dir/err" &
game=$!
window=$(findWindow '^ZOLT Zaruzu Pintora - car.car') ||
    fail "no paint program window for the car with crew colours"
sleep 0.5
crew_window
import -window "$crew" "$dir/crew-again.png"
crew_shows "$dir/crew-again.png" 126 128 130 || fail "the crew colours were not kept"
echo "Pintora.EndToEnd: Ctrl+H showed the pit crew window, a suit picture recoloured the crew, saved and opened again with its colours"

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
