#!/bin/sh
# The live standings end to end in a real X server: torva starts on a copy
# of the generated home tree under Xvfb, Next Session moves the weekend on to
# the race, Go starts it and Escape leaves it. The Standings button then
# opens the race standings window, which lists the field; Accelerate Time,
# answered Yes, runs the race on without the player in the window's timer
# until it ends, the window closes itself, and the end of the race follows
# (the tow truck's scene, the player having retired, then the race result
# with the field's finishing order) within a minute. File >
# Exit, with No to the save offer, ends the game with status 0. SHOTS=FOLDER
# keeps the pictures of the two windows. Without Xvfb,
# xdotool or ImageMagick the test is skipped (77).
set -eu
bin=$1
data=$2
name=standings_e2e
tools="Xvfb xdotool import convert"
. "$(dirname "$0")/e2e_testing.sh"
startGame

# The buttons' centres in the window's client area.
go() { xdotool mousemove --window "$main" 82 70 click 1; }
nextSession() { xdotool mousemove --window "$main" 82 213 click 1; }
standingsButton() { xdotool mousemove --window "$main" 82 353 click 1; }
raceWindow() {
  race=
  for w in $(xdotool search --onlyvisible --class torva 2>/dev/null); do
    [ "$w" = "$main" ] || case $(xdotool getwindowname "$w") in *Errors* | *Standings* | *Results*) ;; *) race=$w ;; esac
  done
  [ -n "$race" ]
}
standingsWindow() { xdotool search --onlyvisible --name 'Race Standings at' 2>/dev/null | head -n 1; }
startAndLeaveTheRace

# The Standings button: the race standings over the main window.
xdotool windowfocus --sync "$main" 2>/dev/null || true
standingsButton
await 10 '[ -n "$(standingsWindow)" ]' || fail "the Standings button opened no standings window"
grep -q "^standings window phase 7$" "$dir/trace" || fail "the trace has no race standings window"
standings=$(standingsWindow)
sleep 0.5
import -window "$standings" "$dir/standings.png" 2>/dev/null || fail "no picture of the standings window"
colours=$(convert "$dir/standings.png" -format %k info:)
[ "$colours" -gt 2 ] || fail "the standings window shows $colours colours"

# Accelerate Time, below the list; the client area starts below the menu bar.
height=$(xdotool getwindowgeometry "$standings" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
menu=$((height - 439))
xdotool mousemove --window "$standings" 243 $((418 + menu)) click 1
await 10 'xdotool search --onlyvisible --name "^Accelerate Time$" >/dev/null 2>&1' || fail "no question before accelerating"
box=$(xdotool search --onlyvisible --name "^Accelerate Time$" | head -n 1)
xdotool windowfocus --sync "$box" key Return 2>/dev/null || xdotool key Return
await 5 'grep -q "^time accelerated$" "$dir/trace"' || fail "Yes did not accelerate time"
start=$(date +%s)
await 60 'grep -q "^standings window closed$" "$dir/trace"' || fail "the accelerated race did not end within a minute"
took=$(($(date +%s) - start))
await 10 '[ -z "$(standingsWindow)" ]' || fail "the standings window stayed after the race"
await 30 'grep -q "^end-of-race scene 0$" "$dir/trace"' || fail "no end of the race after the accelerated race"
await 10 raceWindow || fail "the scene has no window"
xdotool windowfocus "$race" 2>/dev/null || true
await 10 'xdotool key space; sleep 1; grep -q "^end-of-race scene over" "$dir/trace"' || fail "a key did not end the scene"
await 10 '! raceWindow' || fail "the scene's window stayed"
awaitRaceResult
sleep 0.5
import -window "$result" "$dir/result.png" 2>/dev/null || fail "no picture of the race result"
resultColours=$(convert "$dir/result.png" -format %k info:)
[ -z "${SHOTS:-}" ] || cp "$dir/standings.png" "$dir/result.png" "$SHOTS"
[ "$resultColours" -gt 16 ] || fail "the race result shows $resultColours colours"
closeRaceResult
kill -0 "$game" || fail "the game ended with the race"

exitSayingNo
echo "standings_e2e: the race standings showed in $colours colours; the accelerated race ended in ${took}s;" \
  "the race result showed in $resultColours colours"
