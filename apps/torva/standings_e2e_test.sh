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

accelerateTime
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
