#!/bin/sh
# Two copies of the game race each other over the link, each in an X server
# and a home tree of its own, their COM1s the two ends of a linkrelay cable
# (50 ms of delay). The first sponsors a race through Options > Multiplayer
# Race, the second joins it; both agree on LAKEVIEW and Go takes both into
# the race window. Both players hold the throttle: each trace must show the
# other player's car at one place after another. Escape on the joiner leaves
# its race and ends the host's too ("Leaving Race"); a second Go on both
# races again, and the host's Escape ends both. The joiner's Options >
# Single Race asks "Are you sure you want to stop multiplayer?": No keeps the
# connection, Yes closes it and logs off ("Logged Off" in the host's
# transcript), and the host's connection ends. Both copies end with status
# 0. Between, the host's Next Session walks to the race and the joiner's
# weekend follows; both greet the other by name and race the host's field.
# The host's status box shows while it waits for the joiner's login.
# Without Xvfb or xdotool the test is skipped (77).
set -eu
bin=$1
data=$2
name=tworace_e2e
tools="Xvfb xdotool"
. "$(dirname "$0")/e2e_testing.sh"
home=$dir/home
. "$(dirname "$0")/dialogs_e2e_testing.sh"

# The joiner's X server and home tree.
xvfb2= game2= relay=
trap '[ -z "$relay" ] || kill $relay 2>/dev/null || true; [ -z "$game2" ] || kill $game2 2>/dev/null || true
      [ -z "$xvfb2" ] || kill $xvfb2 2>/dev/null || true; stop' EXIT
startXvfb xvfb2
hostDisplay=$DISPLAY
joinDisplay=$xdisplay
cp -r "$data" "$dir/home2"
# The joiner's drivers file names another player and another computer
# driver: the greetings name both players, and the race is the host's field.
sed -i 's/Ansel_Vellacourt Vellacourt/Dara_Quintel Quintel/; s/Casimir_Kestwick Kestwick/Milo_Varga Varga/' \
  "$dir/home2/CARS/CARS95/DRIVERS.TXT"

mkfifo "$dir/paths"
"$bin/linkrelay" cable --delay 50 >"$dir/paths" 2>"$dir/relay.err" &
relay=$!
exec 4<"$dir/paths"
read -r _ a <&4 && read -r _ b <&4 || fail "the relay gave no devices"
printf 'COM1 %s\n' "$a" >"$dir/home/ports.cfg"
printf 'COM1 %s\n' "$b" >"$dir/home2/ports.cfg"

# The host's game ($game and $hostGame, main window $hostMain) and the joiner's ($game2,
# $joinMain); onHost and onJoiner make the one they name current.
startGame
hostGame=$game hostMain=$main
DISPLAY=$joinDisplay
"$bin/torva" --home "$dir/home2" --trace "$dir/trace2" >"$dir/out2" 2>"$dir/err2" &
game2=$!
main=$(findWindow '^ZOLT Zaruzu - ') || fail "the joiner's main window did not appear"
joinMain=$main
onHost() { DISPLAY=$hostDisplay main=$hostMain; }
onJoiner() { DISPLAY=$joinDisplay main=$joinMain; }
failBoth() {
  echo "--- joiner's trace" >&2; cat "$dir/trace2" >&2 2>/dev/null || true
  echo "--- joiner's stderr" >&2; tail -20 "$dir/err2" >&2 2>/dev/null || true
  fail "$@"
}

