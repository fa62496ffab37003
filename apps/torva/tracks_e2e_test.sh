#!/bin/sh
# The track browser end to end in a real X server: Track > Browse opens
# "Browse Tracks" on the current circuit with its outline drawn in the
# information panel (the picture is checked for the outline's two colours),
# the next circuit chosen in the list and OK make it the main window's
# circuit (its title names it) with each circuit's records kept, and Cancel after choosing the first one
# again leaves it so. Without Xvfb or xdotool the test is skipped (77).
set -eu
bin=$1
data=$2
name=tracks_e2e
tools="Xvfb xdotool import convert"
. "$(dirname "$0")/e2e_testing.sh"

startGame
case $(xdotool getwindowname "$main") in *" - Lakeview - "*) ;; *) fail "the game did not start at Lakeview" ;; esac
browse() {
  menuCommand t b
  browser=$(findWindow '^Browse Tracks$') || fail "Track > Browse showed no browser"
  xdotool windowfocus --sync "$browser" 2>/dev/null || true
  sleep 0.5
}
# Pixels of a colour in a picture.
count() { convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format "%[fx:mean*w*h]" info: | cut -d. -f1; }

browse
import -window "$browser" "$dir/browser.png" 2>/dev/null || fail "no picture of the browser"
road=$(count "$dir/browser.png" "rgb(32,32,40)")
start=$(count "$dir/browser.png" "rgb(208,24,24)")
[ "$road" -gt 100 ] || fail "the panel shows no outline ($road pixels of its colour)"
[ "$start" -gt 2 ] || fail "the outline has no start line ($start pixels)"
colours=$(convert "$dir/browser.png" -format %k info:)
[ "$colours" -gt 32 ] || fail "the browser shows no circuit picture ($colours colours)"
# The next circuit, then OK.
xdotool key Down
sleep 0.5
xdotool key Return
await 10 'case $(xdotool getwindowname "$main") in *" - Millbrook Oval - "*) true ;; *) false ;; esac' ||
  fail "OK did not make Millbrook Oval the circuit (title: $(xdotool getwindowname "$main"))"
# Each circuit keeps its own records: the browser loaded the oval's over
# Lakeview's before Lakeview's went back to its folder.
for t in LAKEVIEW OVAL; do
  cmp -s "$dir/home/TRACKS/$t/records.txt" "$data/TRACKS/$t/records.txt" || fail "$t's records changed"
done
# Lakeview chosen in the list, then Cancel: the oval stays.
browse
xdotool key Up
sleep 0.5
xdotool key Escape
await 10 '[ -z "$(xdotool search --onlyvisible --name "^Browse Tracks$" 2>/dev/null)" ]' || fail "Cancel did not close the browser"
sleep 0.5
case $(xdotool getwindowname "$main") in *" - Millbrook Oval - "*) ;; *) fail "Cancel changed the circuit" ;; esac
fileExit
echo "$name: the browser showed its outline in $road + $start pixels and $colours colours; OK took the oval, Cancel kept it"
