#!/bin/sh
# Two link checks, each its own process with its own serial port, joined by
# the relay's cable at 28800 bit/s with one byte in 2000 flipped: every
# message must arrive intact both ways. Prints each side's throughput.
# usage: twoprocess_test.sh BINDIR
set -u
bin=${1:?usage: twoprocess_test.sh BINDIR}
work=$(mktemp -d "${TMPDIR:-/tmp}/linkrelay-XXXXXX") || exit 1
relay=
cleanup() {
  [ -n "$relay" ] && kill "$relay" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/paths"
"$bin/linkrelay" cable --flip 2000 --seed 45 >"$work/paths" 2>"$work/relay.err" &
relay=$!
exec 3<"$work/paths"
read -r _ a <&3 && read -r _ b <&3 || { echo "the relay gave no devices"; cat "$work/relay.err"; exit 1; }

"$bin/linkrelay" check "$a" --baud 28800 --messages 500 --seed 7 >"$work/a.out" 2>&1 &
pa=$!
"$bin/linkrelay" check "$b" --baud 28800 --messages 500 --seed 7 >"$work/b.out" 2>&1 &
pb=$!
wait $pa; sa=$?
wait $pb; sb=$?
echo "side A:"; cat "$work/a.out"
echo "side B:"; cat "$work/b.out"
[ $sa -eq 0 ] && [ $sb -eq 0 ] || { echo "FAIL: a check failed ($sa, $sb)"; exit 1; }

# The throughput is printed above; it is checked only against a wide floor
# (a fifth of the line) so that a loaded machine still passes.
for side in a b; do
  pct=$(sed -n 's/.* \([0-9]*\)% of the line.*/\1/p' "$work/$side.out")
  [ -n "$pct" ] && [ "$pct" -ge 20 ] || { echo "FAIL: side $side reached ${pct:-no}% of the line"; exit 1; }
done
echo "PASS"
