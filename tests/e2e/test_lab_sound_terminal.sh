#!/usr/bin/env bash
# The sound of a run as a WAV: onto a terminal it is refused with one line
# (exit 2) and nothing written; into a pipe or a file it is written whole,
# 16-bit PCM, stereo, 44.1 kHz; longer than a WAV can count, refused.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init lab-sound-terminal
lab=$E2E_BIN

e2e_window 100 20
e2e_run sound heap_sort --count 16 -o -
[ "$(e2e_wait_exit 20)" = 2 ] || e2e_fail "a WAV onto the terminal was not refused"
e2e_wait_text "ravelbox-lab: a WAV file is not for a terminal: give -o FILE.wav, or a pipe"
[ "$(e2e_screen | grep -c 'ravelbox-lab')" = 1 ] || e2e_fail "more than the one line"
e2e_screen | grep -q "RIFF" && e2e_fail "the refused WAV wrote samples"

# The header: RIFF, WAVE, PCM (1), two channels, 44100 a second, 16 bits.
header() { head -c 44 | od -An -tx1 | tr -d ' \n'; }
want=52494646........57415645666d7420100000000100020044ac000010b102000400100064617461
"$lab" sound heap_sort --count 16 -o - | header > "$E2E_DIR/pipe" || e2e_fail "into a pipe failed"
grep -qE "^$want" "$E2E_DIR/pipe" || e2e_fail "into a pipe: $(cat "$E2E_DIR/pipe")"
"$lab" sound heap_sort --count 16 -o "$E2E_DIR/run.wav" || e2e_fail "into a file failed"
header < "$E2E_DIR/run.wav" | grep -qE "^$want" || e2e_fail "the file's header"
cmp -s <("$lab" sound heap_sort --count 16 -o -) "$E2E_DIR/run.wav" ||
    e2e_fail "the pipe and the file differ"

# Longer than a WAV's 32-bit count of bytes: refused, no file left.
"$lab" sound bubble_sort --slow 32 --speed x1/4 -o "$E2E_DIR/long.wav" 2> "$E2E_DIR/long.err"
[ $? = 2 ] || e2e_fail "a race too long for a WAV was not refused"
grep -qF "longer than a WAV file holds (6:45:46.886)" "$E2E_DIR/long.err" ||
    e2e_fail "too long: $(cat "$E2E_DIR/long.err")"
[ -e "$E2E_DIR/long.wav" ] && e2e_fail "too long: a file was left"
echo "ok"
