#!/bin/sh
# omvik as a user meets it. usage: omvik_test.sh OMVIK ARCHIVE
set -eu
omvik=$1
archive=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$omvik" --help | grep -q "usage: omvik" || fail "--help"

# No board: exit 1 and exactly the message, bytes 0x82 as they are.
mkdir "$work/empty"
code=0
(cd "$work/empty" && "$omvik" --no-board --frames "$work/empty" >"$work/out" 2>"$work/err") || code=$?
[ "$code" = 1 ] || fail "no board gave $code"
printf 'Rendition V\202rit\202 1000 hardware not found.\n' >"$work/expected"
cmp "$work/out" "$work/expected" || fail "no board's message"

# No coprocessor: 100. No archive: 111 and a message on standard error.
code=0
(cd "$work/empty" && "$omvik" --no-fpu --frames "$work/empty" >/dev/null 2>&1) || code=$?
[ "$code" = 100 ] || fail "no fpu gave $code"
code=0
(cd "$work/empty" && "$omvik" --frames "$work/empty" >"$work/out" 2>"$work/err") || code=$?
[ "$code" = 111 ] || fail "no archive gave $code"
grep -q "omvik.mas" "$work/err" || fail "no archive was not reported"
[ ! -s "$work/out" ] || fail "no archive wrote to standard output"

# A whole run from the generated archive, frame by frame.
mkdir "$work/run" "$work/frames"
cp "$archive" "$work/run/omvik.mas"
(cd "$work/run" && "$omvik" --frames "$work/frames") || fail "the run gave $?"
frames=$(ls "$work/frames" | wc -l)
[ "$frames" -gt 300 ] || fail "only $frames frames"
# The frames differ: the fades, the wash and the picture are on them.
sizes=$(ls -l "$work/frames" | awk 'NR > 1 { print $5 }' | sort -u | wc -l)
[ "$sizes" -gt 3 ] || fail "the frames are all alike"
echo "omvik: $frames frames"
