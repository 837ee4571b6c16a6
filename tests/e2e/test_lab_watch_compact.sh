#!/usr/bin/env bash
# ravelbox-lab watch where only the program's own 80x25 is: the compact panel
# (the page and one line) plays, pauses, steps and tells its keys; two side by
# side at 161x25; four where two fit, Tab bringing the others; 80x24 too
# small, its notice naming 80x25.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init lab-watch-compact
. "$(dirname "$0")/watch_lib.sh"

# Row ROW of the screen (from 1).
screen_row() { e2e_screen | sed -n "$1p"; }

# Waits until row ROW of the screen is no longer BEFORE.
wait_row_changes() {
    local row=$1 before=$2 tries=200
    while [ "$tries" -gt 0 ]; do
        [ "$(screen_row "$row")" != "$before" ] && return 0
        sleep 0.05
        tries=$((tries - 1))
    done
    e2e_fail "row $row stayed \"$before\" for 10s"
}

# Waits until TEXT is no longer on the screen.
wait_gone() {
    local tries=200
    while [ "$tries" -gt 0 ]; do
        e2e_screen | grep -qF -- "$1" || return 0
        sleep 0.05
        tries=$((tries - 1))
    done
    e2e_fail "\"$1\" stayed for 10s"
}

e2e_window 80 25
before_stty=$(e2e_stty)
# At --slow 32 the run lasts minutes: it is still playing when looked at.
e2e_run watch quicksort --slow 32
e2e_wait_text "quicksort  0:00:"
[ "$(e2e_pane_flag alternate_on)" = 1 ] || e2e_fail "not on the alternate screen"
case $(screen_row 25) in
    "quicksort  0:00:"*" c "*" r "*" s "*" x "*" k "*" st "*"? keys") ;;
    *) e2e_fail "the compact line: $(screen_row 25)" ;;
esac
wait_row_changes 25 "$(screen_row 25)"  # it plays

e2e_keys Space
e2e_wait_text "paused  ? keys"
e2e_keys Home
for _ in 1 2 3 4 5; do e2e_keys Right; done
e2e_wait_text " k 5 st "
expect_page quicksort 1 0 5 "Right five times is not its 5th checkpoint"

# ? tells the keys and what the line leaves out, the line itself under them.
e2e_keys "?"
e2e_wait_text "Tab    the next panel"
e2e_wait_text "q Esc Ctrl-C  leave"
e2e_wait_text "paused  pace: program, x1  0:00:00.080"
e2e_wait_text "5 of 6071 checkpoints"
e2e_wait_text " checkpoint 5"
e2e_wait_text "c comparisons, r reads, s stores, x exchanges, k checkpoints, st stack"
case $(screen_row 25) in
    "quicksort  0:00:00.080  c "*) ;;
    *) e2e_fail "the compact line under the keys: $(screen_row 25)" ;;
esac
e2e_keys .
wait_gone " checkpoint 5"  # the next operation, in words
e2e_wait_text "5 of 6071 checkpoints"
e2e_keys "?"

# 80x24 cannot hold the page and a line: the notice, then the panel again.
e2e_resize 80 24
e2e_wait_text "Please make the terminal at least 80x25 (it is 80x24)."
e2e_resize 80 25
e2e_wait_text "quicksort  0:00:00.080"

e2e_keys q
[ "$(e2e_wait_exit 10)" = 0 ] || e2e_fail "q did not leave with exit 0"
e2e_expect_restored "$before_stty"

# Two side by side at 161x25, a column apart, on one clock.
e2e_resize 161 25
e2e_type_line clear
e2e_run watch quicksort heapsort --pace program
e2e_wait_text "heapsort  0:00:"
e2e_keys Space Home
for _ in 1 2 3 4 5; do e2e_keys Right; done
e2e_wait_text "heapsort  0:00:00.005"
case $(screen_row 25) in
    "quicksort  0:00:00.005  c "*" k 5 st "*"paused  ? keys  heapsort  0:00:00.005  c "*" k 5") ;;
    *) e2e_fail "the two compact lines: $(screen_row 25)" ;;
esac
expect_page quicksort 1 0 5 "Right five times is not its 5th checkpoint"
expect_page heapsort 1 81 5 "Right five times is not its 5th checkpoint"
e2e_keys q
[ "$(e2e_wait_exit 10)" = 0 ] || e2e_fail "q did not leave with exit 0"
e2e_expect_restored "$before_stty"

# Four where two full panels fit: the focused pair, and Tab brings the next.
e2e_resize 170 32
e2e_type_line clear
e2e_run watch quicksort heapsort "radix exchange" treesort-3
e2e_wait_text "quicksort, random page 1 (1 of 4)"
e2e_wait_text "heapsort, random page 1 (2 of 4)"
e2e_screen | grep -q "radix exchange, random page" && e2e_fail "a third panel where two fit"
e2e_keys Tab
e2e_wait_text "heapsort, random page 1 (2 of 4)"
e2e_screen | grep -q "radix exchange, random page" && e2e_fail "the pair moved before its last"
e2e_keys Tab
e2e_wait_text "radix exchange, random page 1 (3 of 4)"
e2e_wait_text "treesort-3, random page 1 (4 of 4)"
e2e_screen | grep -q "quicksort, random page" && e2e_fail "the first pair still shown"
e2e_keys Tab Tab
e2e_wait_text "quicksort, random page 1 (1 of 4)"
# Down to 80x25 the compact panel of the focus.
e2e_resize 80 25
e2e_wait_text "quicksort 1/4  0:00:"
e2e_keys Tab
e2e_wait_text "heapsort 2/4  0:00:"
e2e_keys q
[ "$(e2e_wait_exit 10)" = 0 ] || e2e_fail "q did not leave with exit 0"
e2e_expect_restored "$before_stty"
