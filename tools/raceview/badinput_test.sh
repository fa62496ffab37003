#!/bin/sh
# raceview on bad input: each row fails with its status and a message naming
# the file or option, and leaves every file as it was. It draws a frame from
# a home tree without gameopts.cfg (a first start).
. "$(dirname "$0")/../badinput.sh"
rv=$bin/raceview
w=$work
makehome "$w/home" 2>/dev/null
rm "$w/home/gameopts.cfg"
"$rv" --home "$w/home" --out "$w/start.png" >/dev/null &&
    [ "$(head -c 4 "$w/start.png" | od -An -c | tr -d ' ')" = '211PNG' ] ||
    { echo "no frame from a home tree without gameopts.cfg" >&2; failures=1; }
cp -r "$w/home" "$w/cfg" && mkfifo "$w/cfg/LIB.CFG"
cp -r "$w/home" "$w/sky" && rm "$w/sky/TRACKS/LAKEVIEW/SKY.3DO" && mkfifo "$w/sky/TRACKS/LAKEVIEW/SKY.3DO"
cp -r "$w/home" "$w/cams" && head -c 3 /dev/urandom >"$w/cams/TRACKS/LAKEVIEW/LAKEVIEW.scr"
cp -r "$w/home" "$w/opts" && head -c 7 /dev/urandom >"$w/opts/gameopts.cfg"
cp -r "$w/home" "$w/mip" && head -c 30 "$w/home/TRACKS/LAKEVIEW/ASPHALT.MIP" >"$w/mip/TRACKS/LAKEVIEW/ASPHALT.MIP"
cp -r "$w/home" "$w/skymip" && : >"$w/skymip/TRACKS/LAKEVIEW/SKY.MIP"
cp -r "$w/home" "$w/mark" && rm "$w/mark/ROL/PITBRD.ROL" "$w/mark/ROL/HPITBRD.ROL"
mkdir "$w/folder.png"
mkfifo "$w/pipe"
run="$rv --home $w/home"

#   status message          how    command
row 2 '--car takes a whole number from 0 to 38, not "1.5"' -- $run --out "$w/start.png" --car 1.5
row 2 '--heading takes a number from -360 to 360, not "nan"' -- $run --out "$w/start.png" --heading nan
row 2 '--distance takes a number from -300000 to 300000, not "inf"' -- $run --out "$w/start.png" --distance inf
row 2 '--lateral takes a number from -300000 to 300000, not "1e12"' -- $run --out "$w/start.png" --lateral 1e12
row 2 '--cars takes a whole number from 0 to 39, not "-1"' -- $run --out "$w/start.png" --cars -1
row 2 '--seconds takes a number from 0 to 86400, not "0x"' -- $run --live --seconds 0x
row 2 '--view takes cockpit, chase, tv1 or tv2, not tv3' -- $run --out "$w/start.png" --view tv3
row 2 '--follow takes a whole number from 0 to 38, not "-2"' -- $run --out "$w/start.png" --follow -2
row 2 'there is no car 13 in a field of 12' -- $run --out "$w/start.png" --view chase --follow 13
row 1 'LAKEVIEW.scr could not be read' -- "$rv" --home "$w/cams" --out "$w/start.png" --view tv1
row 2 '--pit-board takes a whole number from 1 to 9, not "10"' -- $run --out "$w/start.png" --pit-board 10
row 1 "the pit board's art under ROL could not be loaded" -- "$rv" --home "$w/mark" --out "$w/start.png" --pit-board 3
row 2 'unknown option --frob' -- $run --out "$w/start.png" --frob
row 2 '--damage takes a level 0-3 for each of up to 16 parts, not 0104' -- $run --out "$w/start.png" --damage 0104
row 2 '--damage takes a level 0-3 for each of up to 16 parts, not 00000000000000001' -- $run --out "$w/start.png" --damage 00000000000000001
row 2 '--steer takes a number from -45 to 45, not "90"' -- $run --out "$w/start.png" --steer 90
row 2 '--damage and --steer go with --out on the grid' -- $run --live --steer 10
row 2 '--damage and --steer go with --out on the grid' -- $run --replay "$w/pipe" --out "$w/start.png" --damage 2
row 2 'stray word "LAKEVIEW"' -- $run --out "$w/start.png" LAKEVIEW
row 2 '--out needs a value' -- $run --out
row 1 "$w/folder.png: Is a directory" -- $run --out "$w/folder.png"
row 1 '/dev/full: not a regular file' -- $run --out /dev/full
row 1 "$w/start.png: File too large" fsize -- $run --out "$w/start.png"
row 1 "File name too long" -- $run --out "$w/$(printf '%0300d' 0).png"
row 1 "$w/nowhere/x.png: No such file or directory" -- $run --out "$w/nowhere/x.png"
row 1 'standard output: No space left on device' full -- $run --out "$w/start.png"
row 1 "home tree $w/pipe: not a folder" -- "$rv" --home "$w/pipe" --out "$w/start.png"
row 1 'LIB.CFG: not a regular file' -- "$rv" --home "$w/cfg" --out "$w/start.png"
row 1 'SKY.3DO' -- "$rv" --home "$w/sky" --out "$w/start.png"
# A texture at fault is named as itself, with the object that uses it.
row 1 'the circuit object TRACKS\LAKEVIEW\LAKEVIEW.3DO could not be loaded: TRACKS\LAKEVIEW\ASPHALT.MIP: a damaged texture: its size, levels or pixels do not fit the file' -- "$rv" --home "$w/mip" --out "$w/start.png"
row 1 'the sky TRACKS\LAKEVIEW\SKY.3DO could not be loaded: TRACKS\LAKEVIEW\SKY.MIP: empty' -- "$rv" --home "$w/skymip" --out "$w/start.png"
row 1 '--live needs a display' nodisplay -- $run --live --seconds 1
head -c 40 /dev/urandom >"$w/noise.rpy"
row 2 '--frame goes with --replay' -- $run --out "$w/start.png" --frame 3
row 2 '--replay draws into --out FILE.png, not --live' -- $run --live --replay "$w/noise.rpy"
row 1 "$w/none.rpy: No such file or directory" -- $run --replay "$w/none.rpy" --out "$w/start.png"
row 1 "$w/pipe: not a regular file" -- $run --replay "$w/pipe" --out "$w/start.png"
row 1 "$w/noise.rpy: not a replay file of this car set" -- $run --replay "$w/noise.rpy" --out "$w/start.png"
# A damaged gameopts.cfg is a first start too: the frame is the same.
row 0 '' -- "$rv" --home "$w/opts" --out "$w/start.png"
finish
