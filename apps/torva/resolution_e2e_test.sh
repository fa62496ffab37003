#!/bin/sh
# The race resolution end to end in a real X server: in Graphics Options
# "&320 x 200", "&640 x 400" and "640 x 4&80" with OK each become the race
# screen mode (the trace's "race screen mode 19", 38 and 257), and Go opens
# the race window at 320x200, 640x400 (the 320x200 picture doubled) and
# 640x480, each showing the race. The next start takes the mode from
# gameopts.cfg. Without Xvfb, xdotool or ImageMagick the test is skipped (77).
set -eu
bin=$1
data=$2
name=resolution_e2e
tools="Xvfb xdotool import convert"
. "$(dirname "$0")/e2e_testing.sh"
home=$dir/home
. "$(dirname "$0")/dialogs_e2e_testing.sh"

# Graphics Options, the resolution of that mnemonic, OK; the trace then
# names the mode.
chooseResolution() {
  before=$(wc -l <"$dir/trace")
  openOption g "Graphics Options"
  xdotool key "alt+$1"
  sleep 0.3
  xdotool key Return
  closed "Graphics Options"
  await 5 "tail -n +$((before + 1)) '$dir/trace' | grep -qx 'race screen mode $2'" ||
    fail "alt+$1 did not make race screen mode $2"
}
# Go, a picture of the race window, Escape; the window must be $1 pixels
# and show a scene (many colours).
raceAt() {
  go
  if await 5 'xdotool search --onlyvisible --name "^Error$" >/dev/null 2>&1'; then xdotool key Return; fi
  await 10 raceWindow || fail "the race window did not appear"
  xdotool windowfocus "$race" 2>/dev/null || true
  await 5 'grep -q "^player distance" "$dir/trace"' || fail "the race shows no frames"
  sleep 1
  import -window "$race" "$dir/race.png" 2>/dev/null || fail "no picture of the race window"
  size=$(convert "$dir/race.png" -format "%wx%h" info:)
  [ "$size" = "$1" ] || fail "the race window is $size, not $1"
  colours=$(convert "$dir/race.png" -format %k info:)
  [ "$colours" -gt 32 ] || fail "the $1 race shows no scene ($colours colours)"
  await 10 'xdotool key Escape; sleep 0.5; [ "$(grep -c "^session end" "$dir/trace")" -gt "$ended" ]' ||
    fail "Escape did not leave the session"
  ended=$((ended + 1))
  await 10 '! raceWindow' || fail "the race window stayed"
}
ended=0

startGame
chooseResolution 3 19
raceAt 320x200
chooseResolution 6 38
raceAt 640x400
fileExit

ended=0
startGame
grep -qx "race screen mode 38" "$dir/trace" || fail "the next start did not take 640 x 400 from gameopts.cfg"
chooseResolution 8 257
raceAt 640x480
fileExit
echo "resolution_e2e: the race window opened at 320x200, 640x400 and 640x480 as Graphics Options chose, and the choice was kept for the next start"
