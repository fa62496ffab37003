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
  if [ -n "$xvfb" ] && ! kill -0 "$xvfb" 2>/dev/null; then
    echo "--- the X server has ended" >&2; tail -20 "$dir/xvfb.err" >&2 2>/dev/null || true
  fi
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
# times, each awaited in the main window's title), starts the race with Go
# (the missing sound device's box answered) and leaves it with Escape: the
# weekend is then in phase 7.
startAndLeaveTheRace() {
  for session in "Qualify Session" "Warmup Session" "Race"; do
    nextSession
    await 10 'xdotool getwindowname "$main" | grep -q -- "- Entering $session"' ||
      fail "Next Session did not move on to $session: $(xdotool getwindowname "$main")"
  done
  go
  answerSoundBox
  await 10 'grep -q "^session start phase 6" "$dir/trace"' || fail "Go did not start the race (phase 6)"
  await 10 raceWindow || fail "the race window did not appear"
  xdotool windowfocus "$race" 2>/dev/null || true
  await 10 'xdotool key Escape; sleep 0.5; grep -q "^session end phase 6" "$dir/trace"' || fail "Escape did not leave the race"
  await 10 '! raceWindow' || fail "the race window stayed after the race was left"
}

# The box of the missing sound device that Go shows, answered with Return
# once it has the keys.
answerSoundBox() {
  box=$(findWindow '^Error$') || fail "no box for the missing sound device"
  xdotool windowfocus --sync "$box" key Return 2>/dev/null || xdotool key Return
}
# A menu's popup shows: a window of the game without a title of its own
# (it reads as the program's name).
menuShown() {
  for w in $(xdotool search --onlyvisible --class torva 2>/dev/null); do
    [ "$w" != "$main" ] && [ "$(xdotool getwindowname "$w" 2>/dev/null)" = torva ] && return 0
  done
  return 1
}
# Opens the popup of the main window's menu of that Alt letter ($1) and waits
# for it, so that an item's letter reaches it.
openMenu() {
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  xdotool key --window "$main" "alt+$1"
  await 5 menuShown || fail "Alt+$1 opened no menu"
}

# The main window's buttons, clicked at their centres in its client area.
go() { xdotool mousemove --window "$main" 82 70 click 1; }
nextSession() { xdotool mousemove --window "$main" 82 213 click 1; }
standingsButton() { xdotool mousemove --window "$main" 82 353 click 1; }
# The race window (sets race), neither the main window nor a box, the
# standings or the results; false when none shows.
raceWindow() {
  race=
  for w in $(xdotool search --onlyvisible --class torva 2>/dev/null); do
    [ "$w" = "$main" ] || case $(xdotool getwindowname "$w") in *Errors* | *Standings* | *Results* | *Online\ Chat*) ;; *) race=$w ;; esac
  done
  [ -n "$race" ]
}
# The race standings window over the main window, if one shows.
standingsWindow() { xdotool search --onlyvisible --name 'Race Standings at' 2>/dev/null | head -n 1; }
# Accelerate Time in the race standings window $standings, answered Yes: the
# race runs on without the player until it ends within a minute (took is its
# seconds), the window closes itself, and the end-of-race scene of the
# retired player (the tow truck) plays until a key ends it.
accelerateTime() {
  # Below the list; the client area starts below the menu bar.
  height=$(xdotool getwindowgeometry "$standings" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
  menu=$((height - 439))
  xdotool mousemove --window "$standings" 243 $((418 + menu)) click 1
  await 10 'xdotool search --onlyvisible --name "^Accelerate Time$" >/dev/null 2>&1' || fail "no question before accelerating"
  box=$(xdotool search --onlyvisible --name "^Accelerate Time$" | head -n 1)
  xdotool windowfocus --sync "$box" key Return 2>/dev/null || xdotool key Return
  await 5 'grep -q "^time accelerated$" "$dir/trace"' || fail "Yes did not accelerate time"
  start=$(date +%s)
  await 60 'grep -q "^standings window closed$" "$dir/trace"' || fail "the accelerated race did not end within a minute"
  took=$(($(date +%s) - start))
  await 10 '[ -z "$(standingsWindow)" ]' || fail "the standings window stayed after the race"
  await 30 'grep -q "^end-of-race scene 0$" "$dir/trace"' || fail "no end of the race after the accelerated race"
  await 10 raceWindow || fail "the scene has no window"
  xdotool windowfocus "$race" 2>/dev/null || true
  await 10 'xdotool key space; sleep 1; grep -q "^end-of-race scene over" "$dir/trace"' || fail "a key did not end the scene"
  await 10 '! raceWindow' || fail "the scene's window stayed"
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
  openMenu f
  xdotool key x
  offer=$(findWindow '^Save Game$') || fail "File > Exit offered no save"
  xdotool windowfocus --sync "$offer" key n 2>/dev/null || xdotool key n
  skipCredits
  await 10 '! kill -0 "$game" 2>/dev/null' || fail "File > Exit did not end the game"
  status=0
  wait "$game" || status=$?
  game=
  [ "$status" = 0 ] || fail "the game ended with status $status"
}

# Starts an X server of our own and waits until it takes connections: sets
# the variable named $1 to its process and xdisplay to its display (:N); its
# files in $dir are named after $1. Xvfb picks a free number and writes it
# to fd 3 (the number's lock file makes the choice safe against servers
# starting at the same time). -noreset: by default a server resets whenever
# its last client leaves - after the wait below, or between two programs a
# test starts one after the other - and drops a client that connects
# meanwhile (the program then "could not connect to display").
startXvfb() {
  xfiles=$dir/$1
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$xfiles.display" 2>"$xfiles.err" &
  eval "$1=\$!"
  await 10 '[ -s "$xfiles.display" ]' || fail "Xvfb did not start"
  xdisplay=:$(cat "$xfiles.display")
  await 10 'DISPLAY=$xdisplay xdotool getdisplaygeometry >/dev/null 2>&1' ||
    fail "the X server on $xdisplay takes no connections"
}
startXvfb xvfb
DISPLAY=$xdisplay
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
# Picks a menu command of the main window $main: the popup by its Alt
# letter ($1), then the item by its own letter ($2).
menuCommand() {
  openMenu "$1"
  xdotool key "$2"
}
# File > Exit of the main window $main: the game ($game) must end with status 0.
fileExit() {
  menuCommand f x
  skipCredits
  await 10 '! kill -0 "$game" 2>/dev/null' || fail "File > Exit did not end the game"
  status=0
  wait "$game" || status=$?
  game=
  [ "$status" = 0 ] || fail "the game ended with status $status"
}
