# Where ravelbox-lab writes, as the user means it: standard output, a FIFO, a
# device node, links followed and kept, a file's mode and its hard links, one
# file never named twice, a file name in UTF-8; every signal that ends the lab
# leaves no temporary file; a long fill shows its progress; growth prints a
# table on a terminal. All in a folder of
# the test's own.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init lab-outputs
lab=$E2E_BIN
cd "$E2E_DIR" || exit 1

run() {
    code=0
    "$lab" "$@" > out 2> err || code=$?
}
expect_code() {
    [ "$code" = "$1" ] || e2e_fail "$2: exit $code, want $1; stderr: $(cat err)"
}
expect_error() {
    [ "$(cat err)" = "ravelbox-lab: $1" ] || e2e_fail "stderr: $(cat err), want: $1"
}
bubble_row() { grep -q "^bubble sort " "$1" || e2e_fail "no figures in $1: $(head -c 200 "$1")"; }

run compare --routine bubble_sort -o -
expect_code 0 "-o -"
bubble_row out

# A FIFO with a reader: the reader gets the table, the FIFO stays.
mkfifo fifo
cat fifo > from_fifo &
reader=$!
run compare --routine bubble_sort -o fifo
expect_code 0 "-o fifo"
wait "$reader"
bubble_row from_fifo
[ -p fifo ] || e2e_fail "the FIFO was replaced"

# Device nodes made here (1,7 fills nothing, 1,3 takes all), where allowed.
if mknod full c 1 7 2> /dev/null && mknod null c 1 3 2> /dev/null; then
    run compare -o full
    expect_code 1 "-o full"
    expect_error "can't write full: No space left on device"
    ln -s full to_full
    run compare -o to_full
    expect_code 1 "-o a link to full"
    run compare -o null
    expect_code 0 "-o null"
    [ -c full ] && [ -c null ] && [ -L to_full ] || e2e_fail "a device node was replaced"
else
    echo "skipped: device nodes (mknod not allowed here)"
fi

# A link to a mode-600 file: the file gets the figures, keeps its mode, and
# the link stays; a hard link sees the new figures; a loop is an error.
echo old > secret
chmod 600 secret
ln -s secret link
run compare --routine bubble_sort -o link
expect_code 0 "-o link"
[ -L link ] || e2e_fail "the link was replaced"
[ "$(stat -c %a secret)" = 600 ] || e2e_fail "mode $(stat -c %a secret), want 600"
bubble_row secret
echo old > first
ln first second
run compare --routine bubble_sort -o first
bubble_row second
ln -s loop_b loop_a
ln -s loop_a loop_b
run compare -o loop_a
expect_code 1 "-o a loop"
expect_error "can't write loop_a: Too many levels of symbolic links"

# One file by two names: refused before any work, nothing written.
echo "some text to sort" > in.txt
run compare --file in.txt -o ./in.txt
expect_code 2 "the output is the input"
expect_error "the output is the input file in.txt; write it elsewhere"
[ "$(cat in.txt)" = "some text to sort" ] || e2e_fail "the input was changed"
run growth --counts 16 -o same.out --plot same.out
expect_code 2 "-o and --plot the same"
expect_error "--plot and the output name the same file; give each its own"
[ ! -e same.out ] || e2e_fail "same.out was written"
ln -s g.csv g_link.csv
run growth --counts 16 -o g.csv --plot g_link.csv
expect_code 2 "-o and --plot through a link"

# A name in UTF-8, as the program's prompt opens it, counted in characters.
echo "hello" > "café.txt"
run compare --file "café.txt" --routine bubble_sort --format json
expect_code 0 "--file café.txt"
grep -q '"source":"file café.txt"' out || e2e_fail "the name: $(head -c 300 out)"
long=$(printf 'é%.0s' $(seq 79))
echo "x" > "$long"
run compare --file "$long" --routine bubble_sort
expect_code 0 "--file of 79 characters in 158 bytes"
run compare --file "${long}é"
expect_code 2 "--file of 80 characters"

