#!/bin/sh
# The Options dialogs end to end in a real X server. A first game only
# starts and exits, so that gameopts.cfg is as the game writes it; a second
# opens Realism, Graphics, Sound, Set Controls and Communication from the Options
# menu and cancels each with Escape: after File > Exit gameopts.cfg is
# byte-identical to what the first wrote, the automatic-detail ranks
# included, and so is lastdial.md1; Graphics' Advanced button opens the
# advanced dialog (its replay scale's green band on the screen), cancelled
# with Escape too; Window > Show Clipboard opens the clipboard viewer. A
# third game opens Graphics,
# clicks Grass Texture Off (its place from the dialog's size in dialog units,
# 342 x 208) and presses OK: after the exit option 1 (the file's first word)
# is 0; before OK, with every row On, the preview rectangle stays the same
# half a second on and changes when Grass Texture goes Off. Without Xvfb or xdotool the test is skipped (77).
set -eu
bin=$1
data=$2
name=options_e2e
tools="Xvfb xdotool cmp od import convert compare"
. "$(dirname "$0")/e2e_testing.sh"
home=$dir/home
. "$(dirname "$0")/dialogs_e2e_testing.sh"
# A sound device that plays to nowhere: the Sound Mixer opens the sound system.
SDL_AUDIODRIVER=dummy

startGame
fileExit
cp "$home/gameopts.cfg" "$dir/first.cfg"
# A default connection no save would write (LF ends, two keys): any write shows.
printf 'CONNECTION 0\nPORT 2\n' >"$home/lastdial.md1"
cp "$home/lastdial.md1" "$dir/lastdial.md1"
startGame
for item in "l:Realism Options" "g:Graphics Options" "u:Sound Mixer" "e:Set Controls" "o:Communication Options"; do
  openOption "${item%%:*}" "${item#*:}"
  xdotool key Escape
  closed "${item#*:}"
done
# Graphics > Advanced: the advanced dialog over it, cancelled too.
openOption g "Graphics Options"
graphics=$w
size=$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: //p')
xdotool mousemove --window "$w" $((247 * ${size%x*} / 342)) $((195 * ${size#*x} / 208)) click 1
window "Advanced Graphics Options"
sleep 0.5
import -window "$w" "$dir/advanced.png" 2>/dev/null || fail "no picture of the advanced dialog"
# The replay slider's scale: its green band (the sizes that leave the
# memory free) is there.
green=$(convert "$dir/advanced.png" -fill black +opaque "rgb(0,176,0)" -fill white -opaque "rgb(0,176,0)" -format "%[fx:mean*w*h]" info:)
[ "${green%.*}" -gt 100 ] || fail "the advanced dialog shows no replay scale ($green green pixels)"
xdotool key Escape
closed "Advanced Graphics Options"
xdotool windowfocus --sync "$graphics" 2>/dev/null || true
xdotool key Escape
closed "Graphics Options"
# Window > Show Clipboard (its first item): the game's clipboard viewer,
# which goes with the game.
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key --window "$main" alt+w
sleep 0.5
xdotool key Return
window "Clipboard"
fileExit
cmp -s "$home/gameopts.cfg" "$dir/first.cfg" || fail "cancelled dialogs changed gameopts.cfg"
cmp -s "$home/lastdial.md1" "$dir/lastdial.md1" || fail "a cancelled Communication Options changed lastdial.md1"
[ "$(head -c 4 "$home/gameopts.cfg" | od -An -tu4 | tr -d ' ')" != 0 ] || fail "Grass Texture was already off"

startGame
openOption g "Graphics Options"
size=$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: //p')
width=${size%x*}
height=${size#*x}
# Every row On (nothing blinks), then the preview is photographed twice.
for row in 0 1 2 3 4 5 6 7 8 9; do
  xdotool mousemove --window "$w" $((119 * width / 342)) $(((21 + 12 * row) * height / 208)) click 1
done
preview() {
  sleep 0.7
  import -window "$w" "$dir/dialog.png" 2>/dev/null || fail "no picture of the graphics dialog"
  convert "$dir/dialog.png" -crop $((164 * width / 342))x$((122 * height / 208))+$((169 * width / 342))+$((11 * height / 208)) +repage "$dir/$1.png"
}
# Two pictures alike, pixel for pixel (the files differ in their time stamps).
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = 0 ]; }
preview on1
preview on2
same "$dir/on1.png" "$dir/on2.png" || fail "the preview changes with no row on Auto"
[ "$(convert "$dir/on1.png" -format %k info:)" -gt 16 ] || fail "the preview shows no scene"
xdotool mousemove --window "$w" $((91 * width / 342)) $((21 * height / 208)) click 1
preview off
! same "$dir/on1.png" "$dir/off.png" || fail "Grass Texture Off did not change the preview"
xdotool key Return
closed "Graphics Options"
fileExit
grass=$(head -c 4 "$home/gameopts.cfg" | od -An -tu4 | tr -d ' ')
[ "$grass" = 0 ] || fail "OK with Grass Texture off wrote option 1 = $grass"
echo "options_e2e: Realism, Graphics (and Advanced), Sound, Set Controls and Communication cancelled left gameopts.cfg as it was; Grass Texture off changed the preview and wrote option 1 = 0; Window > Show Clipboard opened the viewer"
