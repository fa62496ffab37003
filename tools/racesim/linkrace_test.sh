#!/bin/sh
# Two racesim processes race each other over the relay's cable, each with its
# own home tree: the host runs the field, the joiner follows it.
#   race: a lap of LAKEVIEW over a line with 200 ms of delay and one byte in
#         2000 flipped; both sides greet the other ("Howdy to"), finish, and
#         print the same running order with the same drivers (the joiner's
#         own drivers file differs); each side's player's car has its
#         nose damaged during the race (--damage-at), and the other side's
#         copy of that car shows the damage; both players end on the
#         chequered flag.
#   cut:  the relay goes away during the race; both sides see the link lost
#         ("Lost connection") and end with an error, neither hangs.
# usage: linkrace_test.sh BINDIR race|cut [RELAY OPTIONS]
set -u
bin=${1:?usage: linkrace_test.sh BINDIR race|cut}
mode=${2:?usage: linkrace_test.sh BINDIR race|cut}
shift 2 # the rest: the relay's options
work=$(mktemp -d "${TMPDIR:-/tmp}/linkrace-XXXXXX") || exit 1
relay= host=
cleanup() {
  [ -n "$relay" ] && kill "$relay" 2>/dev/null
  [ -n "$host" ] && kill "$host" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

circuits=$(cd "$(dirname "$0")/../circuits" && pwd)
"$bin/mkdata" --circuits "$circuits" --out "$work/h1" >/dev/null 2>&1 || { echo "FAIL: mkdata"; exit 1; }
cp -r "$work/h1" "$work/h2"
# The joiner's drivers file names another player and another computer
# driver: the host's field (and the joiner's own name) wins on both sides.
sed -i 's/Ansel_Vellacourt Vellacourt/Dara_Quintel Quintel/; s/Casimir_Kestwick Kestwick/Milo_Varga Varga/' \
  "$work"/h2/CARS/*/DRIVERS.TXT

# Starts the relay with the given arguments; sets a and b to its two sides.
mkfifo "$work/paths"
"$bin/linkrelay" cable "$@" >"$work/paths" 2>"$work/relay.err" &
relay=$!
exec 3<"$work/paths"
read -r _ a <&3 && read -r _ b <&3 || { echo "the relay gave no devices"; cat "$work/relay.err"; exit 1; }

race="--track LAKEVIEW --cars 4 --seed 5 --csv"
hostDamage= joinDamage=
case $mode in
race) laps=1 hostDamage="--damage-at 5" joinDamage="--damage-at 8" ;;
cut) laps=3 ;;
*) echo "usage: linkrace_test.sh BINDIR race|cut"; exit 2 ;;
esac
# shellcheck disable=SC2086
timeout 600 "$bin/racesim" --home "$work/h1" --link "$a" --host $race --laps $laps $hostDamage >"$work/a.out" 2>&1 &
host=$!
# shellcheck disable=SC2086
timeout 600 "$bin/racesim" --home "$work/h2" --link "$b" --join $race --laps $laps $joinDamage >"$work/b.out" 2>&1 &
joiner=$!

if [ "$mode" = cut ]; then
  # Into the race (both have exchanged their tracks), then the line goes.
  for _ in $(seq 60); do
    grep -q "Sending track information" "$work/a.out" && grep -q "Sending track information" "$work/b.out" && break
    sleep 1
  done
  sleep 15
  kill "$relay"; wait "$relay" 2>/dev/null; relay=
fi
wait $joiner; sb=$?
wait $host; sa=$?
host=
echo "host ($sa):"; cat "$work/a.out"
echo "joiner ($sb):"; cat "$work/b.out"

for side in a b; do
  grep -q "^transcript: Howdy to " "$work/$side.out" || { echo "FAIL: side $side greeted no one"; exit 1; }
done
if [ "$mode" = cut ]; then
  [ $sa -eq 1 ] && [ $sb -eq 1 ] || { echo "FAIL: a cut line gave $sa and $sb"; exit 1; }
  for side in a b; do
    grep -q "^transcript: Lost connection" "$work/$side.out" || { echo "FAIL: side $side did not lose the link"; exit 1; }
    grep -q "the connection was lost" "$work/$side.out" || { echo "FAIL: side $side did not say so"; exit 1; }
  done
  echo "PASS"
  exit 0
fi
[ $sa -eq 0 ] && [ $sb -eq 0 ] || { echo "FAIL: the race gave $sa and $sb"; exit 1; }
# The running order: the position and car of every row, the same on both sides.
for side in a b; do
  grep "^race," "$work/$side.out" | cut -d, -f2,3,4 >"$work/$side.order"
done
[ "$(wc -l <"$work/a.order")" -eq 4 ] || { echo "FAIL: the host's result has no field of 4"; exit 1; }
cmp -s "$work/a.order" "$work/b.order" || { echo "FAIL: the two sides disagree on the order or the drivers"; exit 1; }
grep -q "Milo Varga" "$work/b.order" && { echo "FAIL: the joiner raced its own drivers file's field"; exit 1; }
# Every car has taken the flag on the host, or is out of the race (a car
# can wreck: the two sides' timing decides where the other player's car is).
taken=$(grep -c '^race,[0-9]*,[0-9]*,[^,]*,1,' "$work/a.out" || true)
out=$(grep '^race,' "$work/a.out" | grep -vc ',running$' || true)
[ $((taken + out)) -eq 4 ] || { echo "FAIL: not every car finished its lap or left the race"; exit 1; }
# Both players end on the chequered flag, the joiner's from the host.
for side in a b; do
  grep -q "^link: own car [0-9]* flag 6 end 3 finished 1$" "$work/$side.out" || { echo "FAIL: side $side saw no chequered flag"; exit 1; }
  # The joiner's circuit, checked by the host, is the host's.
  grep -q "Incompatible track!" "$work/$side.out" && { echo "FAIL: side $side was told the circuits differ"; exit 1; }
done
# Each player's damaged nose (part 6: bits 13..12 of the damage word) on the
# other side's copy of the car.
nose() { sed -n "s/^link: $2 car $3 damage //p" "$work/$1.out"; }
for pair in "a own 1 b peer 1" "b own 2 a peer 2"; do
  # shellcheck disable=SC2086
  set -- $pair
  mine=$(nose "$1" "$2" "$3") theirs=$(nose "$4" "$5" "$6")
  [ -n "$mine" ] && [ -n "$theirs" ] || { echo "FAIL: no damage line for car $3"; exit 1; }
  [ $(( (0x$mine >> 12) & 3 )) -ge 1 ] || { echo "FAIL: car $3's own nose is not damaged ($mine)"; exit 1; }
  [ $(( (0x$theirs >> 12) & 3 )) -ge 1 ] || { echo "FAIL: the other side's car $3 shows no damage ($theirs)"; exit 1; }
done
echo "PASS"
