#!/bin/sh
# The Set Controls dialog end to end in a real X server. A first game opens
# Options > Set Controls, saves the controls as MINE through Save As and
# cancels: MINE.CF1 holds the current controls and ctrlswin.cfg is untouched.
# Between the games the current controls are replaced by others and a
# 123-byte BAD.CF1 is put beside MINE.CF1. A second game loads BAD (nothing
# changes: OK writes the controls it started with), then loads MINE: OK
# writes MINE's bindings as the current controls. Then Steering's Modify
# (clicked at its place from the dialog's size in dialog units, 238 x 148)
# takes the Left and Right keys that follow, and OK stores scan codes 75 and
# 77 as Steering's keys. Without Xvfb or xdotool the test is skipped (77).
set -eu
bin=$1
data=$2
name=controls_e2e
tools="Xvfb xdotool cmp od"
. "$(dirname "$0")/e2e_testing.sh"
home=$dir/home
. "$(dirname "$0")/dialogs_e2e_testing.sh"
# Picks a file of the Load list by its first letter and takes it.
loadFile() {
  xdotool key alt+l
  window "Load Control Settings"
  xdotool key "$1" Return
  closed "Load Control Settings"
  window "Set Controls"
}
okSetControls() {
  xdotool key Return
  closed "Set Controls"
}

cp "$home/ctrlswin.cfg" "$dir/first.cfg"
startGame
openOption e "Set Controls"
xdotool key alt+v
window "Save Settings"
xdotool type MINE
xdotool key Return
await 5 '[ -f "$home/MINE.CF1" ]' || fail "Save As wrote no MINE.CF1"
window "Set Controls"
xdotool key Escape
closed "Set Controls"
fileExit
cmp -s "$home/MINE.CF1" "$dir/first.cfg" || fail "MINE.CF1 is not the controls it was saved from"
cmp -s "$home/ctrlswin.cfg" "$dir/first.cfg" || fail "Cancel changed ctrlswin.cfg"

# Other controls: the linear-steering switch (the last word) turned over.
head -c 120 "$dir/first.cfg" >"$dir/other.cfg"
if [ "$(tail -c 4 "$dir/first.cfg" | od -An -tu1 | tr -d ' ')" = 0000 ]; then
  printf '\001\000\000\000' >>"$dir/other.cfg"
else
  printf '\000\000\000\000' >>"$dir/other.cfg"
fi
cp "$dir/other.cfg" "$home/ctrlswin.cfg"
head -c 123 "$home/MINE.CF1" >"$home/BAD.CF1"

startGame
openOption e "Set Controls"
loadFile b
okSetControls
await 5 'cmp -s "$home/ctrlswin.cfg" "$dir/other.cfg"' || fail "loading BAD.CF1 changed the controls"
openOption e "Set Controls"
loadFile m
okSetControls
await 5 'cmp -s "$home/ctrlswin.cfg" "$dir/first.cfg"' || fail "loading MINE.CF1 did not bring its bindings back"

openOption e "Set Controls"
size=$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: //p')
width=${size%x*}
height=${size#*x}
xdotool mousemove --window "$w" $((205 * width / 238)) $((14 * height / 148)) click 1
window "Set Control"
xdotool key Left
# The prompt takes one key a scan and drops another pressed with it: Right
# goes again for as long as the prompt still waits for it.
for _ in $(seq 20); do
  shown "Set Control" || break
  xdotool key Right
  await 1 '! shown "Set Control"' || true
done
closed "Set Control"
window "Set Controls"
okSetControls
steering=$(head -c 20 "$home/ctrlswin.cfg" | od -An -tu4 | tr -s ' \n' ' ')
[ "$steering" = " 0 0 0 75 77 " ] || fail "Modify stored Steering as$steering"
fileExit
echo "controls_e2e: MINE.CF1 saved and loaded back in a new game; a 123-byte BAD.CF1 changed nothing;" \
  "Modify took Left and Right for Steering"
