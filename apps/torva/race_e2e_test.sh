#!/bin/sh
# The game end to end in a real X server: torva starts on a copy of the
# generated home tree under Xvfb with a saved race on its command line that
# is not there (its "not found." box is answered and the main window comes
# up), the Go button is clicked, the throttle key (Up, the sample controls)
# is held for three seconds, and the trace must show the player's car moving.
# Up and Left held together turn the car, and the view with it; F10 shows the
# chase view; a 12 ms tap of Escape ends the practice session and the weekend
# moves on to phase 1, with the replay pane playing the session's end in the
# main window; the Replay button then opens the replay window, which plays
# the session until Done closes it, and the pane plays again. The race window's dashboard is photographed at
# the standstill and under throttle: the tachometer and the speed digits must
# change, and the trace's gauges must pass 3000 rpm. There is no sound device:
# the failure box comes at the first Go only. File > Exit ends the game with
# status 0. Without Xvfb, xdotool or ImageMagick the test is skipped (77).
set -eu
bin=$1
data=$2
name=race_e2e
tools="Xvfb xdotool import compare convert"
. "$(dirname "$0")/e2e_testing.sh"
"$bin/torva" --home "$dir/home" --trace "$dir/trace" "$dir/missing.rac" >"$dir/out" 2>"$dir/err" &
game=$!
box=$(findWindow '^Command Line$') || fail "no box for the missing file"
xdotool windowfocus --sync "$box" key Return 2>/dev/null || xdotool key Return
mainWindow

# The Go button: its centre, in the window's client area.
go() { xdotool mousemove --window "$main" 82 70 click 1; }
soundBox() { xdotool search --onlyvisible --name '^Error$' >/dev/null 2>&1; }
go
await 10 soundBox || fail "no box for the missing sound device"
xdotool key Return
await 10 'grep -q "^session start phase 0" "$dir/trace"' || fail "Go did not start the practice session"
# The race window: the game's other window on the screen.
raceWindow() {
  race=
  for w in $(xdotool search --onlyvisible --class torva 2>/dev/null); do
    [ "$w" = "$main" ] || race=$w
  done
  [ -n "$race" ]
}
await 10 raceWindow || fail "the race window did not appear"
xdotool windowfocus "$race" 2>/dev/null || true
await 5 'grep -q "^player distance" "$dir/trace"' || fail "the race shows no frames"
# A picture of the race window, and a copy scaled down so far that the
# textures blur away and the shapes stay.
shot() {
  import -window "$race" "$dir/$1.png" 2>/dev/null || fail "no picture of the race window"
  convert "$dir/$1.png" -scale 32x24 "$dir/$1-small.png"
}
# How far two pictures' shapes are apart: 0 to 65535.
apart() { compare -metric RMSE "$dir/$1-small.png" "$dir/$2-small.png" null: 2>&1 | sed 's/ .*//; s/\..*//'; }
# The same picture with the tachometer's arc and the big speed digits of the
# 640x480 dashboard cut out.
shoot() {
  shot "$1"
  convert "$dir/$1.png" -crop 180x60+190+330 +repage "$dir/$1-tach.png"
  convert "$dir/$1.png" -crop 70x35+271+403 +repage "$dir/$1-speed.png"
}
shoot ahead
xdotool keydown Up
sleep 3
shoot moving
xdotool keyup Up
sleep 1.2 # one more line of the trace
for part in tach speed; do
  # compare prints the number of differing pixels and exits 1 when they differ.
  differing=$(compare -metric AE "$dir/ahead-$part.png" "$dir/moving-$part.png" null: 2>&1 || true)
  [ "${differing%% *}" != 0 ] || fail "the dashboard's $part did not change under throttle"
done
rpm=$(grep '^gauges rpm' "$dir/trace" | sed 's/^gauges rpm \([0-9-]*\) .*/\1/' | sort -n | tail -n 1)
[ "${rpm:-0}" -gt 3000 ] || fail "the gauges' rpm stayed at ${rpm:-none}"
travelled=$(grep '^player distance' "$dir/trace" | tail -n 1 | sed 's/.* travelled //')
# Three seconds of throttle from the pit stall: well over 20 feet (6000 units each).
[ "$travelled" -gt 120000 ] || fail "the player's car did not move (travelled $travelled)"
shot straight

