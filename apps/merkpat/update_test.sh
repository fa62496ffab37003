#!/bin/sh
# The updater against a real FTP server, as a user runs it.
# usage: update_test.sh BINDIR DATA
set -eu
bin=$1
sample=$2/UPDATER
work=$(mktemp -d)
server_pid=
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
here=$(dirname "$0")
export COMSPEC="$bin/patcharc" XDG_CONFIG_HOME="$work/config" TMPDIR="$work"
# Games the other tests run are not this updater's concern.
export TORVA_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_CONFIG_HOME/merkpat"

# serve ARGS...: the sample's server tree on a free port, then the settings.
serve() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
    : >"$work/port"
    /usr/bin/python3 "$here/ftpserver.py" "$work/server" update s3cret "$@" >"$work/port" 2>"$work/ftp.log" &
    server_pid=$!
    for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
    port=$(head -1 "$work/port")
    [ -n "$port" ] || fail "the FTP server did not start"
    printf '[Server]\nHost=127.0.0.1\nPort=%s\nUser=update\nPassword=%s\n' "$port" "${password:-s3cret}" \
        >"$XDG_CONFIG_HOME/merkpat/server.ini"
    chmod 600 "$XDG_CONFIG_HOME/merkpat/server.ini"
}
# fresh: the installed product as the sample has it.
fresh() {
    rm -rf "$work/c" "$work/server"
    cp -r "$sample/c" "$work/c"
    cp -r "$sample/server" "$work/server"
}
update() { "$bin/merkpat" --drive C="$work/c" '/i:C:\CORVAN\TORVA\' -quiet >"$work/out" 2>"$work/err"; }
level() { grep -a '^PatchVersion=' "$work/c/CORVAN/TORVA/CORVAN.INF" | tr -d '\r'; }
# The product folder but for the date of the last check.
snapshot() { (cd "$work/c/CORVAN/TORVA" && find . -type f | sort | while read -r f; do
    printf '%s ' "$f"; grep -av '^PatchDate=' "$f" | cksum; done; find . -type d | sort); }

# The update found, downloaded and applied; a second run finds nothing.
fresh
serve
update || fail "the update gave $?: $(cat "$work/out" "$work/err")"
[ "$(level)" = "PatchVersion=1.0.0.2" ] || fail "patch level $(level)"
grep -aq "^PatchDate=$(date +%m/%d/%y)" "$work/c/CORVAN/TORVA/CORVAN.INF" || fail "no PatchDate"
cmp -s "$work/c/CORVAN/TORVA/TORVA.DAT" "$sample/c/CORVAN/TORVA/TORVA.DAT" && fail "TORVA.DAT was not replaced"
grep -aq "second edition" "$work/c/CORVAN/TORVA/TORVA.DAT" || fail "TORVA.DAT is not the new one"
[ -f "$work/c/CORVAN/TORVA/DOCS/NEWS.TXT" ] || fail "DOCS\\NEWS.TXT is missing"
grep -q "Torva: Updated" "$work/out" || fail "no Updated: $(cat "$work/out")"
grep -q "brings the second edition" "$work/out" || fail "the information text was not shown"
update || fail "the second run gave $?"
grep -q "There are no updates to download at this time." "$work/out" || fail "second run: $(cat "$work/out")"
[ "$(level)" = "PatchVersion=1.0.0.2" ] || fail "second run changed the level"

# Failures: each reported, the product folder as it was, no patch level.
check_failure() { # WHAT EXPECTED-TEXT
    update && fail "$1: the run succeeded"
    grep -q "$2" "$work/out" "$work/err" || fail "$1: no \"$2\": $(cat "$work/out" "$work/err")"
    [ "$(snapshot)" = "$before" ] || fail "$1: the product folder changed"
    [ "$(level)" = "PatchVersion=0.0.0.0" ] || fail "$1: patch level $(level)"
}
fresh
before=$(snapshot)
serve --cut-after 1000
check_failure "a transfer cut midway" "Torva: Failed"
password=wrong serve
check_failure "a wrong password" "Your connection to the Internet is invalid."
password=
serve --refuse-exe
check_failure "a missing archive" "Torva: Failed"
mv "$work/server/private/update/TORVA/1001A001.EXE" "$work/server/private/update/TORVA/1001&rd&.EXE"
rm "$work/server/private/update/TORVA/1001A001.TXT"
serve
update || fail "a hostile name: the run gave $?"
grep -q "Torva: No updates" "$work/out" || fail "a hostile name was taken: $(cat "$work/out")"
[ "$(snapshot)" = "$before" ] || fail "a hostile name: the product folder changed"
[ "$(level)" = "PatchVersion=0.0.0.0" ] || fail "a hostile name: patch level $(level)"

# The password never reaches the debug log.
fresh
: >"$work/c/MERKPatch.log"
serve
update || fail "the logged run gave $?"
grep -q "MERK Patch log:" "$work/c/MERKPatch.log" || fail "no debug log"
grep -q "s3cret" "$work/c/MERKPatch.log" && fail "the password is in the debug log"
echo "merkpat: updated, then nothing more; four failures left the product as it was"
