#!/bin/sh
# Two link checks through the relay's two modems: one answers, the other
# dials; both run the game's modem exchange and then the link. Then a dial
# that meets a busy line fails with "No connection" shown.
# usage: modem_test.sh BINDIR
set -u
bin=${1:?usage: modem_test.sh BINDIR}
work=$(mktemp -d "${TMPDIR:-/tmp}/linkrelay-XXXXXX") || exit 1
relay=
cleanup() {
  [ -n "$relay" ] && kill "$relay" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/paths"
"$bin/linkrelay" modem --flip 5000 >"$work/paths" 2>"$work/relay.err" &
relay=$!
exec 3<"$work/paths"
read -r _ a <&3 && read -r _ b <&3 || { echo "the relay gave no devices"; exit 1; }
"$bin/linkrelay" check "$a" --answer --messages 20 --timeout 120 >"$work/a.out" 2>&1 &
pa=$!
"$bin/linkrelay" check "$b" --dial 555-0123 --messages 20 --timeout 120 >"$work/b.out" 2>&1
sb=$?
wait $pa; sa=$?
echo "answering side:"; cat "$work/a.out"
echo "dialling side:"; cat "$work/b.out"
[ $sa -eq 0 ] && [ $sb -eq 0 ] || { echo "FAIL: a modem check failed ($sa, $sb)"; exit 1; }
kill "$relay"; wait "$relay" 2>/dev/null
exec 3<&-

rm -f "$work/paths"; mkfifo "$work/paths"
"$bin/linkrelay" modem --dial-result BUSY >"$work/paths" 2>"$work/relay.err" &
relay=$!
exec 3<"$work/paths"
read -r _ a <&3 && read -r _ b <&3 || { echo "the relay gave no devices"; exit 1; }
"$bin/linkrelay" check "$b" --dial 555 --messages 1 --timeout 60 >"$work/busy.out" 2>&1
status=$?
cat "$work/busy.out"
[ $status -eq 1 ] || { echo "FAIL: a busy line gave status $status"; exit 1; }
grep -q "No connection" "$work/busy.out" || { echo "FAIL: the busy line was not shown"; exit 1; }
echo "PASS"
