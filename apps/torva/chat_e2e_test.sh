#!/bin/sh
# The chat window in a real X server: the game sponsors a race through
# Options > Multiplayer Race over a linkrelay cable; on the other side a
# linkrelay login check joins, sends a chat line and waits for one. The
# connection opens the game's Online Chat window, whose transcript shows
# the check's line; a line typed into the window's message and sent with
# Alt+S reaches the check. Window > Hide Chat Window closes it, and Show
# Chat Window opens it again. Without Xvfb or xdotool the test is skipped
# (77).
set -eu
bin=$1
data=$2
name=chat_e2e
tools="Xvfb xdotool"
. "$(dirname "$0")/e2e_testing.sh"
home=$dir/home
. "$(dirname "$0")/dialogs_e2e_testing.sh"

cp -r "$data" "$dir/peer"
relay=
trap '[ -z "$relay" ] || kill $relay 2>/dev/null || true; stop' EXIT
mkfifo "$dir/paths"
"$bin/linkrelay" cable --delay 20 >"$dir/paths" 2>"$dir/relay.err" &
relay=$!
exec 4<"$dir/paths"
read -r _ a <&4 && read -r _ b <&4 || fail "the relay gave no devices"
printf 'COM1 %s\n' "$a" >"$home/ports.cfg"

startGame
"$bin/linkrelay" check "$b" --login join --home "$dir/peer" --timeout 60 --chat "#13, hello from the joiner" \
  >"$dir/peer.out" 2>&1 &
check=$!
openOption m "Multiplayer Race"
xdotool key Return
closed "Multiplayer Race"
await 30 "grep -q '^multiplayer host on LAKEVIEW\$' '$dir/trace'" || { cat "$dir/peer.out" >&2; fail "no connection"; }

# The check's line arrives in the game's transcript (and its chat window).
window "ZOLT Zaruzu Online Chat"
chat=$w
await 20 "grep -q '^transcript: #13, hello from the joiner\$' '$dir/err'" || fail "the joiner's line did not arrive"

# A line typed into the message and sent reaches the other side.
xdotool windowfocus --sync "$chat" 2>/dev/null || true
xdotool type --delay 20 "see you at the line"
xdotool key alt+s
wait "$check" || { cat "$dir/peer.out" >&2; fail "the check got no chat line"; }
grep -q '^transcript: #[0-9]*, see you at the line$' "$dir/peer.out" || { cat "$dir/peer.out" >&2; fail "the game's line did not reach the check"; }
grep -q '^transcript: #[0-9]*, see you at the line$' "$dir/err" || fail "the game's own line is not in its transcript"

# Window > Hide Chat Window closes it; Show Chat Window brings it back (the
# Window menu's second item, its items having no letters).
chatItem() {
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  xdotool key --window "$main" alt+w
  sleep 0.5
  xdotool key Down Return
}
chatItem
closed "ZOLT Zaruzu Online Chat"
chatItem
window "ZOLT Zaruzu Online Chat"
shown "Clipboard" && fail "the Window menu opened the clipboard"
fileExit
