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

# check FORM DOCUMENT WHAT AWK: the part of DOCUMENT that AWK prints against
# what notes_table FORM writes.
check() {
    local form=$1 document=$2 what=$3 part=$4
    "$notes" "$form" > "$tmp/made" || { echo "notes_table $form failed"; failed=1; return; }
    awk "$part" "$root/$document" > "$tmp/written"
    if ! diff "$tmp/written" "$tmp/made" > "$tmp/diff"; then
        echo "$document: $what differs from the routines' notes; put in its place what"
        echo "  build/tests/notes_table $form"
        echo "writes:"
        cat "$tmp/diff"
        failed=1
    fi
}

check markdown README.md "the table of the routines" \
    '/^\| Routine \| What you see \|/{on=1} on && !/^\|/{exit} on'
check man ravelbox-lab.1 "the ROUTINES section" \
    '/^\.SH ROUTINES$/{on=1; print; next} on && /^\.SH /{exit} on'
exit "$failed"