# Turning: the track's edges move across the picture.
xdotool keydown Up Left
sleep 2
xdotool keyup Up Left
sleep 0.3
shot turned
ahead=$(apart ahead straight)
turned=$(apart ahead turned)
# (Straight on the shapes move by 4000-6000; a view that keeps looking down
# the track after the turn stays near that, one that turns lies past 13000.)
[ "$turned" -gt 9000 ] && [ "$turned" -gt "$ahead" ] ||
  fail "the view did not turn with the car (straight on $ahead, turned $turned)"
# F10: the chase view.
xdotool key F10
sleep 1
shot chase
chase=$(apart turned chase)
[ "$chase" -gt 6000 ] || fail "F10 did not change the view ($chase)"

await 10 'xdotool keydown Escape; sleep 0.012; xdotool keyup Escape; sleep 0.5; grep -q "^session end phase 0" "$dir/trace"' ||
  fail "a tap of Escape did not end the session"
await 5 'grep -q "^phase 1$" "$dir/trace"' || fail "the weekend did not move on to phase 1"
kill -0 "$game" || fail "the game ended with the session"
# The replay pane in the circuit picture's place plays the session's last
# frames in the circuit's colours: a second later it shows another picture.
await 5 'grep -q "^replay pane shown$" "$dir/trace"' || fail "no replay pane after the session"
sleep 1
import -window "$main" "$dir/main.png" 2>/dev/null || fail "no picture of the main window"
colours=$(convert "$dir/main.png" -crop 400x280+180+80 -format %k info:)
[ "$colours" -gt 16 ] || fail "the replay pane has $colours colours after the session"
sleep 1
import -window "$main" "$dir/main2.png" 2>/dev/null || fail "no picture of the main window"
convert "$dir/main.png" -crop 400x280+180+80 +repage "$dir/pane1.png"
convert "$dir/main2.png" -crop 400x280+180+80 +repage "$dir/pane2.png"
[ "$(compare -metric AE "$dir/pane1.png" "$dir/pane2.png" null: 2>&1 || true)" != 0 ] ||
  fail "the replay pane shows the same picture a second later"

# The Replay button, below Go: the replay window of the practice session,
# playing once Play is clicked, shows a different picture a second later.
await 10 'xdotool mousemove --window "$main" 82 283 click 1; sleep 0.5; xdotool search --onlyvisible --name "^Replay$" >/dev/null' ||
  fail "the Replay button opened no replay window"
replay=$(xdotool search --onlyvisible --name '^Replay$' | head -n 1)
# The window's controls lie below its menu bar: 435 pixels of client area.
eval "$(xdotool getwindowgeometry --shell "$replay")"
menu=$((HEIGHT - 435))
xdotool mousemove --window "$replay" 454 $((393 + menu)) click 1
sleep 1
import -window "$replay" "$dir/replay1.png"
sleep 1
import -window "$replay" "$dir/replay2.png"
# (compare counts the pixels that differ: the files differ in their time stamps anyway.)
[ "$(compare -metric AE "$dir/replay1.png" "$dir/replay2.png" null: 2>&1 || true)" != 0 ] ||
  fail "the replay window shows the same picture a second later"
xdotool mousemove --window "$replay" 548 $((380 + menu)) click 1
await 5 '! xdotool search --onlyvisible --name "^Replay$" >/dev/null' || fail "Done did not close the replay window"
await 5 '[ "$(grep -c "^replay pane shown$" "$dir/trace")" = 2 ]' || fail "the replay pane did not come back after the replay window"

# The practice resumed: the game is silent now, without another box.
go
await 10 'grep -q "^session start phase 1" "$dir/trace"' || fail "Go did not resume the practice"
sleep 1
if soundBox; then fail "the sound box came again"; fi
await 10 raceWindow || fail "the race window did not appear again"
xdotool windowfocus "$race" 2>/dev/null || true
await 10 'xdotool key Escape; sleep 0.5; grep -q "^session end phase 1" "$dir/trace"' ||
  fail "Escape did not end the resumed practice"

fileExit
echo "race_e2e: the car went $travelled track units, the gauges reached $rpm rpm; turned $turned (straight on $ahead), chase $chase;" \
  "$colours colours in the replay pane, which plays; the replay window plays; File > Exit ended the game"
