#!/bin/sh
# The updater's wizard in a real X server, walked with synthetic input from
# the introduction to "Updated" against a real FTP server.
# usage: wizard_e2e_test.sh BINDIR DATA
set -eu
name=Merkpat.WizardEndToEnd
bin=$1
data=$2/UPDATER
tools="Xvfb xdotool import"
here=$(dirname "$0")
. "$here/../torva/e2e_testing.sh"
server=
trap 'kill $server 2>/dev/null || true; stop' EXIT

export COMSPEC="$bin/patcharc" XDG_CONFIG_HOME="$dir/config" TMPDIR="$dir"
mkdir -p "$XDG_CONFIG_HOME/merkpat"
/usr/bin/python3 "$here/ftpserver.py" "$dir/home/server" update s3cret >"$dir/port" 2>"$dir/ftp.log" &
server=$!
await 10 '[ -s "$dir/port" ]' || fail "the FTP server did not start"
printf '[Server]\nHost=127.0.0.1\nPort=%s\nPassword=s3cret\n' "$(head -1 "$dir/port")" \
    >"$XDG_CONFIG_HOME/merkpat/server.ini"
chmod 600 "$XDG_CONFIG_HOME/merkpat/server.ini"

"$bin/merkpat" --drive C="$dir/home/c" >"$dir/out" 2>"$dir/err" &
game=$!
wizard=$(findWindow '^Tamblin Software Automated') ||
    fail "no wizard"
press() { xdotool windowfocus --sync "$1" 2>/dev/null || true; xdotool key "$2"; }
# Next: the search starts by itself and moves on to the products found.
press "$wizard" alt+n
sleep 3
press "$wizard" alt+n
sleep 1
press "$wizard" alt+s
# The update's information: yes, show it; then go on.
box=$(findWindow '^Get More information') ||
    fail "no question about the information text"
press "$box" alt+y
details=$(findWindow '^Patch Details$') ||
    fail "no information dialog"
press "$details" alt+t
# The product is listed twice (its folder and its key): the second time,
# no to the information. Continue, once the session offers it, applies.
applied() { grep -aq "^PatchVersion=1.0.0.2" "$dir/home/c/CORVAN/TORVA/CORVAN.INF"; }
for _ in $(seq 60); do
    applied && break
    box=$(xdotool search --onlyvisible --name '^Get More information' 2>/dev/null | head -n 1 || true)
    if [ -n "$box" ]; then press "$box" alt+n; else press "$wizard" alt+c; fi
    sleep 1
done
applied || { import -window root "$dir/stuck.png"; fail "the update was not applied"; }
sleep 1
import -window "$wizard" "$bin/../merkpat-wizard.png" 2>/dev/null || fail "no screenshot"
grep -aq "second edition" "$dir/home/c/CORVAN/TORVA/TORVA.DAT" || fail "TORVA.DAT is not the new one"
echo "$name: the wizard updated the product"
