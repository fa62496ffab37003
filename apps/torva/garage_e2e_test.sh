#!/bin/sh
# The garage end to end in a real X server: the Garage button opens the
# garage, the front wing is typed into its control and "Save as" writes
# fast.stg in the circuit's folder with that wing (14.50 degrees: 1450 at
# byte 36 of the 307); a drag across the 3D view turns it; Cancel closes
# the garage and File > Exit ends the
# game. A second run with fast.stg on the command line starts a practice
# session whose car runs with that wing (the trace's "setup wing"). Without
# Xvfb or xdotool the test is skipped (77).
set -eu
bin=$1
data=$2
name=garage_e2e
tools="Xvfb xdotool od import convert compare"
. "$(dirname "$0")/e2e_testing.sh"

startGame
xdotool mousemove --window "$main" 82 142 click 1
garage=$(findWindow '^Garage$') ||
  fail "the Garage button did not open the garage"
# The front wing's field: the nineteenth stop of the tab order (the four
# corners' compound, cold pressure, shocks and camber, stagger, steering lock).
xdotool windowfocus --sync "$garage" 2>/dev/null || true
i=0
while [ $i -lt 18 ]; do xdotool key Tab; i=$((i + 1)); done
xdotool key ctrl+a
xdotool type 14.5
xdotool key alt+s
save=$(findWindow '^Save Garage Settings As$') ||
  fail "Save as did not ask for a name"
xdotool windowfocus --sync "$save" 2>/dev/null || true
xdotool type fast
xdotool key Return
await 10 '[ -n "$(ls "$dir"/home/TRACKS/*/fast.stg 2>/dev/null)" ]' || fail "Save as wrote no fast.stg"
stg=$(ls "$dir"/home/TRACKS/*/fast.stg | head -n 1)
[ "$(wc -c <"$stg")" -eq 307 ] || fail "fast.stg is not a setup of 307 bytes"
wing=$(od -An -t d4 -j 36 -N 4 "$stg" | tr -d ' ')
[ "$wing" = 1450 ] || fail "fast.stg holds front wing $wing, not the 1450 typed"
# A drag across the 3D view (frame 347) turns the camera round the car.
size=$(xdotool getwindowgeometry "$garage" | sed -n 's/.*Geometry: //p')
width=${size%x*}
height=${size#*x}
view() {
  sleep 0.3
  import -window "$garage" "$dir/garage.png" 2>/dev/null || fail "no picture of the garage"
  convert "$dir/garage.png" -crop $((160 * width / 576))x$((140 * height / 206))+$((405 * width / 576))+$((14 * height / 206)) +repage "$dir/$1.png"
}
same() { [ "$(compare -metric AE "$dir/$1.png" "$dir/$2.png" null: 2>&1 || true)" = 0 ]; }
# Once the camera has arrived at the wing, the view stands still.
await 10 'view before; view still; same before still' || fail "the view does not come to rest"
y=$((84 * height / 206))
xdotool mousemove --window "$garage" $((420 * width / 576)) $y mousedown 1
xdotool mousemove --window "$garage" $((470 * width / 576)) $y
xdotool mousemove --window "$garage" $((520 * width / 576)) $y mouseup 1
view turned
! same before turned || fail "a drag did not turn the view"
xdotool windowfocus --sync "$garage" 2>/dev/null || true
xdotool key Escape
await 10 '! xdotool search --onlyvisible --name "^Garage$" >/dev/null' || fail "Cancel did not close the garage"
fileExit

# The saved setup on the command line: the practice's car runs with its wing.
"$bin/torva" --home "$dir/home" --trace "$dir/trace2" "$stg" >"$dir/out" 2>"$dir/err" &
game=$!
mainWindow
xdotool mousemove --window "$main" 82 70 click 1
await 10 'xdotool search --onlyvisible --name "^Error$" >/dev/null 2>&1' || fail "no box for the missing sound device"
xdotool key Return
await 20 'grep -q "^setup wing 1450 " "$dir/trace2"' || fail "the session's car does not run with the saved wing"
await 10 'xdotool key Escape; sleep 0.5; grep -q "^session end phase 0" "$dir/trace2"' || fail "Escape did not end the practice"
fileExit
echo "garage_e2e: Save as wrote $(basename "$stg") with front wing $wing; the next session's car ran with it"
