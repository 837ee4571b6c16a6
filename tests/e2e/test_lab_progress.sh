# Long work shows a progress line on standard error when it is a terminal,
# and wipes it at the end; short work, and work whose standard error is not a
# terminal, show nothing.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init lab-progress
lab=$E2E_BIN

# Growth over nearly the whole page 24 times (each count is measured once):
# two to three seconds of work, past the second of quiet start with room for
# a few redraws.
counts=$(seq -s, 1897 1920)

# Standard error a file: nothing on it.
"$lab" growth --counts "$counts" > "$E2E_DIR/out.csv" 2> "$E2E_DIR/err" || e2e_fail "growth failed"
[ ! -s "$E2E_DIR/err" ] || e2e_fail "progress on a file: $(cat "$E2E_DIR/err")"
routines=$("$lab" compare --count 2 --format json |
    python3 -c 'import json, sys; print(len(json.load(sys.stdin)["routines"]))') ||
    e2e_fail "compare --format json did not say the routines"
[ "$(wc -l < "$E2E_DIR/out.csv")" = $((1 + routines * 24)) ] || e2e_fail "growth wrote $(wc -l < "$E2E_DIR/out.csv") lines"

e2e_window 100 12
# Everything the pane receives, so that a line drawn and wiped still shows.
e2e_tmux pipe-pane -t e2e -o "cat >> '$E2E_DIR/pane.log'"
# Short work: over before a second, no line at all.
e2e_run growth --counts 16,64 -o short.csv
[ "$(e2e_wait_exit 20)" = 0 ] || e2e_fail "short growth failed"
sleep 0.2
grep -q "growth:" "$E2E_DIR/pane.log" && e2e_fail "progress for work under a second"

rm -f "$E2E_DIR/exit_code"
e2e_run growth --counts "$counts" -o long.csv
e2e_wait_text "growth: " 20
[ "$(e2e_wait_exit 120)" = 0 ] || e2e_fail "long growth failed"
sleep 0.2
grep -qE "growth: [0-9]+% \([0-9]+:[0-9]{2} so far\)" "$E2E_DIR/pane.log" ||
    e2e_fail "no progress line: $(tr -c '[:print:]\n' . < "$E2E_DIR/pane.log" | tail -3)"
e2e_screen | grep -q "growth:" && e2e_fail "the progress line was left on the screen"
[ "$(cut -d, -f1-11 "$E2E_DIR/long.csv")" = "$(cut -d, -f1-11 "$E2E_DIR/out.csv")" ] ||
    e2e_fail "the figures differ with a progress line"
echo "ok"
