#!/usr/bin/env bash
# A trace onto a terminal: a short one is written, one of more than 10 MB is
# refused with one line that says how to have it (exit 2) unless --force is
# given; into a file or a pipe it is written whatever its length.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init lab-trace-terminal
lab=$E2E_BIN

e2e_window 100 20
e2e_run trace "shuttle sort" --count 20 --format text --limit 3
[ "$(e2e_wait_exit 20)" = 0 ] || e2e_fail "a short trace on the terminal failed"
e2e_wait_text "then one line per operation, numbered from 1:"
e2e_wait_text "compare cell 1 '#' (35) with cell 0 ')' (41): less"

e2e_type_line clear
e2e_run trace "bubble sort" --format text
[ "$(e2e_wait_exit 20)" = 2 ] || e2e_fail "a 125 MB trace on the terminal was not refused"
e2e_wait_text "ravelbox-lab: this trace is 125 MB or more, too long for a terminal: give -o FILE, --limit N or --force"
[ "$(e2e_screen | grep -c 'ravelbox-lab')" = 1 ] || e2e_fail "more than the one line"
e2e_screen | grep -q "compare" && e2e_fail "the refused trace wrote operations"

e2e_type_line clear
e2e_run trace "bubble sort" --limit 1000
[ "$(e2e_wait_exit 20)" = 0 ] || e2e_fail "a trace cut by --limit was refused"
e2e_wait_text '{"n":1000,'

# --force writes it: the operations scroll by until it is ended.
e2e_type_line clear
e2e_run trace "bubble sort" --format text --force
e2e_wait_text "checkpoint" 20
[ ! -f "$E2E_DIR/exit_code" ] || e2e_fail "--force: ended by itself, exit $(cat "$E2E_DIR/exit_code")"
kill -TERM "$(cat "$E2E_DIR/pid")"
[ "$(e2e_wait_exit 20)" = 143 ] || e2e_fail "--force: not ended by SIGTERM"

# Not a terminal: no question asked.
"$lab" trace "bubble sort" --format text | head -3 > "$E2E_DIR/head" ||
    e2e_fail "a long trace into a pipe failed"
[ "$(head -1 "$E2E_DIR/head")" = "ravelbox-lab trace of bubble sort (bubble_sort), the first 1920 cells" ] ||
    e2e_fail "into a pipe: $(cat "$E2E_DIR/head")"
echo "ok"
