# Bad input at a program, row by row: sourced by each program's bad-input
# test. A row runs the real program from the build with a time limit and
# checks its exit status, that its message names the file or option, that
# it ended by itself (no signal, no sanitizer report, no assertion, no hang)
# and that every file of the work folder is as it was before.
#
#   row STATUS TEXT [fsize] [full] [nodisplay] [quick] -- PROGRAM ARGS...
#
# TEXT must appear in what the program writes on stderr (empty: anything). fsize runs it under
# a file-size limit of one block (a full disc; the limit's signal ignored, so
# writes fail as they would on a full disc), full sends its standard output
# to /dev/full, nodisplay takes the display away, quick gives it 5 s instead
# of 30 (a refusal that must come before any work). work is the row's folder
# (made by the sourcing script), bin the folder of the programs; makehome DIR writes
# the sample home tree.
set -u
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
rows=0
# The circuit descriptions of the source tree the sourcing script sits in.
circuits=$(cd "$(dirname "$0")" && while [ ! -d tools/circuits ] && [ "$PWD" != / ]; do cd ..; done && pwd)/tools/circuits

# The sample home tree in the folder $1.
makehome() {
    "$bin/mkdata" --circuits "$circuits" --out "$1"
}

snapshot() {
    (cd "$work" && find . -printf '%y %m %p\n' | LC_ALL=C sort &&
        find . -type f -exec md5sum {} + | LC_ALL=C sort -k2)
}

row() {
    want=$1 text=$2
    shift 2
    fsize= full= nodisplay= limit=30
    while [ "$1" != "--" ]; do
        case $1 in
        fsize) fsize=1 ;;
        full) full=1 ;;
        nodisplay) nodisplay=1 ;;
        quick) limit=5 ;;
        esac
        shift
    done
    shift
    rows=$((rows + 1))
    before=$(snapshot)
    status=0
    (
        if [ -n "$fsize" ]; then trap '' XFSZ; ulimit -f 1; fi
        if [ -n "$nodisplay" ]; then unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; fi
        if [ -n "$full" ]; then exec >/dev/full; else exec >/dev/null; fi
        exec timeout -k 5 "$limit" "$@"
    ) 2>"$work.err" </dev/null || status=$?
    problem=
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        problem="did not end within $limit s"
    elif [ "$status" -gt 128 ]; then
        problem="ended by signal $((status - 128))"
    elif grep -qE 'Sanitizer|Assertion|runtime error' "$work.err"; then
        problem="ended in a sanitizer report or an assertion"
    elif [ "$status" -ne "$want" ]; then
        problem="exit status $status, not $want"
    elif [ -n "$text" ] && ! grep -qF -- "$text" "$work.err"; then
        problem="message does not name \"$text\""
    elif [ "$before" != "$(snapshot)" ]; then
        problem="the files that were there changed"
    fi
    if [ -n "$problem" ]; then
        failures=$((failures + 1))
        echo "FAILED row $rows: $*: $problem" >&2
        sed 's/^/    /' "$work.err" >&2
    fi
    rm -f "$work.err"
}

finish() {
    echo "$rows rows, $failures failed"
    [ "$failures" -eq 0 ]
}
