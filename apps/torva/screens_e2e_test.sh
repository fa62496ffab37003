#!/bin/sh
# The start-up screens end to end in a real X server: torva starts on a copy
# of the generated home tree without its option file (a first start), so the
# title picture shows at once (a picture of the screen in the first second
# holds its gold lettering and differs from the main window's), then the
# intro plays in the race window (two pictures 2 s apart differ) until a key
# ends it; the main window comes up. Help > About opens the about box, its
# Credits button the credits, which scroll (two pictures differ) until
# Escape; File > Exit ends the game with status 0. A second start on the
# same tree, whose options are now saved, plays no intro. SCREENS_SHOTS=DIR
# keeps the pictures. Without Xvfb, xdotool or ImageMagick the test is
# skipped (77).
set -eu
bin=$1
data=$2
name=screens_e2e
tools="Xvfb xdotool import convert compare"
. "$(dirname "$0")/e2e_testing.sh"
rm -f "$dir/home/gameopts.cfg"
keep() { [ -z "${SCREENS_SHOTS:-}" ] || cp "$dir/$1" "$SCREENS_SHOTS/$1"; }
# How much of a picture has the title's gold (0 to 1).
gold() { convert "$1" -fuzz 6% -fill white -opaque "#FBCB30" -fill black +opaque white -format "%[fx:mean]" info:; }
differ() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1)" != 0 ]; }
visible() { xdotool search --onlyvisible --class torva 2>/dev/null | head -n 1; }

"$bin/torva" --home "$dir/home" --trace "$dir/trace" >"$dir/out" 2>"$dir/err" &
game=$!
await 10 '[ -n "$(visible)" ]' || fail "no window appeared"
import -window root "$dir/start.png" 2>/dev/null || fail "no picture of the screen at the start"
keep start.png
awk "BEGIN { exit !($(gold "$dir/start.png") > 0.01) }" || fail "the title picture was not on the screen at the start"

await 20 'grep -q "^intro start" "$dir/trace"' || fail "the intro did not start"
sleep 2
import -window root "$dir/intro1.png" 2>/dev/null || fail "no picture of the intro"
sleep 2
import -window root "$dir/intro2.png" 2>/dev/null || fail "no second picture of the intro"
keep intro1.png
keep intro2.png
! grep -q "^intro over" "$dir/trace" || fail "the intro ended by itself"
differ "$dir/intro1.png" "$dir/intro2.png" || fail "the intro's pictures 2 s apart are the same"
await 10 'xdotool key space; sleep 0.3; grep -q "^intro over" "$dir/trace"' || fail "a key did not end the intro"
main=$(findWindow '^ZOLT Zaruzu - ') ||
  fail "the main window did not appear after the intro"
sleep 0.5
import -window root "$dir/main.png" 2>/dev/null || fail "no picture of the main window"
keep main.png
differ "$dir/start.png" "$dir/main.png" || fail "the start showed the main window, not the title"
awk "BEGIN { exit !($(gold "$dir/main.png") < 0.01) }" || fail "the title picture stayed up over the main window"

# Help > About, then its Credits button.
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key --window "$main" alt+h
sleep 0.3
xdotool key a
about=$(findWindow '^About ZOLT Zaruzu$') ||
  fail "Help > About showed no box"
import -window "$about" "$dir/about.png" 2>/dev/null || fail "no picture of the about box"
keep about.png
xdotool windowfocus --sync "$about" 2>/dev/null || true
xdotool key Tab space
credits=$(findWindow '^ZOLT Zaruzu Credits$') ||
  fail "Credits showed no credits"
sleep 1
import -window "$credits" "$dir/credits1.png" 2>/dev/null || fail "no picture of the credits"
sleep 1
import -window "$credits" "$dir/credits2.png" 2>/dev/null || fail "no second picture of the credits"
keep credits1.png
keep credits2.png
differ "$dir/credits1.png" "$dir/credits2.png" || fail "the credits did not scroll"
xdotool windowfocus --sync "$credits" 2>/dev/null || true
xdotool key Escape
await 10 '! xdotool search --onlyvisible --name "^ZOLT Zaruzu Credits$" >/dev/null 2>&1' || fail "Escape did not end the credits"
xdotool windowfocus --sync "$about" 2>/dev/null || true
xdotool key Escape
await 10 '! xdotool search --onlyvisible --name "^About ZOLT Zaruzu$" >/dev/null 2>&1' || fail "Escape did not close the about box"

fileExit
[ -f "$dir/home/gameopts.cfg" ] || fail "the options were not saved at the end"

# A second start: no intro.
"$bin/torva" --home "$dir/home" --trace "$dir/trace2" >"$dir/out" 2>"$dir/err" &
game=$!
findWindow '^ZOLT Zaruzu - ' >/dev/null || fail "the second start showed no main window"
! grep -q "^intro" "$dir/trace2" || fail "the second start played the intro"
echo "$name: title at the start, the intro moves and a key ends it, About, the credits scroll, File > Exit"
