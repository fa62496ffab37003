#!/bin/sh
# The Driver Information dialog end to end in a real X server, before the
# weekend's first session: Options > Driver Info reads the car set itself
# and its preview shows the player's car (many colours where the preview
# stands) turning (two pictures apart differ); Escape closes the dialog.
# With a third argument the dialog's picture is kept there (docs/).
# Without Xvfb, xdotool or imagemagick the test is skipped (77).
set -eu
bin=$1
data=$2
keep=${3:-}
name=driverinfo_e2e
tools="Xvfb xdotool import convert compare"
. "$(dirname "$0")/e2e_testing.sh"
. "$(dirname "$0")/dialogs_e2e_testing.sh"

startGame
openOption d '^Driver Information for: CARS95'
size=$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: //p')
width=${size%x*}
height=${size#*x}
# The middle of the preview, between the lists and the buttons.
shot() {
  import -window "$w" "$dir/dialog.png" 2>/dev/null || fail "no picture of the driver dialog"
  convert "$dir/dialog.png" -crop $((120 * width / 420))x$((70 * height / 218))+$((200 * width / 420))+$((35 * height / 218)) +repage "$dir/$1.png"
}
colours() { convert "$dir/$1.png" -format %k info:; }
await 10 'shot first; [ "$(colours first)" -gt 8 ]' || fail "the preview shows no car"
[ -z "$keep" ] || cp "$dir/dialog.png" "$keep"
await 10 'shot later; [ "$(compare -metric AE "$dir/first.png" "$dir/later.png" null: 2>&1 || true)" != 0 ]' ||
  fail "the car does not turn"
grep -q "^session start" "$dir/trace" && fail "a session started"
xdotool key Escape
closed '^Driver Information for: CARS95'
fileExit
echo "$name: before the first session the preview showed the player's car, turning"
