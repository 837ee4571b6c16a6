#!/usr/bin/env bash
# ravelbox-lab watch in a real terminal: two routines side by side, stepped
# to their checkpoints and back, sought to the end (the counts then those of
# compare), a pane too narrow for both, and the way out.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init lab-watch
lab=$E2E_BIN
. "$(dirname "$0")/watch_lib.sh"

# The counts line of a panel, and compare's figures as that line says them.
counts_line() { e2e_screen | sed -n 26p | cut -c"$1"-; }
compare_counts() {
    "$lab" compare --routine "$1" --format csv | sed -n 2p | awk -F, '{
        stack = $10 == "" ? "-" : $10
        printf "cmp %s reads %s stores %s exch %s ck %s/%s stack %s\n", $5, $6, $7, $8, $9, $9, stack }'
}

e2e_window 161 28
before_stty=$(e2e_stty)
e2e_run watch quicksort heapsort --pace program
e2e_wait_text "heapsort, random page 1"
e2e_wait_text "quicksort, random page 1"
[ "$(e2e_pane_flag alternate_on)" = 1 ] || e2e_fail "not on the alternate screen"

e2e_keys Space
e2e_wait_text "paused"
e2e_keys Home
for _ in 1 2 3 4 5; do e2e_keys Right; done
e2e_wait_text "ck 5/6071"
e2e_wait_text "ck 5/2879"
expect_page quicksort 2 0 5 "Right five times is not its 5th checkpoint"
expect_page heapsort 2 81 5 "Right five times is not its 5th checkpoint"
e2e_wait_text "checkpoint 5"  # the focused panel says its last operation

e2e_keys Left Left
e2e_wait_text "ck 3/6071"
e2e_wait_text "ck 3/2879"
expect_page quicksort 2 0 3 "Left twice is not its 3rd checkpoint"
expect_page heapsort 2 81 3 "Left twice is not its 3rd checkpoint"

e2e_keys End
e2e_wait_text "in order, 2nd"
e2e_wait_text "in order, 1st"
expect_page quicksort 2 0 -1 "End is not the finished page"
expect_page heapsort 2 81 -1 "End is not the finished page"
[ "$(counts_line 1 | cut -c1-80 | sed 's/ *$//')" = "$(compare_counts quicksort)" ] ||
    e2e_fail "quicksort's counts at the end: $(counts_line 1) vs $(compare_counts quicksort)"
[ "$(counts_line 82 | sed 's/ *$//')" = "$(compare_counts heapsort)" ] ||
    e2e_fail "heapsort's counts at the end: $(counts_line 82) vs $(compare_counts heapsort)"

# Too narrow for both: one at a time, and Tab shows the other; never a cut panel.
e2e_resize 100 28
e2e_wait_text "1 of 2"
e2e_screen | grep -q "heapsort, random page" && e2e_fail "a second panel in a pane too narrow for it"
e2e_keys Tab
e2e_wait_text "2 of 2"
e2e_wait_text "heapsort, random page 1"
# Too small for one: the size notice.
e2e_resize 70 20
e2e_wait_text "Please make the terminal at least 80x25 (it is 70x20)."
e2e_resize 161 28
e2e_wait_text "quicksort, random page 1"

# Ctrl-Z stops the job with the terminal as it was; fg takes it back, drawn again.
e2e_keys C-z
e2e_wait_text "Stopped"
e2e_expect_restored "$before_stty"
e2e_type_line fg
e2e_wait_text "quicksort, random page 1"
[ "$(e2e_pane_flag alternate_on)" = 1 ] || e2e_fail "fg: not on the alternate screen"
e2e_wait_text "in order, 1st"

e2e_keys q
[ "$(e2e_wait_exit 10)" = 0 ] || e2e_fail "q did not leave with exit 0"
e2e_expect_restored "$before_stty"

# Ctrl-C leaves as well; Esc too.
e2e_type_line clear
e2e_run watch
e2e_wait_text "radix exchange, random page 1"
e2e_keys C-c
[ "$(e2e_wait_exit 10)" = 0 ] || e2e_fail "Ctrl-C did not leave with exit 0"
e2e_expect_restored "$before_stty"
e2e_run watch "bubble sort"
e2e_wait_text "bubble sort, random page 1"
e2e_keys Escape
[ "$(e2e_wait_exit 10)" = 0 ] || e2e_fail "Esc did not leave with exit 0"
e2e_expect_restored "$before_stty"

# The routine's code beside its panel where there is room, over the page on
# c where there is not.
e2e_type_line clear
e2e_resize 129 28
e2e_run watch "bubble sort"
e2e_wait_text "src/sorts/bubble_sort.h"
e2e_keys Space
e2e_wait_text "paused"
e2e_keys Home . . . .
e2e_wait_text "4 exchange cells 0 and 1"
e2e_wait_text "  23                 page.swap_read_chars(k, k +"
e2e_resize 80 28
e2e_wait_text "bubble sort, random page 1"
e2e_screen | grep -q "src/sorts/bubble_sort.h" && e2e_fail "a code pane with no room for it"
e2e_keys c
e2e_wait_text "src/sorts/bubble_sort.h"
e2e_keys c
for _ in $(seq 200); do
    e2e_screen | grep -q "src/sorts/bubble_sort.h" || break
    sleep 0.05
done
e2e_screen | grep -q "src/sorts/bubble_sort.h" && e2e_fail "c again did not hide the code"
e2e_keys q
[ "$(e2e_wait_exit 10)" = 0 ] || e2e_fail "q did not leave the code's watch with exit 0"
e2e_expect_restored "$before_stty"

# Bad input: one line, exit 2.
for bad in "watch a b c d e" "watch --pace fast" "watch --slow 1" "watch --slow 64" \
    "watch --shape wobbly"; do
    # shellcheck disable=SC2086
    "$lab" $bad > "$E2E_DIR/out" 2> "$E2E_DIR/err" < /dev/null
    code=$?
    [ "$code" = 2 ] || e2e_fail "$bad: exit $code"
    [ "$(wc -l < "$E2E_DIR/err")" = 1 ] || e2e_fail "$bad: $(cat "$E2E_DIR/err")"
done
"$lab" watch quicksort heapsort quicksort heapsort quicksort > /dev/null 2> "$E2E_DIR/err"
[ $? = 2 ] || e2e_fail "a fifth routine was taken"
# Not a terminal.
"$lab" watch < /dev/null > "$E2E_DIR/out" 2> "$E2E_DIR/err"
[ $? = 2 ] || e2e_fail "not a terminal: not exit 2"
[ "$(cat "$E2E_DIR/err")" = "ravelbox-lab: watch: standard input and output must be a terminal" ] ||
    e2e_fail "not a terminal: $(cat "$E2E_DIR/err")"
