#!/bin/sh
# torva from the command line: it starts the file layers on a home tree and a
# data disc, reports the archives it finds (refusing a damaged one, which it
# names and which makes its status nonzero), and fails with a nonzero status
# on bad use or a LIB.CFG it cannot use.
set -eu
bin=$1
datpack=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/home/TRACKS/OVAL" "$dir/home/CARS" "$dir/disc/DATA"
printf 'oval' >"$dir/OVAL.TRK"
"$datpack" -o "$dir/home/TRACKS/OVAL/OVAL.DAT" "$dir/OVAL.TRK"
printf '\005\000short' >"$dir/home/CARS/CARS.DAT"
printf 'D:\\DATA\r\n' >"$dir/home/LIB.CFG"

status=0
"$bin" --home "$dir/home" --drive d="$dir/disc" >"$dir/out" 2>"$dir/err" || status=$?
test "$status" = 1
grep -q '^torva: C:\\CARS\\CARS.DAT: damaged archive' "$dir/err"
grep -q '^LIB.CFG: data disc D:\\DATA (found)$' "$dir/out"
grep -q '^  TRACKS\\OVAL: archive with 1 members$' "$dir/out"
grep -q '^  CARS: damaged archive, refused$' "$dir/out"

fails() { if "$@" >/dev/null 2>&1; then echo "succeeded: $*" >&2; exit 1; fi; }
fails "$bin" --home "$dir/home" --drive C="$dir/disc"
fails "$bin" --home "$dir/home" --drive D
fails "$bin" --home "$dir/missing"
fails "$bin" --home
fails "$bin" --unknown
rm "$dir/home/CARS/CARS.DAT"
# Past the archives the game needs its circuits: a tree without them stops
# at the fatal box, and without a display it does not start at all.
status=0
"$bin" --home "$dir/home" --drive d="$dir/disc" --screenshot "$dir/shot.png" >/dev/null 2>"$dir/err" || status=$?
test "$status" = 1
grep -q 'No track directories were found.' "$dir/err"
test ! -e "$dir/shot.png"
status=0
(unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; "$bin" --home "$dir/home" --drive d="$dir/disc") >/dev/null 2>"$dir/err" || status=$?
test "$status" = 1
grep -q '^torva: no display' "$dir/err"
printf 'DATA\n' >"$dir/home/LIB.CFG"
fails "$bin" --home "$dir/home" --drive D="$dir/disc"
"$bin" --help | grep -q '^usage: torva'
"$bin" --help | grep -q -- '--screenshot FILE.png'
"$bin" --version | grep -q '^torva [0-9]'
