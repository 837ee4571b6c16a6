# Every signal whose default ends the process and that the program has no
# use of its own for (those beside SIGTERM, SIGHUP, SIGQUIT and the crashes,
# which test_faults_signals.sh tries): at a menu and in the middle of a slowed
# sort run, each one puts the terminal back (the same termios, the main screen
# with what was on it, the cursor on) and the program dies of it, so the
# shell sees 128 + the signal's number.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init signals-default-fatal
e2e_window 80 25
e2e_type_line "ulimit -c 0"
sleep 0.2
before_stty=$(e2e_stty)

signals="PIPE USR2 ALRM VTALRM PROF XCPU XFSZ IO PWR SYS TRAP STKFLT RTMIN RTMAX"
tried=0

# Slow motion 32: radix exchange pauses 16 ms at every exchange, for many
# seconds. The keys go a menu at a time (the type-ahead holds fifteen).
start_in_run() {
    e2e_start_at_menu "marker-$1"
    e2e_keys Down Down Down Down Enter
    e2e_wait_text "32"
    e2e_keys Down Down Down Down Down Enter
    e2e_wait_text "; slowed by 32"
    e2e_keys Up Up Enter
    e2e_wait_text ": ENTER to start"
    e2e_keys Enter
    sleep 0.3
    e2e_screen | grep -q "ENTER to start" && e2e_fail "$1: the run did not start"
}

for place in menu run; do
    for name in $signals; do
        number=$(kill -l "$name") || e2e_fail "no signal $name here"
        if [ $place = menu ]; then e2e_start_at_menu "marker-$name-$place"; else start_in_run "$name-$place"; fi
        kill -s "$name" "$pid"
        tried=$((tried + 1))
        code=$(e2e_wait_exit 5)
        [ "$code" = $((128 + number)) ] || e2e_fail "SIG$name at a $place: exit status $code, want $((128 + number))"
        e2e_expect_restored "$before_stty"
        e2e_wait_text "marker-$name-$place" 2
    done
done
echo "ok: $tried signals"
