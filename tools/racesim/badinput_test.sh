#!/bin/sh
# racesim on bad input: each row fails with its status and a message naming
# the file or option, and leaves every file as it was.
. "$(dirname "$0")/../badinput.sh"
rs=$bin/racesim
w=$work
makehome "$w/home" 2>/dev/null
for kind in fifo dir short; do cp -r "$w/home" "$w/$kind"; done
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
row 1 "home tree $w/file: not a folder" -- "$rs" --home "$w/file" --track OVAL
row 1 "home tree $w/pipe: not a folder" -- "$rs" --home "$w/pipe" --track OVAL
row 1 "home tree $w/none: No such file" -- "$rs" --home "$w/none" --track OVAL
row 1 "$w/fifo/TRACKS/OVAL/OVAL.trk cannot be read" -- "$rs" --home "$w/fifo" --track OVAL
row 1 "$w/dir/TRACKS/OVAL/OVAL.trk cannot be read" -- "$rs" --home "$w/dir" --track OVAL
row 1 "$w/short/TRACKS/OVAL/OVAL.trk cannot be read" -- "$rs" --home "$w/short" --track OVAL
row 1 "no circuit NOWHERE in $w/home" -- "$rs" --home "$w/home" --track NOWHERE
row 1 'standard output: No space left on device' full -- $run --ticks 30
row 1 'no file none.rac in the home tree' -- $run --load none.rac
row 2 '--save-at takes a tick and a file' -- $run --save-at 30
row 1 "$w/nowhere/r.rpy: No such file or directory" -- $run --ticks 30 --replay-out "$w/nowhere/r.rpy"
finish
