# Sourced by the end-to-end tests of the game's dialogs after e2e_testing.sh,
# with home set to the game's home tree: open an Options item, wait for a
# dialog's window to come or go (startGame and fileExit start and end a game).
shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
# Waits for the window of that title, sets w to it and gives it the keys
# (polled: a search that meets a window going away fails outright).
window() {
  w=$(findWindow "^$1\$") || fail "no $1 window"
  timeout 5 xdotool windowfocus --sync "$w" 2>/dev/null || true
}
closed() { await 5 "! shown '$1'" || fail "$1 did not close"; }
# Options > the item of that mnemonic, which opens the dialog of that title.
openOption() {
  menuCommand o "$1"
  window "$2"
}