# The Multiplayer Race dialog answered with OK: Sponsor a race, or "Join a
# race" clicked first (its place from the dialog's size in dialog units).
onHost
openOption m "Multiplayer Race"
xdotool key Return
closed "Multiplayer Race"
# Until the joiner logs in, the host's status box says it waits.
await 10 "shown 'ZOLT Zaruzu Multiplayer'" || failBoth "no status box while the host waits for the joiner"
onJoiner
openOption m "Multiplayer Race"
size=$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: //p')
xdotool mousemove --window "$w" $((40 * ${size%x*} / 178)) $((34 * ${size#*x} / 74)) click 1
xdotool key Return
closed "Multiplayer Race"
await 30 "grep -q '^multiplayer host on LAKEVIEW\$' '$dir/trace'" || failBoth "the host did not agree on LAKEVIEW"
await 30 "grep -q '^multiplayer joiner on LAKEVIEW\$' '$dir/trace2'" || failBoth "the joiner did not agree on LAKEVIEW"
onHost
await 5 "! shown 'ZOLT Zaruzu Multiplayer'" || failBoth "the host's status box stayed after the login"
onJoiner
await 5 "! shown 'ZOLT Zaruzu Multiplayer'" || failBoth "the joiner's status box stayed after the track choice"
grep -q "^transcript: Howdy to Dara Quintel ('Quintel') in car #8" "$dir/err" || failBoth "the host did not greet the joiner by name"
grep -q "^transcript: Howdy to Ansel Vellacourt ('Vellacourt') in car #1" "$dir/err2" || failBoth "the joiner did not greet the host by name"
grep -q "^transcript: You are Dara Quintel ('Quintel') in car #8" "$dir/err2" || failBoth "the joiner was not told its car"
# The joiner's weekend takes the host's phase.
await 10 "grep -q '^multiplayer phase 0 from the host\$' '$dir/trace2'" || failBoth "the host's phase did not reach the joiner"

# Go on one side into the race window ($race): the trace ($1) names the
# session's start in phase $2; the first Go answers the missing sound
# device's box.
goRace() {
  go
  if [ "$2" = 0 ]; then
    await 10 'xdotool search --onlyvisible --name "^Error$" >/dev/null 2>&1' || failBoth "no box for the missing sound device"
    xdotool key Return
  fi
  await 10 "grep -q '^session start phase $2' '$1'" || failBoth "Go did not start the session of phase $2 ($1)"
  await 10 raceWindow || failBoth "no race window ($1)"
  xdotool windowfocus "$race" 2>/dev/null || true
}
onHost
goRace "$dir/trace" 0
hostRace=$race
onJoiner
goRace "$dir/trace2" 0
joinRace=$race

# Both players on the throttle for eight seconds.
onHost
xdotool windowfocus "$hostRace" 2>/dev/null || true
xdotool keydown Up
onJoiner
xdotool windowfocus "$joinRace" 2>/dev/null || true
xdotool keydown Up
sleep 8
xdotool keyup Up
onHost
xdotool keyup Up
sleep 1.2 # one more line of each trace

# The places the trace ($1) shows the peer's car at (0 until it is placed):
# a car that moves is seen at one after another. The joiner's car comes in
# every packet of the joiner's; the host's car only while it is among the
# seven the host sends around the joiner's car, so it is seen at fewer.
peerPlaces() { grep '^peer car ' "$1" | sed 's/.* distance //' | grep -vx 0 | sort -u | wc -l; }
[ "$(peerPlaces "$dir/trace")" -ge 3 ] || failBoth "the joiner's car did not move on the host's screen"
[ "$(peerPlaces "$dir/trace2")" -ge 2 ] || failBoth "the host's car did not move on the joiner's screen"
# The host's weather reached the joiner; the joiner's circuit is the host's.
grep -q '^multiplayer weather -\{0,1\}[0-9]* -\{0,1\}[0-9]* [0-9]* from the host$' "$dir/trace2" ||
  failBoth "the host's weather did not reach the joiner"
grep -q 'Incompatible track!' "$dir/err" "$dir/err2" && failBoth "a circuit was found to differ"
grep -q 'Dropped .*message 10\(04\|12\) ' "$dir/err" "$dir/err2" && failBoth "the weather or the circuit check was dropped"

# The joiner leaves its race: the host's race ends with it.
onJoiner
xdotool windowfocus "$joinRace" 2>/dev/null || true
await 10 'xdotool key Escape; sleep 0.5; grep -q "^session end phase 0" "$dir/trace2"' || failBoth "Escape did not leave the joiner's race"
await 15 'grep -q "^session end phase 0" "$dir/trace"' || failBoth "the host's race went on after the joiner left"

# Go again on both sides: the session goes on over the link, free of the
# last race's end. This time the host leaves, and the joiner's race ends.
onHost
await 10 'grep -q "^phase 1$" "$dir/trace"' || failBoth "the host's weekend did not move on to phase 1"
goRace "$dir/trace" 1
hostRace=$race
onJoiner
goRace "$dir/trace2" 1
sleep 2
grep -q "^session end phase 1" "$dir/trace" "$dir/trace2" && failBoth "the second race ended at once"
onHost
xdotool windowfocus "$hostRace" 2>/dev/null || true
await 10 'xdotool key Escape; sleep 0.5; grep -q "^session end phase 1" "$dir/trace"' || failBoth "Escape did not leave the host's race"
await 15 'grep -q "^session end phase 1" "$dir/trace2"' || failBoth "the joiner's race went on after the host left"

# The host chooses the next sessions (qualifying, warm-up, the race); the
# joiner's weekend follows to the race without a choice of its own, and
# both race the host's field.
onHost
await 10 '! raceWindow' || failBoth "the host's race window stayed"
for phase in 2 4 6; do
  nextSession
  await 10 "grep -q '^multiplayer phase $phase from the host\$' '$dir/trace2'" || failBoth "the joiner's weekend did not follow to phase $phase"
done
goRace "$dir/trace" 6
hostRace=$race
onJoiner
await 10 '! raceWindow' || failBoth "the joiner's race window stayed"
goRace "$dir/trace2" 6
sleep 2
onHost
xdotool windowfocus "$hostRace" 2>/dev/null || true
await 10 'xdotool key Escape; sleep 0.5; grep -q "^session end phase 6" "$dir/trace"' || failBoth "Escape did not leave the host's race"
await 15 'grep -q "^session end phase 6" "$dir/trace2"' || failBoth "the joiner's race went on after the host left"
hostField=$(grep '^drivers ' "$dir/trace" | tail -1)
joinField=$(grep '^drivers ' "$dir/trace2" | tail -1)
case $hostField in *" 8 Dara Quintel; 15 Casimir Kestwick;"*) ;; *) failBoth "the host's field lacks the joiner: $hostField" ;; esac
[ "$hostField" = "$joinField" ] || failBoth "the fields differ: host '$hostField', joiner '$joinField'"

# The joiner's Options > Single Race asks first: No keeps the connection,
# Yes closes it and logs off, and the host's connection ends at once.
stopQuestion() {
  menuCommand o r
  box=$(findWindow '^Kest2 Multiplayer$') || failBoth "no question before stopping multiplayer"
  xdotool windowfocus --sync "$box" key "$1" 2>/dev/null || xdotool key "$1"
  await 5 "! shown 'Kest2 Multiplayer'" || failBoth "the question stayed"
}
onJoiner
await 10 '! raceWindow' || failBoth "the joiner's race window stayed"
stopQuestion n
sleep 1
grep -q "^multiplayer connection ended" "$dir/trace2" && failBoth "No to the question ended the connection"
stopQuestion y
await 10 "grep -q '^multiplayer connection ended\$' '$dir/trace2'" || failBoth "Yes did not end the joiner's connection"
await 10 "grep -q '^multiplayer connection ended\$' '$dir/trace'" || failBoth "the host's connection did not end"
grep -q "^transcript: \(\[[0-9:]*\] \)\{0,1\}Leaving Race" "$dir/err" || failBoth "the host was not told the joiner left the race"
grep -q "^transcript: \(\[[0-9:]*\] \)\{0,1\}Logged Off" "$dir/err" || failBoth "the host was not told the joiner logged off"
grep -q "^transcript: \(\[[0-9:]*\] \)\{0,1\}Leaving Race" "$dir/err2" || failBoth "the joiner was not told the host left the race"
onJoiner
game=$game2 game2=
fileExit
game=$hostGame

onHost
fileExit
