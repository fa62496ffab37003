#!/bin/sh
# A 33-car race saved on tick 9000 and restored by a fresh racesim runs to
# the same results as the run that saved it, on both circuits and for two
# seeds. A saved race with a byte appended, or cut short, is refused by
# --load with the restore's box and status 1. Saving over a longer file, and
# a save that fails on a full disc, both leave a file that loads.
set -u
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
circuits=$(cd "$(dirname "$0")/../circuits" && pwd)
"$bin/mkdata" --circuits "$circuits" --out "$work/home" >/dev/null 2>&1 || { echo "mkdata failed"; exit 1; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for race in "OVAL 12" "LAKEVIEW 6"; do
    set -- $race
    for seed in 1 7; do
        args="--home $work/home --track $1 --cars 33 --laps $2 --seed $seed --csv"
        "$bin/racesim" $args --save-at 9000 race.rac >"$work/saved.csv" 2>"$work/err" || fail "$1 seed $seed: --save-at: $(cat "$work/err")"
        "$bin/racesim" $args --load race.rac >"$work/loaded.csv" 2>"$work/err" || fail "$1 seed $seed: --load: $(cat "$work/err")"
        [ "$(grep -c "^race," "$work/loaded.csv")" -eq 33 ] || fail "$1 seed $seed: not 33 cars in the results"
        cmp -s "$work/saved.csv" "$work/loaded.csv" || fail "$1 seed $seed: the restored race ends otherwise"
    done
done

# OVAL, seed 7 restores, and it is refused damaged.
oval="--home $work/home --track OVAL --cars 33 --laps 12 --seed 7 --csv"
"$bin/racesim" $oval --save-at 9000 race.rac >/dev/null 2>&1 || fail "OVAL seed 7: --save-at"
cp "$work/home/race.rac" "$work/good.rac"
size=$(wc -c <"$work/good.rac")
printf 'x' >>"$work/home/race.rac"
head -c $((size - 1)) "$work/good.rac" >"$work/home/cut.rac"
for name in race.rac cut.rac; do
    "$bin/racesim" $oval --load $name >"$work/out" 2>"$work/err"
    status=$?
    [ $status -eq 1 ] || fail "$name: status $status, not 1"
    grep -q "Error during game restore." "$work/err" || fail "$name: no restore box: $(cat "$work/err")"
    [ -s "$work/out" ] && fail "$name: results printed"
done
"$bin/racesim" --home "$work/home" --track OVAL --cars 8 --laps 12 --load race.rac >/dev/null 2>&1 &&
    fail "a race of 33 cars restored into a field of 8"

# Saving over the longer file: the saved race ends where its modules do.
"$bin/racesim" $oval --save-at 9000 race.rac >"$work/saved.csv" 2>"$work/err" || fail "saving over a longer file: $(cat "$work/err")"
[ "$(wc -c <"$work/home/race.rac")" -eq "$size" ] || fail "the file saved over a longer one keeps its tail"
"$bin/racesim" $oval --load race.rac >"$work/loaded.csv" 2>&1 || fail "the file saved over a longer one does not load"

# A save that meets a full disc (a file-size limit, its signal ignored)
# fails, and the file saved before still loads.
cp "$work/home/race.rac" "$work/before.rac"
(trap '' XFSZ; ulimit -f 8; "$bin/racesim" $oval --save-at 600 race.rac >/dev/null 2>"$work/err")
status=$?
[ $status -eq 1 ] || fail "a save on a full disc: status $status, not 1"
grep -q "Error during game save." "$work/err" || fail "a save on a full disc: no box: $(cat "$work/err")"
cmp -s "$work/before.rac" "$work/home/race.rac" || fail "a failed save changed the file"
"$bin/racesim" $oval --load race.rac >/dev/null 2>&1 || fail "the file kept by a failed save does not load"

# A 2-lap race saved early and restored runs the race it saved: the winner's
# time within a lap of the unbroken race's (and not a tenth quicker: the lap
# under way is run again, never skipped), no row with more laps than the
# race or without a time. The file holds its field and length.
two="--home $work/home --track OVAL --laps 2 --seed 1 --csv"
"$bin/racesim" $two >"$work/whole.csv" 2>&1
"$bin/racesim" $two --save-at 150 two.rac >"$work/restored.csv" 2>&1 || fail "2 laps: --save-at 150"
"$bin/racesim" --home "$work/home" --track OVAL --load two.rac --csv >"$work/loaded.csv" 2>&1 || fail "2 laps: --load alone"
cmp -s "$work/restored.csv" "$work/loaded.csv" || fail "2 laps: --load without --cars and --laps runs another race"
awk -F, -v whole="$(awk -F, '$1 == "race" && $2 == 1 { print $6, $7 }' "$work/whole.csv")" '
    BEGIN { split(whole, w, " ") }
    $1 != "race" { next }
    $5 > 2 { print "row " $2 ": " $5 " laps in a race of 2"; bad = 1 }
    $5 > 0 && $6 <= 0 { print "row " $2 ": laps without a race time"; bad = 1 }
    $2 == 1 && ($6 - w[1] > w[2] || $6 < 0.9 * w[1]) { print "winner " $6 " ms, unbroken " w[1] " ms, lap " w[2]; bad = 1 }
    END { exit bad }' "$work/restored.csv" || fail "2 laps restored: impossible results"

# A car out before the save is classified behind every car running and
# shows no race time it does not have (the file keeps no crossing times).
"$bin/racesim" --home "$work/home" --track LAKEVIEW --cars 20 --laps 6 --seed 3 --damage 2 --csv \
    --save-at 9000 out.rac >"$work/restored.csv" 2>&1 || fail "a car out: --save-at"
awk -F, '$1 != "race" { next }
    $9 != "running" { out = 1 }
    $9 == "running" && out { print "row " $2 ": running behind a car out"; bad = 1 }
    $6 < 0 { print "row " $2 ": race time " $6; bad = 1 }
    END { exit bad || !out }' "$work/restored.csv" || fail "a car out of a restored race: wrong classification"

# A race saved after the leader's flag ends as the unbroken race does for
# every car that had finished (its row whole, time included) and finishes
# the others with the laps the unbroken race gives them, behind those.
# OVAL, 6 cars, 4 laps, seed 3: the leader takes the flag by tick 4500, five
# cars by tick 4740, the last one after it.
after="--home $work/home --track OVAL --cars 6 --laps 4 --seed 3 --csv"
"$bin/racesim" $after >"$work/whole.csv" 2>&1
for saved in "4500 1" "4740 5"; do
    set -- $saved
    "$bin/racesim" $after --save-at $1 flag.rac >"$work/restored.csv" 2>"$work/err" || fail "after the flag, tick $1: $(cat "$work/err")"
    "$bin/racesim" $after --load flag.rac >"$work/loaded.csv" 2>&1
    cmp -s "$work/restored.csv" "$work/loaded.csv" || fail "after the flag, tick $1: --load ends otherwise than --save-at"
    awk -F, -v done=$2 '
        $1 != "race" { next }
        FNR == NR { row[$2] = $0; laps[$3] = $5; n++; next }
        $2 <= done && $0 != row[$2] { print "finished row " $2 ": " $0 ", unbroken " row[$2]; bad = 1 }
        $2 > done && $6 <= last { print "row " $2 ": time " $6 " not after the finished cars"; bad = 1 }
        laps[$3] != $5 { print "car " $3 ": " $5 " laps, unbroken " laps[$3]; bad = 1 }
        { last = $6; m++ }
        END { exit bad || m != n }' "$work/whole.csv" "$work/restored.csv" || fail "after the flag, tick $1: the results differ"
done

[ $failures -eq 0 ] && echo "saved races: all passed"
exit $((failures > 0))
