# The terminal going away under the program (its window closed: SIGHUP and
# then EIO on every read, or EIO alone when SIGHUP is ignored), at a menu and
# during a slowed sort run: the program ends at once, without spinning on the
# dead terminal. And a terminal that stops reading for seconds (the tmux
# server stopped) stalls neither the program nor its timing.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init faults-terminal
tried=0

# CPU time of a process so far, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null; }

# Waits up to 5 s for the process to be gone.
expect_gone() {
    local pid=$1 what=$2 tries=100
    while [ $tries -gt 0 ] && kill -0 "$pid" 2>/dev/null; do
        sleep 0.05
        tries=$((tries - 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        local t0 t1
        t0=$(cpu_ticks "$pid")
        sleep 1
        t1=$(cpu_ticks "$pid")
        kill -9 "$pid" 2>/dev/null
        e2e_fail "$what: still running 5 s after the terminal closed (CPU ticks in 1 s: $((t1 - t0)))"
    fi
}

# As e2e_run, with SIGHUP ignored from the start, as nohup would leave it.
run_ignoring_hup() {
    rm -f "$E2E_DIR/exit_code" "$E2E_DIR/pid"
    printf "trap '' HUP\necho \$\$ > pid\nexec %s x\n" "$(e2e_quote "$E2E_BIN")" >"$E2E_DIR/run.sh"
    e2e_type_line "sh run.sh"
}

start_slowed_sort() {
    e2e_keys Down Down Down Down Enter Down Down Down Down Down Enter
    e2e_wait_text "; slowed by 32"
    e2e_keys Up Up Enter
    e2e_wait_text ": ENTER to start"
    e2e_keys Enter
    sleep 0.5
}

# how the program is started, where the window is closed
for case_ in "plain menu" "plain sort" "hup-ignored menu" "hup-ignored sort"; do
    set -- $case_
    e2e_window 80 25
    if [ "$1" = plain ]; then
        e2e_run x
    else
        run_ignoring_hup
    fi
    e2e_wait_text "radix exchange; random chars"
    pid=$(e2e_pid) || e2e_fail "no program running"
    [ "$2" = sort ] && start_slowed_sort
    e2e_tmux kill-window -t e2e
    tried=$((tried + 1))
    expect_gone "$pid" "$case_"
    e2e_tmux kill-server 2>/dev/null || true
done

# A terminal that stops reading: the tmux server stopped for 5 s during a
# slowed quicksort (1 ms a step), and whole-screen redraws in 24-bit colour
# asked for meanwhile (SIGWINCH), far more than the terminal's buffer holds.
# The program's own thread goes on with its steps (its sleeps keep counting)
# while the display waits for the terminal; then everything catches up,
# Ctrl-C breaks, EXIT ends with 0.
e2e_window 80 25
e2e_type_line "echo marker-main-screen"
e2e_wait_text "marker-main-screen"
before_stty=$(e2e_stty)
e2e_run_env COLORTERM=truecolor x
e2e_wait_text "radix exchange; random chars"
pid=$(e2e_pid) || e2e_fail "no program running"
e2e_keys Down Down Down Down Enter Down Enter
e2e_wait_text "; slowed by 2"
e2e_keys Up Enter Down Enter
e2e_wait_text "quicksort; random chars; slowed by 2"
e2e_keys Up Enter
e2e_wait_text ": ENTER to start"
e2e_keys Enter
sleep 0.3
switches() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/task/$pid/status"; }
server=$(e2e_tmux display-message -p '#{pid}')
trap 'kill -CONT "$server" 2>/dev/null; e2e_cleanup' EXIT  # never leave it stopped
kill -STOP "$server"
tried=$((tried + 1))
for _ in $(seq 20); do
    kill -WINCH "$pid"
    sleep 0.1
done
s0=$(switches)
sleep 1
s1=$(switches)
kill -CONT "$server"
[ $((s1 - s0)) -gt 100 ] || e2e_fail "the sort stalled with the terminal: $((s1 - s0)) steps in 1 s"
e2e_keys C-c
e2e_wait_text " -- BREAK; ENTER to continue" 10
e2e_keys Enter
e2e_wait_text "quicksort; random chars; slowed by 2"
e2e_keys Up Up Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "EXIT after the stalled terminal did not end with 0"
e2e_expect_restored "$before_stty"

echo "ok: $tried terminal faults"
