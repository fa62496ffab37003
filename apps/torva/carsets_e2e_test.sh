#!/bin/sh
# The car sets end to end in a real X server: Options > Car Sets lists the
# sets, Duplicate copies the current one as "mine", OK with "mine" chosen
# makes it the current set (the game loads it: the trace's "car set mine"),
# and a practice then runs with the copied set's cars. Without Xvfb or
# xdotool the test is skipped (77).
set -eu
bin=$1
data=$2
name=carsets_e2e
tools="Xvfb xdotool"
. "$(dirname "$0")/e2e_testing.sh"

startGame
carSets() {
  menuCommand o a
  sets=$(findWindow '^Select Car Set$') || fail "Options > Car Sets showed no car sets"
  xdotool windowfocus --sync "$sets" 2>/dev/null || true
}
carSets
xdotool key alt+d
copy=$(findWindow '^Duplicate $') || fail "Duplicate asked for no name"
xdotool windowfocus --sync "$copy" 2>/dev/null || true
xdotool type mine
xdotool key Return
await 10 '[ -f "$dir/home/CARS/mine/mine.dat" ]' || fail "Duplicate made no CARS/mine/mine.dat"
cmp -s "$dir/home/CARS/mine/mine.dat" "$dir/home/CARS/CARS95/CARS95.DAT" || fail "mine.dat is not a copy of CARS95.DAT"
[ -f "$dir/home/CARS/mine/drivers.txt" ] || fail "the copy has no drivers.txt"
# The list (its label's Alt+N) is sorted: cars94, cars95, mine.
xdotool windowfocus --sync "$sets" 2>/dev/null || true
xdotool key alt+n End Return
await 10 'grep -q "^car set mine$" "$dir/trace"' || fail "OK did not make mine the current set"
# A practice with the copied set's cars.
go
answerSoundBox
await 20 'grep -q "^session start phase 0" "$dir/trace"' || fail "no practice with the copied set"
await 10 'xdotool key Escape; sleep 0.5; grep -q "^session end phase 0" "$dir/trace"' || fail "Escape did not end the practice"
fileExit
grep -aq "mine" "$dir/home/gameopts.cfg" || fail "the current set was not kept in gameopts.cfg"
echo "$name: mine copied from cars95, made current and raced with"
