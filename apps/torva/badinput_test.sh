#!/bin/sh
# torva's start-up on bad input: each row fails with its status and a message
# naming the file, folder or option, and leaves every file as it was.
. "$(dirname "$0")/../../tools/badinput.sh"
tv=$bin/torva
w=$work
makehome "$w/home"
for kind in fifo short cfgfifo cfgdir cfgbad cfgfile cfghome; do cp -r "$w/home" "$w/$kind"; done
printf 'C:\\MAIN.DAT\r\n' >"$w/cfgfile/LIB.CFG"
printf 'C:\\\r\n' >"$w/cfghome/LIB.CFG"
rm "$w/fifo/MAIN.DAT" && mkfifo "$w/fifo/MAIN.DAT"
head -c 10 "$w/home/MAIN.DAT" >"$w/short/MAIN.DAT"
mkfifo "$w/cfgfifo/LIB.CFG"
mkdir "$w/cfgdir/LIB.CFG"
printf 'DATA\r\n' >"$w/cfgbad/LIB.CFG"
printf 'x' >"$w/file"
mkfifo "$w/pipe"
mkdir "$w/folder.rac"

#   status message          how    command
row 1 "$w/file: not a folder" -- "$tv" --home "$w/file"
row 1 "$w/pipe: not a folder" -- "$tv" --home "$w/pipe"
row 1 "$w/none: No such file or directory" -- "$tv" --home "$w/none"
row 1 "$w/pipe: not a regular file" -- "$tv" --home "$w/home" "$w/pipe"
row 1 "$w/folder.rac: Is a directory" -- "$tv" --home "$w/home" "$w/folder.rac"
row 1 'C:\MAIN.DAT: not a regular file' -- "$tv" --home "$w/fifo"
row 1 'C:\MAIN.DAT: damaged archive' -- "$tv" --home "$w/short"
row 1 'LIB.CFG: not a regular file' -- "$tv" --home "$w/cfgfifo"
row 1 'LIB.CFG: Is a directory' -- "$tv" --home "$w/cfgdir"
row 1 'LIB.CFG line 1: DATA: no such folder' -- "$tv" --home "$w/cfgbad"
row 1 'LIB.CFG line 1: C:\MAIN.DAT: not a folder' -- "$tv" --home "$w/cfgfile"
row 1 'LIB.CFG line 1: C:\: the home tree itself, not a data disc' -- "$tv" --home "$w/cfghome"
row 1 'standard output: No space left on device' full -- "$tv" --home "$w/home"
row 2 'unknown option --frob' -- "$tv" --home "$w/home" --frob
row 2 '--home needs a value' -- "$tv" --home
row 2 '--drive wants X=DIR, not "D"' -- "$tv" --home "$w/home" --drive D
# Outputs: refused before the game starts when no regular file is there, a
# picture saved whole or not at all.
row 1 "--screenshot $w/pipe: not a regular file" quick -- "$tv" --home "$w/home" --screenshot "$w/pipe"
row 1 "--screenshot $w/folder.rac: Is a directory" quick -- "$tv" --home "$w/home" --screenshot "$w/folder.rac"
row 1 "--trace $w/pipe: not a regular file" quick -- "$tv" --home "$w/home" --trace "$w/pipe"
row 1 '--trace /dev/full: not a regular file' quick -- "$tv" --home "$w/home" --trace /dev/full
row 2 '--screenshot needs a value, not an empty word' -- "$tv" --home "$w/home" --screenshot ''
row 2 '--trace needs a value, not an empty word' -- "$tv" --home "$w/home" --trace ''
# Files named on the command line that the game cannot take: a box naming
# each, the game starts all the same and the controls, the setup and every
# file stay as they were. The picture goes beside the work folder.
: >"$w/home/my.log" # the game's log, which every start opens
game="env QT_QPA_PLATFORM=offscreen $tv --home $w/home --screenshot $w.shot.png"
head -c 50 "$w/home/ctrlswin.cfg" >"$w/short.cf1"
head -c 124 /dev/zero | tr '\0' '\377' >"$w/range.cf1"
head -c 300 "$w/home/TRACKS/OVAL/default.st1" >"$w/short.stg"
head -c 307 /dev/zero | tr '\0' '\377' >"$w/garbage.stg"
row 0 "$w/short.cf1 is not a control settings file: it is shorter than 124 bytes." -- $game "$w/short.cf1"
row 0 "$w/range.cf1 is not a control settings file: a control names a kind, key, joystick, axis or button out of range." -- $game "$w/range.cf1"
row 0 "$w/short.stg: not a setup of 128, 256 or 307 bytes" -- $game "$w/short.stg"
# A setup of the right size is taken with each value held to its range; its
# circuit name is none the game has.
row 0 "Track for garage settings file $w/garbage.stg is unknown." -- $game "$w/garbage.stg"
# A damaged texture of the circuit the setup selects (by the folder it lies
# in) is named as itself.
cp -r "$w/home" "$w/texture"
head -c 30 "$w/home/TRACKS/OVAL/ASPHALT.MIP" >"$w/texture/TRACKS/OVAL/ASPHALT.MIP"
head -c 256 "$w/home/TRACKS/OVAL/default.st1" >"$w/texture/TRACKS/OVAL/mine.stg"
row 0 'ASPHALT.MIP: a damaged texture: its size, levels or pixels do not fit the file' -- \
    env QT_QPA_PLATFORM=offscreen "$tv" --home "$w/texture" --screenshot "$w.shot.png" "$w/texture/TRACKS/OVAL/mine.stg"
rm -f "$w.shot.png"
printf 'an old picture' >"$w/shot.png"
row 1 "$w/shot.png: File too large" fsize -- env QT_QPA_PLATFORM=offscreen "$tv" --home "$w/home" --screenshot "$w/shot.png"
finish
