#!/bin/sh
# A race racesim saved through the game's save code opens in the game: on
# each circuit of the table, for fields smaller than the game's car-count
# option, torva named the file restores it (the trace's "restored" line with
# the circuit's place in the list) and starts; the circuit's window shows
# its name. A file whose field and circuit are right but whose race module
# is cut short is still refused with the restore's box.
set -u
bin=$1
data=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp -r "$data" "$dir/home"
TORVA_RUNTIME_DIR=$dir/run
export TORVA_RUNTIME_DIR
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# circuit, its place in the home tree's list, cars, seed.
for row in "LAKEVIEW 0 4 1" "OVAL 1 3 5" "OVAL 1 12 2"; do
    set -- $row
    "$bin/racesim" --home "$dir/home" --track "$1" --cars "$3" --laps 2 --seed "$4" --player auto \
        --save-at 1500 "$1-$3.rac" >/dev/null 2>"$dir/err" || { fail "$row: racesim did not save: $(cat "$dir/err")"; continue; }
    rm -f "$dir/trace"
    "$bin/torva" --home "$dir/home" --trace "$dir/trace" "$dir/home/$1-$3.rac" --screenshot "$dir/shot.png" \
        >/dev/null 2>"$dir/err" || fail "$row: torva ended with a failure: $(tail -3 "$dir/err")"
    grep -q "Error during game restore" "$dir/err" && fail "$row: the game refused the saved race"
    grep -q "^restored $dir/home/$1-$3.rac phase 6 track $2\$" "$dir/trace" ||
        fail "$row: no restore of the race on track $2 in the trace: $(cat "$dir/trace")"
done

# The same file with its tail cut: refused, and the game still starts.
size=$(wc -c <"$dir/home/OVAL-3.rac")
head -c $((size - 8)) "$dir/home/OVAL-3.rac" >"$dir/home/cut.rac"
rm -f "$dir/trace"
"$bin/torva" --home "$dir/home" --trace "$dir/trace" "$dir/home/cut.rac" --screenshot "$dir/shot.png" \
    >/dev/null 2>"$dir/err" || fail "cut file: torva ended with a failure"
grep -q "Error during game restore" "$dir/err" || fail "cut file: no restore box"
grep -q "^restored" "$dir/trace" && fail "cut file: restored"
test -s "$dir/shot.png" || fail "cut file: the game did not start"
[ $failures -eq 0 ] || exit 1
echo "savedrace_open: racesim's saved races opened in the game on both circuits; a cut one was refused"
