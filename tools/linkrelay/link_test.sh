#!/bin/sh
# The link between two processes, each a link check with its own serial
# port, joined by the relay over pseudo-terminals.
#   cable: a null-modem cable at 28800 bit/s with one byte in 2000 flipped;
#          500 messages each way must arrive intact; each side's throughput
#          is printed.
#   modem: two modems on a line: one side answers, the other dials, both
#          through the game's modem exchange, then the link; then a dial
#          that meets a busy line must fail with "No connection" shown.
#   login: two home trees (the second without OVAL) log in to each other
#          over a cable with 200 ms of delay and one byte in 2000 flipped:
#          both greet the other ("Howdy to"), agree that LAKEVIEW is the one
#          circuit they share, and the host chooses it; the same through two modems, one side
#          answering and the other dialling; then two sides that both dial
#          are refused.
# usage: link_test.sh BINDIR cable|modem|login
set -u
bin=${1:?usage: link_test.sh BINDIR cable|modem|login}
mode=${2:?usage: link_test.sh BINDIR cable|modem|login}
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
login)
  circuits=$(cd "$(dirname "$0")/../circuits" && pwd)
  "$bin/mkdata" --circuits "$circuits" --out "$work/h1" >/dev/null 2>&1 || { echo "FAIL: mkdata"; exit 1; }
  cp -r "$work/h1" "$work/h2" && rm -r "$work/h2/TRACKS/OVAL"
  start_relay cable --delay 200 --flip 2000 --seed 3
  both_sides "--login host --home $work/h1" "--login join --home $work/h2" --timeout 60
  for side in a b; do
    grep -q "^transcript: Howdy to " "$work/$side.out" || { echo "FAIL: side $side greeted no one"; exit 1; }
    grep -qx "shared tracks: LAKEVIEW" "$work/$side.out" || { echo "FAIL: side $side shares other tracks"; exit 1; }
    grep -qx "track chosen: LAKEVIEW" "$work/$side.out" || { echo "FAIL: side $side chose no LAKEVIEW"; exit 1; }
  done
  # Through two modems: the host answers, the joiner dials.
  start_relay modem
  both_sides "--answer --login host --home $work/h1" "--dial 555-0123 --login join --home $work/h2" --timeout 120
  grep -q "^transcript: Howdy to " "$work/b.out" || { echo "FAIL: the dialling side greeted no one"; exit 1; }
  start_relay cable
  "$bin/linkrelay" check "$a" --login join --home "$work/h1" --timeout 30 >"$work/a.out" 2>&1 &
  pa=$!
  "$bin/linkrelay" check "$b" --login join --home "$work/h2" --timeout 30 >"$work/b.out" 2>&1
  sb=$?
  wait $pa; sa=$?
  cat "$work/a.out" "$work/b.out"
  [ $sa -eq 1 ] && [ $sb -eq 1 ] || { echo "FAIL: two joiners gave $sa and $sb"; exit 1; }
  for side in a b; do
    grep -q "Both players dialed         Someone needs to answer" "$work/$side.out" ||
      { echo "FAIL: side $side did not say both dialled"; exit 1; }
  done
  ;;
*)
  echo "usage: link_test.sh BINDIR cable|modem|login"; exit 2 ;;
esac
echo "PASS"