# Every signal that ends the lab, part way through the work of a growth with
# both its outputs open: neither temporary file is left.
counts=$(seq -s, 1800 1920)
wait_for_two() {
    tries=200
    while [ "$(ls -A signals | wc -l)" != 2 ] && [ "$tries" -gt 0 ]; do
        sleep 0.05
        tries=$((tries - 1))
    done
    [ "$(ls -A signals | wc -l)" = 2 ] || e2e_fail "$1: the temporary files were not made: $(ls -A signals)"
}
mkdir signals
for signal in TERM HUP QUIT ALRM USR1 USR2 VTALRM PROF XCPU XFSZ PIPE INT; do
    env --default-signal=INT,QUIT "$lab" growth --counts "$counts" -o signals/g.csv \
        --plot signals/g.svg 2> /dev/null &
    pid=$!
    wait_for_two "SIG$signal"
    kill -s "$signal" "$pid"
    code=0
    wait "$pid" 2> /dev/null || code=$?
    [ "$code" = $((128 + $(kill -l "$signal"))) ] || e2e_fail "SIG$signal: exit $code"
    [ -z "$(ls -A signals)" ] || e2e_fail "SIG$signal left $(ls -A signals)"
done

# Ctrl-C typed at the terminal, as a user would, ends the lab started by
# e2e_run: WHAT names what it was doing.
ctrl_c_ends() {
    local pid tries=100
    pid=$(cat pid)
    e2e_keys C-c
    while kill -0 "$pid" 2> /dev/null && [ "$tries" -gt 0 ]; do
        sleep 0.05
        tries=$((tries - 1))
    done
    kill -0 "$pid" 2> /dev/null && e2e_fail "Ctrl-C did not stop $1"
    return 0
}

e2e_window 80 25
# A long fill (the 40000th page, each drawn once) shows a progress line.
e2e_tmux pipe-pane -t e2e -o "cat >> '$E2E_DIR/pane.log'"
e2e_run record bubble_sort --page 40000 --filter numeric -o fill.cast
[ "$(e2e_wait_exit 60)" = 0 ] || e2e_fail "record --page 40000 failed"
sleep 0.2
grep -qE "filling: [0-9]+% \([0-9]+:[0-9]{2} so far\)" pane.log ||
    e2e_fail "no progress line for the fill: $(tr -c '[:print:]\n' . < pane.log | tail -3)"

# A long file with few bytes the filter admits: its fill shows how much is
# read, before the watch starts, and Ctrl-C stops it there. A sparse file
# costs no disk; far more than a second of reading, even on a fast machine.
if truncate -s 64G sparse.bin 2> /dev/null; then
    e2e_run watch --file sparse.bin --filter alphabetic
    e2e_wait_text "filling: " 30
    e2e_screen | grep -qE "filling: [0-9]+% \([0-9]+:[0-9]{2} so far\)" ||
        e2e_fail "the file fill's line: $(e2e_screen | head -3)"
    ctrl_c_ends "the fill"
    rm -f sparse.bin
fi

# Growth on a terminal: a table within its 80 columns, not CSV.
e2e_type_line clear
e2e_run growth --routine heapsort --routine "bubble sort" --counts 16,1920
[ "$(e2e_wait_exit 60)" = 0 ] || e2e_fail "growth on a terminal failed"
e2e_wait_text "--format csv gives" 5
e2e_screen | grep -qE "^routine +16 +1920$" || e2e_fail "growth on a terminal: $(e2e_screen)"
e2e_screen | grep -q "code_name" && e2e_fail "growth on a terminal wrote CSV: $(e2e_screen)"

# Ctrl-C typed at the terminal, as a user would.
e2e_run growth --counts "$counts" -o signals/g.csv --plot signals/g.svg
wait_for_two "Ctrl-C"
ctrl_c_ends "the lab"
[ -z "$(ls -A signals)" ] || e2e_fail "Ctrl-C left $(ls -A signals)"
echo "ok"
