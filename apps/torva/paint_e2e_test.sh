#!/bin/sh
# The Pintora button end to end in a real X server: after a practice (the
# roster is read with the first session), Options > Driver Info,
# Alt+P starts pintora from {its absolute path, a new .car file in the home
# folder, the marker word} on the player's car; while it runs the dialog
# waits; pintora, closed through File > Exit, tells the game, which ends the
# session (the car file is deleted) and leaves the car set as it was (the
# game's cars and the paint program's car are not one model yet, so pintora
# refuses the car it is given). Without Xvfb or xdotool the test is skipped (77).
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
# The dialog is the user's again: Escape leaves it.
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool key Escape
closed '^Driver Information for: CARS95'
fileExit
echo "$name: pintora started with three words on the player's car and the session ended at its close"
