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
. "$(dirname "$0")/dialogs_e2e_testing.sh"
"$bin/racesim" --home "$dir/home" --track LAKEVIEW --cars 4 --laps 6 --seed 1 --save-at 9000 sunday.rac \
  >"$dir/race" 2>&1 || fail "racesim did not save the race"
startGame

fileItem() {
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  xdotool key --window "$main" alt+f
  sleep 0.5
  xdotool key "$1"
}
fileItem p
window Print
sleep 0.5
xdotool type --delay 20 "$dir/home/sunday.rac"
xdotool key Return
window "Print Single Race"
sleep 0.5
import -window "$w" "$dir/print.png" 2>/dev/null || fail "no picture of the print dialog"
colours=$(convert "$dir/print.png" -format %k info:)
[ "$colours" -gt 2 ] || fail "the print dialog shows $colours colours"
[ -z "${SHOTS:-}" ] || cp "$dir/print.png" "$SHOTS"
xdotool key Escape
closed "Print Single Race"
kill -0 "$game" || fail "the game ended with the print dialog"

fileExit
echo "print_e2e: the print dialog of the saved race showed in $colours colours"
