#!/bin/sh
# The help in a real X server: the game's Help > Contents shows the help
# window, titled from TORVA.HLP, with the contents drawn in it (the
# screenshot has the window's text in it); Shift+F1 and then Race > Go!
# opens that command's topic instead of starting the session; then F1 in the paint
# program shows its own help window. Without Xvfb, xdotool or imagemagick
# the test is skipped (77).
# usage: help_e2e_test.sh BINDIR DATA
set -eu
bin=$1
data=$2
name=Torva.HelpEndToEnd
tools="Xvfb xdotool import convert"
. "$(dirname "$0")/e2e_testing.sh"

# The window of that title ($1) has text in it: its screenshot ($2) has
# more than a few colours (a blank window has one or two).
drawn() {
  import -window "$1" "$2" 2>/dev/null || fail "no screenshot of $(xdotool getwindowname "$1")"
  colours=$(convert "$2" -format %k info:)
  [ "$colours" -gt 8 ] || fail "$(xdotool getwindowname "$1") shows nothing ($colours colours)"
  size=$(convert "$2" -format '%wx%h' info:)
}

startGame
menuCommand h c
help=$(findWindow '^ZOLT Zaruzu Help$') || fail "Help > Contents showed no help window"
drawn "$help" "$dir/contents.png"
echo "$name: Help > Contents shows \"$(xdotool getwindowname "$help")\", $size, $colours colours"
# Shift+F1, then Race > Go!: its topic, and no session starts.
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key --window "$main" shift+F1
openMenu r
xdotool key Return
await 5 'grep -q "^help topic 110$" "$dir/trace"' || fail "Shift+F1 and Race > Go! did not ask for Go!'s topic"
sleep 1
drawn "$help" "$dir/go.png"
cmp -s "$dir/contents.png" "$dir/go.png" && fail "Go!'s topic did not show in the help window"
grep -q "^session start" "$dir/trace" && fail "Go! ran in help mode"
fileExit
xdotool search --onlyvisible --name '^ZOLT Zaruzu Help$' >/dev/null 2>&1 && fail "the help window stayed after the game"

"$bin/pintora" --home "$dir/home" >"$dir/out" 2>"$dir/err" &
game=$!
paint=$(findWindow '^ZOLT Zaruzu Pintora') || fail "the paint program did not appear"
xdotool windowfocus --sync "$paint" 2>/dev/null || true
xdotool key --window "$paint" F1
help=$(findWindow '^ZOLT Zaruzu Pintora Help$') || fail "F1 in the paint program showed no help window"
drawn "$help" "$dir/paint.png"
echo "$name: F1 in the paint program shows \"$(xdotool getwindowname "$help")\", $size, $colours colours"
