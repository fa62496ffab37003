#!/bin/sh
# racesim on bad input: each row fails with its status and a message naming
# the file or option, and leaves every file as it was.
. "$(dirname "$0")/../badinput.sh"
rs=$bin/racesim
w=$work
makehome "$w/home" 2>/dev/null
for kind in fifo dir short dat info cut drivers binary huge; do cp -r "$w/home" "$w/$kind"; done
# Values at the ends of 32 bits in the circuit information file.
sed -e 's/^QUAL .*/QUAL  1 2147483647\r/' -e 's/^RELS .*/RELS  2147483647\r/' \
    -e 's/^PACEA .*/PACEA 2 2147483647 -2147483648 2147483647 -2147483648\r/' \
    -e 's/^PIT .*/PIT   2147483647 -2147483648 2147483647 2147483647 -2147483648 2147483647 2147483647 2147483647 2147483647 -2147483648 2147483647\r/' \
    "$w/home/TRACKS/OVAL/OVAL.txt" >"$w/huge/TRACKS/OVAL/OVAL.txt"
: >"$w/dat/MAIN.DAT"
: >"$w/info/TRACKS/OVAL/OVAL.txt"
head -c 200 "$w/home/TRACKS/OVAL/OVAL.txt" >"$w/cut/TRACKS/OVAL/OVAL.txt"
: >"$w/drivers/CARS/CARS95/DRIVERS.TXT"
cp "$w/home/TRACKS/OVAL/OVAL.trk" "$w/binary/CARS/CARS95/DRIVERS.TXT" # a binary file
rm "$w/fifo/TRACKS/OVAL/OVAL.trk" "$w/dir/TRACKS/OVAL/OVAL.trk"
mkfifo "$w/fifo/TRACKS/OVAL/OVAL.trk"
mkdir "$w/dir/TRACKS/OVAL/OVAL.trk"
head -c 100 "$w/home/TRACKS/OVAL/OVAL.trk" >"$w/short/TRACKS/OVAL/OVAL.trk.cut"
mv "$w/short/TRACKS/OVAL/OVAL.trk.cut" "$w/short/TRACKS/OVAL/OVAL.trk"
mkfifo "$w/pipe"
printf 'x' >"$w/file"
run="$rs --home $w/home --track OVAL"

#   status message          how    command
row 2 '--cars takes a whole number from 1 to 39, not "1.5"' -- $run --cars 1.5
row 2 '--cars takes a whole number from 1 to 39, not "nan"' -- $run --cars nan
row 2 '--ticks takes a whole number from 0 to 100000000, not "inf"' -- $run --ticks inf
row 2 '--ticks takes a whole number from 0 to 100000000, not "1e12"' -- $run --ticks 1e12
row 2 '--cars takes a whole number from 1 to 39, not "-1"' -- $run --cars -1
row 2 '--cars takes a whole number from 1 to 39, not "99999999999999999999"' -- $run --cars 99999999999999999999
row 2 'unknown option --frob' -- $run --frob 3
row 2 'stray word "OVAL"' -- $run OVAL
row 2 '--ticks needs a value' -- $run --ticks
row 2 '--yellow takes on or off, not maybe' -- $run --yellow maybe
row 2 '--link takes one of --host and --join' -- $run --link "$w/file" --laps 1
row 2 '--link takes one of --host and --join' -- $run --link "$w/file" --host --join --laps 1
row 2 '--join has no effect without --link' -- $run --join
row 2 '--link takes a race alone' -- $run --link "$w/file" --host --laps 1 --weekend
row 2 '--link needs --laps from 1 to 1000' -- $run --link "$w/file" --host
row 2 '--link needs --cars 2 or more' -- $run --link "$w/file" --join --laps 1 --cars 1
row 1 "--link $w/file cannot be used as a serial port" -- $run --link "$w/file" --host --laps 1
row 1 "--link $w/none cannot be used as a serial port" -- $run --link "$w/none" --join --laps 1
row 1 "home tree $w/file: not a folder" -- "$rs" --home "$w/file" --track OVAL
row 1 "home tree $w/pipe: not a folder" -- "$rs" --home "$w/pipe" --track OVAL
row 1 "home tree $w/none: No such file" -- "$rs" --home "$w/none" --track OVAL
row 1 "$w/fifo/TRACKS/OVAL/OVAL.trk cannot be read" -- "$rs" --home "$w/fifo" --track OVAL
row 1 "$w/dir/TRACKS/OVAL/OVAL.trk cannot be read" -- "$rs" --home "$w/dir" --track OVAL
row 1 "$w/short/TRACKS/OVAL/OVAL.trk cannot be read" -- "$rs" --home "$w/short" --track OVAL
row 1 "no circuit NOWHERE in $w/home" -- "$rs" --home "$w/home" --track NOWHERE
# Empty or damaged data files are refused, naming the file.
row 1 'C:\MAIN.DAT: damaged archive' -- "$rs" --home "$w/dat" --track OVAL
row 1 "$w/info/TRACKS/OVAL/OVAL.txt: no TNAME line (empty or cut short)" -- "$rs" --home "$w/info" --track OVAL
row 1 "$w/cut/TRACKS/OVAL/OVAL.txt: no PACEA line (empty or cut short)" -- "$rs" --home "$w/cut" --track OVAL
row 1 "$w/drivers/CARS/CARS95/DRIVERS.TXT: no drivers in it" -- "$rs" --home "$w/drivers" --track OVAL
row 1 "$w/binary/CARS/CARS95/DRIVERS.TXT: no drivers in it" -- "$rs" --home "$w/binary" --track OVAL
row 1 'standard output: No space left on device' full -- $run --ticks 30
row 1 'no file none.rac in the home tree' -- $run --load none.rac
row 2 '--save-at takes a tick and a file' -- $run --save-at 30
# Empty values and options that do nothing alone.
for option in --player --yellow --out --sound-out --load --home --season-out; do
    row 2 "$option needs a value, not an empty word" -- $run "$option" ''
