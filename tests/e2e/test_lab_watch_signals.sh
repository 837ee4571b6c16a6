#!/usr/bin/env bash
# ravelbox-lab watch and the signals, in a real terminal: SIGTERM, SIGHUP,
# SIGQUIT and SIGUSR1 (read by the watch's loop) and SIGUSR2, SIGSEGV,
# SIGABRT (the fatal-signal restore) each put the terminal back, then end
# the watch by that signal; SIGINT leaves as q does. SIGTSTP from outside
# stops it with the terminal as the shell had it, and fg brings it back
# drawn; a SIGCONT with no stop before it is harmless.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init lab-watch-signals
e2e_window 100 30

e2e_type_line "ulimit -c 0"
e2e_wait_text "ulimit -c 0"
before_stty=$(e2e_stty)

start_watch() {
    e2e_type_line "clear; echo marker-main-screen-$1"
    e2e_wait_text "marker-main-screen-$1"
    e2e_run watch quicksort
    e2e_wait_text "quicksort, random page 1"
    [ "$(e2e_pane_flag alternate_on)" = 1 ] || e2e_fail "$1: not on the alternate screen"
    pid=$(e2e_pid) || e2e_fail "$1: no watch running"
}

# signal name, number
for entry in "TERM 15" "HUP 1" "QUIT 3" "USR1 10" "USR2 12" "SEGV 11" "ABRT 6"; do
    set -- $entry
    start_watch "$1"
    kill -s "$1" "$pid"
    code=$(e2e_wait_exit)
    [ "$code" = $((128 + $2)) ] || e2e_fail "SIG$1: exit status $code, want $((128 + $2))"
    e2e_expect_restored "$before_stty"
    e2e_wait_text "marker-main-screen-$1" 2
done

start_watch INT
kill -s INT "$pid"
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "SIGINT did not leave with exit 0"
e2e_expect_restored "$before_stty"

start_watch TSTP
kill -s TSTP "$pid"
e2e_wait_text "Stopped" 5  # the shell saw the job stop
e2e_expect_restored "$before_stty"
e2e_type_line "fg"
e2e_wait_text "quicksort, random page 1"
[ "$(e2e_pane_flag alternate_on)" = 1 ] || e2e_fail "after fg: not on the alternate screen"
kill -s CONT "$pid"
e2e_keys '?'
e2e_wait_text "the checkpoint before"
[ "$(e2e_pane_flag alternate_on)" = 1 ] || e2e_fail "after SIGCONT: not on the alternate screen"
e2e_keys q
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "q after fg did not leave with exit 0"
e2e_expect_restored "$before_stty"
echo "ok"
