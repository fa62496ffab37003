#!/bin/sh
# A race's replay drawn by raceview: two frames of it are two different
# race pictures with the frames' flags stamped, the pace car is recorded
# where it runs, and a file damaged in one frame still draws the frames
# before it and refuses those after; the intro's replay of the data set
# draws too.
# usage: replay_test.sh BINDIR DATADIR
set -eu
bin=$1 data=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$bin/racesim" --home "$data" --track LAKEVIEW --cars 12 --laps 2 --seed 1 --replay-out "$dir/r.rpy" >/dev/null
for k in 100 400; do
  "$bin/raceview" --home "$data" --replay "$dir/r.rpy" --frame $k --out "$dir/f$k.png" >/dev/null
done
if cmp -s "$dir/f100.png" "$dir/f400.png"; then echo "frames 100 and 400 give the same picture"; exit 1; fi
"$bin/raceview" --home "$data" --replay "$dir/r.rpy" --frame 400 --view chase --follow 3 --out "$dir/c.png" >/dev/null
# The flag stamps at the top left: none on frame 0, before the start; the
# green flag's cloth over the sky on frame 100 (ImageMagick reads the pixels).
if command -v convert >/dev/null 2>&1; then
  "$bin/raceview" --home "$data" --replay "$dir/r.rpy" --frame 0 --out "$dir/f0.png" >/dev/null
  cloth() { convert "$1" -crop 40x20+4+10 +repage -format %c histogram:info:- | sort -rn | head -n 1; }
  case $(cloth "$dir/f100.png") in *"800: (89,162,48)"*) ;; *) echo "frame 100 has no green flag: $(cloth "$dir/f100.png")"; exit 1 ;; esac
  case $(cloth "$dir/f0.png") in *"(89,162,48)"*) echo "frame 0 shows a green flag"; exit 1 ;; esac
fi
# 500 bytes of 200 (a car index of 100) from about frame 250 on (a frame of
# 12 cars and the pace car's entry is 176 bytes, and a few more with crash
# sounds): they cover a frame's first car entry whatever the frames' sizes.
cp "$dir/r.rpy" "$dir/d.rpy"
head -c 500 /dev/zero | tr '\000' '\310' | dd of="$dir/d.rpy" bs=1 seek=$((16 + 250 * 176)) conv=notrunc 2>/dev/null
"$bin/raceview" --home "$data" --replay "$dir/d.rpy" --frame 100 --out "$dir/d100.png" >/dev/null 2>"$dir/err"
grep -q "damaged or cut short" "$dir/err" || { cat "$dir/err"; echo "no note of the damage"; exit 1; }
cmp -s "$dir/f100.png" "$dir/d100.png" || { echo "frame 100 of the damaged file differs"; exit 1; }
if "$bin/raceview" --home "$data" --replay "$dir/d.rpy" --frame 400 --out "$dir/d400.png" 2>"$dir/err"; then
  echo "frame 400 of the damaged file was drawn"; exit 1
fi
grep -q "holds frames 0 to" "$dir/err" || { cat "$dir/err"; exit 1; }
# The pace car: a standing start leaves it parked, out of the frames (no
# car after the 12); a rolling start records it after them, pacing the
# field and then waiting in the pit lane - the chase view follows it
# (slot 0) and it moves on from the oldest frame held to 200 frames later.
if "$bin/raceview" --home "$data" --replay "$dir/r.rpy" --frame 100 --follow 12 --out "$dir/n.png" 2>"$dir/err"; then
  echo "the standing start's replay holds the pace car"; exit 1
fi
grep -q "has no car 12" "$dir/err" || { cat "$dir/err"; exit 1; }
"$bin/racesim" --home "$data" --track LAKEVIEW --cars 12 --laps 1 --seed 1 --pace-lap --player auto --replay-out "$dir/p.rpy" >/dev/null
pace=$("$bin/raceview" --home "$data" --replay "$dir/p.rpy" --view chase --follow 12 --out "$dir/p0.png")
case $pace in *" on car 0") ;; *) echo "the oldest frame does not follow the pace car: $pace"; exit 1 ;; esac
first=$(echo "$pace" | sed 's/.*replay frame \([0-9]*\) of.*/\1/')
pace=$("$bin/raceview" --home "$data" --replay "$dir/p.rpy" --frame $((first + 200)) --view chase --follow 12 --out "$dir/p1.png")
case $pace in *" on car 0") ;; *) echo "frame $((first + 200)) does not follow the pace car: $pace"; exit 1 ;; esac
if cmp -s "$dir/p0.png" "$dir/p1.png"; then echo "the pace car stands still in its replay"; exit 1; fi
# The intro's replay that mkdata writes from a race of its own.
"$bin/raceview" --home "$data" --replay "$data/TRACKS/LAKEVIEW/intro.rp1" --frame 300 --out "$dir/i.png" >/dev/null
echo "replay frames drawn, the damaged file read up to its damage, the pace car followed, the intro's replay drawn"
