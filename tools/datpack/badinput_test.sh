#!/bin/sh
# datpack on bad input: each row fails with its status and a message naming
# the file or option, and leaves every file as it was.
. "$(dirname "$0")/../badinput.sh"
dp=$bin/datpack
w=$work
printf 'sky' >"$w/SKY.3DO"
"$dp" -o "$w/T.DAT" "$w/SKY.3DO"
head -c 20 "$w/T.DAT" >"$w/SHORT.DAT"
mkfifo "$w/FIFO.DAT"
mkdir "$w/DIR.DAT"
printf 'keep' >"$w/OUT.tmp"
printf 'x' >"$w/$(printf 'A\033B.TXT')"
head -c 4000 /dev/urandom >"$w/BIG.BIN"

#   status message          how    command
row 1 "$w/FIFO.DAT: not a regular file" -- "$dp" -l "$w/FIFO.DAT"
row 1 "$w/FIFO.DAT: not a regular file" -- "$dp" -x "$w/FIFO.DAT" SKY.3DO
row 1 "$w/FIFO.DAT: not a regular file" -- "$dp" -o "$w/NEW.DAT" "$w/FIFO.DAT"
row 1 "$w/DIR.DAT: Is a directory" -- "$dp" -l "$w/DIR.DAT"
row 1 "$w/DIR.DAT: Is a directory" -- "$dp" -o "$w/DIR.DAT" "$w/SKY.3DO"
row 1 "/dev/full: not a regular file" -- "$dp" -o /dev/full "$w/SKY.3DO"
row 1 "$w/SHORT.DAT: damaged archive" -- "$dp" -l "$w/SHORT.DAT"
row 1 "$w/T.DAT: File too large" fsize -- "$dp" -o "$w/T.DAT" "$w/BIG.BIN"
row 1 "is the archive being written" -- "$dp" -o "$w/T.DAT" "$w/SKY.3DO" "$w/T.DAT"
row 1 "standard output: No space left on device" full -- "$dp" -l "$w/T.DAT"
row 1 "standard output: No space left on device" full -- "$dp" -x "$w/T.DAT" SKY.3DO
row 1 'not an 8.3 file name' -- "$dp" -o "$w/NEW.DAT" "$w/$(printf 'A\033B.TXT')"
row 1 "$w/nowhere/NEW.DAT: No such file or directory" -- "$dp" -o "$w/nowhere/NEW.DAT" "$w/SKY.3DO"
row 1 "File name too long" -- "$dp" -o "$w/$(printf '%0300d' 0).DAT" "$w/SKY.3DO"
row 2 "unknown option --frob" -- "$dp" --frob
row 2 'stray word "extra"' -- "$dp" -l "$w/T.DAT" extra
row 2 "-l needs a value" -- "$dp" -l

# A fixed temporary name is nobody's: a user's OUT.tmp outlives a good run.
"$dp" -o "$w/OUT.DAT" "$w/SKY.3DO" && test "$(cat "$w/OUT.tmp")" = keep ||
    { echo "OUT.tmp was touched" >&2; failures=$((failures + 1)); }
# A name with a control byte in an archive's index is listed escaped.
at=$(grep -boa 'SKY.3DO' "$w/T.DAT" | head -1 | cut -d: -f1)
cp "$w/T.DAT" "$w/ESC.DAT"
printf '\033' | dd of="$w/ESC.DAT" bs=1 seek=$((at + 1)) conv=notrunc 2>/dev/null
"$dp" -l "$w/ESC.DAT" | grep -q '^S\\x1BY.3DO ' ||
    { echo "a control byte in a name was not escaped" >&2; failures=$((failures + 1)); }
finish
