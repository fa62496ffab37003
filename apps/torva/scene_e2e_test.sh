#!/bin/sh
# The end-of-race scene end to end in a real X server: torva starts on a copy
# of the generated home tree under Xvfb, Next Session moves the weekend on to
# the race, Go starts it and Escape leaves it, and Next Session runs it on to
# its end without the player. The player retired, so the tow truck's scene
# must be shown in the race window (a picture of many colours, the trace
# saying so) and stay there until a key ends it; then the window goes, the
# race result is shown until OK and the weekend is at its end; File > Exit, with No to the save offer, ends the
# game with status 0. SCENE_SHOT=FILE.png keeps the scene's picture. Without Xvfb, xdotool or ImageMagick the test is
# skipped (77).
set -eu
bin=$1
data=$2
name=scene_e2e
tools="Xvfb xdotool import convert"
. "$(dirname "$0")/e2e_testing.sh"
startGame

# The buttons' centres in the window's client area.
go() { xdotool mousemove --window "$main" 82 70 click 1; }
nextSession() { xdotool mousemove --window "$main" 82 213 click 1; }
raceWindow() {
  race=
  for w in $(xdotool search --onlyvisible --class torva 2>/dev/null); do
    [ "$w" = "$main" ] || case $(xdotool getwindowname "$w") in *Errors* | *Results*) ;; *) race=$w ;; esac
  done
  [ -n "$race" ]
}
startAndLeaveTheRace

# Next Session runs the race on; the player retired: the tow truck.
xdotool windowfocus --sync "$main" 2>/dev/null || true
nextSession
await 120 'grep -q "^end-of-race scene 0$" "$dir/trace"' || fail "no end-of-race scene after the race"
await 10 raceWindow || fail "the scene has no window"
sleep 1
import -window "$race" "$dir/scene.png" 2>/dev/null || fail "no picture of the scene"
colours=$(convert "$dir/scene.png" -format %k info:)
[ -z "${SCENE_SHOT:-}" ] || cp "$dir/scene.png" "$SCENE_SHOT"
[ "$colours" -gt 16 ] || fail "the scene's picture has $colours colours"
sleep 1
! grep -q "^end-of-race scene over" "$dir/trace" || fail "the scene ended without a key"
xdotool windowfocus "$race" 2>/dev/null || true
await 10 'xdotool key space; sleep 0.3; grep -q "^end-of-race scene over" "$dir/trace"' || fail "a key did not end the scene"
await 10 '! raceWindow' || fail "the scene's window stayed"
awaitRaceResult
closeRaceResult
kill -0 "$game" || fail "the game ended with the scene"

exitSayingNo
echo "scene_e2e: the tow truck's scene showed in $colours colours until a key ended it"
