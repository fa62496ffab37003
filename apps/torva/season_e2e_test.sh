#!/bin/sh
# A championship season end to end in a real X server: torva starts on a
# copy of the generated home tree under Xvfb; Options > Championship Season
# asks for the season's file (SEASON1, written at once in the saved games' folder with the
# circuit of the calendar's first race); Next Session moves the weekend on to
# the race, Go starts it, Escape leaves it and Accelerate Time runs it to its
# end. The race's end saves the season (races run 1 in the file), File > Exit
# asks nothing. A second game opens the file with File > Open (selected in
# the dialog's list, where its description shows): the trace
# shows the same season standings as after the race, and the game goes on to
# the second race's circuit. Without Xvfb or xdotool the test is
# skipped (77).
set -eu
bin=$1
data=$2
name=season_e2e
tools="Xvfb xdotool od import compare"
. "$(dirname "$0")/e2e_testing.sh"
home=$dir/home
. "$(dirname "$0")/dialogs_e2e_testing.sh"
# The calendar's circuits in race order.
circuits=$(awk '$1 != 12 || $2 != 99 { print toupper($5) }' "$home/calendar" | tr -d '\r')
first=$(echo "$circuits" | sed -n 1p)
second=$(echo "$circuits" | sed -n 2p)

startGame
openOption s "New Championship Season"
xdotool type SEASON1
xdotool key Return
await 10 'grep -q "^new season of 8 races: .*SEASON1.cmp$" "$dir/trace"' || fail "the new season was not saved"
season=$(sed -n 's/^new season of 8 races: //p' "$dir/trace")
grep -q "^season race 1 of 8 at $first$" "$dir/trace" || fail "the first race is not at $first"
[ -f "$season" ] || fail "no $season"
[ "$(od -An -tu1 -j 11944 -N 1 "$season" | tr -d ' ')" = 0 ] || fail "a new season has a race run"

startAndLeaveTheRace
xdotool windowfocus --sync "$main" 2>/dev/null || true
standingsButton
await 10 '[ -n "$(standingsWindow)" ]' || fail "the Standings button opened no standings window"
standings=$(standingsWindow)
accelerateTime
# A season's race ends with its race result, then the season's standings.
for title in "Season Race Results" "Season Standings"; do
  w=$(findWindow "^$title\$") || fail "no $title after the race"
  xdotool windowfocus --sync "$w" 2>/dev/null || true
  xdotool key Return
  await 10 "! xdotool search --onlyvisible --name '^$title\$' >/dev/null 2>&1" || fail "Return did not close $title"
done
await 10 'grep -q "^season standings after 1 of 8:" "$dir/trace"' || fail "the race was not taken into the season"
grep -q "^saved .*SEASON1.cmp$" "$dir/trace" || fail "the race's end did not save the season"
[ "$(od -An -tu1 -j 11944 -N 1 "$season" | tr -d ' ')" = 1 ] || fail "the season file holds no race run"
after=$(grep "^season standings after 1 of 8:" "$dir/trace" | tail -n 1)
fileExit

startGame
menuCommand f o
window "Open"
# The dialog's picture once two taken apart are the same (it has drawn).
settled() {
  import -window "$w" "$dir/$1.png" 2>/dev/null &&
    [ "$(compare -metric AE "$dir/$1.png" "$dir/$1.last.png" null: 2>&1 | sed 's/ .*//')" = 0 ] ||
    { cp "$dir/$1.png" "$dir/$1.last.png" 2>/dev/null; false; }
}
await 10 'settled open' || fail "no settled picture of the Open dialog"
# The dialog opens in the saved games' folder listing single races: the
# pattern typed lists the seasons, Tab goes to the file list, Down selects
# the season, whose description then shows; Return opens it.
xdotool type '*.cmp'
xdotool key Return Tab Down
described() {
  import -window "$w" "$dir/described.png" 2>/dev/null || return 1
  differing=$(compare -metric AE "$dir/open.png" "$dir/described.png" null: 2>&1 || true)
  [ "${differing%% *}" -gt 500 ]
}
await 10 described || fail "selecting the season showed no description (${differing:-no} pixels changed)"
[ -z "${SHOTS:-}" ] || cp "$dir/described.png" "$SHOTS"
xdotool key Return
await 10 'grep -q "^restored .*SEASON1.cmp phase 8 " "$dir/trace"' || fail "File > Open did not restore the season"
opened=$(grep "^season standings after 1 of 8:" "$dir/trace" | tail -n 1)
[ "$opened" = "$after" ] || fail "the opened season's standings are not the saved ones: '$opened', saved '$after'"
await 10 'grep -q "^season race 2 of 8 at $second$" "$dir/trace"' || fail "the opened season did not go on to $second"
fileExit
echo "season_e2e: saved after race 1 and opened again with '${after#season standings after 1 of 8: }'" \
  "(the description changed ${differing%% *} pixels of the Open dialog); the accelerated race ended in ${took}s"
