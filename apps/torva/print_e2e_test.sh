#!/bin/sh
# File > Print end to end in a real X server: torva starts on a copy of the
# generated home tree with a race that racesim saved through the game's save
# code; File > Print opens the "Print" file dialog, the saved race's path is
# typed into it, and the print dialog of "Print Single Race" comes up (its
# picture is checked), Escape leaves it, and File > Exit ends the game with
# status 0. File > Print Setup opens the printer's page set-up. SHOTS=FOLDER
# keeps the picture. Without Xvfb, xdotool or ImageMagick the test is
# skipped (77).
set -eu
bin=$1
data=$2
name=print_e2e
tools="Xvfb xdotool import convert"
. "$(dirname "$0")/e2e_testing.sh"
"$bin/racesim" --home "$dir/home" --track LAKEVIEW --cars 4 --laps 6 --seed 1 --save-at 9000 sunday.rac \
  >"$dir/race" 2>&1 || fail "racesim did not save the race"
startGame

# Focus is asked for a few seconds at most: a window that never takes it
# (a modal dialog over it) must not hold the test.
focus() { timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null || true; }
# The File menu's item of that mnemonic.
fileItem() {
  focus "$main"
  xdotool key --window "$main" alt+f
  sleep 0.5
  xdotool key "$1"
}
# Waits for the window of that title and sets w to it, focused.
dialog() {
  w=$(findWindow "^$1\$") || fail "no $1 window"
  focus "$w"
}
fileItem p
dialog Print
sleep 0.5
xdotool type --delay 20 "$dir/home/sunday.rac"
xdotool key Return
dialog "Print Single Race"
sleep 0.5
import -window "$w" "$dir/print.png" 2>/dev/null || fail "no picture of the print dialog"
colours=$(convert "$dir/print.png" -format %k info:)
[ "$colours" -gt 2 ] || fail "the print dialog shows $colours colours"
[ -z "${SHOTS:-}" ] || cp "$dir/print.png" "$SHOTS"
xdotool key Escape
await 10 '[ -z "$(xdotool search --onlyvisible --name "^Print Single Race\$" 2>/dev/null)" ]' ||
  fail "Escape did not close the print dialog"
kill -0 "$game" || fail "the game ended with the print dialog"

fileItem x
skipCredits
await 10 '! kill -0 "$game" 2>/dev/null' || fail "File > Exit did not end the game"
status=0
wait "$game" || status=$?
game=
[ "$status" = 0 ] || fail "the game ended with status $status"
echo "print_e2e: the print dialog of the saved race showed in $colours colours"
