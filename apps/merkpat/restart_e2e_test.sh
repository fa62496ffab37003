#!/bin/sh
# The updater beside a running game, in a real X server: it refuses to work
# while the game is open; the game closes on the updater's request as File >
# Exit would; the restart form applies an update the game left unpacked in
# the temporary folder once the game has closed, and starts it again.
# usage: restart_e2e_test.sh BINDIR DATA
set -eu
name=Merkpat.RestartEndToEnd
bin=$1
data=$2
tools="Xvfb xdotool"
here=$(dirname "$0")
. "$here/../torva/e2e_testing.sh"
updater=
trap 'kill $updater 2>/dev/null || true; stop' EXIT

export COMSPEC="$bin/patcharc" XDG_CONFIG_HOME="$dir/config" TMPDIR="$dir"
product=$dir/home/UPDATER/c/CORVAN/TORVA
level() { grep -a '^PatchVersion=' "$product/CORVAN.INF" | tr -d '\r'; }
before=$(level)

# The game open: after six turns of 3.3 s the updater gives up, changing nothing.
startGame
status=0
timeout 60 "$bin/merkpat" --drive C="$dir/home/UPDATER/c" >"$dir/merkpat.out" 2>"$dir/merkpat.err" || status=$?
[ "$status" = 1 ] || fail "the updater ended with $status beside the game: $(cat "$dir/merkpat.err")"
grep -q "ZOLT Zaruzu is still running." "$dir/merkpat.err" || fail "no message: $(cat "$dir/merkpat.err")"
kill -0 "$game" 2>/dev/null || fail "the game did not stay open"
[ "$(level)" = "$before" ] || fail "the patch level changed to $(level)"

# The close request the restart form sends ends the game as File > Exit does.
kill -USR2 "$game"
skipCredits
await 10 '! kill -0 "$game" 2>/dev/null' || fail "the close request did not end the game"
status=0
wait "$game" || status=$?
game=
[ "$status" = 0 ] || fail "the game ended with status $status on the close request"

# The game unpacks an update, starts the restart form and closes: the form
# waits for it, applies the update and starts the restart command.
temp=$dir/merkpat-$(id -u)
mkdir -p "$temp"
chmod 700 "$temp"
printf 'the new data' >"$temp/TORVA.DAT"
printf '[Files]\r\nFile1=TORVA.DAT *DESTDIR\\\r\n[Info]\r\nPatchVersion=1.0.0.7\r\n' >"$temp/MERKPat.inf"
printf '#!/bin/sh\necho "$@" > "$0.out"\n' >"$product/AGAIN.SH"
chmod 700 "$product/AGAIN.SH"
startGame
"$bin/merkpat" --drive C="$dir/home/UPDATER/c" 'xZOLT Zaruzu/VorWinMain/C:\CORVAN\TORVA\/C:\CORVAN\TORVA\AGAIN.SH -r' \
    >"$dir/restart.out" 2>"$dir/restart.err" &
updater=$!
sleep 1
fileExit
await 60 '! kill -0 "$updater" 2>/dev/null' || fail "the restart form did not end"
status=0
wait "$updater" || status=$?
updater=
[ "$status" = 0 ] || fail "the restart form ended with $status: $(cat "$dir/restart.err")"
[ "$(level)" = "PatchVersion=1.0.0.7" ] || fail "patch level $(level) after the restart form"
[ "$(cat "$product/TORVA.DAT")" = "the new data" ] || fail "TORVA.DAT was not replaced"
await 10 '[ -s "$product/AGAIN.SH.out" ]' || fail "the restart command did not run"
[ "$(cat "$product/AGAIN.SH.out")" = "-r" ] || fail "the restart command got $(cat "$product/AGAIN.SH.out")"
echo "$name: passed"
