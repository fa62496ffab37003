#!/bin/sh
# sheetex-props --text on the files the game writes, in a home tree of the
# test's own copied from the generated data: a race and a season saved by
# racesim, a circuit's default setup and the generated controls file as a .cf1; each
# page shows the values in the file. Then damaged files: each gets its
# page, status 0, and (under the sanitizers) no read outside the file.
set -u
bin=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$data" "$work/home"
home=$work/home
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
props() { "$bin/sheetex-props" --text "$@" 2>"$work/err" || fail "$*: status $?: $(cat "$work/err")"; }
has() { grep -qxF "$2" "$1" || { fail "$1 lacks '$2'"; sed 's/^/    /' "$1"; }; }
i32() { od -An -t d4 -j "$2" -N 4 "$1" | tr -d ' '; }
text() { dd if="$1" bs=1 skip="$2" count="$3" 2>/dev/null | tr -d '\000'; }
put() { printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc 2>/dev/null; }

# A race saved on a tick of its first lap: the game's block says a single
# race, the race session, and the circuit's full name from its info file.
"$bin/racesim" --home "$home" --track OVAL --cars 8 --laps 3 --seed 1 --save-at 600 race.rac >"$work/race.txt" \
    2>"$work/err" || fail "racesim --save-at: $(cat "$work/err")"
grep -q '^race  *1 ' "$work/race.txt" || fail "racesim printed no results"
props "$home/race.rac" >"$work/race.page"
track=$(sed -n 's/^FNAME //p' "$home/TRACKS/OVAL/OVAL.txt" | tr -d '\r')
has "$work/race.page" "Game Info"
has "$work/race.page" "  2000 Mode: Single Race"
has "$work/race.page" "  2001 Session: Race"
has "$work/race.page" "  2002 Track: $track"
has "$work/race.page" "  2003 (race standings unavailable)"

# A season of two races saved by racesim as the game saves it: the Season
# page lists the standings racesim printed after the last race, line by line.
"$bin/racesim" --home "$home" --season 2 --season-out s.cmp --cars 6 --laps 2 --seed 3 --csv >"$work/season.csv" \
    2>"$work/err" || fail "racesim --season-out: $(cat "$work/err")"
props "$home/s.cmp" >"$work/season.page"
has "$work/season.page" "  2000 Mode: Championship Season"
has "$work/season.page" "Season"
grep -q '^standings,2,6,' "$work/season.csv" || fail "racesim printed no standings after race 2"
grep '^standings,2,' "$work/season.csv" | while IFS=, read -r _ _ pos car driver points wins top5 top10 poles; do
    at=$((3010 + 8 * (pos - 1)))
    grep -qx "  $((at + 2)) #[0-9]* - $driver" "$work/season.page" || echo "line $pos: $driver"
    for pair in "0 $pos" "3 $wins" "4 $top5" "5 $top10" "6 $poles" "7 $points"; do
        set -- $pair
        grep -qxF "  $((at + $1)) $2" "$work/season.page" || echo "line $pos: control $((at + $1)) is not $2"
    done
done >"$work/season.diff"
[ -s "$work/season.diff" ] && { fail "the Season page differs from racesim's standings"; sed 's/^/    /' "$work/season.diff"; }
grep -q 'damaged\|???' "$work/season.page" && fail "the season file shows damaged values"

# The circuit's default setup, field by field against the file's bytes.
setup=$home/TRACKS/LAKEVIEW/default.st1
props "$setup" >"$work/setup.page"
has "$work/setup.page" "Garage Settings"
has "$work/setup.page" "  1011 Right front $(i32 "$setup" 4)"
has "$work/setup.page" "  1035 Right front $(i32 "$setup" 64)"
has "$work/setup.page" "  1053 Fuel $(($(i32 "$setup" 32) / 100))"
has "$work/setup.page" "  1051 Steer lock $(($(i32 "$setup" 104) >> 16))"
has "$work/setup.page" "  1054 Comment: $(text "$setup" 128 128)"
has "$work/setup.page" "  1088 Track: $(text "$setup" 256 51)"

# The generated controls: keys for every binding, linear steering off.
cp "$home/ctrlswin.cfg" "$work/keys.cf1"
props "$work/keys.cf1" >"$work/keys.page"
[ "$(i32 "$work/keys.cf1" 0)" = 0 ] && [ "$(i32 "$work/keys.cf1" 12)" = 75 ] && [ "$(i32 "$work/keys.cf1" 16)" = 77 ] \
    || fail "ctrlswin.cfg's steering is no longer Pd4 and Pd6"
has "$work/keys.page" "Control Settings"
has "$work/keys.page" "  1000 Steering: Key Control Pd4 Pd6"
has "$work/keys.page" "  1007 (linear steering is $([ "$(i32 "$work/keys.cf1" 120)" = 0 ] && echo disabled || echo enabled))"

# Damaged files.
cp "$home/race.rac" "$work/v99.rac" && put "$work/v99.rac" 4 '\143'
props "$work/v99.rac" >"$work/page" && has "$work/page" "  1009 This saved race file is corrupted."
head -c 5000 "$home/race.rac" >"$work/short.cmp"
props "$work/short.cmp" >"$work/page" && has "$work/page" "  1009 This saved championship season file is corrupted."
for n in 129 308; do
    head -c 128 "$setup" >"$work/s$n.stg" && head -c $((n - 128)) /dev/zero >>"$work/s$n.stg"
    props "$work/s$n.stg" >"$work/page" && has "$work/page" "  1009 This saved garage settings file is corrupted."
done
cp "$work/keys.cf1" "$work/c125.cf1" && printf 'x' >>"$work/c125.cf1"
props "$work/c125.cf1" >"$work/page" && has "$work/page" "  1009 This saved controls file is corrupted."
# Race over, car indexes 40 and 255 in the first rows, a negative field
# size and a circuit name without its end, as a season file.
cp "$home/race.rac" "$work/bad.cmp"
put "$work/bad.cmp" 20 '\010\000\000\000'
put "$work/bad.cmp" 28 '\005\000\000\000'
put "$work/bad.cmp" 32 '\377\377\377\377'
put "$work/bad.cmp" 126 '\050'
put "$work/bad.cmp" 149 '\377'
head -c 257 /dev/zero | tr '\000' 'T' | dd of="$work/bad.cmp" bs=1 seek=1406 conv=notrunc 2>/dev/null
props "$work/bad.cmp" >"$work/page"
has "$work/page" "  2001 Session: Race Over"
has "$work/page" "  2026 2"
has "$work/page" "  2028 ???"
has "$work/page" "  3000 (season standings unavailable)"
grep -q "^  2002 Track: T\{257\}\$" "$work/page" || fail "the unterminated circuit name is not its field"
grep -q "^  2017 " "$work/page" && fail "car index 40 filled a line"

# The command line.
"$bin/sheetex-props" --help | grep -q '^usage: sheetex-props' || fail "--help"
for args in "" "a.rac b.rac" "--bogus a.rac" "--screenshot"; do
    "$bin/sheetex-props" $args >/dev/null 2>&1
    [ $? -eq 2 ] || fail "'$args' is not refused with status 2"
done
"$bin/sheetex-props" --text --library "$work/none.so" "$work/keys.cf1" >/dev/null 2>&1 && fail "a missing library"

[ $failures -eq 0 ] && echo "sheetex-props: all checks passed"
exit $failures
