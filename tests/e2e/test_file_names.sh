# File names hold what the terminal showed: a name typed with é opens the
# file whose name is spelt so (in UTF-8), at the prompt and at the run; a
# character code page 437 cannot hold (ł) rings the bell and is not taken.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init file-names
e2e_window 80 25

printf 'ABC' > "$E2E_DIR/café.txt"

e2e_run x
e2e_wait_text "radix exchange; random chars"
e2e_keys Down Enter Down Enter
e2e_wait_text "name: "
prompt_row() { e2e_screen | sed -n 3p | sed 's/ *$//'; }

e2e_keys -l "ca"
e2e_wait_text "name: ca" 2
e2e_count_bells
e2e_keys -l "ł"
sleep 0.5
[ "$(e2e_bells)" -ge 1 ] || e2e_fail "ł did not ring the bell"
e2e_keys -l "fé.txt"
e2e_wait_text "name: café.txt" 2
[ "$(prompt_row | sed 's/.*name: //')" = "café.txt" ] || e2e_fail "prompt row: $(prompt_row)"
e2e_keys Enter
e2e_wait_text "radix exchange; input file café.txt" 5
e2e_screen | grep -q "Can't open" && e2e_fail "café.txt was refused"

# The run reads the same file: its three letters end the sorted page.
e2e_keys Down Enter
e2e_wait_text ": ENTER to start" 5
e2e_keys Enter
e2e_wait_text "sec; ENTER to continue" 5
[ "$(e2e_screen | sed -n 24p | tail -c 4)" = "ABC" ] || e2e_fail "the page does not end in ABC"
e2e_keys Enter
e2e_wait_text "Perform sort using" 5
e2e_keys Up Up Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "EXIT did not end with 0"
echo "ok"
