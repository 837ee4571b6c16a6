# Signals from outside, at a menu and in the middle of a slowed sort run: every
# one that ends the program leaves the terminal exactly as it was (the same
# termios, the main screen cell for cell and colour for colour, the cursor on)
# and dies of its signal; SIGINT is Ctrl-Break; SIGTSTP stops with the
# terminal restored, and the continue brings the whole screen back.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init faults-signals
e2e_window 80 25

e2e_type_line "ulimit -c 0; printf '\\033[1;33mcoloured\\033[0m marker-main-screen\\n'"
e2e_wait_text "marker-main-screen"
sleep 0.2
before_stty=$(e2e_stty)
tried=0

# The main screen as it stands behind the alternate one, and as it is after
# the program: the same, but for the shell's next prompt.
main_screen_behind() { e2e_tmux capture-pane -p -e -a -t e2e | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'; }
main_screen_now() {
    e2e_tmux capture-pane -p -e -t e2e | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' | sed '$d'
}

start_at_menu() {
    e2e_run x
    e2e_wait_text "radix exchange; random chars"
    [ "$(e2e_pane_flag alternate_on)" = 1 ] || e2e_fail "not on the alternate screen"
    pid=$(e2e_pid) || e2e_fail "no program running"
    behind=$(main_screen_behind)
}

# Slow motion 32 and bubble sort: a run that lasts minutes, started.
start_in_sort() {
    start_at_menu
    e2e_keys Down Down Down Down Enter Down Down Down Down Down Enter
    e2e_wait_text "; slowed by 32"
    e2e_keys Up Enter
    for _ in $(seq 12); do e2e_keys Down; done
    e2e_keys Enter
    e2e_wait_text "bubble sort; random chars; slowed by 32"
    e2e_keys Up Enter
    e2e_wait_text ": ENTER to start"
    e2e_keys Enter
    sleep 0.5
    e2e_screen | grep -q "ENTER to start" && e2e_fail "the run did not start"
}

# The shell that ran the program may say how it ended, on a line of its own.
shell_report='^(Terminated|Hangup|Quit|Segmentation fault|Aborted)( \(core dumped\))?$'

expect_restored_exactly() {
    local what=$1
    e2e_expect_restored "$before_stty"
    local after
    after=$(main_screen_now)
    if printf '%s\n' "$after" | tail -1 | grep -Eq "$shell_report"; then
        after=$(printf '%s\n' "$after" | sed '$d')
    fi
    [ "$after" = "$behind" ] || e2e_fail "$what: main screen changed:
--- before
$behind
--- after
$after"
}

for place in menu sort; do
    # signal name, number
    for entry in "TERM 15" "HUP 1" "QUIT 3" "SEGV 11" "ABRT 6"; do
        set -- $entry
        if [ $place = menu ]; then start_at_menu; else start_in_sort; fi
        kill -s "$1" "$pid"
        tried=$((tried + 1))
        code=$(e2e_wait_exit)
        [ "$code" = $((128 + $2)) ] || e2e_fail "SIG$1 at a $place: exit status $code"
        sleep 0.2
        expect_restored_exactly "SIG$1 at a $place"
    done
done

# SIGINT from another process during a run: Ctrl-Break, the run stops.
start_in_sort
kill -s INT "$pid"
tried=$((tried + 1))
e2e_wait_text " -- BREAK; ENTER to continue" 5
e2e_keys Enter
e2e_wait_text "bubble sort; random chars; slowed by 32"

# SIGTSTP during a run: stopped with the terminal as the shell had it; fg
# draws the whole screen again and the run goes on to its break.
e2e_keys Enter
e2e_wait_text ": ENTER to start"
e2e_keys Enter
sleep 0.5
page_before=$(e2e_screen | head -24)
kill -s TSTP "$pid"
tried=$((tried + 1))
e2e_wait_text "Stopped" 5
e2e_expect_restored "$before_stty"
e2e_type_line "fg"
sleep 1
[ "$(e2e_pane_flag alternate_on)" = 1 ] || e2e_fail "after fg: not on the alternate screen"
page_after=$(e2e_screen | head -24)
[ -n "$(printf '%s' "$page_after" | tr -d ' \n')" ] || e2e_fail "after fg: the page was not drawn again"
[ "$page_after" != "$page_before" ] || e2e_fail "after fg: the run did not go on"
e2e_keys C-c
e2e_wait_text " -- BREAK; ENTER to continue" 5
e2e_keys Enter
e2e_wait_text "bubble sort; random chars; slowed by 32"
e2e_keys Up Up Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "EXIT after the faults did not end with 0"
e2e_expect_restored "$before_stty"
echo "ok: $tried signals"
