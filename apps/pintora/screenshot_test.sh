#!/bin/sh
# pintora --screenshot in the offscreen platform on the sample car: the
# picture shows the sheet's outlines, its panels in the body colour and the
# palette's colour buttons.
# usage: screenshot_test.sh BIN_DIR DATA_DIR
set -eu
bin=$1
data=$2
here=$(dirname "$0")
command -v convert >/dev/null 2>&1 || { echo "skipped: ImageMagick is not installed"; exit 0; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export QT_QPA_PLATFORM=offscreen
"$bin/pintora" --home "$data" --screenshot "$dir/p.png" "$data/pintorad/SAMPLE.CAR"
PYTHONPATH=$here /usr/bin/python3 - "$dir/p.png" "$data/pintorad/CARSHEET.BMP" <<'PY'
import sys
import sheetshot

w, h, pixel = sheetshot.load(sys.argv[1])
_, _, sheet = sheetshot.load(sys.argv[2])
x0, y0 = sheetshot.canvas_origin(w, h, pixel, sys.argv[2])
colours = sheetshot.palette(sys.argv[2])
body, ink = colours[35], sheetshot.ink(sys.argv[2])
assert pixel(x0 + 400, y0 + 200) == body, ('no body colour on the tail fin', pixel(x0 + 400, y0 + 200))
# Every outline of the template is where the template has it.
for y in range(0, 420, 7):
    for x in range(0, 420, 7):
        assert (sheet(x, y) == ink) == (pixel(x0 + x, y0 + y) == ink), (x, y)
# The palette: every paintable colour has its button below the canvas.
below = [(x, y) for y in range(y0 + 420, h) for x in range(w)]
shown = {pixel(x, y) for x, y in below}
missing = [k for k in range(25, 176) if colours[k] not in shown]
assert not missing, ('no buttons for', missing)
print('pintora: the sample car shown with its outlines and body colour')
PY
