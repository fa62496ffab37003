#!/bin/sh
# The link between two processes, each a link check with its own serial
# port, joined by the relay over pseudo-terminals.
#   cable: a null-modem cable at 28800 bit/s with one byte in 2000 flipped;
#          500 messages each way must arrive intact; each side's throughput
#          is printed.
#   modem: two modems on a line: one side answers, the other dials, both
#          through the game's modem exchange, then the link; then a dial
#          that meets a busy line must fail with "No connection" shown.
# usage: link_test.sh BINDIR cable|modem
set -u
bin=${1:?usage: link_test.sh BINDIR cable|modem}
mode=${2:?usage: link_test.sh BINDIR cable|modem}
work=$(mktemp -d "${TMPDIR:-/tmp}/linkrelay-XXXXXX") || exit 1
relay=
cleanup() {
  [ -n "$relay" ] && kill "$relay" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Starts the relay with the given arguments; sets a and b to its two sides.
start_relay() {
  [ -n "$relay" ] && { kill "$relay"; wait "$relay" 2>/dev/null; exec 3<&-; }
  rm -f "$work/paths"
  mkfifo "$work/paths"
  "$bin/linkrelay" "$@" >"$work/paths" 2>"$work/relay.err" &
  relay=$!
  exec 3<"$work/paths"
  read -r _ a <&3 && read -r _ b <&3 || { echo "the relay gave no devices"; cat "$work/relay.err"; exit 1; }
}

# Runs a check on each side (options after --), prints both, fails unless both pass.
both_sides() {
  opts_a=$1 opts_b=$2
  shift 2
  # shellcheck disable=SC2086
  "$bin/linkrelay" check "$a" $opts_a "$@" >"$work/a.out" 2>&1 &
  pa=$!
  # shellcheck disable=SC2086
  "$bin/linkrelay" check "$b" $opts_b "$@" >"$work/b.out" 2>&1
  sb=$?
  wait $pa; sa=$?
  echo "side A:"; cat "$work/a.out"
  echo "side B:"; cat "$work/b.out"
  [ $sa -eq 0 ] && [ $sb -eq 0 ] || { echo "FAIL: a check failed ($sa, $sb)"; exit 1; }
}

case $mode in
cable)
  start_relay cable --flip 2000 --seed 45
  both_sides "" "" --baud 28800 --messages 500 --seed 7
  # The throughput is checked only against a wide floor (a fifth of the
  # line), so that a loaded machine still passes.
  for side in a b; do
    pct=$(sed -n 's/.* \([0-9]*\)% of the line.*/\1/p' "$work/$side.out")
    [ -n "$pct" ] && [ "$pct" -ge 20 ] || { echo "FAIL: side $side reached ${pct:-no}% of the line"; exit 1; }
  done
  ;;
modem)
  start_relay modem --flip 5000
  both_sides "--answer" "--dial 555-0123" --messages 20 --timeout 120
  start_relay modem --dial-result BUSY
  "$bin/linkrelay" check "$b" --dial 555 --messages 1 --timeout 60 >"$work/busy.out" 2>&1
  status=$?
  cat "$work/busy.out"
  [ $status -eq 1 ] || { echo "FAIL: a busy line gave status $status"; exit 1; }
  grep -q "No connection" "$work/busy.out" || { echo "FAIL: the busy line was not shown"; exit 1; }
  ;;
*)
  echo "usage: link_test.sh BINDIR cable|modem"; exit 2 ;;
esac
echo "PASS"
