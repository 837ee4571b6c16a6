# The terminal's suspend character stops the job as SIGTSTP does, at a menu
# and during a slowed run, with the terminal as the shell had it; fg draws
# the screen again and the run goes on to its normal end. Whatever `stty`
# names (here intr ^X, susp ^Y) is what acts.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init suspend-keys
e2e_window 80 25

status_line() { e2e_screen | sed -n 25p | sed 's/ *$//'; }
expect_stopped() {
    e2e_wait_text "Stopped" 5  # the shell saw the job stop
    [ "$(e2e_state "$pid")" = T ] || e2e_fail "the program is not stopped"
    e2e_expect_restored "$before_stty"
}
continue_job() {
    e2e_type_line "clear; fg"
    e2e_wait_text "$1" 5
    [ "$(e2e_pane_flag alternate_on)" = 1 ] || e2e_fail "after fg: not on the alternate screen"
}

e2e_type_line "stty intr ^X susp ^Y"
sleep 0.2
before_stty=$(e2e_stty)

e2e_run x
e2e_wait_text "radix exchange; random chars"
pid=$(e2e_pid) || e2e_fail "no program running"

# At a menu: ^Y stops; Ctrl-Z is a plain key now (the bell), not a stop.
e2e_keys C-z
sleep 0.3
[ "$(e2e_state "$pid")" != T ] || e2e_fail "Ctrl-Z stopped the job although susp is ^Y"
e2e_keys C-y
expect_stopped
continue_job "choose sort algorithm"
e2e_wait_text "radix exchange; random chars" 2

# ^X at the main menu is Ctrl-Break: the run it starts stops at once.
e2e_keys C-x Down Down Enter
e2e_wait_text ": ENTER to start" 5
e2e_keys Enter
e2e_wait_text " -- BREAK; ENTER to continue" 5
e2e_keys Enter
e2e_wait_text "Perform sort using" 5

# A slowed run of simple sifting (one pause of 2 ms for each of its 1920
# steps): stopped part way, continued, it goes on to its end.
e2e_keys Down Enter  # choose sort algorithm
e2e_wait_text "simple sifting" 5
for _ in 1 2 3 4 5 6 7 8 9; do e2e_keys Down; done
e2e_keys Enter
e2e_wait_text "simple sifting; random chars" 5
e2e_keys Down Enter  # slow motion factor
e2e_wait_text "32" 5
e2e_keys Down Down Enter  # 4
e2e_wait_text "simple sifting; random chars; slowed by 4" 5
e2e_keys Up Up Enter  # perform sort
e2e_wait_text ": ENTER to start" 5
e2e_keys Enter
sleep 1.5
status_line | grep -q "ENTER to continue" && e2e_fail "the run ended before the stop"
e2e_keys C-y
expect_stopped
sleep 1
e2e_type_line "clear; fg"
for ((tries = 100; tries > 0; tries--)); do  # the page is drawn again
    [ "$(e2e_screen | head -n 24 | tr -d ' \n' | wc -m)" -ge 1000 ] && break
    sleep 0.05
done
[ $tries -gt 0 ] || e2e_fail "after fg: the page was not drawn again"
[ "$(e2e_pane_flag alternate_on)" = 1 ] || e2e_fail "after fg: not on the alternate screen"
e2e_wait_text "simple sifting; random chars; slowed by 4; ENTER to continue" 15
[ "$(status_line)" = "simple sifting; random chars; slowed by 4; ENTER to continue" ] ||
    e2e_fail "the run did not end normally: $(status_line)"
e2e_keys Enter
e2e_wait_text "Perform sort using" 5
e2e_keys Up Up Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "EXIT did not end with 0"
e2e_expect_restored "$before_stty"
echo "ok"
