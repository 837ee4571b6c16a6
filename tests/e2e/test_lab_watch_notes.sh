#!/usr/bin/env bash
# ravelbox-lab watch in a real terminal: ? shows, under the keys, the note
# of the focused routine, and Tab brings the next one's; a whole cell read by
# quicksort is said as its character and colours.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init lab-watch-notes

# Waits until `text` is off the screen.
wait_gone() {
    local tries=200
    while e2e_tmux capture-pane -p -J -t e2e | grep -qF -- "$1"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || e2e_fail "\"$1\" stayed on the screen"
        sleep 0.05
    done
}

e2e_window 161 40
before_stty=$(e2e_stty)
e2e_run watch quicksort heapsort --pace program
e2e_wait_text "heapsort, random page 1"
e2e_keys Space
e2e_wait_text "paused"
e2e_keys Home .
e2e_wait_text "1 read whole cell 0: ')' black on white"

e2e_keys '?'
e2e_wait_text "Tab    the next panel"
e2e_wait_text "quicksort. C. A. R. Hoare, 1961. H. Lorin"
e2e_wait_text "What you see: The first character of a range is the partitioning key"
e2e_wait_text "Comparisons (best / average / worst): n log2 n / 1.39 n log2 n / n^2/2"
e2e_keys Tab
e2e_wait_text "heapsort. J. W. J. Williams, 1964."
e2e_wait_text "Moves, stores: ~n log2 n / ~n log2 n / ~n log2 n"
wait_gone "quicksort. C. A. R. Hoare"
e2e_keys '?'
wait_gone "heapsort. J. W. J. Williams"

e2e_keys q
[ "$(e2e_wait_exit 10)" = 0 ] || e2e_fail "q did not leave with exit 0"
e2e_expect_restored "$before_stty"
