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

# Each member of the archive left out in turn: the code that names it, the
# reason on standard error, nothing on standard output.
without() { # ARCHIVE MEMBER OUT: the archive with one member removed
    python3 - "$@" <<'PY'
import struct, sys
src, name, out = sys.argv[1], sys.argv[2].encode(), sys.argv[3]
data = open(src, "rb").read()
count = struct.unpack_from("<i", data, 0)[0]
base = 8 + 32 * count
kept = []
for i in range(count):
    entry = data[8 + 32 * i: 8 + 32 * (i + 1)]
    offset, size = struct.unpack_from("<ii", entry, 16)
    if entry[:16].split(b"\0", 1)[0] != name:
        kept.append((entry, data[base + offset: base + offset + size]))
if len(kept) != count - 1:
    sys.exit("no member " + name.decode())
head, body = struct.pack("<ii", len(kept), 0), b""
for entry, member in kept:
    head += entry[:16] + struct.pack("<ii", len(body), len(member)) + entry[24:]
    body += member
open(out, "wb").write(head + body)
PY
}
for pair in OMVIK1:103 OMVIK2:104 OMVIK3:105 OMVIK4:106 OMVIK5:107 OMVIKLOG.PCX:108 OMVIK.PAL:109 \
            MARBLE.BTM:110; do
    member=${pair%:*}
    rm -rf "$work/left"
    mkdir "$work/left"
    without "$archive" "$member" "$work/left/omvik.mas" || fail "cannot leave out $member"
    code=0
    (cd "$work/left" && "$omvik" --frames "$work/left" >"$work/out" 2>"$work/err") || code=$?
    [ "$code" = "${pair#*:}" ] || fail "without $member gave $code"
    [ -s "$work/err" ] || fail "without $member nothing was reported"
    [ ! -s "$work/out" ] || fail "without $member wrote to standard output"
done

# A whole run from the generated archive, frame by frame.
mkdir "$work/run" "$work/frames"
cp "$archive" "$work/run/omvik.mas"
(cd "$work/run" && "$omvik" --frames "$work/frames") || fail "the run gave $?"
frames=$(ls "$work/frames" | wc -l)
[ "$frames" -gt 300 ] || fail "only $frames frames"
# The frames differ: the fades, the wash and the picture are on them.
sizes=$(ls -l "$work/frames" | awk 'NR > 1 { print $5 }' | sort -u | wc -l)
[ "$sizes" -gt 3 ] || fail "the frames are all alike"
# The screenshot: the logo as it stands revealed, not a blank screen.
(cd "$work/run" && "$omvik" --screenshot "$work/shot.png") || fail "the screenshot run gave $?"
if command -v identify >/dev/null 2>&1; then
    colours=$(identify -format %k "$work/shot.png")
    [ "$colours" -gt 8 ] || fail "the screenshot shows $colours colours"
fi
echo "omvik: $frames frames"
