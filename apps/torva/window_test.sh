#!/bin/sh
# torva on a generated home tree: --screenshot writes the main window's
# 640x480 picture once it is shown and ends with status 0; an unwritable
# picture file ends it with status 1 and the reason; --scale 2 doubles the
# picture; a missing file on the command line shows "not found." and the game
# starts. A second copy on the same home tree hands its file to the running
# one and ends at once (a saved race it names is opened there); a copy on
# another home tree runs.
set -eu
bin=$1
circuits=$2
dir=$(mktemp -d)
first=
trap 'if [ -n "$first" ]; then kill "$first" 2>/dev/null; fi; rm -rf "$dir"' EXIT
TORVA_RUNTIME_DIR=$dir/run
export TORVA_RUNTIME_DIR
"$bin/mkdata" --circuits "$circuits" --out "$dir/home" >/dev/null
"$bin/torva" --home "$dir/home" --screenshot "$dir/main.png" >/dev/null 2>"$dir/err"
# PNG: signature, then IHDR with width and height as big-endian 32-bit words.
test "$(od -An -tx1 -j1 -N3 "$dir/main.png" | tr -d ' \n')" = 504e47
test "$(od -An -tx1 -j16 -N8 "$dir/main.png" | tr -d ' \n')" = 00000280000001e0
if grep -q 'could not\|were found' "$dir/err"; then cat "$dir/err" >&2; exit 1; fi
# Twice the size: 1280x960.
env -u QT_SCALE_FACTOR "$bin/torva" --home "$dir/home" --scale 2 --screenshot "$dir/big.png" >/dev/null 2>&1
test "$(od -An -tx1 -j16 -N8 "$dir/big.png" | tr -d ' \n')" = 00000500000003c0
status=0
"$bin/torva" --home "$dir/home" --screenshot "$dir/none/main.png" >/dev/null 2>"$dir/err" || status=$?
test "$status" = 1
grep -q "$dir/none/main.png: No such file or directory" "$dir/err"
# A file on the command line that is not there: its box, and the game goes on.
"$bin/torva" --home "$dir/home" "$dir/missing.rac" --screenshot "$dir/missing.png" >/dev/null 2>"$dir/err"
grep -q "$dir/missing.rac not found." "$dir/err"
test -s "$dir/missing.png"

# The running copy and a second one on its tree.
"$bin/torva" --home "$dir/home" >"$dir/first.out" 2>"$dir/first.err" &
first=$!
n=0
while [ ! -S "$dir/run/"*.sock ] && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
printf 'saved' >"$dir/my race.rac"
timeout 10 "$bin/torva" --home "$dir/home" "$dir/my race.rac" >"$dir/second.out"
n=0
while ! grep -q "another copy: $dir/my race.rac\$" "$dir/first.out" && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
grep -q "another copy: $dir/my race.rac\$" "$dir/first.out"
# It is opened as File Open would: this one is no saved race, so the restore
# refuses it and the game goes on.
n=0
while ! grep -q 'Error during game restore' "$dir/first.err" && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
grep -q 'Error during game restore' "$dir/first.err"
kill -0 "$first"
# Another home tree is another game.
cp -r "$dir/home" "$dir/home2"
timeout 60 "$bin/torva" --home "$dir/home2" --screenshot "$dir/other.png" >/dev/null 2>&1
test -s "$dir/other.png"
kill "$first"
wait "$first" 2>/dev/null || true
first=
