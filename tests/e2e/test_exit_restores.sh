# EXIT ends with exit code 0 and leaves the terminal as it was: the same
# termios, the main screen with what it showed before, the cursor on.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init exit-restores
e2e_window 80 25

e2e_type_line "echo marker-before-the-program"
e2e_wait_text "marker-before-the-program"
e2e_wait_text '$ ' 5
before_stty=$(e2e_stty)
before_screen=$(e2e_screen | grep -n "marker-before-the-program")

e2e_run x
e2e_wait_text "radix exchange; random chars"
[ "$(e2e_pane_flag alternate_on)" = 1 ] || e2e_fail "not on the alternate screen"
e2e_screen | grep -q "marker-before-the-program" && e2e_fail "main screen showing through"
[ "$(e2e_stty)" != "$before_stty" ] || e2e_fail "the terminal was not put in raw mode"

e2e_keys Enter  # "EXIT" is the first item
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "EXIT did not end with exit code 0"
sleep 0.2
e2e_expect_restored "$before_stty"
after_screen=$(e2e_screen | grep -n "marker-before-the-program")
[ "$after_screen" = "$before_screen" ] || e2e_fail "main screen not as before: '$after_screen' vs '$before_screen'"
echo "ok"
