#!/bin/sh
# The game end to end in a real X server: torva starts on a copy of the
# generated home tree under Xvfb, the Go button is clicked, the throttle key
# (Up, the sample controls) is held for three seconds, and the trace must show
# the player's car moving; Escape ends the practice session and the weekend
# moves on to phase 1; the Replay button then opens the replay window, which
# plays the session. Without Xvfb or xdotool the test is skipped (77).
set -eu
bin=$1
data=$2
for tool in Xvfb xdotool import; do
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

xdotool keydown Up
sleep 3
xdotool keyup Up
sleep 1.2 # one more line of the trace
travelled=$(grep '^player distance' "$dir/trace" | tail -n 1 | sed 's/.* travelled //')
# Three seconds of throttle from the pit stall: well over 20 feet (6000 units each).
[ "$travelled" -gt 120000 ] || fail "the player's car did not move (travelled $travelled)"

await 10 'xdotool keydown Escape; sleep 0.2; xdotool keyup Escape; sleep 0.3; grep -q "^session end phase 0" "$dir/trace"' ||
  fail "Escape did not end the session"
await 5 'grep -q "^phase 1$" "$dir/trace"' || fail "the weekend did not move on to phase 1"
kill -0 "$game" || fail "the game ended with the session"

# The Replay button, below Go: the replay window of the practice session,
# playing once Play is clicked, shows a different picture a second later.
await 10 'xdotool mousemove --window "$main" 82 283 click 1; sleep 0.5; xdotool search --onlyvisible --name "^Replay$" >/dev/null' ||
  fail "the Replay button opened no replay window"
replay=$(xdotool search --onlyvisible --name '^Replay$' | head -n 1)
xdotool mousemove --window "$replay" 48 380 click 1
sleep 1
import -window "$replay" "$dir/replay1.png"
sleep 1
import -window "$replay" "$dir/replay2.png"
! cmp -s "$dir/replay1.png" "$dir/replay2.png" || fail "the replay window shows the same picture a second later"
echo "race_e2e: the car went $travelled track units; the weekend is in phase 1; the replay plays"
