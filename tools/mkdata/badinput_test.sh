#!/bin/sh
# mkdata on bad input: each row fails with its status and a message naming
# the folder or option, and leaves every file as it was - no half tree, no
# user's file replaced.
. "$(dirname "$0")/../badinput.sh"
mk=$bin/mkdata
w=$work
"$mk" --circuits "$circuits" --out "$w/made"
"$mk" --circuits "$circuits" --out "$w/edited" && printf 'mine' >"$w/edited/gameopts.cfg"
mkdir "$w/user" && printf 'mine' >"$w/user/NOTES.TXT"
printf 'x' >"$w/file"
mkfifo "$w/pipe"

#   status message          how    command
row 1 "$w/file: not a folder" -- "$mk" --circuits "$circuits" --out "$w/file"
row 1 "$w/pipe: not a folder" -- "$mk" --circuits "$circuits" --out "$w/pipe"
row 1 "$w/file: cannot make a folder there" -- "$mk" --circuits "$circuits" --out "$w/file/data"
row 1 "$w/user/NOTES.TXT was not made by mkdata" -- "$mk" --circuits "$circuits" --out "$w/user"
row 1 "$w/edited/gameopts.cfg was changed since mkdata made it" -- "$mk" --circuits "$circuits" --out "$w/edited"
row 1 "not a folder mkdata may write" -- "$mk" --circuits "$circuits" --out /
row 1 "$w/new: not made" fsize -- "$mk" --circuits "$circuits" --out "$w/new"
row 1 "File too large" fsize -- "$mk" --circuits "$circuits" --out "$w/new"
row 1 "$w/made: not replaced; it is as it was" fsize -- "$mk" --circuits "$circuits" --out "$w/made"
row 1 "standard output: No space left on device" full -- "$mk" --help
row 2 "unknown option --frob" -- "$mk" --circuits "$circuits" --out "$w/new" --frob
row 2 'stray word "again"' -- "$mk" --circuits "$circuits" --out "$w/new" again
row 2 "--out needs a value" -- "$mk" --circuits "$circuits" --out
row 2 "--out DIR and --circuits DIR are needed" -- "$mk" --out "$w/new" --force
# A run killed midway leaves its staging folder; the next run removes it (and
# one of a process long gone), never a folder of another name.
mkdir "$w/.made-999999999-abcdef" "$w/.made-mine"
"$mk" --circuits "$circuits" --out "$w/made" --force &
sleep 0.2
kill -KILL $! && wait $! 2>/dev/null
"$mk" --circuits "$circuits" --out "$w/made" --force
left=$(cd "$w" && ls -A | grep '^\.made-' | tr '\n' ' ')
if [ "$left" != ".made-mine " ]; then
    echo "FAILED: staging folders left behind: $left" >&2
    failures=$((failures + 1))
fi
finish
