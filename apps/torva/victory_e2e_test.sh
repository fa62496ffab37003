#!/bin/sh
# Victory lane end to end in a real X server: racesim's pilot wins a 4-lap
# race at OVAL and the race is saved through the game's save code just after
# the player took the chequered flag, the other car still running. torva
# opens the file (the weekend resumes the race), Go takes the race window up
# again, with the player's car where the field re-formed (not on the line),
# Escape leaves the race as it leaves one never saved: the other car
# still runs, so the race is not over and no scene plays. Next Session runs
# it to its end, with the player first: the finish line's scene is shown, a
# key moves on to victory lane (its picture differs
# from the race view and the finish line, and its lettering board is drawn
# over the top of the screen), a key ends it, and the race result follows;
# the race window goes after it.
# File > Exit, with No to the save offer, ends the game with status 0.
# VICTORY_SHOT=FILE.png keeps the scene's picture. Without Xvfb, xdotool or
# ImageMagick the test is skipped (77).
set -eu
bin=$1
data=$2
name=victory_e2e
tools="Xvfb xdotool import convert compare"
. "$(dirname "$0")/e2e_testing.sh"
"$bin/racesim" --home "$dir/home" --track OVAL --cars 2 --laps 4 --seed 3 --player auto --save-at 4740 won.rac --csv \
  >"$dir/race" 2>&1 || fail "racesim did not save the race: $(cat "$dir/race")"
grep -q '^race,1,1,' "$dir/race" || fail "the player did not win the saved race: $(cat "$dir/race")"
startGame "$dir/home/won.rac"
await 10 'grep -q "^restored .*won.rac phase 7 track 1$" "$dir/trace"' || fail "the saved race was not restored"

shot() { import -window "$race" "$dir/$1.png" 2>/dev/null || fail "no picture of the race window"; }
# Pixels that differ between two pictures (compare prints the count).
differing() { compare -metric AE "$dir/$1.png" "$dir/$2.png" null: 2>&1 | sed 's/ .*//' || true; }
# Strongly red pixels in the top 90 rows of a picture: the lettering board.
redTop() {
  convert "$dir/$1.png" -crop 640x90+0+0 +repage -fx '(r > 0.5 && g < 0.3 && b < 0.3) ? 1 : 0' \
    -format '%[fx:int(mean * w * h + 0.5)]' info:
}

go
await 10 'xdotool search --onlyvisible --name "^Error$" >/dev/null 2>&1' || fail "no box for the missing sound device"
xdotool key Return
await 10 'grep -q "^session start phase 7" "$dir/trace"' || fail "Go did not resume the race"
await 10 raceWindow || fail "the race window did not appear"
await 5 'grep -q "^player distance [0-9]" "$dir/trace"' || fail "the race shows no frames"
# The player's car stands where the field re-formed, not on the line.
at=$(grep '^player distance [0-9]' "$dir/trace" | head -n 1 | sed 's/^player distance \([0-9]*\) .*/\1/')
[ "$at" != 0 ] || fail "the restored player's car stood on the start/finish line"
shot race
xdotool windowfocus "$race" 2>/dev/null || true
await 10 'xdotool key Escape; sleep 0.5; grep -q "^session end phase 7" "$dir/trace"' || fail "Escape did not leave the race"
await 10 '! raceWindow' || fail "the race window stayed after the race was left"
! grep -q "^end-of-race scene" "$dir/trace" || fail "Escape ended the race with the other car still running"
xdotool windowfocus --sync "$main" 2>/dev/null || true
nextSession
await 60 'grep -q "^end-of-race scene" "$dir/trace"' || fail "Next Session did not end the race"
grep -q "^end-of-race scene 2$" "$dir/trace" || fail "not the winner's scenes: $(grep '^end-of-race' "$dir/trace")"
await 10 raceWindow || fail "the scene has no window"
sleep 1
shot finish
xdotool windowfocus "$race" 2>/dev/null || true
xdotool key space
sleep 1
shot victory
[ -z "${VICTORY_SHOT:-}" ] || cp "$dir/victory.png" "$VICTORY_SHOT"
! grep -q "^end-of-race scene over" "$dir/trace" || fail "victory lane ended without its own key"
colours=$(convert "$dir/victory.png" -format %k info:)
[ "$colours" -gt 16 ] || fail "victory lane's picture has $colours colours"
apart=$(differing race victory)
[ "$apart" -gt 50000 ] || fail "victory lane differs from the race view in only $apart pixels"
[ "$(differing finish victory)" -gt 50000 ] || fail "the key did not move on from the finish line"
board=$(redTop victory)
[ "$board" -gt 3000 ] && [ "$(redTop finish)" -lt "$board" ] || fail "no lettering board over victory lane ($board red pixels)"
xdotool windowfocus "$race" 2>/dev/null || true
await 10 'xdotool key space; sleep 0.3; grep -q "^end-of-race scene over" "$dir/trace"' || fail "a key did not end victory lane"
awaitRaceResult
closeRaceResult
await 10 '! raceWindow' || fail "the race window stayed after the result"
kill -0 "$game" || fail "the game ended with the scene"

exitSayingNo
echo "victory_e2e: victory lane showed in $colours colours ($apart pixels off the race view, $board red on its board) until a key ended it"
