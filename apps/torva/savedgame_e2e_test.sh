#!/bin/sh
# The saved games' dialog end to end in a real X server: Next Session twice
# leaves the weekend at the warm-up, unsaved, so File > Exit offers to save it; Yes opens Save As in
# the home tree's SAVED folder, a name with a folder in it is refused with a
# box, "sunday" is saved as SAVED/sunday.rac and the game ends. A second game
# finds the race in File > Open's list (Tab, Down) and opens it with Return.
# Without Xvfb or xdotool the test is skipped (77).
set -eu
bin=$1
data=$2
name=savedgame_e2e
tools="Xvfb xdotool"
. "$(dirname "$0")/e2e_testing.sh"
home=$dir/home
. "$(dirname "$0")/dialogs_e2e_testing.sh"

startGame
# Next Session twice passes over practice and qualifying to the warm-up.
for step in 1 2; do
  nextSession
  sleep 0.7
done
menuCommand f x
window "Save Game"
xdotool key y
window "Save As"
xdotool type 'old/sunday'
xdotool key Return
await 10 'xdotool search --onlyvisible --name "^Save Game$" >/dev/null 2>&1' || fail "a name with a folder was not refused"
xdotool key Return
window "Save As"
xdotool key ctrl+a
xdotool type sunday
xdotool key Return
await 10 'grep -q "^saved .*/SAVED/sunday.rac$" "$dir/trace"' || fail "Save As at the close did not save SAVED/sunday.rac"
[ -z "$(ls "$home/SAVED" | grep -v '^sunday.rac$')" ] || fail "SAVED holds more than sunday.rac: $(ls "$home/SAVED")"
skipCredits
await 10 '! kill -0 "$game" 2>/dev/null' || fail "the game did not end after the save"
wait "$game" || fail "the game ended with an error"
game=

startGame
menuCommand f o
window "Open"
xdotool key Tab Down
sleep 0.3
xdotool key Return
await 10 'grep -q "^restored .*/SAVED/sunday.rac phase 4 " "$dir/trace"' || fail "File > Open did not restore sunday.rac"
fileExit
echo "savedgame_e2e: the save offer at close saved SAVED/sunday.rac through Save As (a name with a folder refused);" \
  "File > Open opened it from the dialog's list"
