# A start under limits that leave the program without what it needs: too few
# descriptors for the terminal or the keyboard, too little address space for
# its threads, too small a stack. Each ends within 2 s, with one line on
# standard error where it can still say why, and the terminal as it was:
# never the menu drawn over a keyboard that reads nothing.
E2E_BIN=$1
. "$(dirname "$0")/lib.sh"
e2e_init start-limits
e2e_window 80 25
before_stty=$(e2e_stty)

# Another user at one process (root is never held to it), where the test
# may become one.
as_nobody=
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null && command -v prlimit >/dev/null &&
    setpriv --reuid 65534 --regid 65534 --clear-groups test -x "$E2E_BIN" 2>/dev/null; then
    as_nobody="setpriv --reuid 65534 --regid 65534 --clear-groups prlimit --nproc=1"
fi

# limit | exit code | what standard error says (a prefix)
tried=0
while IFS='|' read -r limit want said; do
    [ -n "$limit" ] || continue
    wrapper=
    if [ "$limit" = "one process" ]; then
        [ -n "$as_nobody" ] || continue
        wrapper=$as_nobody
        limit=:
    fi
    rm -f "$E2E_DIR/exit_code" "$E2E_DIR/err"
    printf '%s\n' "exec 2>err" "$limit" "exec $wrapper $(e2e_quote "$E2E_BIN") x" > "$E2E_DIR/limited.sh"
    e2e_type_line "clear; sh limited.sh; echo \$? > code.tmp; mv code.tmp exit_code"
    code=$(e2e_wait_exit 2)
    [ "$code" = "$want" ] || e2e_fail "$limit $wrapper: exit code $code, want $want; said: $(cat "$E2E_DIR/err")"
    err=$(cat "$E2E_DIR/err")
    case "$err" in
        "$said"*) ;;
        *) e2e_fail "$limit $wrapper: standard error said: $err" ;;
    esac
    [ "$(wc -l < "$E2E_DIR/err")" -le 1 ] || e2e_fail "$limit $wrapper: more than one line: $err"
    # Past the start of the machine's own threads, the program's own refusal.
    case "$err" in
        *"start a thread"*) ;;
        "") ;;
        *) e2e_wait_text "Can't set video mode 3." 2 ;;
    esac
    e2e_expect_restored "$before_stty"
    tried=$((tried + 1))
done <<'CASES'
ulimit -n 4|2|ravelbox: can't open the terminal: Too many open files
ulimit -n 6|2|ravelbox: can't start the keyboard: Too many open files
ulimit -n 7|2|ravelbox: can't start the keyboard: Too many open files
ulimit -v 12000|2|ravelbox: can't start
ulimit -v 31250|2|ravelbox: can't start
ulimit -s 64|139|
one process|2|ravelbox: can't start a thread: Resource temporarily unavailable
CASES
echo "ok: $tried limits"
