#!/bin/sh
# The Options dialogs end to end in a real X server. A first game only
# starts and exits, so that gameopts.cfg is as the game writes it; a second
# opens Realism, Graphics and Set Controls from the Options menu and cancels
# each with Escape: after File > Exit gameopts.cfg is byte-identical to what
# the first wrote, but for the automatic-detail ranks (bytes 189-228), which
# the detail control rewrites as it runs. A third game opens Graphics,
# clicks Grass Texture Off (its place from the dialog's size in dialog units,
# 342 x 208) and presses OK: after the exit option 1 (the file's first word)
# is 0. Without Xvfb or xdotool the test is skipped (77).
set -eu
bin=$1
data=$2
name=options_e2e
tools="Xvfb xdotool cmp od"
. "$(dirname "$0")/e2e_testing.sh"
home=$dir/home

start() {
  "$bin/torva" --home "$home" >"$dir/out" 2>"$dir/err" &
  game=$!
  main=$(timeout 20 xdotool search --sync --onlyvisible --name '^ZOLT Zaruzu' | head -n 1) ||
    fail "the main window did not appear"
}
quit() {
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  xdotool key --window "$main" alt+f
  sleep 0.5
  xdotool key x
  await 10 '! kill -0 "$game" 2>/dev/null' || fail "File > Exit did not end the game"
  wait "$game" || fail "the game ended with status $?"
  game=
}
shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
# Options > the item of that mnemonic; waits for the dialog of that title.
open() {
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  xdotool key --window "$main" alt+o
  sleep 0.5
  xdotool key "$1"
  w=$(timeout 10 xdotool search --sync --onlyvisible --name "^$2\$" | head -n 1) || fail "Options $1 opened no $2"
  xdotool windowfocus --sync "$w" 2>/dev/null || true
}
closed() { await 5 "! shown '$1'" || fail "$1 did not close"; }

start
quit
cp "$home/gameopts.cfg" "$dir/first.cfg"
start
for item in "l:Realism Options" "g:Graphics Options" "e:Set Controls"; do
  open "${item%%:*}" "${item#*:}"
  xdotool key Escape
  closed "${item#*:}"
done
quit
# The file without its detail ranks.
options() { head -c 189 "$1"; tail -c +230 "$1"; }
options "$home/gameopts.cfg" >"$dir/after"
options "$dir/first.cfg" >"$dir/before"
cmp -s "$dir/after" "$dir/before" || fail "cancelled dialogs changed gameopts.cfg"
[ "$(head -c 4 "$home/gameopts.cfg" | od -An -tu4 | tr -d ' ')" != 0 ] || fail "Grass Texture was already off"

start
open g "Graphics Options"
size=$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: //p')
width=${size%x*}
height=${size#*x}
xdotool mousemove --window "$w" $((91 * width / 342)) $((21 * height / 208)) click 1
sleep 0.3
xdotool key Return
closed "Graphics Options"
quit
grass=$(head -c 4 "$home/gameopts.cfg" | od -An -tu4 | tr -d ' ')
[ "$grass" = 0 ] || fail "OK with Grass Texture off wrote option 1 = $grass"
echo "options_e2e: Realism, Graphics and Set Controls cancelled left gameopts.cfg as it was; Grass Texture off wrote option 1 = 0"
