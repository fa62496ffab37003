#!/bin/sh
# datpack from the command line: pack two files, list them, write each back
# out byte for byte, and fail with a nonzero status on bad use.
set -eu
bin=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf 'sky' >"$dir/sky.3do"
head -c 5000 /dev/urandom >"$dir/data.bin"
"$bin" -o "$dir/T.DAT" "$dir/sky.3do" "$dir/data.bin"
"$bin" -l "$dir/T.DAT" >"$dir/list"
printf '%-12s %10d %10d\n' SKY.3DO 3 56 DATA.BIN 5000 59 | cmp - "$dir/list"
"$bin" -x "$dir/T.DAT" SKY.3DO | cmp - "$dir/sky.3do"
"$bin" -x "$dir/T.DAT" data.bin | cmp - "$dir/data.bin"
fails() { if "$@" 2>/dev/null >&2; then echo "succeeded: $*" >&2; exit 1; fi; }
fails "$bin" -x "$dir/T.DAT" NONE.TXT
fails "$bin" -o "$dir/U.DAT" "$dir/missing.txt"
fails "$bin" -l
"$bin" --help | grep -q '^usage: datpack'
