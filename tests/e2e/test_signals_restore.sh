# Every way out by a signal puts the terminal back: SIGTERM, SIGHUP and
# SIGQUIT (handled), SIGSEGV and SIGABRT (the fatal-signal restore); each
# then dies of the signal, so the exit status shows it. SIGINT from another
# process is Ctrl-Break and the program goes on. SIGTSTP stops it with the
# terminal restored; on continuing, the screen is drawn again whole.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init signals
e2e_window 80 25

e2e_type_line "ulimit -c 0"
sleep 0.2
before_stty=$(e2e_stty)

start_at_menu() { e2e_start_at_menu "marker-main-screen-$1"; }

# signal name, number
for entry in "TERM 15" "HUP 1" "QUIT 3" "SEGV 11" "ABRT 6"; do
    set -- $entry
    start_at_menu "$1"
    kill -s "$1" "$pid"
    code=$(e2e_wait_exit)
    [ "$code" = $((128 + $2)) ] || e2e_fail "SIG$1: exit status $code, want $((128 + $2))"
    e2e_expect_restored "$before_stty"
    e2e_wait_text "marker-main-screen-$1" 2
done

# SIGINT: Ctrl-Break; the menu stays and still works.
start_at_menu INT
kill -s INT "$pid"
sleep 0.3
[ -f "$E2E_DIR/exit_code" ] && e2e_fail "SIGINT ended the program"
e2e_wait_text "radix exchange; random chars" 2

# SIGTSTP: stopped with the terminal as the shell had it; fg brings it back.
kill -s TSTP "$pid"
e2e_wait_text "Stopped" 5  # the shell saw the job stop
e2e_expect_restored "$before_stty"
e2e_type_line "fg"
e2e_wait_text "radix exchange; random chars"
[ "$(e2e_pane_flag alternate_on)" = 1 ] || e2e_fail "after fg: not on the alternate screen"
e2e_wait_text "choose sort algorithm" 2
e2e_keys Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "EXIT after fg did not end with 0"
e2e_expect_restored "$before_stty"
echo "ok"
