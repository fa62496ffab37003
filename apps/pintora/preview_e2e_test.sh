#!/bin/sh
# The 3D preview in a real X server, driven with synthetic input: Ctrl+P
# shows the preview window with the car; colour 130 chosen in the palette and
# the fill tool pressed inside the nose's panel turn the preview's car that
# colour where the nose is, in the middle of the car that faces the camera
# nose on, and nowhere else; Ctrl+P hides the window again.
# usage: preview_e2e_test.sh BINDIR DATA
set -eu
name=Pintora.PreviewEndToEnd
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

# The preview window: the program's window 445 pixels wide (the picture's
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
xdotool key ctrl+p
await 10 findPreview || fail "Ctrl+P did not show the preview window"
sleep 0.5
import -window "$preview" "$dir/before.png"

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
# Colour 130, then the fill tool (F) inside the nose's panel at sheet (140, 205).
xdotool mousemove --window "$window" "$3" "$4" click 1
xdotool key f
xdotool mousemove --window "$window" $(($1 + 140)) $(($2 + 205)) click 1
await 10 'import -window "$preview" "$dir/after.png" && ! cmp -s "$dir/before.png" "$dir/after.png"' ||
    fail "the preview did not change after the fill"
sleep 0.5
import -window "$preview" "$dir/after.png"
# The nose's place in the preview: where the original car and the car saved
# after the fill differ in the preview that --screenshot shows at the right
# of the frame, each car opened afresh.
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key ctrl+s
await 10 '! cmp -s "$car" "$dir/original.car"' || fail "Save did not write the car"
sleep 0.5
for f in original car; do
    QT_QPA_PLATFORM=offscreen "$bin/pintora" --home "$dir/home" --screenshot "$dir/$f-shot.png" "$dir/$f.car" ||
        fail "pintora --screenshot $f.car"
done

PYTHONPATH=$here /usr/bin/python3 - "$dir/before.png" "$dir/after.png" "$dir/home/pintorad/CARSHEET.BMP" \
    "$dir/original-shot.png" "$dir/car-shot.png" <<'PY' || fail "the preview changed elsewhere"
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
nose = {frame_point(x, y, side - 109) for y in range(10, side - 99) for x in range(10, 330)
        if original(left + x, y) != saved(left + x, y)}
assert nose, 'the saved car\'s preview shows no change'
# The picture stands at (10, 10), 320 wide, as high as the window leaves it.
PICTURE = (10, 10, 330, h - 99)
moved = [(x, y) for y in range(h) for x in range(w) if before(x, y) != after(x, y)]
assert len(moved) > 50, ('too little of the car changed', len(moved))
stray = [p for p in moved if not (PICTURE[0] <= p[0] < PICTURE[2] and PICTURE[1] <= p[1] < PICTURE[3])]
assert not stray, ('the window changed outside the picture', stray[:5])
# The renderer shades the texture: colour 130 shows in its ramp, 126-130.
ramp = set(sheetshot.palette(sys.argv[3])[126:131])
wrong = [p for p in moved if after(*p) not in ramp]
assert len(wrong) * 5 < len(moved), ('the change is not the fill colour', len(wrong), 'of', len(moved))
shown = {frame_point(x, y, h - 109) for x, y in moved}
away = [p for p in shown if not any((p[0], p[1] + d) in nose for d in (-1, 0, 1))]
assert not away, ('changed away from the nose', len(away), 'of', len(shown), sorted(away)[:5])
assert len(shown) * 10 >= len(nose) * 8, ('the nose did not change whole', len(shown), 'of', len(nose))
print('Pintora.PreviewEndToEnd: the fill of the nose turned the preview\'s car colour 130 in its nose only (%d pixels)'
      % len(moved))
PY

xdotool key ctrl+p
await 10 '! findPreview' || fail "Ctrl+P did not hide the preview window"
kill "$game"
wait "$game" || true
game=
