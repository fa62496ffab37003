#!/bin/sh
# The launcher in a real X server, clicked with synthetic input: UPDATE
# starts the configured updater (a stand-in that records its arguments) with
# the launcher's drives and hides the window until it ends; README refuses a
# read-me named "..\x.exe" and opens a plain one through the desktop (a
# stand-in xdg-open that records what it was given); UNINSTALL removes the
# product's shortcut and folder and says so.
# usage: launcher_e2e_test.sh BINDIR DATA
set -eu
name=Tessel32.EndToEnd
bin=$1
data=$2/UPDATER
tools="Xvfb xdotool"
here=$(dirname "$0")
. "$here/../torva/e2e_testing.sh"

export XDG_CONFIG_HOME="$dir/config" PATH="$dir/path:$PATH"
mkdir -p "$XDG_CONFIG_HOME/tessel32" "$dir/path"
cat >"$dir/merkpat" <<SH
#!/bin/sh
echo "\$@" >"$dir/updater.args"
while [ ! -e "$dir/updater.done" ]; do sleep 0.1; done
SH
cat >"$dir/path/xdg-open" <<SH
#!/bin/sh
echo "\$@" >>"$dir/opened"
SH
chmod +x "$dir/merkpat" "$dir/path/xdg-open"
printf '[Launcher]\nUpdater=%s\n' "$dir/merkpat" >"$XDG_CONFIG_HOME/tessel32/tessel32.ini"
product=$dir/home/c/CORVAN/TORVA
printf '[Ident]\r\nReadme=..\\x.exe\r\n' >"$product/CORVAN.INF"
echo "a program" >"$dir/home/c/CORVAN/x.exe"

"$bin/tessel32" --drive C="$dir/home/c" >"$dir/out" 2>"$dir/err" &
game=$!
window=$(findWindow '^The Corvan Utilities$') ||
    fail "no launcher window"
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
visible() { xdotool search --onlyvisible --name '^The Corvan Utilities$' >/dev/null 2>&1; }

# UPDATE: the button at (20, 90), 150 by 40.
click 95 110
await 10 '[ -s "$dir/updater.args" ]' || fail "the updater was not started"
[ "$(cat "$dir/updater.args")" = "--drive C=$dir/home/c" ] || fail "updater arguments: $(cat "$dir/updater.args")"
await 10 '! visible' || fail "the window stays while the updater runs"
touch "$dir/updater.done"
await 10 visible || fail "the window did not come back"

# README (at 310, 150): choose the first product with Down and Enter.
readme() {
    click 385 170
    chooser=$(findWindow '^Installed Corvan Products$') ||
        fail "no product chooser"
    xdotool windowfocus --sync "$chooser" 2>/dev/null || true
    xdotool key Down Return
    await 10 '! xdotool search --onlyvisible --name "^Installed Corvan Products$" >/dev/null 2>&1' ||
        fail "the chooser stays"
}
readme
sleep 1
[ ! -e "$dir/opened" ] || fail "a read-me outside the product folder was opened: $(cat "$dir/opened")"
printf '[Ident]\r\nReadme=notes.txt\r\n' >"$product/CORVAN.INF"
echo "read me" >"$product/notes.txt"
readme
await 10 '[ -s "$dir/opened" ]' || fail "the read-me was not opened"
grep -q "^file://$product/notes.txt$" "$dir/opened" || fail "opened: $(cat "$dir/opened")"

# UNINSTALL (at 20, 150): the script's shortcut and the product folder go,
# and nothing else of the tree (another program's shortcut in the group stays).
programs="$dir/home/c/WINDOWS/Start Menu/Programs/Corvan"
mkdir -p "$programs"
echo "a shortcut" >"$programs/Torva.lnk"
echo "another program's shortcut" >"$programs/Other.lnk"
printf '[Ident]\r\nReadme=notes.txt\r\n[Install]\r\nADDPROGMANGROUP CORVAN\r\nADDPROGMANITEM /D *CORVANDIR\\TORVA.EXE, TORVA\r\n' \
    >"$product/CORVAN.INF"
printf '[Strings]\r\nTORVA=Torva\r\n' >>"$product/LANGUAGE.INF"
tree() { (cd "$dir/home/c" && find . | LC_ALL=C sort); }
tree | grep -v "^\./CORVAN/TORVA" | grep -v "/Corvan/Torva.lnk$" >"$dir/kept"
click 95 170
chooser=$(findWindow '^Installed Corvan Products$') ||
    fail "no product chooser for UNINSTALL"
xdotool windowfocus --sync "$chooser" 2>/dev/null || true
xdotool key Down Return
await 20 '[ ! -e "$product" ]' || fail "the product folder is still there"
await 10 'grep -q "Torva has been removed from your system." "$dir/err" || xdotool search --onlyvisible --name "^ $" >/dev/null 2>&1' ||
    fail "no message after the removal"
tree | grep -v "^\./WINDOWS/WININIT.INI$" >"$dir/after"
cmp -s "$dir/kept" "$dir/after" || fail "the tree changed beyond the product: $(diff "$dir/kept" "$dir/after")"
echo "$name: the updater started, the read-me refused, then opened, and the product removed"
