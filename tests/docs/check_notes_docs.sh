#!/usr/bin/env bash
# The README's table of the routines and the manual's ROUTINES section are
# made from the routines' notes (src/lab/run/routine_notes.cpp), never edited
# by hand: each must be what notes_table writes now.
set -u
notes=$1
root=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/ravelbox-notes.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=0

"$notes" markdown > "$tmp/table.md" || { echo "notes_table markdown failed"; exit 1; }
awk '/^\| Routine \| What you see \|/{on=1} on && !/^\|/{exit} on' "$root/README.md" > "$tmp/readme.md"
if ! diff "$tmp/readme.md" "$tmp/table.md" > "$tmp/diff"; then
    echo "README's table of the routines differs from their notes; put in its place what"
    echo "  build/tests/notes_table markdown"
    echo "writes:"
    cat "$tmp/diff"
    failed=1
fi

"$notes" man > "$tmp/section.1" || { echo "notes_table man failed"; exit 1; }
awk '/^\.SH ROUTINES$/{on=1} on && /^\.SH / && !/^\.SH ROUTINES$/{exit} on' "$root/ravelbox-lab.1" > "$tmp/manual.1"
if ! diff "$tmp/manual.1" "$tmp/section.1" > "$tmp/diff"; then
    echo "ravelbox-lab.1's ROUTINES section differs from the routines' notes; put in its place what"
    echo "  build/tests/notes_table man"
    echo "writes:"
    cat "$tmp/diff"
    failed=1
fi
exit "$failed"
