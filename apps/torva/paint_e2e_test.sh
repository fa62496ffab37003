#!/bin/sh
# The Pintora button end to end in a real X server: after a practice (the
# roster is read with the first session), Options > Driver Info,
# Alt+P starts pintora from {its absolute path, a new .car file in the home
# folder, the marker word} on the player's car; while it runs the dialog
# waits; in pintora a body part is filled with another colour and the car
# saved; pintora, closed through File > Exit, tells the game, which ends the
# session (the car file is deleted) and stores the painted car in the car
# set's archive: only the car's texture member and its colour table change,
# and in the texture's first level only the filled texels.
# Then Save Car and Load Car: a saved car with one pixel changed is stored in
# the car set's archive, that byte alone changed. Without Xvfb, xdotool or
# ImageMagick the test is skipped (77).
set -eu
bin=$1
data=$2
name=paint_e2e
tools="Xvfb xdotool import convert"
sheetshot=$(cd "$(dirname "$0")/../pintora" && pwd)
. "$(dirname "$0")/e2e_testing.sh"
. "$(dirname "$0")/dialogs_e2e_testing.sh"

startGame
go
await 10 'xdotool search --onlyvisible --name "^Error$" >/dev/null 2>&1' || fail "no box for the missing sound device"
xdotool key Return
await 20 'grep -q "^session start phase 0" "$dir/trace"' || fail "no practice"
await 10 'xdotool key Escape; sleep 0.5; grep -q "^session end phase 0" "$dir/trace"' || fail "Escape did not end the practice"
openOption d '^Driver Information for: CARS95'
dialog=$w
xdotool key alt+p
await 10 'paint=$(pgrep -P "$game" -x pintora)' || fail "Pintora did not start the paint program"
words=$(tr '\0' '\n' <"/proc/$paint/cmdline")
[ "$(echo "$words" | sed -n 1p)" = "$(cd "$bin" && pwd)/pintora" ] || fail "not started by its absolute path: $words"
car=$(echo "$words" | sed -n 2p)
case $car in "$dir"/home/PNT*.car) ;; *) fail "the car file is not a new .car in the home folder: $words" ;; esac
[ "$(echo "$words" | sed -n 3p)" = egnvjebzob ] || fail "no marker word: $words"
[ "$(echo "$words" | wc -l)" = 3 ] || fail "not three words: $words"
[ -s "$car" ] || fail "the player's car was not written to $car"
# The player's car opens in pintora: a fill of the tail fin's side plate in
# colour 100 (a sky blue; the player's team red is 130), saved.
frame=$(findWindow '^ZOLT Zaruzu Pintora - PNT') || fail "pintora did not open the player's car"
xdotool windowfocus --sync "$frame" 2>/dev/null || true
sleep 0.5
import -window "$frame" "$dir/pintora.png"
set -- $(PYTHONPATH=$sheetshot /usr/bin/python3 - "$dir/pintora.png" "$dir/home/pintorad/CARSHEET.BMP" <<'PY'
import sys
import sheetshot
w, h, pixel = sheetshot.load(sys.argv[1])
x0, y0 = sheetshot.canvas_origin(w, h, pixel, sys.argv[2])
cell = sheetshot.button(w, h, pixel, y0, sheetshot.palette(sys.argv[2])[100])
assert cell, 'no button of colour 100'
print(x0 + 390, y0 + 260, *cell)
PY
) || fail "pintora shows no canvas and palette"
xdotool mousemove --window "$frame" "$3" "$4" click 1
xdotool key --window "$frame" f
xdotool mousemove --window "$frame" "$1" "$2" click 1
cp "$car" "$dir/handed.car"
xdotool key --window "$frame" ctrl+s
await 10 '! cmp -s "$car" "$dir/handed.car"' || fail "pintora did not save the car"
xdotool key --window "$frame" alt+f
sleep 0.5
xdotool key x
await 20 '! kill -0 "$paint" 2>/dev/null && [ ! -e "$car" ]' || fail "closing pintora did not end the paint session"
grep -q "the game was not told" "$dir/err" && fail "pintora could not tell the game"
await 5 '! cmp -s "$dir/home/CARS/CARS95/CARS95.DAT" "$data/CARS/CARS95/CARS95.DAT"' || fail "the painted car was not stored"
/usr/bin/python3 - "$data/CARS/CARS95/CARS95.DAT" "$dir/home/CARS/CARS95/CARS95.DAT" <<'PY' || fail "the car set changed elsewhere"
import struct, sys
before, after = (open(p, 'rb').read() for p in sys.argv[1:])
assert len(before) == len(after), 'the archive changed its size'
(count,) = struct.unpack_from('<H', before, 0)
members = {}
for i in range(count):
    at = 2 + 27 * i
    size = struct.unpack_from('<i', before, at + 2)[0]
    name = before[at + 10:at + 23].split(b'\0')[0].decode()
    members[name] = (struct.unpack_from('<i', before, at + 23)[0], size)
