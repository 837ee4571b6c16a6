# Walks the menus as a user would: slow motion "32" shows on the status line,
# and a file named at the prompt becomes the input.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init menu-walk
e2e_window 80 25

input="$E2E_DIR/some input.txt"
printf 'hello\r\nworld\r\n' >"$input"

e2e_run x
e2e_wait_text "radix exchange; random chars"

# Main menu item 4, then the sixth item of the slow motion menu.
e2e_keys Down Down Down Down Enter
e2e_wait_text "32"
e2e_keys Down Down Down Down Down Enter
e2e_wait_text "radix exchange; random chars; slowed by 32"
e2e_parse_screen
e2e_expect_cells 24 0 "radix exchange; random chars; slowed by 32" 11 0  # yellow on black

# The main menu reopens on item 4; up to "set input", then "file".
e2e_keys Up Up Up Enter
e2e_wait_text "keyboard"
e2e_keys Down Enter
e2e_wait_text "ENTER sans filename = random input."
e2e_wait_text "name: "
# In one burst, as a paste sends it: the keyboard holds far more than the
# type-ahead buffer's 15 keys.
e2e_tmux send-keys -t e2e -l "$input"
e2e_keys Enter
# Longer than 79 characters: the line keeps its end.
e2e_wait_text "...x exchange; input file $input; slowed by 32"

e2e_keys Up Enter  # "EXIT"
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "EXIT did not end with exit code 0"
echo "ok"
