#!/bin/sh
# trackinfo on bad input: each row fails with its status and a message naming
# the file, the folder or the rule, and leaves every file as it was.
. "$(dirname "$0")/../badinput.sh"
ti=$bin/trackinfo
w=$work
makehome "$w/home" 2>/dev/null
cp -r "$w/home" "$w/bad" && mkdir "$w/bad/TRACKS/BAD"
cp -r "$w/home" "$w/fifo" && rm "$w/fifo/TRACKS/OVAL/OVAL.trk" && mkfifo "$w/fifo/TRACKS/OVAL/OVAL.trk"
cp -r "$w/home" "$w/cfg" && printf '\r\n \r\nDATA\r\n' >"$w/cfg/LIB.CFG"
cp -r "$w/home" "$w/lines" && head -c 50 "$w/home/TRACKS/OVAL/pit.lp" >"$w/lines/TRACKS/OVAL/pit.lp"
cp -r "$w/home" "$w/name" &&
    sed "s/^FNAME .*/FNAME Mill$(printf '\033')[2Jbrook\r/" "$w/home/TRACKS/OVAL/OVAL.txt" \
        >"$w/name/TRACKS/OVAL/OVAL.txt"
cp -r "$w/home" "$w/dat" && : >"$w/dat/MAIN.DAT"
cp -r "$w/home" "$w/cut" && head -c 200 "$w/home/TRACKS/OVAL/OVAL.txt" >"$w/cut/TRACKS/OVAL/OVAL.txt"
cp -r "$w/home" "$w/nopit" && grep -v '^PIT ' "$w/home/TRACKS/OVAL/OVAL.txt" >"$w/nopit/TRACKS/OVAL/OVAL.txt"

#   status message          how    command
row 1 'TRACKS\BAD: needs BAD.txt' -- "$ti" "$w/bad/TRACKS/OVAL"
row 1 "$w/fifo/TRACKS/OVAL/OVAL.trk: the geometry could not be loaded" -- "$ti" "$w/fifo/TRACKS/OVAL"
row 1 'LIB.CFG line 3: DATA: no such folder on a mapped drive' -- "$ti" "$w/cfg/TRACKS/OVAL"
row 0 'LINES: pit.lp: 46 bytes of points' -- "$ti" "$w/lines/TRACKS/OVAL"
row 1 "$w/home/TRACKS/NOSUCH: no such folder" -- "$ti" "$w/home/TRACKS/NOSUCH"
row 1 'standard output: No space left on device' full -- "$ti" "$w/home/TRACKS/OVAL"
row 1 'C:\MAIN.DAT: damaged archive' -- "$ti" "$w/dat/TRACKS/OVAL"
row 1 "$w/cut/TRACKS/OVAL/OVAL.txt: no PACEA line (empty or cut short)" -- "$ti" "$w/cut/TRACKS/OVAL"
row 1 "$w/nopit/TRACKS/OVAL/OVAL.txt: no PIT line (empty or cut short)" -- "$ti" "$w/nopit/TRACKS/OVAL"
row 2 'unknown option --frob' -- "$ti" --frob
row 2 'stray word "more"' -- "$ti" "$w/home/TRACKS/OVAL" more
# Names from a circuit's files are printed with their control bytes escaped.
"$ti" "$w/name/TRACKS/OVAL" | grep -q 'Mill\\x1B\[2Jbrook,' ||
    { echo "a control byte in a name was not escaped" >&2; failures=$((failures + 1)); }
finish