changed = [i for i in range(len(before)) if before[i] != after[i]]
cars = {n[:-4] for n in members if n.endswith('.MIP') and n.startswith('CAR')}
touched = {n for n in cars for i in changed[:1] if members[n + '.MIP'][0] <= i < sum(members[n + '.MIP'])}
assert len(touched) == 1, 'no car texture changed'
car = touched.pop()
mip, obj = members[car + '.MIP'], members[car + '.3DO']
table = (obj[0] + 36, obj[0] + 36 + 8 + 8 * 18)
stray = [i for i in changed if not (mip[0] + 4 <= i < sum(mip)) and not (table[0] <= i < table[1])]
assert not stray, ('bytes outside the texture and the colour table', stray[:5])
# Level 0 (128 x 256 after the 20-byte header and 7 level records) changed
# only to the fill's colour: nothing else of the car was rewritten.
level0 = range(mip[0] + 20 + 12 * 7, mip[0] + 20 + 12 * 7 + 128 * 256)
texels = [i for i in changed if i in level0]
assert texels, 'the fill reached no texel'
assert all(after[i] == 100 for i in texels), ('texels changed to other colours', [(i, after[i]) for i in texels if after[i] != 100][:5])
print(car, len(texels), 'texels of level 0 filled,', len(changed), 'bytes of its texture changed')
PY
cp "$dir/home/CARS/CARS95/CARS95.DAT" "$dir/painted.DAT"
# Save Car writes the player's car; the file with one pixel of its picture
# changed, Load Car stores it in the car set: the archive differs in that
# byte alone.
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool key alt+s
window "Save Car"
xdotool type "$dir/mine.car"
xdotool key Return
await 5 '[ -s "$dir/mine.car" ]' || fail "Save Car wrote no file"
/usr/bin/python3 - "$dir/mine.car" <<'PY' || fail "the saved car is not the player's car file"
import struct, sys
path = sys.argv[1]
car = bytearray(open(path, "rb").read())
assert car[:28] == b"Kest Car File Version 1.0.0\0"
assert struct.unpack_from("<i", car, 28)[0] == 1  # the player's slot
n = struct.unpack_from("<i", car, 184)[0]
levels = struct.unpack_from("<i", car, 188 + 8 * n + 12)[0]
first = 188 + 8 * n + 20 + 12 * levels
car[first + 5] ^= 0x55
open(path, "wb").write(car)
PY
window '^Driver Information for: CARS95'
xdotool key alt+l
window "Load Car"
xdotool type "$dir/mine.car"
xdotool key Return
closed "Load Car"
await 5 '! cmp -s "$dir/home/CARS/CARS95/CARS95.DAT" "$dir/painted.DAT"' || fail "Load Car did not store the car"
[ "$(cmp -l "$dir/home/CARS/CARS95/CARS95.DAT" "$dir/painted.DAT" | wc -l)" = 1 ] ||
  fail "the car set differs in more than the one pixel"
# The dialog is the user's again: Escape leaves it.
window '^Driver Information for: CARS95'
xdotool key Escape
closed '^Driver Information for: CARS95'
fileExit
echo "$name: pintora started with three words on the player's car, its fill stored in the car's texture at its close; Save Car and Load Car stored one pixel"
