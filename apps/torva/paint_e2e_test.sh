#!/bin/sh
# The Pintora button end to end in a real X server: after a practice (the
# roster is read with the first session), Options > Driver Info,
# Alt+P starts pintora from {its absolute path, a new .car file in the home
# folder, the marker word} on the player's car; while it runs the dialog
# waits; pintora, closed through File > Exit, tells the game, which ends the
# session (the car file is deleted) and leaves the car set as it was (the
# game's cars and the paint program's car are not one model yet, so pintora
# refuses the car it is given). Then Save Car and Load Car: a saved car with
# one pixel changed is stored in the car set's archive, that byte alone
# changed. Without Xvfb or xdotool the test is skipped (77).
set -eu
bin=$1
data=$2
name=paint_e2e
tools="Xvfb xdotool"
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
# The car the game hands over does not match the paint program's model.
await 20 'xdotool search --onlyvisible --name "^ZOLT Zaruzu Pintora$" >/dev/null 2>&1' || fail "pintora showed nothing"
for box in $(xdotool search --onlyvisible --name "^ZOLT Zaruzu Pintora$"); do
  xdotool windowfocus --sync "$box" key Return 2>/dev/null || true
done
frame=$(timeout 10 xdotool search --sync --onlyvisible --class pintora | head -n 1) || fail "no pintora window"
xdotool windowfocus --sync "$frame" 2>/dev/null || true
xdotool key --window "$frame" alt+f
sleep 0.5
xdotool key x
await 20 '! kill -0 "$paint" 2>/dev/null && [ ! -e "$car" ]' || fail "closing pintora did not end the paint session"
cmp -s "$dir/home/CARS/CARS95/CARS95.DAT" "$data/CARS/CARS95/CARS95.DAT" || fail "the car set changed"
grep -q "the game was not told" "$dir/err" && fail "pintora could not tell the game"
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
await 5 '! cmp -s "$dir/home/CARS/CARS95/CARS95.DAT" "$data/CARS/CARS95/CARS95.DAT"' || fail "Load Car did not store the car"
[ "$(cmp -l "$dir/home/CARS/CARS95/CARS95.DAT" "$data/CARS/CARS95/CARS95.DAT" | wc -l)" = 1 ] ||
  fail "the car set differs in more than the one pixel"
# The dialog is the user's again: Escape leaves it.
window '^Driver Information for: CARS95'
xdotool key Escape
closed '^Driver Information for: CARS95'
fileExit
echo "$name: pintora started with three words on the player's car, the session ended at its close; Save Car and Load Car stored one pixel"
