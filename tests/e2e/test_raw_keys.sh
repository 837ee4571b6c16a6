# In video mode 3 the terminal's bytes are keys: Ctrl-C is Ctrl-Break (the
# program goes on), Ctrl-\ is a plain key, mouse and focus reports are read
# whole and never act, nothing typed is echoed over the screen; an escape
# sequence whose bytes come 60 ms apart is still one key, a line feed and
# keypad Enter are Enter, and an extended key at either prompt of a run is one
# key press.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init raw-keys
e2e_window 80 25

help_line() { e2e_screen | sed -n 24p; }
status_line() { e2e_screen | sed -n 25p; }

e2e_run x
e2e_wait_text "radix exchange; random chars"
e2e_screen > "$E2E_DIR/before"
e2e_keys C-c 'C-\' x y
e2e_tmux send-keys -t e2e -H 1b 5b 3c 30 3b 31 3b 31 4d  # SGR mouse press
e2e_tmux send-keys -t e2e -H 1b 5b 3c 30 3b 31 3b 31 6d  # and release
e2e_tmux send-keys -t e2e -H 1b 5b 4d 20 42 21           # X10 mouse: ESC [ M, button, column B, row
e2e_tmux send-keys -t e2e -H 1b 5b 4d 23 0d 21           # its column byte is a carriage return
e2e_tmux send-keys -t e2e -H 1b 5b 49 1b 5b 4f           # focus in, focus out
sleep 0.5
[ -f "$E2E_DIR/exit_code" ] && e2e_fail "a key ended the program"
pid=$(e2e_pid) || e2e_fail "the program is gone"
[ "$(e2e_state "$pid")" != T ] || e2e_fail "the program stopped"
e2e_screen | diff "$E2E_DIR/before" - >&2 || e2e_fail "typed keys showed or acted on the screen"

# Down with its bytes apart, as over a slow link: one key. The gaps stay well
# inside the 100 ms that tells a lone Escape, with room for a slow send-keys.
e2e_tmux send-keys -t e2e -H 1b
sleep 0.03
e2e_tmux send-keys -t e2e -H 5b
sleep 0.03
e2e_tmux send-keys -t e2e -H 42
e2e_wait_text "Specify source of input" 2
# Keypad Enter in application mode opens the input menu; a line feed (what
# tmux sends for keypad Enter) picks "random chars" in it.
e2e_tmux send-keys -t e2e -H 1b 4f 4d
e2e_wait_text "keyboard" 2
e2e_keys C-j
e2e_wait_text "radix exchange; random chars" 2
[ "$(e2e_screen | sed -n 2p | grep -c keyboard)" = 0 ] || e2e_fail "the input menu stayed open"

# Down at the start prompt starts the run; the result line then waits for a
# key of its own, and Home there goes back to the menus.
e2e_keys Down Enter
e2e_wait_text ": ENTER to start" 5
e2e_keys Down
e2e_wait_text "sec; ENTER to continue" 5
sleep 0.5
status_line | grep -q "sec; ENTER to continue" || e2e_fail "the result line did not wait for a key"
e2e_keys Home
e2e_wait_text "Perform sort using" 5
status_line | grep -q "ENTER to" && e2e_fail "the result line outlived its key"

e2e_keys Up Up Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "EXIT did not end with 0"
echo "ok"