done
row 2 '--sound has no effect without --sound-out' -- $run --sound dsound
row 2 '--crash-at has no effect without --sound-out' -- $run --crash-at 30
row 2 '--season-out has no effect without --season' -- $run --season-out s.cmp
row 1 'the season cannot be saved to no/such/s.cmp' -- "$rs" --home "$w/home" --season 1 --cars 3 --laps 1 \
    --season-out no/such/s.cmp
# Huge values from files are bounded: the race runs (an overflow would be a
# sanitizer's report in the ASan/UBSan build).
hr="$rs --home $w/huge --track OVAL --cars 5"
row 0 "" -- $hr --ticks 600 --player auto --sound-out "$w.huge.wav"
row 0 '' -- $hr --weekend --laps 2 --damage 2
rm -f "$w.huge.wav"
# Work asked for and not done.
row 2 '--save-at 900 is not before the end of --ticks 900' -- $run --ticks 900 --save-at 900 r.rac
row 1 '--save-at 20000: the race ended before that tick; nothing was saved' -- $run --cars 2 --laps 1 --save-at 20000 r.rac
row 1 "$w/nowhere/r.rpy: No such file or directory" -- $run --ticks 30 --replay-out "$w/nowhere/r.rpy"
# Outputs that are no regular file are refused before the race; a full disc
# leaves nothing behind; an existing WAV stays until the new one is whole.
row 1 "$w/pipe: not a regular file" quick -- $run --ticks 30 --sound-out "$w/pipe"
row 1 '/dev/full: not a regular file' quick -- $run --ticks 30 --sound-out /dev/full
row 1 "$w/home: Is a directory" quick -- $run --ticks 30 --sound-out "$w/home"
row 1 "$w/heard.wav: File too large" fsize -- $run --ticks 300 --sound-out "$w/heard.wav"
$run --ticks 30 --sound-out "$w/old.wav" >/dev/null
before=$(md5sum "$w/old.wav")
$run --laps 2000 --sound-out "$w/old.wav" >/dev/null 2>&1 &
sleep 1
kill -TERM $! && wait $!
if [ "$before" != "$(md5sum "$w/old.wav")" ] || ls -A "$w" | grep -q '^\.torva-out-'; then
    echo "FAILED: a run ended by SIGTERM changed the WAV that was there or left its temporary file" >&2
    failures=$((failures + 1))
fi
# A restored race is the race the file holds: another field size or length
# is refused naming the option, a header whose zero bytes are not is refused.
$run --cars 4 --laps 2 --save-at 150 two.rac >/dev/null
row 1 '--cars 5: two.rac holds a race of 4 cars' -- $run --cars 5 --load two.rac
row 1 '--laps 40: two.rac holds a race of 2 laps' -- $run --laps 40 --load two.rac
{ head -c 8 "$w/home/two.rac"; printf 'x'; tail -c +10 "$w/home/two.rac"; } >"$w/home/flip.rac"
row 1 'flip.rac cannot be restored' -- $run --load flip.rac
# A season keeps a user's season file (of either case) and every other file
# of the home tree as they were, and two seasons in one home tree keep apart.
echo "a user's season" >"$w/home/RACESIM.CMP"
echo "another" >"$w/home/racesim.cmp"
row 0 '' -- "$rs" --home "$w/home" --season 1 --cars 4 --laps 2
season="$rs --home $w/home --season 2 --cars 6 --laps 2"
$season --seed 3 >"$w/alone3" && $season --seed 9 >"$w/alone9"
$season --seed 3 >"$w/both3" & $season --seed 9 >"$w/both9" & wait
if ! cmp -s "$w/alone3" "$w/both3" || ! cmp -s "$w/alone9" "$w/both9"; then
    echo "FAILED: two seasons run at once in one home tree changed each other's results" >&2
    failures=$((failures + 1))
fi
finish
