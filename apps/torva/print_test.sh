#!/bin/sh
# torva --print-to: a race saved by racesim through the game's save code is
# printed to a PDF file through the printed report's own code, and the PDF's
# text (pdftotext) shows the report's heading, the circuit and one line per
# car of the field; a control-settings file prints its bindings. Bad use is
# refused with a reason: no file or two, a kind that is not printed, a
# damaged saved game or controls file, an unwritable PDF. Without pdftotext
# the test is skipped (77).
set -eu
bin=$1
data=$2
command -v pdftotext >/dev/null 2>&1 || { echo "print_test: no pdftotext: skipped"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp -R "$data" "$dir/home"
fail() { echo "FAIL: $*"; exit 1; }

"$bin/racesim" --home "$dir/home" --track LAKEVIEW --cars 4 --laps 6 --seed 1 --save-at 9000 sunday.rac \
  >"$dir/race" 2>&1 || fail "racesim did not save the race: $(tail -n 3 "$dir/race")"
"$bin/torva" --home "$dir/home" --print-to "$dir/sunday.pdf" "$dir/home/sunday.rac" >"$dir/out" 2>"$dir/err" ||
  fail "--print-to failed: $(cat "$dir/err")"
grep -q "^printed .*sunday.rac to .*sunday.pdf$" "$dir/out" || fail "no line for the printed file: $(cat "$dir/out")"
pdftotext -layout "$dir/sunday.pdf" "$dir/sunday.txt" || fail "pdftotext cannot read the PDF"
grep -q "^ *sunday$" "$dir/sunday.txt" || fail "no heading: $(cat "$dir/sunday.txt")"
grep -q "Mode  *Single Race" "$dir/sunday.txt" || fail "no mode line"
grep -q "Track  *Lakeview" "$dir/sunday.txt" || fail "no circuit line"
grep -q "Standings" "$dir/sunday.txt" || fail "no standings heading"
cars=$(grep -c '^ *[0-9][0-9]*) *#[0-9]* - ' "$dir/sunday.txt" || true)
[ "$cars" -eq 4 ] || fail "$cars car lines, not 4: $(cat "$dir/sunday.txt")"

# The same race named as the game names a file of its home tree.
mkdir -p "$dir/home/SAVED"
cp "$dir/home/sunday.rac" "$dir/home/SAVED/race.rac"
(cd "$dir" && "$bin/torva" --home "$dir/home" --print-to "$dir/saved.pdf" 'saved\race.rac') >"$dir/out" 2>"$dir/err" ||
  fail "--print-to of saved\\race.rac failed: $(cat "$dir/err")"
pdftotext -layout "$dir/saved.pdf" "$dir/saved.txt" || fail "pdftotext cannot read saved.pdf"
grep -q "Track  *Lakeview" "$dir/saved.txt" || fail "no circuit line in the report of saved\\race.rac"

# A copy of the game's control settings.
cp "$dir/home/ctrlswin.cfg" "$dir/home/mine.cf1"
"$bin/torva" --home "$dir/home" --print-to "$dir/controls.pdf" "$dir/home/mine.cf1" >"$dir/out" 2>"$dir/err" ||
  fail "--print-to of the controls failed: $(cat "$dir/err")"
pdftotext -layout "$dir/controls.pdf" "$dir/controls.txt" || fail "pdftotext cannot read the controls PDF"
grep -q "Controls File: mine.cf1" "$dir/controls.txt" || fail "no controls heading: $(cat "$dir/controls.txt")"
grep -q "Steering: .*(linear steering" "$dir/controls.txt" || fail "no steering line"
grep -q "Reverse: " "$dir/controls.txt" || fail "no reverse line"

refused() {
  want=$1
  shift
  status=0
  "$bin/torva" --home "$dir/home" "$@" >/dev/null 2>"$dir/err" || status=$?
  [ "$status" -eq "$want" ] || fail "status $status, not $want, for: $*"
  [ -s "$dir/err" ] || fail "no reason given for: $*"
}
refused 2 --print-to "$dir/x.pdf"
refused 2 --print-to "$dir/x.pdf" "$dir/home/sunday.rac" "$dir/home/sunday.rac"
printf 'setup' >"$dir/home/fast.stg"
refused 1 --print-to "$dir/x.pdf" "$dir/home/fast.stg"
head -c 100 "$dir/home/sunday.rac" >"$dir/home/cut.rac"
refused 1 --print-to "$dir/x.pdf" "$dir/home/cut.rac"
printf 'short' >"$dir/home/cut.cf1"
refused 1 --print-to "$dir/x.pdf" "$dir/home/cut.cf1"
refused 1 --print-to "$dir/no/such/folder/x.pdf" "$dir/home/sunday.rac"
[ ! -e "$dir/x.pdf" ] || fail "a refused print left a PDF"
echo "print_test: $cars cars printed; bad use refused"
