#!/usr/bin/env bash
# ravelbox-lab watch, predicting the next move in a real terminal: p asks at
# the start, a wrong answer shows the true move played in its colours, a
# right one by the arrows and Enter scores, p again gives the status back.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init lab-watch-predict
lab=$E2E_BIN
args=(quicksort --count 300 --page 4)

# The run's first two moves, as the trace says their cells: "a b".
"$lab" trace "${args[@]}" --format jsonl | python3 -c "
import json, sys
moves = [json.loads(l) for l in sys.stdin if '\"op\":\"store\"' in l or '\"op\":\"exchange' in l]
for m in moves[:2]:
    cells = m.get('cells') or [m['cell'], m['cell']]
    print(cells[0], cells[1])" > "$E2E_DIR/moves" || e2e_fail "no trace"
read -r a1 b1 < <(sed -n 1p "$E2E_DIR/moves")
read -r a2 b2 < <(sed -n 2p "$E2E_DIR/moves")
case " $a1 $b1 " in *" 160 "* | *" 161 "*) e2e_fail "the first move is the wrong answer this test gives" ;; esac

# A page cell's colours: the page stands from the screen's second row.
expect_mark() {
    local cell=$1 fg=$2 bg=$3 what=$4 index
    e2e_parse_screen
    index=$(((1 + cell / 80) * E2E_COLS + cell % 80))
    [ "${E2E_FG[$index]} ${E2E_BG[$index]}" = "$fg $bg" ] ||
        e2e_fail "$what: cell $cell is ${E2E_FG[$index]}/${E2E_BG[$index]}, want $fg/$bg"
}

e2e_window 80 28
e2e_run watch "${args[@]}"
e2e_wait_text "quicksort, random page 4"
# Predicting pauses; Home asks again at the start; the cursor to cell 160
# (past the page's top edge, where it stops, then two rows down).
e2e_keys p Home
e2e_wait_text "0 of 0  Which cells move next? Enter 2 cells (exchange) or 1 twice (store)"
e2e_keys -N 30 Up
e2e_keys -N 80 Left
e2e_keys Down Down Enter
e2e_wait_text "0 of 0  Cell 160 picked"
e2e_keys Right Enter
e2e_wait_text "0 of 1  Wrong: it was exchange $a1 and $b1."
# The true cells yellow on blue, the wrong pick white on brown, the cursor
# black on light gray (VGA 14/1, 15/6, 0/7 as the 16 standard colours).
expect_mark "$a1" 11 4 "the true move"
expect_mark "$b1" 11 4 "the true move"
expect_mark 160 15 3 "the wrong pick"
expect_mark 161 0 7 "the cursor"

# The next one right, by the keys from cell 161.
cursor=161
walk_to() {
    local cell=$1 rows
    rows=$((cell / 80 - cursor / 80))
    [ "$rows" -gt 0 ] && e2e_keys -N "$rows" Down
    [ "$rows" -lt 0 ] && e2e_keys -N $((-rows)) Up
    cursor=$((cursor + rows * 80))
    [ "$cell" -gt "$cursor" ] && e2e_keys -N $((cell - cursor)) Right
    [ "$cell" -lt "$cursor" ] && e2e_keys -N $((cursor - cell)) Left
    cursor=$cell
    e2e_keys Enter
}
walk_to "$a2"
e2e_wait_text "Cell $a2 picked"
walk_to "$b2"
e2e_wait_text "1 of 2  Right: exchange $a2 and $b2. Next? Enter 2 cells or 1 twice"
expect_mark "$a2" 15 6 "the right answer"
# The move played: the words of the focused panel say it.
e2e_wait_text "exchange whole cells $a2 and $b2"

# The keys' box tells predicting; p leaves it and the status is back.
e2e_keys '?'
e2e_wait_text "p      predict the next move; again: stop"
e2e_wait_text "again: stop; Left Right: the cursor"
e2e_keys '?' p
e2e_wait_text "paused  pace: program"
e2e_keys q
[ "$(e2e_wait_exit 10)" = 0 ] || e2e_fail "q did not leave with exit 0"
