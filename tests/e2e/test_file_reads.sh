# What the file name leads to: a FIFO with a writer waiting on it is refused
# without being opened, so the writer stays waiting, undisturbed; and the
# reading of a file too long to wait for stops at a Ctrl-C within a second,
# the run then showing " -- BREAK".
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init file-reads
e2e_window 80 25
d=$E2E_DIR

mkfifo "$d/fifo"
sh -c 'exec 3> "$1"; echo opened > "$2"' sh "$d/fifo" "$d/writer.log" &
writer=$!
# Terabytes of holes: minutes of reading under a filter that admits no NUL.
if truncate -s 8T "$d/endless" 2>/dev/null; then endless=endless; else endless=/proc/self/pagemap; fi

# Ten keys at a time: the type-ahead buffer holds fifteen.
type_name() {
    local name=$1
    while [ -n "$name" ]; do
        e2e_keys -l -- "${name:0:10}"
        name=${name:10}
        sleep 0.05
    done
    e2e_keys Enter
}

e2e_run x
e2e_wait_text "radix exchange; random chars"

# The prompt, from the main menu at "EXIT".
e2e_keys Down Enter Down Enter
e2e_wait_text "name: "
type_name fifo
e2e_wait_text "Can't open fifo."
sleep 0.3
[ -e "$d/writer.log" ] && e2e_fail "the FIFO was opened: the writer went on"
kill -0 "$writer" 2>/dev/null || e2e_fail "the writer is gone"
[ "$(e2e_state "$writer")" = S ] || e2e_fail "the writer is not waiting: $(e2e_state "$writer")"
kill "$writer"
wait "$writer" 2>/dev/null

# The endless file, under "numeric".
type_name "$endless"
e2e_wait_text "; input file $endless"  # back at the main menu, on "set input"
e2e_keys Down Down Down Down Enter
e2e_wait_text "uppercase"
e2e_keys Down Down Down Down Enter
e2e_wait_text "numeric text"
e2e_keys Up Up Up Enter  # perform sort
e2e_wait_text "into video RAM."
sleep 1
e2e_screen | grep -q "ENTER to start" && e2e_fail "the endless file was read to its end"
e2e_keys C-c
broke_at=$(date +%s%N)
e2e_wait_text ": ENTER to start" 2
took_ms=$((($(date +%s%N) - broke_at) / 1000000))
[ "$took_ms" -le 1000 ] || e2e_fail "the reading stopped ${took_ms} ms after the Ctrl-C"
e2e_keys Enter
e2e_wait_text " -- BREAK; ENTER to continue" 5
e2e_keys Enter
e2e_wait_text "radix exchange; input file $endless; numeric text"
e2e_keys Up Up Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "EXIT did not end with 0"
echo "ok: the reading stopped ${took_ms} ms after the Ctrl-C"
