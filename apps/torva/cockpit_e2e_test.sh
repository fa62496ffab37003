#!/bin/sh
# The cockpit end to end in a real X server: torva starts on a copy of the
# generated home tree under Xvfb, Go starts the practice session, and the race
# window's dashboard is photographed at the standstill and after three seconds
# of throttle (Up): the tachometer and the speed digits must have changed and
# the trace must show the gauges' rpm above 3000. Without Xvfb, xdotool or
# ImageMagick the test is skipped (77).
set -eu
bin=$1
data=$2
for tool in Xvfb xdotool import convert compare; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed (scripts/setup installs xvfb, xdotool and imagemagick)"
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
  echo "cockpit_e2e: $*" >&2
  echo "--- trace" >&2; tail -20 "$dir/trace" >&2 2>/dev/null || true
  echo "--- stderr" >&2; tail -20 "$dir/err" >&2 2>/dev/null || true
  exit 1
}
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
await 10 'xdotool mousemove --window "$main" 82 70 click 1; sleep 0.5; grep -q "^session start phase 0" "$dir/trace"' ||
  fail "Go did not start the practice session"
raceWindow() {
  race=
  for w in $(xdotool search --onlyvisible --class torva 2>/dev/null); do
    [ "$w" = "$main" ] || race=$w
  done
  [ -n "$race" ]
}
await 10 raceWindow || fail "the race window did not appear"
xdotool windowfocus "$race" 2>/dev/null || true
await 5 'grep -q "^gauges rpm" "$dir/trace"' || fail "the race shows no frames"
sleep 0.5

# The tachometer's arc and the big speed digits of the 640x480 dashboard.
shoot() {
  import -window "$race" "$dir/$1.png" || fail "no picture of the race window"
  convert "$dir/$1.png" -crop 180x60+190+330 +repage "$dir/$1-tach.png"
  convert "$dir/$1.png" -crop 70x35+271+403 +repage "$dir/$1-speed.png"
}
shoot still
xdotool keydown Up
sleep 3
shoot moving
xdotool keyup Up
sleep 1.2 # one more line of the trace
for part in tach speed; do
  # compare prints the number of differing pixels on stderr and exits 1 when they differ.
  differing=$(compare -metric AE "$dir/still-$part.png" "$dir/moving-$part.png" null: 2>&1 || true)
  [ "${differing%% *}" != 0 ] || fail "the $part did not change under throttle"
done
rpm=$(grep '^gauges rpm' "$dir/trace" | sed 's/^gauges rpm \([0-9-]*\) .*/\1/' | sort -n | tail -n 1)
[ "$rpm" -gt 3000 ] || fail "the gauges' rpm stayed at $rpm"
echo "cockpit_e2e: the tachometer and the speed digits changed; the gauges reached $rpm rpm"
