# Sourced by the game's end-to-end tests, with name (the test's name in its
# messages), tools (the programs it needs) and data (the generated home tree)
# set: skips the test (77) when a tool is missing, makes a work folder that
# goes at exit with the game and the X server, starts a private Xvfb and
# copies the home tree to $dir/home. fail and await are for the test.
for tool in $tools; do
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
  echo "$name: $*" >&2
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

# Passes over practice, qualifying and the warm-up (Next Session three
# times), starts the race with Go (the missing sound device's box answered)
# and leaves it with Escape: the weekend is then in phase 7. The test defines
# go, nextSession and raceWindow (which sets race to the race window).
startAndLeaveTheRace() {
  for step in 1 2 3; do
    nextSession
    sleep 0.7
  done
  go
  await 10 'xdotool search --onlyvisible --name "^Error$" >/dev/null 2>&1' || fail "no box for the missing sound device"
  xdotool key Return
  await 10 'grep -q "^session start phase 6" "$dir/trace"' || fail "Go did not start the race (phase 6)"
  await 10 raceWindow || fail "the race window did not appear"
  xdotool windowfocus "$race" 2>/dev/null || true
  await 10 'xdotool key Escape; sleep 0.5; grep -q "^session end phase 6" "$dir/trace"' || fail "Escape did not leave the race"
  await 10 '! raceWindow' || fail "the race window stayed after the race was left"
}

# The race result that follows the end-of-race scene: result is its window.
awaitRaceResult() {
  await 10 'xdotool search --onlyvisible --name "^Race Results$" >/dev/null 2>&1' || fail "no race result after the race"
  result=$(xdotool search --onlyvisible --name '^Race Results$' | head -n 1)
}
# Its OK (the default button).
closeRaceResult() {
  xdotool windowfocus --sync "$result" key Return 2>/dev/null || xdotool key Return
  await 10 'grep -q "^race result closed$" "$dir/trace"' || fail "OK did not close the race result"
}

# The credits that roll as the game closes, ended with Escape.
skipCredits() {
  credits=$(findWindow '^ZOLT Zaruzu Credits$') || fail "no credits as the game closed"
  xdotool windowfocus --sync "$credits" 2>/dev/null || true
  xdotool key Escape
}

# File > Exit with No to the save offer (a weekend was played): the game
# must end with status 0.
exitSayingNo() {
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  xdotool key --window "$main" alt+f
  sleep 0.5
  xdotool key x
  sleep 1
  xdotool key n
  skipCredits
  await 10 '! kill -0 "$game" 2>/dev/null' || fail "File > Exit did not end the game"
  status=0
  wait "$game" || status=$?
  game=
  [ "$status" = 0 ] || fail "the game ended with status $status"
}

# A display of our own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.err" &
xvfb=$!
await 10 '[ -s "$dir/display" ]' || fail "Xvfb did not start"
DISPLAY=:$(cat "$dir/display")
QT_QPA_PLATFORM=xcb
SDL_AUDIODRIVER=none
TORVA_RUNTIME_DIR=$dir/run
export DISPLAY QT_QPA_PLATFORM SDL_AUDIODRIVER TORVA_RUNTIME_DIR

cp -r "$data" "$dir/home"

# Prints the first visible window whose name matches the pattern, waiting
# up to 20 s; fails when none comes. Polled rather than --sync: a search
# fails outright when a window it walks (the title window) goes away under it.
findWindow() {
  for _ in $(seq 100); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    if [ -n "$found" ]; then echo "$found"; return 0; fi
    sleep 0.2
  done
  return 1
}
# Waits for the game's main window and sets main to it.
mainWindow() { main=$(findWindow '^ZOLT Zaruzu - ') || fail "the main window did not appear"; }
# Starts the game ($game) on the home tree with its trace, and waits for its
# main window; arguments go to the game.
startGame() {
  "$bin/torva" --home "$dir/home" --trace "$dir/trace" "$@" >"$dir/out" 2>"$dir/err" &
  game=$!
  mainWindow
}
# File > Exit of the main window $main: the game ($game) must end with status 0.
fileExit() {
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  xdotool key --window "$main" alt+f
  sleep 0.5
  xdotool key x
  skipCredits
  await 10 '! kill -0 "$game" 2>/dev/null' || fail "File > Exit did not end the game"
  status=0
  wait "$game" || status=$?
  game=
  [ "$status" = 0 ] || fail "the game ended with status $status"
}
