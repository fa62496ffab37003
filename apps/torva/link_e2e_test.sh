#!/bin/sh
# Two players over the link in a real X server: the game's Options >
# Multiplayer Race dialog, answered with OK (Sponsor a race), connects the
# game's COM1 (a relay's pseudo-terminal through ports.cfg) to a linkrelay
# login check on the relay's other side, whose home tree lacks OVAL; both
# log in ("Howdy to" in both transcripts) and agree on LAKEVIEW. When the
# check ends, the game sees the link go quiet, ends the connection and is
# back in single play. The same again with "Join a race" against a check
# that hosts. Without Xvfb or xdotool the test is skipped (77).
set -eu
bin=$1
data=$2
name=link_e2e
tools="Xvfb xdotool"
. "$(dirname "$0")/e2e_testing.sh"
home=$dir/home
. "$(dirname "$0")/dialogs_e2e_testing.sh"

cp -r "$data" "$dir/peer" && rm -r "$dir/peer/TRACKS/OVAL"
relay=
trap '[ -z "$relay" ] || kill $relay 2>/dev/null || true; stop' EXIT
# A fresh relay (a cable with 50 ms of delay) for each connection, as a
# side that closes its device ends the relay; its side A is the game's COM1.
startRelay() {
  [ -z "$relay" ] || { kill "$relay"; wait "$relay" 2>/dev/null || true; exec 4<&-; }
  rm -f "$dir/paths"
  mkfifo "$dir/paths"
  "$bin/linkrelay" cable --delay 50 >"$dir/paths" 2>"$dir/relay.err" &
  relay=$!
  exec 4<"$dir/paths"
  read -r _ a <&4 && read -r _ b <&4 || fail "the relay gave no devices"
  printf 'COM1 %s\n' "$a" >"$home/ports.cfg"
}

# Lines of the file ($2) matching the pattern ($1).
count() { grep -c "$1" "$2" || true; }
# Connection number $3 (nth): the check on the relay's other side in the
# role $1, the game's dialog answered as $2 (Sponsor, or Join clicked); both
# must agree on LAKEVIEW, each greeting the other.
connect() {
  peer=$1 self=$2 nth=$3
  startRelay
  "$bin/linkrelay" check "$b" --login "$peer" --home "$dir/peer" --timeout 60 >"$dir/peer.out" 2>&1 &
  check=$!
  openOption m "Multiplayer Race"
  if [ "$self" = joiner ]; then
    # "Join a race", its place from the dialog's size in dialog units (178 x 74).
    size=$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: //p')
    xdotool mousemove --window "$w" $((40 * ${size%x*} / 178)) $((34 * ${size#*x} / 74)) click 1
  fi
  xdotool key Return
  closed "Multiplayer Race"
  await 30 "grep -q '^multiplayer $self on LAKEVIEW\$' '$dir/trace'" || { cat "$dir/peer.out" >&2; fail "the game did not agree on LAKEVIEW as $self"; }
  wait "$check" || { cat "$dir/peer.out" >&2; fail "the $peer check failed"; }
  grep -q "^track chosen: LAKEVIEW$" "$dir/peer.out" || fail "the $peer check chose $(grep '^track chosen' "$dir/peer.out")"
  grep -q "^transcript: Howdy to " "$dir/peer.out" || fail "the $peer check greeted no one"
  [ "$(count "^transcript: Howdy to " "$dir/err")" -ge "$nth" ] || fail "the game greeted no one as $self"
  await 20 "[ \$(count '^multiplayer connection ended\$' '$dir/trace') -ge $nth ]" || fail "the quiet link did not end the connection"
}

startGame
connect join host 1
connect host joiner 2
fileExit
