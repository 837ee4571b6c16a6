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

# limit | exit code | what standard error says (a prefix)
while IFS='|' read -r limit want said; do
    [ -n "$limit" ] || continue
    rm -f "$E2E_DIR/exit_code" "$E2E_DIR/err"
    e2e_type_line "clear; sh -c 'exec 2>err; $limit; exec \"\$0\" x' $(e2e_quote "$E2E_BIN"); echo \$? > code.tmp; mv code.tmp exit_code"
    code=$(e2e_wait_exit 2)
    [ "$code" = "$want" ] || e2e_fail "$limit: exit code $code, want $want; said: $(cat "$E2E_DIR/err")"
    err=$(cat "$E2E_DIR/err")
    case "$err" in
        "$said"*) ;;
        *) e2e_fail "$limit: standard error said: $err" ;;
    esac
    [ "$(wc -l < "$E2E_DIR/err")" -le 1 ] || e2e_fail "$limit: more than one line: $err"
    # Past the start of the machine's own threads, the program's own refusal.
    case "$err" in
        *"start a thread"*) ;;
        "") ;;
        *) e2e_wait_text "Can't set video mode 3." 2 ;;
    esac
    e2e_expect_restored "$before_stty"
done <<'CASES'
ulimit -n 4|2|ravelbox: can't open the terminal: Too many open files
ulimit -n 6|2|ravelbox: can't start the keyboard: Too many open files
ulimit -n 7|2|ravelbox: can't start the keyboard: Too many open files
ulimit -v 12000|2|ravelbox: can't start
ulimit -v 31250|2|ravelbox: can't start
ulimit -s 64|139|
CASES
echo "ok"
