#!/bin/sh
# The Options dialogs end to end in a real X server. A first game only
# starts and exits, so that gameopts.cfg is as the game writes it; a second
# opens Realism, Graphics, Sound and Set Controls from the Options menu and cancels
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
. "$(dirname "$0")/dialogs_e2e_testing.sh"
# A sound device that plays to nowhere: the Sound Mixer opens the sound system.
SDL_AUDIODRIVER=dummy

startGame
fileExit
cp "$home/gameopts.cfg" "$dir/first.cfg"
startGame
for item in "l:Realism Options" "g:Graphics Options" "u:Sound Mixer" "e:Set Controls"; do
  openOption "${item%%:*}" "${item#*:}"
  xdotool key Escape
  closed "${item#*:}"
done
fileExit
# The file without its detail ranks.
options() { head -c 189 "$1"; tail -c +230 "$1"; }
options "$home/gameopts.cfg" >"$dir/after"
options "$dir/first.cfg" >"$dir/before"
cmp -s "$dir/after" "$dir/before" || fail "cancelled dialogs changed gameopts.cfg"
[ "$(head -c 4 "$home/gameopts.cfg" | od -An -tu4 | tr -d ' ')" != 0 ] || fail "Grass Texture was already off"

startGame
openOption g "Graphics Options"
size=$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: //p')
width=${size%x*}
height=${size#*x}
xdotool mousemove --window "$w" $((91 * width / 342)) $((21 * height / 208)) click 1
sleep 0.3
xdotool key Return
closed "Graphics Options"
fileExit
grass=$(head -c 4 "$home/gameopts.cfg" | od -An -tu4 | tr -d ' ')
[ "$grass" = 0 ] || fail "OK with Grass Texture off wrote option 1 = $grass"
echo "options_e2e: Realism, Graphics, Sound and Set Controls cancelled left gameopts.cfg as it was; Grass Texture off wrote option 1 = 0"
