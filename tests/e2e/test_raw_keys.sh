# In video mode 3 the terminal's signal keys are plain keys: Ctrl-C is
# Ctrl-Break (the program goes on), Ctrl-Z and Ctrl-\ neither stop nor kill
# it, and nothing typed is echoed over the screen.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init raw-keys
e2e_window 80 25

e2e_run x
e2e_wait_text "radix exchange; random chars"
e2e_screen > "$E2E_DIR/before"
e2e_keys C-c C-z 'C-\' x y
e2e_tmux send-keys -t e2e -H 1b 5b 3c 30 3b 31 3b 31 4d  # a mouse report: consumed whole
sleep 0.5
[ -f "$E2E_DIR/exit_code" ] && e2e_fail "a key ended the program"
pid=$(e2e_pid) || e2e_fail "the program is gone"
[ "$(e2e_state "$pid")" != T ] || e2e_fail "the program stopped"
e2e_screen | diff "$E2E_DIR/before" - >&2 || e2e_fail "typed keys showed on the screen"
e2e_keys Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "EXIT did not end with 0"
echo "ok"
