#!/bin/sh
# The game end to end in a real X server: torva starts on a copy of the
# generated home tree under Xvfb, the Go button is clicked, the throttle key
# (Up, the sample controls) is held for three seconds, and the trace must show
# the player's car moving; Escape ends the practice session and the weekend
# moves on to phase 1. With ImageMagick the race window's dashboard is
# photographed at the standstill and under throttle: the tachometer and the
# speed digits must change, and the trace's gauges must pass 3000 rpm.
# Without Xvfb or xdotool the test is skipped (77).
set -eu
bin=$1
data=$2
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed (scripts/setup installs xvfb and xdotool)"
    exit 77
  fi
done

dir=$(mktemp -d)
xvfb=
game=
stop() {
  if [ -n "$game" ]; then kill "$game" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$dir"
}
trap stop EXIT
fail() {
  echo "race_e2e: $*" >&2
  echo "--- trace" >&2; cat "$dir/trace" >&2 2>/dev/null || true
  echo "--- stderr" >&2; tail -20 "$dir/err" >&2 2>/dev/null || true
  exit 1
}
# Polls a condition (a shell command) every 0.1 s for at most $1 seconds.
await() {
  limit=$(($1 * 10))
  shift
  n=0
  while ! eval "$1"; do
    n=$((n + 1))
    [ $n -lt $limit ] || return 1
    sleep 0.1
  done
}

# A display of our own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.err" &
xvfb=$!
await 10 '[ -s "$dir/display" ]' || fail "Xvfb did not start"
DISPLAY=:$(cat "$dir/display")
QT_QPA_PLATFORM=xcb
SDL_AUDIODRIVER=dummy
TORVA_RUNTIME_DIR=$dir/run
export DISPLAY QT_QPA_PLATFORM SDL_AUDIODRIVER TORVA_RUNTIME_DIR

cp -r "$data" "$dir/home"
"$bin/torva" --home "$dir/home" --trace "$dir/trace" >"$dir/out" 2>"$dir/err" &
game=$!
main=$(timeout 20 xdotool search --sync --onlyvisible --name '^ZOLT Zaruzu' | head -n 1) ||
  fail "the main window did not appear"
[ -n "$main" ] || fail "the main window did not appear"

# The Go button: its centre, in the window's client area.
await 10 'xdotool mousemove --window "$main" 82 70 click 1; sleep 0.5; grep -q "^session start phase 0" "$dir/trace"' ||
  fail "Go did not start the practice session"
# The race window: the game's other window on the screen.
raceWindow() {
  race=
  for w in $(xdotool search --onlyvisible --class torva 2>/dev/null); do
    [ "$w" = "$main" ] || race=$w
  done
  [ -n "$race" ]
}
await 10 raceWindow || fail "the race window did not appear"
xdotool windowfocus "$race" 2>/dev/null || true
await 5 'grep -q "^player distance" "$dir/trace"' || fail "the race shows no frames"

# The tachometer's arc and the big speed digits of the 640x480 dashboard.
pictures=1
for tool in import convert compare; do command -v "$tool" >/dev/null 2>&1 || pictures=; done
shoot() {
  import -window "$race" "$dir/$1.png" || fail "no picture of the race window"
  convert "$dir/$1.png" -crop 180x60+190+330 +repage "$dir/$1-tach.png"
  convert "$dir/$1.png" -crop 70x35+271+403 +repage "$dir/$1-speed.png"
}
[ -z "$pictures" ] || shoot still
xdotool keydown Up
sleep 3
[ -z "$pictures" ] || shoot moving
xdotool keyup Up
sleep 1.2 # one more line of the trace
if [ -n "$pictures" ]; then
  for part in tach speed; do
    # compare prints the number of differing pixels and exits 1 when they differ.
    differing=$(compare -metric AE "$dir/still-$part.png" "$dir/moving-$part.png" null: 2>&1 || true)
    [ "${differing%% *}" != 0 ] || fail "the dashboard's $part did not change under throttle"
  done
fi
rpm=$(grep '^gauges rpm' "$dir/trace" | sed 's/^gauges rpm \([0-9-]*\) .*/\1/' | sort -n | tail -n 1)
[ "${rpm:-0}" -gt 3000 ] || fail "the gauges' rpm stayed at ${rpm:-none}"
travelled=$(grep '^player distance' "$dir/trace" | tail -n 1 | sed 's/.* travelled //')
# Three seconds of throttle from the pit stall: well over 20 feet (6000 units each).
[ "$travelled" -gt 120000 ] || fail "the player's car did not move (travelled $travelled)"

await 10 'xdotool keydown Escape; sleep 0.2; xdotool keyup Escape; sleep 0.3; grep -q "^session end phase 0" "$dir/trace"' ||
  fail "Escape did not end the session"
await 5 'grep -q "^phase 1$" "$dir/trace"' || fail "the weekend did not move on to phase 1"
kill -0 "$game" || fail "the game ended with the session"
echo "race_e2e: the car went $travelled track units, the gauges reached $rpm rpm; the weekend is in phase 1"
