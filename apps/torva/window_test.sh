#!/bin/sh
# torva on a generated home tree: --screenshot writes the main window's
# 640x480 picture once it is shown and ends with status 0; an unwritable
# picture file ends it with status 1.
set -eu
bin=$1
circuits=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$bin/mkdata" --circuits "$circuits" --out "$dir/home" >/dev/null
"$bin/torva" --home "$dir/home" --screenshot "$dir/main.png" >/dev/null 2>"$dir/err"
# PNG: signature, then IHDR with width and height as big-endian 32-bit words.
test "$(od -An -tx1 -j1 -N3 "$dir/main.png" | tr -d ' \n')" = 504e47
test "$(od -An -tx1 -j16 -N8 "$dir/main.png" | tr -d ' \n')" = 00000280000001e0
if grep -q 'could not\|were found' "$dir/err"; then cat "$dir/err" >&2; exit 1; fi
status=0
"$bin/torva" --home "$dir/home" --screenshot "$dir/none/main.png" >/dev/null 2>"$dir/err" || status=$?
test "$status" = 1
grep -q 'cannot write the picture' "$dir/err"
